/*
 * Feeds a std::istream from a POSIX descriptor through a 64 KiB array. Opening clears the stream's
 * error state and starts with an empty array; each read that finds it empty refills it, and a real
 * seek moves the descriptor and discards what was buffered.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>

#include "platform/sys/files.h"

// Buffered reads of a descriptor, with seeking for the readers that measure what is left of the file.
class CInputFile::Buffer final : public std::streambuf {
 public:
  ~Buffer() override { Close(); }

  bool Open(const std::string& path) {
    Close();
    fd_ = sysfiles::OpenRegularFileForReading(path);
    filePos_ = 0;
    return fd_ >= 0;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    setg(data_, data_, data_);
  }
  bool IsOpen() const { return fd_ >= 0; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (fd_ < 0) return traits_type::eof();
    ssize_t n;
    // A signal can interrupt the read before it brings a byte; that is retried, not taken for the
    // end of the file.
    do n = ::read(fd_, data_, sizeof data_);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    filePos_ += n;
    setg(data_, data_, data_ + n);
    return traits_type::to_int_type(*gptr());
  }

  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    if (fd_ < 0 || !(which & std::ios_base::in)) return pos_type(off_type(-1));
    // The descriptor runs ahead of the reader by this much: with filePos_ at 65536 and 65000 bytes
    // unread, the reader stands at 536.
    const off_type buffered = egptr() - gptr();
    if (dir == std::ios_base::cur) {
      // Telling where the reader stands keeps what is buffered and asks the system nothing.
      if (off == 0) return pos_type(filePos_ - buffered);
      off += filePos_ - buffered;
      dir = std::ios_base::beg;
    }
    const off_t at = ::lseek(fd_, off, dir == std::ios_base::beg ? SEEK_SET : SEEK_END);
    // The buffered bytes belong to the old offset, so the next read has to go to the descriptor.
    setg(data_, data_, data_);
    if (at < 0) {
      filePos_ = ::lseek(fd_, 0, SEEK_CUR);
      return pos_type(off_type(-1));
    }
    filePos_ = at;
    return pos_type(at);
  }

  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  int fd_ = -1;
  off_type filePos_ = 0;  // where the end of the buffered bytes lies in the file
  char data_[1 << 16];
};

// The base is built before buffer_ exists, so it starts without a buffer and in the bad state;
// rdbuf attaches the buffer and clears that state.
CInputFile::CInputFile() : std::istream(nullptr), buffer_(std::make_unique<Buffer>()) { rdbuf(buffer_.get()); }

CInputFile::CInputFile(const std::string& path) : CInputFile() { Open(path); }

CInputFile::~CInputFile() = default;

bool CInputFile::Open(const std::string& path) {
  clear();
  if (!buffer_->Open(path)) setstate(std::ios_base::failbit);
  return buffer_->IsOpen();
}

bool CInputFile::IsOpen() const { return buffer_->IsOpen(); }
