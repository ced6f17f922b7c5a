#pragma once
// The checks that decide how a music file's bytes are played: a standard MIDI file goes to the
// synthesiser's player, a music segment of the original platform is refused. The player loops a piece by
// loading it again, without a pause, so a file it cannot load or that lasts no time at all would keep it
// loading forever: the MIDI check passes only files whose every track the player reads to the end.
#include <cstdint>
#include <vector>

// A standard MIDI file the synthesiser plays: a 6-byte "MThd" header of format 0, 1 or 2 with 1 to 127
// tracks and a positive number of ticks per quarter note, directly followed by as many "MTrk" chunks as it
// counts, each a run of well-formed events that ends inside its chunk, with at least one event after tick
// 0 in some track. What follows the tracks is not looked at.
bool IsMidiFile(const std::vector<uint8_t>& bytes);

// A RIFF file of form "DMSG": a music segment of the original platform.
bool IsSegmentFile(const std::vector<uint8_t>& bytes);
