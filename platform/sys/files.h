#pragma once
// The file-system layer under CFileHandler: folders, listings and whole-file writes. Paths here are already
// normalised ("/" separators, resolved case) and, for the calls that create, clear or write, already passed
// through the confinement rule by CFileHandler; nothing here shows a box.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A moment as a broken-down UTC record, 16 bits per field. dayOfWeek counts from Sunday = 0; month 1-12.
struct FileTimeUtc {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t dayOfWeek = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

namespace sysfiles {

struct FolderEntry {
  std::string name;
  bool isDirectory = false;
  // A symbolic link (to a folder or not); listings never descend through one, so a link to a parent
  // folder cannot make a listing endless.
  bool isLink = false;
  FileTimeUtc lastWrite;
};

// The entries of a folder, "." and ".." first, then the rest in name order (letters compared without
// regard to case, ties broken byte by byte). False when the folder cannot be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& out);

// Creates the file, or truncates an existing one, and closes it.
bool CreateEmptyFile(const std::string& path);

enum class MakeFolderResult { Created, AlreadyExists, Failed };
// Makes one folder (its parent must exist). AlreadyExists when anything of that name is there.
MakeFolderResult MakeFolder(const std::string& path);

// Opens a file for reading when it is a regular file (or a link to one); -1 otherwise. The test is made on
// the opened descriptor, which is opened without waiting, so a FIFO, a device, a socket or a folder fails
// at once instead of blocking a reader or feeding it endless bytes, and nothing can be swapped in between
// a look and the open. A path holding a NUL fails too. The descriptor is the caller's to close.
int OpenRegularFileForReading(const std::string& path);
// The same as a stdio stream in binary read mode; null when it cannot be opened. The caller closes it.
std::FILE* OpenRegularFileStream(const std::string& path);

// The whole of a regular file, as OpenRegularFileForReading opens it; false when it cannot be opened or
// read, or when it is longer than `maxBytes`.
bool ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes);

bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);  // a regular file, or a link to one

// Deletes everything inside the folder and keeps the folder. Links are removed, never followed.
bool ClearFolder(const std::string& path);

// Writes the bytes to a temporary file beside the path, flushes it to disk and renames it over the
// path, so a reader sees either the old file or the complete new one, also while other processes save
// the same file: each save has a temporary of its own. The new file keeps the old one's permission bits,
// and the folder is flushed after the rename. False, with nothing left behind, when any step fails (also
// for a path with a NUL byte, which would name another file at the system call).
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

// Several files replaced together: every temporary is written and flushed before the first rename, so a
// failure while writing (a full disk, a file-size limit) leaves every old file as it was. Paths and bytes in
// pairs; false, with no temporary left behind, when any step fails (a rename failing after others were done
// leaves those done).
bool WriteFilesReplacing(const std::vector<std::pair<std::string, std::string_view>>& files);

// A folder replaced whole. The files named (bare names) get the bytes given; with `keepOthers` every other
// entry of the folder is carried over as it is, without it the folder ends up holding only the named files
// (none: an empty folder). The new contents are built in a fresh hidden sibling (".<name>.<tag>.new~"),
// flushed to disk, and exchanged with the folder in one rename, so that whenever the program dies the folder
// holds all of its old contents or all of its new ones. Where the file system cannot exchange two folders,
// the old one is renamed aside (".<name>.<tag>.old~") and the new one into its place, and a death between
// the two is finished by FinishFolderSwitches. A missing folder is created. First, a switch of the folder
// cut short earlier is finished, and the siblings that dead switches left are removed. False, with the
// folder as it was, when a step before the switch fails (nothing of the switch is then left either).
bool ReplaceFolder(const std::string& folder, const std::vector<std::pair<std::string, std::string_view>>& files,
                   bool keepOthers);

// Finishes the switches in `parent` that a death cut between their two renames: the folder is missing and
// renamed aside beside its new contents, which then take its place (or, without them, the old ones come
// back). Only that of the folder `name` when it is not empty. Readers of such folders call it first.
void FinishFolderSwitches(const std::string& parent, const std::string& name);
// The same for one folder (a trailing "/" or not); false for a path that names no folder inside another.
bool FinishFolderSwitch(const std::string& folder);

// Tests: a function called before each step of a folder switch that changes the disk, with the step's kind
// ("folder", "link", "write", "flush", "rename", "remove") and the path it acts on (null: none); and a switch
// that makes folder exchanges fail as on a file system without them.
using FolderStepHook = void (*)(const char* step, const std::string& path);
void SetFolderStepHookForTests(FolderStepHook hook);
void SetFolderExchangeForTests(bool available);

std::string CurrentFolder();
bool SetCurrentFolder(const std::string& path);
// The running program's own file, links resolved; empty when the system does not say.
std::string ProgramPath();

}  // namespace sysfiles
