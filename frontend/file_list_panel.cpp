/*
 * Lists a folder's entries in a window and maps the selected row back to a name. Refresh appends
 * to the list and to names_ without clearing either, and does nothing while the folder is empty,
 * so setting the filter and flags before the folder gives a single listing. The buttons only raise
 * their clicked flags; acting on them is left to the owner.
 */
#include "frontend/file_list_panel.h"

#include <cstdio>
#include <vector>

#include "platform/file_handler.h"
#include "platform/keyboard.h"
#include "platform/readable_text.h"

void CFileListButton::Update(float dt) {
  CGuiButton::Update(dt);
  if (Keyboard().IsHotKeyPressed(hotKey)) clicked = true;
}

namespace {

void LayOutButton(CFileListButton& button, const char* caption, float x, float y) {
  button.SetCaption(caption);
  button.captionSize = 16;
  button.width = 75;
  button.height = 25;
  button.CenterCaption();
  button.x = x;
  button.y = y;
}

}  // namespace

CFileListPanel::CFileListPanel() {
  width = kWidth;
  height = kHeight;
  SetTitle("Open");
  bordered = true;
  titled = true;
  fillColor = CColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
  frameColor = CColorRGBA{0.8f, 0.8f, 0.8f, 1.0f};

  const float b = GetBorder();
  const float w = GetClientWidth();
  const float h = GetClientHeight();
  const float t = GetHeaderHeight();
  list.x = (w - b - 480.0f) / 2.0f;
  list.y = 8;
  list.width = 480;
  list.height = 270;
  list.showColumnHeaders = true;
  list.columnHeaderHeight = kRowHeight;
  list.showRowHeaders = false;
  list.stretchLastColumn = true;
  list.selectRows = true;
  list.selectColumns = false;
  list.sortByColumnHeader = true;
  // The two columns take 312 and 120 of the 480 pixels; the last one is stretched over the
  // remaining 48.
  list.AddColumn("Filename", 0, 480.0f * 0.65f);
  list.AddColumn("Date", 1, 480.0f * 0.25f);
  // Open starts 160 pixels left of the border and is 75 wide, so it ends exactly where Cancel
  // begins, at 85; Cancel leaves a margin of 10.
  LayOutButton(openButton, "Open", w - b - 2.0f * (75.0f + 10.0f) + 10.0f, h - t - 25.0f - 10.0f);
  LayOutButton(cancelButton, "Cancel", w - b - 75.0f - 10.0f, h - t - 25.0f - 10.0f);
  AddChild(&list);
  AddChild(&openButton);
  AddChild(&cancelButton);
}

CFileListPanel::~CFileListPanel() {
  // The children are members of this class and are destroyed before the window base, so they must
  // leave its child list first. ShowButtons may already have taken the buttons out, hence the
  // test.
  for (CGuiElement* element : {static_cast<CGuiElement*>(&list), static_cast<CGuiElement*>(&openButton),
                               static_cast<CGuiElement*>(&cancelButton)})
    if (Contains(element)) RemoveChild(element);
}

void CFileListPanel::SetFolder(const std::string& value) {
  folder = value;
  Refresh();
}

void CFileListPanel::SetFilter(const std::string& value) {
  filter = value;
  Refresh();
}

void CFileListPanel::SetFindFlags(std::int32_t flags) {
  findFlags = flags;
  Refresh();
}

bool CFileListPanel::Refresh() {
  if (folder.empty()) return false;
  std::vector<CFileInfo> entries;
  if (!CFileHandler::FindFiles(entries, folder, filter, findFlags)) return false;
  char text[64];
  for (const CFileInfo& entry : entries) {
    if (foldersOnly && !entry.isDirectory) continue;
    // No saved game's name starts with a dot; folders so named are the halves of a save being switched.
    if (foldersOnly && entry.name[0] == '.') continue;
    // Reading the folder's last character relies on the empty test at the top. A separator is
    // added only when the folder does not end in one.
    if (offers && !offers(folder + (folder.back() == '/' || folder.back() == '\\' ? "" : "/") + entry.name)) continue;
    const int row = list.GetRowCount();
    std::snprintf(text, sizeof text, "%d", row);
    // The tag is the index the name gets when it is pushed at the end of this pass. Entries
    // skipped above use up no tag, so rows and names stay in step.
    list.AddRow(text, static_cast<int>(names_.size()), kRowHeight);
    std::string name = entry.name;
    if (!showExtensions) {
      // Only the last extension goes: "a.b.dat" becomes "a.b".
      const std::size_t dot = name.rfind('.');
      if (dot != std::string::npos) name.erase(dot);
    }
    // A name with bytes the font cannot draw would show blanks in their place and look like another.
    list.SetCell(0, static_cast<unsigned>(row), ReadableName(name));
    list.SetCell(1, static_cast<unsigned>(row), ShortDate(entry.lastWrite));
    names_.push_back(std::move(name));
  }
  return true;
}

void CFileListPanel::ShowButtons(bool show) {
  for (CFileListButton* button : {&openButton, &cancelButton}) {
    const bool there = Contains(button);
    if (show && !there) AddChild(button);
    if (!show && there) RemoveChild(button);
  }
}

std::string CFileListPanel::GetSelectedName() const {
  if (list.selectedRow < 0 || list.selectedRow >= list.GetRowCount()) return "";
  // Sorting moves rows, so the name is looked up by the row's tag and not by its position.
  const int tag = list.Row(list.selectedRow).tag;
  return tag >= 0 && static_cast<std::size_t>(tag) < names_.size() ? names_[static_cast<std::size_t>(tag)] : "";
}

bool CFileListPanel::DispatchMouse(const CMouse& mouse, float originX, float originY) {
  CGuiWindow::DispatchMouse(mouse, originX, originY);
  return true;
}
