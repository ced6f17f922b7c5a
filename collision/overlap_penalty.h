#pragma once
// Tuning of the collision step's pair resolution: the penalty applied per unit of overlap and its cap.
// Start-up sets both once from the JAS globals coldet_overlap_penalty and coldet_max_overlap_penalty.

extern float OverlapPenalty;     // 1.0 until start-up
extern float MaxOverlapPenalty;  // 800.0 until start-up
