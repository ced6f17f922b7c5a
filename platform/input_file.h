#pragma once
// A data file open for reading, as a stream. Every reader of game data opens its file through this (or
// FileSource for binary formats read by offset): only a regular file opens, so a name that points at a
// FIFO, a device or a folder fails as a missing file does, at once, instead of blocking the reader or
// feeding it endless bytes.
#include <istream>
#include <memory>
#include <string>

class CInputFile : public std::istream {
 public:
  CInputFile();
  // Opens at once; IsOpen tells whether it did.
  explicit CInputFile(const std::string& path);
  ~CInputFile() override;
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  // Closes any file open before. The path is used as given (already resolved by the caller).
  bool Open(const std::string& path);
  bool IsOpen() const;

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
};
