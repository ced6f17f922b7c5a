#include <algorithm>
#include <cstring>
#include <sstream>

#include "editor/level_editor.h"
#include "world/action_world.h"

namespace {

// Reads a recorded level body back into the world through the editor's buffer, which the stream borrows and
// gives back: the entry is put together in memory already in use rather than in a fresh string of a large
// level's size. The editor keeps characters still.
bool ReadBody(CActionWorld& world, const CLevelSnapshot& entry, std::string& buffer) {
  entry.CopyTo(buffer);
  std::istringstream in(std::move(buffer));
  const bool ok = world.ReadLevelBody(in);
  buffer = std::move(in).str();
  world.SetCharactersActive(false);
  return ok;
}

}  // namespace

CLevelSnapshot::CLevelSnapshot(const std::string& bytes, const CLevelSnapshot* before) : size_(bytes.size()) {
  slices_.reserve((bytes.size() + kSliceBytes - 1) / kSliceBytes);
  for (std::size_t first = 0, i = 0; first < bytes.size(); first += kSliceBytes, ++i) {
    const std::size_t length = std::min(kSliceBytes, bytes.size() - first);
    const char* here = bytes.data() + first;
    if (before != nullptr && i < before->slices_.size()) {
      const std::shared_ptr<const std::string>& old = before->slices_[i];
      if (old->size() == length && std::memcmp(old->data(), here, length) == 0) {
        slices_.push_back(old);
        continue;
      }
    }
    slices_.push_back(std::make_shared<const std::string>(here, length));
  }
}

void CLevelSnapshot::CopyTo(std::string& bytes) const {
  bytes.clear();
  bytes.reserve(size_);
  for (const std::shared_ptr<const std::string>& slice : slices_) bytes.append(*slice);
}

std::string CLevelSnapshot::Bytes() const {
  std::string bytes;
  CopyTo(bytes);
  return bytes;
}

bool CLevelEditor::Snapshot() {
  saved = false;
  // The body is written into the editor's buffer, whose room the stream takes over: a stream grown from
  // empty would copy a large level's bytes again at every doubling of its room.
  snapshotBuffer.clear();
  std::ostringstream out(std::move(snapshotBuffer));
  const bool written = GetWorld().WriteLevelBody(out);
  snapshotBuffer = std::move(out).str();
  if (!written) return false;
  if (snapshotCursor < kMaxSnapshots)
    ++snapshotCursor;
  else
    snapshots.erase(snapshots.begin());
  // The redo steps go, and after an undo the record of the state the world shows, which is recorded anew.
  const std::size_t keep = std::min(snapshots.size(), static_cast<std::size_t>(snapshotCursor - 1));
  snapshots.resize(keep);
  // The newest entry kept differs from the world by one edit at most: the new entry shares its other slices.
  CLevelSnapshot entry(snapshotBuffer, snapshots.empty() ? nullptr : &snapshots.back());
  snapshots.push_back(std::move(entry));
  return true;
}

bool CLevelEditor::Undo() {
  if (snapshotCursor < 1) return false;
  ClearObstacleSelection();
  if (snapshotCursor == static_cast<int>(snapshots.size())) {
    // The world shows a state not recorded yet: record it so Redo can come back to it. A full history
    // drops its oldest entry in doing so, and the cursor moves down with the entries.
    const int cursor = std::min(snapshotCursor, kMaxSnapshots - 1);
    if (!Snapshot()) return false;
    snapshotCursor = cursor;
  }
  --snapshotCursor;
  ClosePropertyDialogs();
  return ReadBody(GetWorld(), snapshots[static_cast<std::size_t>(snapshotCursor)], snapshotBuffer);
}

bool CLevelEditor::Redo() {
  if (snapshotCursor + 1 >= static_cast<int>(snapshots.size())) return false;
  ClearObstacleSelection();
  ++snapshotCursor;
  ClosePropertyDialogs();
  return ReadBody(GetWorld(), snapshots[static_cast<std::size_t>(snapshotCursor)], snapshotBuffer);
}

void CLevelEditor::ClearHistory() {
  snapshots.clear();
  snapshotCursor = 0;
}
