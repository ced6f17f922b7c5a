#pragma once
// Shared set-up of the region tests: the control tests' living world (a flat 16 x 16 level, walking
// characters, whole world frames) with a region folder, and a built-in that region actions call to leave
// notes the tests read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "objects/region.h"
#include "runtime/builtin_registry.h"
#include "tests/controls/control_fixture.h"
#include "world/class_guids.h"

namespace regiontest {

// What region_note was called with, one entry per call, its arguments joined by spaces.
inline std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

inline int RegionNote(CJasCall& call) {
  std::ostringstream text;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (i > 0) text << ' ';
    if (call.args[i].GetType() == kJasNumber)
      text << call.args[i].GetNumber();
    else
      text << call.args[i].GetString();
  }
  Notes().push_back(text.str());
  call.result.SetNumber(1);
  return 1;
}

inline const CActionBuiltInRegistrar kNoteRegistrar{{RegionNote, "region_note"}};

class RegionTest : public controltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    Notes().clear();
    worldtest::fs::create_directories(root_ / "Data" / "regions");
    SetGlobalString("path_region", "Data/regions/");
    (void)kNoteRegistrar;
  }

  // A closed region in the world with the outline given and, when text is given, a region file
  // "<name>.drd" of that text read into it.
  CRegion* MakeRegion(const std::vector<CVector2D>& outline, const std::string& text = "",
                      const std::string& name = "test") {
    auto* region = dynamic_cast<CRegion*>(world_->CreateObject(kRegionClassGuid));
    EXPECT_NE(region, nullptr);
    if (region == nullptr) return nullptr;
    for (const CVector2D& v : outline) region->InsertVertexOnEdge(v.x, v.y, 0.5f);
    if (!outline.empty()) region->InsertVertexOnEdge(outline[0].x, outline[0].y, 0.5f);
    if (!text.empty()) {
      Write("Data/regions/" + name + ".drd", text);
      EXPECT_TRUE(region->LoadSourceFile(name));
    }
    return region;
  }
  // The square [x0, x1] x [y0, y1].
  static std::vector<CVector2D> Square(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
  // A character named `name` standing still at (x, y).
  CCharacter* Standing(const std::string& name, float x, float y) {
    CCharacter* c = MakeAt(x, y);
    c->name = name;
    return c;
  }
  int Count(const std::string& note) const {
    int n = 0;
    for (const std::string& s : Notes()) n += s == note ? 1 : 0;
    return n;
  }
};

}  // namespace regiontest
