#pragma once
// The file-system operations the game needs beyond reading and writing streams: empty files, folders,
// folder listings, file-name checks and the open-file dialog. Paths may use "\" or "/" and any letter
// case (they are resolved as every data path is).
// Every call here that creates, clears or writes takes its path through the confinement rule
// (platform/confinement.h): a path that would lead outside the game's root folder gets the call's own
// failure and touches nothing.
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/files.h"

using CFileTime = FileTimeUtc;

// A file's date as the game's lists show it: month/day/year, without leading zeros.
std::string ShortDate(const CFileTime& time);

// Pairs of a description and its patterns ("*.lvl", "*"), in the order given.
using OpenFileFilters = std::vector<std::pair<std::string, std::vector<std::string>>>;

// What an open-file dialog is asked: its title, the folder it starts in (letter case resolved, "/"
// separators; relative to the working folder or absolute) and the filters, the first one in force.
struct OpenFileRequest {
  std::string title;
  std::string initialFolder;
  OpenFileFilters filters;
};
using OpenFileDialogRunner = std::string (*)(const OpenFileRequest& request);

struct CFileInfo {
  std::string name;        // without its folder
  CFileTime lastWrite;     // UTC
  bool isDirectory = false;  // also true for "." and ".."
};

class CFileHandler {
 public:
  // Flags of FindFiles.
  enum : int {
    kFindNested = 1,   // skip "." and ".."
    kFindFolders = 2,  // list folders too
    kFindDescend = 4,  // list the entries of sub-folders as well (by bare name)
  };

  // Creates the file empty, or truncates an existing one. Failure: "Could Not Create: " box, false.
  static bool CreateFile(const std::string& path);

  // Whether CreateFile or SaveFile could make a file at the path, touching nothing: the path passes the
  // confinement rule, its folder exists and it names no folder. Failure: the same box as CreateFile, false.
  static bool CanCreateFile(const std::string& path);

  // Writes the whole file through a temporary name that is renamed into place, so a failure never
  // leaves a half-written file. Failure to write: the same box as CreateFile, false.
  static bool SaveFile(const std::string& path, const std::string& bytes);
  // Several files the same way, every one written before the first is renamed into place: a failure while
  // writing leaves all the old files as they were. Paths and bytes in pairs; the first path refused or
  // failing gets the same box as CreateFile.
  static bool SaveFiles(const std::vector<std::pair<std::string, std::string>>& files);

  // The named files (bare names) written into the folder, every other file of it kept, so that the folder
  // changes at one instant: whenever the program dies, it holds all of its old files or all of its new
  // ones, never a mix (sysfiles::ReplaceFolder). A missing folder is made. Failure: the same box as
  // CreateFile naming the first file, false, the folder as it was.
  static bool SaveFolderFiles(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files);
  // Finishes a switch of the folder that a death cut short (see SaveFolderFiles), before it is read; the
  // second form does it for every folder inside `parent`, before they are listed.
  static void FinishFolderSwitch(const std::string& folder);
  static void FinishFolderSwitches(const std::string& parent);

  // True when the folder was created. An existing folder is left alone (false) unless clearIfExists,
  // in which case its contents are deleted and the folder kept; the result is whether that worked.
  static bool CreateDirectory(const std::string& path, bool clearIfExists);

  // Appends the folder's entries in name order. extensions: lower-case words without dots, separated by
  // blanks ("tga bmp"); empty keeps every file. A folder that cannot be listed: box, false.
  static bool FindFiles(std::vector<CFileInfo>& out, std::string directory, const std::string& extensions,
                        int flags);

  // The text after the last "\" or "/", or the whole path.
  static std::string GetFileName(const std::string& path);

  // The name a chosen file goes by inside a data folder: the path without the file's extension, '\' turned
  // into '/', and only what follows the last occurrence of the folder in it; the whole such path when the
  // folder does not occur in it (or is empty). The character and region tools name their files so; the
  // level information's choosers take only files under their folder (RelativeToFolder in editor/).
  static std::string NameInFolder(std::string path, const std::string& folder);

  // A name a user typed: not empty, not starting with "." or a blank nor ending in a blank, none of
  // " : < > |, no control byte, dots only when allowDot, "\" or "/" only when allowSeparators and never two
  // in a row. A name allowed separators must also pass the confinement rule.
  static bool IsValidFileName(const std::string& name, bool allowDot, bool allowSeparators);

  // Asks for an existing file. filter: description and pattern pairs, each NUL-terminated, ending
  // with an empty string ("Levels\0*.lvl\0\0"); patterns within a pair separated by ";". Returns the
  // chosen path, or an empty string when cancelled.
  // The answer comes from MORVANE_OPEN_FILE when that is set (the tests' hook), else from the dialog
  // runner the program's top registered; without either the call answers as cancelled.
  static std::string OpenFileDialog(const char* defaultExtension, const char* filter,
                                    const std::string& initialDirectory, const std::string& title);

  // The game's own dialog is drawn by the GUI over the game's screen, which this layer cannot reach: the
  // program registers it here at start-up (null takes it away). It answers the chosen file's path, or ""
  // when cancelled.
  static void SetOpenFileDialogRunner(OpenFileDialogRunner runner);
};

// The filter of OpenFileDialog as description and pattern pairs: "*.*" becomes "*" (every file, with a dot
// or without), empty patterns are dropped, and a description without a pattern text ends the list.
OpenFileFilters ParseOpenFileFilter(const char* filter);
