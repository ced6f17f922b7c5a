// Cuts arbitrary text into terms. Every body must be a piece of the input and the reader must stop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "jas/ded_reader.h"

namespace {

class CountingReader : public CDedReader {
 public:
  explicit CountingReader(size_t inputSize) : inputSize_(inputSize) {}
  bool ParseTerm(const std::string& termName, const std::string& body) override {
    consumed_ += termName.size() + body.size();
    if (consumed_ > inputSize_ || ++terms_ > inputSize_ + 1) std::abort();
    // A term named "stop" ends the reading, as a derived reader rejecting a term does.
    return termName != "stop";
  }

 private:
  size_t inputSize_;
  size_t consumed_ = 0;
  size_t terms_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream stream(text);
  CountingReader reader(size);
  reader.ReadStream(stream);
  return 0;
}
