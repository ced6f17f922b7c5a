#pragma once
// The 4-connected walk that the pool fill and the land-type fill share: from the start, each listed vertex
// in list order looks east, south, north and west (those inside the grid); a neighbour seen for the first
// time is marked, and listed when it is accepted. A rejected neighbour stays marked and is never looked at
// again.
#include <cstddef>
#include <vector>

template <class Accept>
std::vector<int> FloodFill4(int cols, int rows, int start, Accept accept) {
  std::vector<unsigned char> seen(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
  std::vector<int> list{start};
  seen[static_cast<std::size_t>(start)] = 1;
  for (std::size_t n = 0; n < list.size(); ++n) {
    const int v = list[n];
    const int col = v % cols, row = v / cols;
    const int next[4] = {col < cols - 1 ? v + 1 : -1, row < rows - 1 ? v + cols : -1, row > 0 ? v - cols : -1,
                         col > 0 ? v - 1 : -1};
    for (int t : next) {
      if (t < 0 || seen[static_cast<std::size_t>(t)]) continue;
      seen[static_cast<std::size_t>(t)] = 1;
      if (accept(t)) list.push_back(t);
    }
  }
  return list;
}
