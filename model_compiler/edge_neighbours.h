#pragma once
// The edge neighbours of a model's triangles, found through the positions of their corners in every frame.
//
// Position classes: corners whose vertices lie at the same position in a frame belong together. A list R
// of representative vertices grows over the frames in order; in each frame every corner takes the first
// representative at its vertex's position (the vertex itself becomes one when there is none), and the
// corner's class is the highest representative number it took in any frame.
//
// Neighbours: the edge from corner k to the next corner of its triangle has the classes (a, b); its
// neighbour is the first other triangle (in triangle order) that has a and b on two of its corners, in
// either order, given as that triangle's first corner (3 times its number), or 0xFFFFFFFF when there is
// none.
#include <cstdint>
#include <vector>

#include "model_compiler/position_search.h"
#include "platform/vector3d.h"

inline constexpr std::uint32_t kNoNeighbour = 0xFFFFFFFF;

// classes[c] for every corner c of `corners`; each frame holds every vertex a corner names.
std::vector<std::uint64_t> CornerPositionClasses(const std::vector<std::uint32_t>& corners,
                                                 const std::vector<const std::vector<CVector3D>*>& framePositions,
                                                 PositionSearch search = PositionSearch::Grid);

// One neighbour per corner; the number of classes is a multiple of 3.
std::vector<std::uint32_t> EdgeNeighbours(const std::vector<std::uint64_t>& classes,
                                          PositionSearch search = PositionSearch::Grid);
