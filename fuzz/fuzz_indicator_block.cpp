// Arbitrary bytes as the indicator block of a save game. A load either fails or gives groups that save
// and load again to the same bytes; pictures come only from plain names under the texture folder; the
// loaded groups update and project to finite screen points whatever numbers they hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_world_setup.h"
#include "platform/texture.h"
#include "world/indicator_manager.h"

namespace {

using fuzzworld::Check;

std::string Root() {
  static const std::string root = [] {
    const std::string r = fuzzworld::EnterScratchRoot("indicator_block");
    const std::string tga("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\x40\x80\xC0", 21);
    fuzzworld::WriteFile(r + "/Data/textures/mark.tga", tga);
    return r;
  }();
  return root;
}

std::string Saved(const CIndicatorManager& m) {
  std::ostringstream out;
  Check(m.Save(out));
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string texturesFolder = Root() + "/Data/textures/";
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CIndicatorManager m;
  const bool loaded = m.Load(in);
  for (int i = 0; i < m.GroupCount(); ++i) {
    CTexture* picture = m.Group(i).texture;
    if (picture != nullptr) Check(std::string(picture->GetName()).rfind(texturesFolder, 0) == 0);
  }
  if (loaded) {
    const std::string once = Saved(m);
    std::istringstream again(once);
    CIndicatorManager other;
    Check(other.Load(again));
    Check(Saved(other) == once);
  }
  const float clip[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 0.25f};
  for (int step = 0; step < 3; ++step) {
    m.Update(0.02f);
    for (int i = 0; i < m.GroupCount(); ++i) {
      m.Group(i).Project(clip, 800, 600);
      for (const auto& marker : m.Group(i).markers)
        Check(std::isfinite(marker->screenX) && std::isfinite(marker->screenY));
    }
  }
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
