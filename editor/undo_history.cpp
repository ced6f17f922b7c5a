#include <algorithm>
#include <sstream>

#include "editor/level_editor.h"
#include "world/action_world.h"

namespace {

// Reads a recorded level body back into the world; the editor keeps characters still.
bool ReadBody(CActionWorld& world, const std::string& body) {
  std::istringstream in(body);
  const bool ok = world.ReadLevelBody(in);
  world.SetCharactersActive(false);
  return ok;
}

}  // namespace

bool CLevelEditor::Snapshot() {
  saved = false;
  std::ostringstream out;
  if (!GetWorld().WriteLevelBody(out)) return false;
  if (snapshotCursor < kMaxSnapshots)
    ++snapshotCursor;
  else
    snapshots.erase(snapshots.begin());
  // The redo steps go, and after an undo the record of the state the world shows, which is recorded anew.
  const std::size_t keep = std::min(snapshots.size(), static_cast<std::size_t>(snapshotCursor - 1));
  snapshots.resize(keep);
  snapshots.push_back(std::move(out).str());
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
  return ReadBody(GetWorld(), snapshots[static_cast<std::size_t>(snapshotCursor)]);
}

bool CLevelEditor::Redo() {
  if (snapshotCursor + 1 >= static_cast<int>(snapshots.size())) return false;
  ClearObstacleSelection();
  ++snapshotCursor;
  ClosePropertyDialogs();
  return ReadBody(GetWorld(), snapshots[static_cast<std::size_t>(snapshotCursor)]);
}

void CLevelEditor::ClearHistory() {
  snapshots.clear();
  snapshotCursor = 0;
}
