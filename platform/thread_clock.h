#pragma once
// The CPU time the calling thread has used, for measuring the renderer's own work apart from the time the
// GL driver spends elsewhere.

// Seconds of CPU time of the calling thread since it started.
double ThreadCpuSeconds();
