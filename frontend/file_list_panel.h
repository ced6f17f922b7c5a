#pragma once
// The game's own file chooser: a window listing the entries of one folder, filtered by extension, with
// their names and dates; the user picks a row and the owner reads the chosen name. The game-selection
// screen lists the save folders with it (its own buttons hidden); the editor's open dialog lists the level
// files and reads the Open and Cancel buttons, which Enter and Escape press while they are shown.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/clickable.h"
#include "gui/list_view.h"
#include "gui/window.h"

// A button that also answers a key; the owner reads and clears `clicked`.
class CFileListButton : public CGuiButton {
 public:
  explicit CFileListButton(std::uint8_t key) : hotKey(key) {}
  void OnClick() override { clicked = true; }
  // The button's own update, then the hot key pressed this frame, Ctrl up, clicks it.
  void Update(float dt) override;

  std::uint8_t hotKey;
  bool clicked = false;
};

class CFileListPanel : public CGuiWindow {
 public:
  static constexpr float kWidth = 500;
  static constexpr float kHeight = 400;
  static constexpr float kRowHeight = 27;

  // 500 x 400, titled "Open": the list at the top, Open and Cancel at the bottom right.
  CFileListPanel();
  // Takes the list and the buttons out of the window.
  ~CFileListPanel() override;

  // Each stores its value, then refreshes.
  void SetFolder(const std::string& folder);
  void SetFilter(const std::string& filter);
  void SetFindFlags(std::int32_t flags);
  // Adds a row per entry of the folder (as CFileHandler::FindFiles lists it): the name, without the part
  // from its last "." unless showExtensions, as ReadableName shows it, and the date of its last write as
  // month/day/year. False for an empty folder name or a folder that cannot be read (the list stays as it
  // was).
  bool Refresh();
  // Puts the two buttons into the window, or takes them out (then their keys are off too).
  void ShowButtons(bool show);
  // The name of the selected row's entry as it is in the folder (without the extension unless
  // showExtensions), whatever the row shows for it; "" when none is selected.
  std::string GetSelectedName() const;
  // The window's dispatch, then the mouse is taken in every case: nothing behind the panel gets it.
  bool DispatchMouse(const CMouse& mouse, float originX, float originY) override;

  std::string folder;
  std::string filter;
  std::int32_t findFlags = 1;
  bool showExtensions = true;
  // Only sub-folders become rows, and none whose name starts with a dot: a file beside the saved games, or
  // the hidden half of a save being switched, is no game to load.
  bool foldersOnly = false;
  // When set, an entry becomes a row only when this says yes to its path (the folder's, then its name).
  std::function<bool(const std::string& path)> offers;
  CListView list;
  CFileListButton openButton{13};
  CFileListButton cancelButton{27};

 private:
  // The entries' names as they are in the folder, by the tag of their row (a row keeps its tag however the
  // list is sorted): what a row shows is no file name.
  std::vector<std::string> names_;
};
