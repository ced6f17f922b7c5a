#pragma once
// The game's own open-file dialog, drawn by the GUI over the screen as it stands: a modal window that lists
// one folder of the game at a time (the way up, the sub-folders, then the files that match the caller's
// filter, each with its date, in name order), entered and left row by row but never above the game's own
// folder. A file is chosen with Open, Enter or a double click on its row; Cancel or Escape chooses nothing.
// The caller waits for the answer: the dialog runs frames of its own until it has one.
#include <memory>
#include <string>
#include <vector>

#include "gui/dialog.h"
#include "gui/list_view.h"
#include "gui/text_label.h"
#include "platform/file_handler.h"

struct COpenFileEntry {
  std::string name;  // ".." for the way up
  CFileTime lastWrite;
  bool isFolder = false;
};

// What the dialog lists: a folder inside the game's folder (the root), named relative to it.
class COpenFileBrowser {
 public:
  // root: the game's folder, absolute. start: where the listing begins, absolute or relative to the root; a
  // folder that is missing begins at the nearest one above it that exists, one outside the root at the root.
  // patterns: the filter in force ("*.npc"; "*" for every file); none lists every file.
  COpenFileBrowser(const std::string& root, const std::string& start, std::vector<std::string> patterns);

  // The present folder's rows: ".." unless it is the root, then the sub-folders that lead to places inside
  // the root, then the files that match; each group in name order, letter case aside. Hidden entries
  // (a leading ".") are left out.
  const std::vector<COpenFileEntry>& Entries() const { return entries_; }
  // Goes into the named sub-folder, or up for ".."; false, changing nothing, for anything else.
  bool Enter(const std::string& name);
  // The present folder relative to the root: "" for the root itself, else ending in "/".
  const std::string& Folder() const { return folder_; }
  // The path a caller gets for a file of the present folder: the root as given, the folder, the name.
  std::string PathOf(const std::string& name) const;

  // Whether the name matches the pattern: "*" stands for any run of characters, "?" for one; letters
  // compare without regard to case, as the game's data paths do.
  static bool Matches(const std::string& name, const std::string& pattern);

 private:
  void List();

  std::string root_;      // as given, ending in "/"
  std::string realRoot_;  // links resolved, no trailing "/"
  std::string folder_;
  std::vector<std::string> patterns_;
  std::vector<COpenFileEntry> entries_;
};

// The list of the dialog: a double click on a row asks for it to be opened.
class COpenFileList : public CListView {
 public:
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  bool activated = false;
};

class COpenFileDialog : public CDialogWindow {
 public:
  static constexpr float kWidth = 500;
  static constexpr float kHeight = 400;
  static constexpr float kRowHeight = 22;

  // Titled as asked, with Open and Cancel; lists the request's folder with its first filter.
  COpenFileDialog(const OpenFileRequest& request, const std::string& root);
  ~COpenFileDialog() override;

  // The buttons and their keys, the arrow keys (the selection moves and is kept in view), then what the
  // frame asked for: a folder opened is entered (the dialog stays unanswered), a file opened answers.
  void Update(float dt) override;

  // The selected row: a folder is entered, a file becomes the answer (result OK). Nothing without a row.
  void OpenSelected();
  // Moves the selection by the number of rows (from no selection, down starts at the first row).
  void MoveSelection(int rows);

  // The answer once result is OK: the chosen file's path; "" otherwise.
  const std::string& Chosen() const { return chosen_; }
  COpenFileList& List() { return *list_; }
  const COpenFileBrowser& Browser() const { return browser_; }

  CTextLabel folderLabel;
  CTextLabel filterLabel;

 private:
  // A fresh list for the browser's present folder (a list view only ever grows).
  void Refill();
  void KeepSelectionInView();

  COpenFileBrowser browser_;
  std::unique_ptr<COpenFileList> list_;
  std::string chosen_;
};

// What the dialog's own frames need from the program's top.
class CModalHost {
 public:
  virtual ~CModalHost() = default;
  // Takes the input that arrived since the last frame into the mouse and keyboard records. False when the
  // program is asked to quit: the dialog then answers as cancelled and the program goes on to its end.
  virtual bool TakeInput() = 0;
  // Shows the frame drawn, then rolls the mouse and the keyboard over to the next frame.
  virtual void ShowFrame(float dt) = 0;
};

// Runs the dialog to its answer over the screen as it stands: each frame the host's input, a still picture of
// the frame under way, the GUI root drawn as it stands (no mouse, no update), the dialog's mouse, drawing and
// update, the host showing the frame. Called while the GUI takes the mouse or while a game mode updates,
// never from within the GUI's draw or update. The back buffer is left holding the picture alone, so the
// caller's frame shows no trace of the dialog. The chosen file's path, or "" when cancelled. root: the
// game's folder.
std::string RunOpenFileDialog(const OpenFileRequest& request, const std::string& root, CModalHost& host);
