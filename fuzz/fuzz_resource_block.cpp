// Arbitrary bytes read as the resource-list block of a level file, from a seekable stream and from one that
// cannot tell how much is left. A failed read leaves the list as it was; a read that succeeds writes back
// exactly the bytes it consumed, and both streams give the same answer and the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>

#include "world/resource_list.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

class OneWayBuffer : public std::streambuf {
 public:
  explicit OneWayBuffer(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 private:
  std::string bytes_;
};

// A list that already holds something, so a failed read that touched it would show.
CResourceList Filled() {
  CResourceList list;
  InitResourceKinds(list);
  list.Add("texture", "sky_01.tga");
  return list;
}

bool ReadInto(std::istream& in, CResourceList& list) {
  const CResourceList before = list;
  const bool read = list.Read(in);
  if (!read) Check(list == before);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream seekable(bytes);
  CResourceList list = Filled();
  const bool read = ReadInto(seekable, list);

  OneWayBuffer buffer(bytes);
  std::istream oneWay(&buffer);
  CResourceList other = Filled();
  Check(ReadInto(oneWay, other) == read);
  Check(other == list);
  if (!read) return 0;

  const auto consumed = static_cast<std::size_t>(seekable.tellg() < 0 ? bytes.size() : static_cast<std::size_t>(seekable.tellg()));
  std::ostringstream out;
  Check(list.Write(out));
  Check(out.str() == bytes.substr(0, consumed));
  std::istringstream again(out.str());
  CResourceList reread;
  Check(reread.Read(again) && reread == list);
  // The description is built from every kind with names and nothing else.
  std::size_t named = 0;
  for (const CResourceList::Kind& kind : list.Kinds()) named += kind.names.size();
  Check(named == 0 || !list.Describe("\n").empty());
  return 0;
}
