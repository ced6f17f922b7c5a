#pragma once
// A frame's drawables, ordered by the depth each reports and drawn in that order. The menu and play
// screens and the terrain fill one each frame, sort it and draw it. The list owns nothing.
#include <vector>

#include "platform/drawable.h"

class CDrawList {
 public:
  // Always true; a null drawable is not added.
  bool Add(CDrawable* drawable);
  // Empties the list; its capacity stays for the next frame.
  void Clear() { items_.clear(); }
  // Ascending depth; equal depths end in no defined order, depths that are not numbers last.
  void Sort();
  // Texturing on, then every entry from the first to the last.
  void DrawAll();

  std::size_t Count() const { return items_.size(); }
  std::size_t Capacity() const { return items_.capacity(); }
  CDrawable* At(std::size_t i) const { return items_[i]; }

 private:
  std::vector<CDrawable*> items_;
};
