// Screen indicators without drawing: groups and their fades, pulses and turns, markers paired with the
// characters of a name, the health tint, the projection onto the screen, the built-ins, and the indicator
// block of the save game with every way a damaged one can fail.
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/binary_stream.h"
#include "tests/frontend/play_fixture.h"
#include "world/indicator_manager.h"
#include "world/world_bounds.h"

namespace {

using playtest::EvalNumber;
using playtest::RunScript;

class IndicatorTest : public worldtest::WorldFrameTest {
 protected:
  void SetUp() override {
    WorldFrameTest::SetUp();
    worldtest::fs::create_directories(root_ / "Data" / "characters");
    SetGlobalString("path_character", "Data/characters/");
    Write("Data/characters/grunt.npc", "#general\n*name = \"grunt\";\n");
    world_->NewLevel("field", 32, 32);
    CActionWorld::Current = world_.get();
  }
  CCharacter* Make(const std::string& npc, float x, float y) {
    CCharacter* c = world_->MakeCharacter(0);
    c->stats.warnOnCreate = false;
    EXPECT_TRUE(c->LoadNpc(npc));
    c->SetPosition(x, y);
    return c;
  }
  CIndicatorManager& Indicators() { return world_->GetIndicators(); }
  void Run(float seconds, float dt = 0.01f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) Indicators().Update(dt);
  }
  std::string Block() {
    std::ostringstream out;
    EXPECT_TRUE(Indicators().Save(out));
    return out.str();
  }
};

const CColorRGBA kBlue{0, 0, 1, 1};

TEST_F(IndicatorTest, APositionGroupFadesInOverItsTimeAndItsMarkerInHalfASecond) {
  CIndicatorManager& m = Indicators();
  ASSERT_TRUE(m.MakeAtPosition("spot", 2.0f, 0, CVector3D(1, 2, 3), kBlue, true, 30, nullptr));
  Run(0.5f);
  CIndicatorGroup& g = m.Group(0);
  ASSERT_EQ(g.markers.size(), 1u);
  EXPECT_NEAR(g.fade, 0.25f, 0.01f);
  EXPECT_NEAR(g.markers[0]->fade, 0.98f, 0.021f);
  Run(0.1f);
  EXPECT_FLOAT_EQ(g.markers[0]->fade, 1.0f);
  Run(1.5f);
  EXPECT_FLOAT_EQ(g.fade, 1.0f);
  EXPECT_FLOAT_EQ(g.fadeRate, 0.0f);
  EXPECT_FLOAT_EQ(g.markers[0]->Alpha(), 1.0f);

  // The same name again keeps one group with new settings and a fresh marker; the group fade goes on.
  ASSERT_TRUE(m.MakeAtPosition("spot", 1.0f, 0, CVector3D(4, 5, 6), CColorRGBA{1, 0, 0, 0.5f}, false, 20, nullptr));
  EXPECT_EQ(m.GroupCount(), 1);
  EXPECT_TRUE(g.markers.empty());
  EXPECT_FLOAT_EQ(g.fade, 1.0f);
  Run(0.01f);
  ASSERT_EQ(g.markers.size(), 1u);
  EXPECT_FLOAT_EQ(g.markers[0]->size, 20.0f);
  EXPECT_FLOAT_EQ(g.markers[0]->colour.a, 0.5f);
}

TEST_F(IndicatorTest, RefusedMakesAndKillsChangeNothingAndAKilledGroupGoesWhenFadedOut) {
  CIndicatorManager& m = Indicators();
  EXPECT_FALSE(m.MakeAtPosition("a", 0.000001f, 0, CVector3D(), kBlue, true, 30, nullptr));
  EXPECT_FALSE(m.MakeOverCharacter("a", 0, 0, "grunt", false, kBlue, true, 30, nullptr));
  EXPECT_FALSE(m.MakeAtPosition("a", std::numeric_limits<float>::quiet_NaN(), 0, CVector3D(), kBlue, true, 30, nullptr));
  EXPECT_EQ(m.GroupCount(), 0);
  ASSERT_TRUE(m.MakeAtPosition("a", 0.00001f, 0, CVector3D(), kBlue, true, 30, nullptr));
  Run(0.1f);
  EXPECT_FALSE(m.Kill("a", 0.00009f));
  EXPECT_FALSE(m.Kill("b", 1.0f));
  ASSERT_TRUE(m.Kill("a", 0.5f));
  Run(0.45f);
  EXPECT_EQ(m.GroupCount(), 1);
  Run(0.1f);
  EXPECT_EQ(m.GroupCount(), 0);
}

TEST_F(IndicatorTest, PulseEightRisesInAQuarterSecondAndFallsInAnEighth) {
  CIndicatorManager& m = Indicators();
  ASSERT_TRUE(m.MakeAtPosition("p", 0.1f, 8, CVector3D(), kBlue, true, 30, nullptr));
  Run(0.01f);  // the marker is made
  CIndicator& marker = *m.Group(0).markers[0];
  float t = 0;
  const float dt = 0.001f;
  while (marker.pulseRising && t < 1) {
    m.Update(dt);
    t += dt;
  }
  EXPECT_NEAR(t, 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(marker.pulse, 8.0f);
  float fall = 0;
  while (!marker.pulseRising && fall < 1) {
    m.Update(dt);
    fall += dt;
  }
  EXPECT_NEAR(fall, 0.125f, 0.01f);
  EXPECT_FLOAT_EQ(marker.pulse, 0.0f);
}

TEST_F(IndicatorTest, ThreeCharactersOfANameGetAMarkerEachAndOneDestroyedFadesOutWithinHalfASecond) {
  CIndicatorManager& m = Indicators();
  CCharacter* a = Make("grunt", 4, 4);
  CCharacter* b = Make("grunt", 8, 8);
  CCharacter* c = Make("grunt", 12, 12);
  ASSERT_TRUE(m.MakeOverCharacter("g", 0.5f, 0, "grunt", false, kBlue, true, 30, nullptr));
  Run(0.6f);
  CIndicatorGroup& g = m.Group(0);
  ASSERT_EQ(g.markers.size(), 3u);
  for (const auto& marker : g.markers) EXPECT_FLOAT_EQ(marker->fade, 1.0f);
  world_->DeleteObject(b);
  Run(0.01f);
  ASSERT_EQ(g.markers.size(), 3u);
  int orphans = 0;
  for (const auto& marker : g.markers)
    if (marker->GetCharacter() == nullptr) {
      ++orphans;
      EXPECT_FLOAT_EQ(marker->fadeRate, -2.0f);
    } else {
      EXPECT_FLOAT_EQ(marker->fade, 1.0f);
    }
  EXPECT_EQ(orphans, 1);
  Run(0.52f);
  ASSERT_EQ(g.markers.size(), 2u);
  EXPECT_TRUE((g.markers[0]->GetCharacter() == a && g.markers[1]->GetCharacter() == c) ||
              (g.markers[0]->GetCharacter() == c && g.markers[1]->GetCharacter() == a));
  // A character renamed leaves the group's list: its marker fades out too; a new one of the name gets one.
  a->name = "elder";
  Run(0.6f);
  ASSERT_EQ(g.markers.size(), 1u);
  Make("grunt", 2, 2);
  Run(0.01f);
  EXPECT_EQ(g.markers.size(), 2u);
  // Destroying the manager's world characters first, then the manager, leaves nothing dangling.
  m.Clear();
  EXPECT_EQ(m.GroupCount(), 0);
}

TEST_F(IndicatorTest, TheHealthTintGoesFromTheGroupColourTowardsRed) {
  CCharacter* c = Make("grunt", 4, 4);
  c->stats.Get("health").SetBase(100);
  CIndicatorManager& m = Indicators();
  ASSERT_TRUE(m.MakeOverCharacter("g", 0.5f, 0, "grunt", true, CColorRGBA{0.2f, 0.4f, 0.6f, 0.8f}, true, 30, nullptr));
  const struct {
    float health, damage;
    CColorRGBA want;
  } cases[] = {{100, 0, {0.2f, 0.4f, 0.6f, 0.8f}},
               {100, 50, {0.1f + 0.375f, 0.2f, 0.3f, 0.8f}},
               {100, 100, {0.75f, 0, 0, 0.8f}},
               {0, 0, {0.75f, 0, 0, 0.8f}}};  // no health at all counts as none left
  for (const auto& t : cases) {
    c->stats.Get("health").SetBase(t.health);
    c->damage = t.damage;
    Run(0.01f);
    const CColorRGBA got = m.Group(0).markers.at(0)->colour;
    EXPECT_NEAR(got.r, t.want.r, 1e-5) << t.health << " " << t.damage;
    EXPECT_NEAR(got.g, t.want.g, 1e-5);
    EXPECT_NEAR(got.b, t.want.b, 1e-5);
    EXPECT_NEAR(got.a, t.want.a, 1e-5);
  }
}

// The projection through a clip matrix: identity clip maps world (x, y) straight to the screen square.
TEST_F(IndicatorTest, ProjectionPutsOffScreenTargetsOnTheBorderAndKeepsEyePlaneTargetsFinite) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CIndicatorGroup g;
  g.markers.push_back(std::make_unique<CIndicator>());
  CIndicator& m = *g.markers[0];
  const struct {
    CVector3D point;
    bool keep;
    float x, y, angle;
  } cases[] = {
      {{0, 0, 0}, true, 400, 300, 0},
      {{0.5f, -0.5f, 0}, true, 600, 450, 0},
      {{3, 0, 0}, true, 800, 300, 270},     // to the right: turned to point right
      {{0, 2, 0}, true, 400, 0, 180},       // above: turned to point up
      {{-4, -4, 0}, true, 0, 600, 45},      // bottom-left corner
      {{3, 0, 0}, false, 1600, 300, 0},     // not kept: drawn where it projects
      {{0.925f, 0, 0}, true, 770, 300, 315},  // half way into the edge band: half the edge angle
  };
  for (const auto& c : cases) {
    g.position = c.point;
    g.keepOnScreen = c.keep;
    g.Project(identity, 800, 600);
    EXPECT_NEAR(m.screenX, c.x, 0.01) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(m.screenY, c.y, 0.01) << c.point.x << "," << c.point.y;
    const float angle = m.targetAngle < 0 ? m.targetAngle + 360 : m.targetAngle;
    EXPECT_NEAR(std::fmod(angle, 360.0f), c.angle, 0.01) << c.point.x << "," << c.point.y;
  }
  // A target in the eye plane (w = 0), or a NaN point: a finite place, on the border when kept on screen.
  const float flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (const CVector3D& p : {CVector3D(0, 0, 0), CVector3D(1, 0, 0), CVector3D(1e30f, -1e30f, 0),
                             CVector3D(std::numeric_limits<float>::quiet_NaN(), 0, 0)}) {
    for (bool keep : {true, false}) {
      g.position = p;
      g.keepOnScreen = keep;
      g.Project(flat, 800, 600);
      EXPECT_TRUE(std::isfinite(m.screenX) && std::isfinite(m.screenY) && std::isfinite(m.targetAngle))
          << p.x << " " << keep;
      if (keep) {
        EXPECT_TRUE(m.screenX >= 0 && m.screenX <= 800 && m.screenY >= 0 && m.screenY <= 600);
      }
    }
  }
}

TEST_F(IndicatorTest, AMarkerTurnsFiveTimesTheRemainingAngleASecond) {
  CIndicatorManager& m = Indicators();
  ASSERT_TRUE(m.MakeAtPosition("t", 1, 0, CVector3D(), kBlue, true, 30, nullptr));
  Run(0.01f);
  CIndicator& marker = *m.Group(0).markers[0];
  marker.targetAngle = 90;
  m.Update(0.1f);
  EXPECT_NEAR(marker.angle, 45, 1e-3);
  // The short way round: from 170 to -170 is 20 degrees forward.
  marker.angle = 170;
  marker.targetAngle = -170;
  m.Update(0.1f);
  EXPECT_NEAR(marker.angle, 180, 1e-3);
}

TEST_F(IndicatorTest, TheBuiltInsMakeAndKillWithTheirColoursAndRefusals) {
  const struct {
    const char* colour;
    CColorRGBA want;
  } colours[] = {{"255", {1, 0, 0, 0.5f}},
                 {"65280", {0, 1, 0, 0.5f}},
                 {"16711680", {0, 0, 1, 0.5f}},
                 {"4294967295", {1, 1, 1, 0.5f}},
                 {"-1", {1, 1, 1, 0.5f}},
                 {"1e300", {1, 1, 1, 0.5f}}};
  for (const auto& c : colours) {
    ASSERT_EQ(EvalNumber(std::string("indicator_pos_make(\"c\", 1, 0, 1, 2, 3, ") + c.colour + ", 0.5, 1, 30)"), 1);
    const CColorRGBA got = Indicators().FindGroup("c")->colour;
    EXPECT_EQ(got, c.want) << c.colour;
  }
  EXPECT_EQ(EvalNumber("indicator_pos_make(\"c\", 0, 0, 1, 2, 3, 255, 1, 1, 30)"), 0);
  EXPECT_EQ(EvalNumber("indicator_char_make(\"w\", 1, 4, \"grunt\", 1, 255, 1, 0, 30)"), 1);
  EXPECT_EQ(EvalNumber("indicator_char_make(\"w\", 1, 4, \"grunt\", 1, 255, 1, 0, 30, \"\")"), 1);
  EXPECT_EQ(Indicators().FindGroup("w")->texture, nullptr);
  EXPECT_EQ(EvalNumber("indicator_kill(\"w\", 0.00001)"), 0);
  EXPECT_EQ(EvalNumber("indicator_kill(\"nobody\", 1)"), 0);
  EXPECT_EQ(EvalNumber("indicator_kill(\"w\", 1)"), 1);

  // A picture under path_texture is loaded; names that climb out or are absolute are not even tried.
  WriteTexture("mark.tga");
  EXPECT_EQ(EvalNumber("indicator_pos_make(\"pic\", 1, 0, 1, 2, 3, 255, 1, 1, 30, \"mark.tga\")"), 1);
  ASSERT_NE(Indicators().FindGroup("pic")->texture, nullptr);
  msgbox::ClearRecorded();
  for (const char* name : {"../../etc/passwd", "/etc/passwd", "..\\\\x.tga"}) {
    EXPECT_EQ(EvalNumber(std::string("indicator_pos_make(\"pic\", 1, 0, 1, 2, 3, 255, 1, 1, 30, \"") + name + "\")"), 1);
    EXPECT_EQ(Indicators().FindGroup("pic")->texture, nullptr) << name;
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
  ReleaseTexture("Data/textures/mark.tga");

  const struct {
    const char* script;
    const char* message;
  } errors[] = {
      {"indicator_pos_make(\"c\", 1, 0, 1, 2, 3, 255, 1, 1);", "JAS indicator_pos_make: Requires 10 To 11 Args."},
      {"indicator_char_make(\"c\", 1, 0, 1, 2, 3, 255, 1, 1);", "JAS indicator_char_make: Arg 4 Must Be A String."},
      {"indicator_kill(\"c\");", "JAS indicator_kill: Requires Exactly 2 Args."},
  };
  for (const auto& e : errors) {
    msgbox::ClearRecorded();
    RunScript(e.script);
    EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{e.message}) << e.script;
  }
  CActionWorld::Current = nullptr;
  for (const char* name : {"indicator_pos_make", "indicator_char_make", "indicator_kill"}) {
    msgbox::ClearRecorded();
    const std::string args = std::string(name) == "indicator_kill" ? "(\"a\", 1);"
                             : std::string(name) == "indicator_pos_make" ? "(\"a\", 1, 0, 1, 2, 3, 255, 1, 1, 30);"
                                                                         : "(\"a\", 1, 0, \"b\", 1, 255, 1, 1, 30);";
    RunScript(name + args);
    EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{std::string("JAS ") + name + ": No Action World Specified."});
  }
}

// A script that makes indicators of new names on and on stops at the most the world holds, in one box; a
// name in use is made anew all the same, of either kind, and a group gone makes room.
TEST_F(IndicatorTest, MakesOfNewNamesStopAtTheMostTheWorldHoldsWithOneBox) {
  msgbox::ResetOnceKeys();
  const int most = WorldMadeBound(EWorldMade::kIndicator).most;
  int made = 0;
  for (int i = 0; i < most + 5; ++i)
    made += EvalNumber("indicator_pos_make(\"n" + std::to_string(i) + "\", 1, 0, 1, 2, 3, 255, 1, 1, 30)") == 1;
  EXPECT_EQ(made, most);
  EXPECT_EQ(Indicators().GroupCount(), most);
  EXPECT_EQ(EvalNumber("indicator_char_make(\"new\", 1, 4, \"grunt\", 1, 255, 1, 0, 30)"), -12345);
  EXPECT_EQ(EvalNumber("indicator_char_make(\"n3\", 1, 4, \"grunt\", 1, 255, 1, 0, 30)"), 1);
  std::vector<std::string> boxes = TakeBoxTexts();
  std::erase(boxes, "Error In ");
  const std::string bound = " Too Many Indicators Made.\n    Most Allowed At Once: " + std::to_string(most);
  EXPECT_EQ(boxes, (std::vector<std::string>{"JAS indicator_pos_make:" + bound, "JAS indicator_char_make:" + bound}));
  EXPECT_EQ(EvalNumber("indicator_kill(\"n0\", 0.1)"), 1);
  Run(0.2f);
  EXPECT_EQ(EvalNumber("indicator_pos_make(\"new\", 1, 0, 1, 2, 3, 255, 1, 1, 30)"), 1);
  msgbox::ResetOnceKeys();
}

TEST_F(IndicatorTest, TheBlockHoldsEachKindOfRecordAndReadsBackEqual) {
  CIndicatorManager& m = Indicators();
  EXPECT_EQ(Block(), std::string(4, '\0'));
  ASSERT_TRUE(m.MakeAtPosition("p", 2, 3, CVector3D(1, 2, 3), CColorRGBA{0.1f, 0.2f, 0.3f, 0.4f}, true, 25, nullptr));
  ASSERT_TRUE(m.MakeOverCharacter("c", 4, 0, "grunt", true, kBlue, false, 40, nullptr));
  Run(0.3f);
  ASSERT_TRUE(m.Kill("c", 2));
  Run(0.1f);
  const std::string bytes = Block();
  // count, "p" record (position: 3 floats, no string or byte there), "c" record (name and tint byte).
  EXPECT_EQ(bytes.size(), 4u + (2 + 12 + 1 + 12 + 4 + 16 + 1 + 1) + (2 + 12 + 1 + 6 + 1 + 4 + 16 + 1 + 1));
  std::istringstream in(bytes);
  CIndicatorManager other;
  ASSERT_TRUE(other.Load(in));
  ASSERT_EQ(other.GroupCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const CIndicatorGroup& a = m.Group(i);
    const CIndicatorGroup& b = other.Group(i);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.fadeRate, b.fadeRate);
    EXPECT_EQ(a.fade, b.fade);
    EXPECT_EQ(a.pulse, b.pulse);
    EXPECT_EQ(a.atPosition, b.atPosition);
    EXPECT_EQ(a.characterName, b.characterName);
    EXPECT_EQ(a.healthTint, b.healthTint);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.keepOnScreen, b.keepOnScreen);
    EXPECT_TRUE(b.markers.empty());
  }
  EXPECT_EQ(other.Group(0).position.z, 3.0f);
}

TEST_F(IndicatorTest, DamagedBlocksFailCleanly) {
  CIndicatorManager& m = Indicators();
  ASSERT_TRUE(m.MakeAtPosition("p", 2, 3, CVector3D(1, 2, 3), kBlue, true, 25, nullptr));
  ASSERT_TRUE(m.MakeOverCharacter("c", 4, 0, "grunt", true, kBlue, false, 40, nullptr));
  const std::string good = Block();
  // Cut at every offset: each fails, keeping the whole groups read before.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    std::istringstream in(good.substr(0, cut));
    CIndicatorManager other;
    EXPECT_FALSE(other.Load(in)) << cut;
    EXPECT_LE(other.GroupCount(), 1) << cut;
  }
  const auto withCount = [](std::int32_t count, const std::string& rest) {
    std::ostringstream out;
    WriteLeS32(out, count);
    return out.str() + rest;
  };
  const std::string record = good.substr(4, good.size() - 4);
  const std::string cases[] = {
      withCount(-1, ""), withCount(std::numeric_limits<std::int32_t>::min(), record),
      withCount(std::numeric_limits<std::int32_t>::max(), record), withCount(3, record),
      withCount(1, std::string(64, 'x')),  // a name without its NUL
  };
  for (const std::string& bytes : cases) {
    std::istringstream in(bytes);
    CIndicatorManager other;
    EXPECT_FALSE(other.Load(in));
  }
  // Hostile picture names load no picture and open nothing.
  msgbox::ClearRecorded();
  for (const std::string name : {"/etc/passwd", "Data/textures/../../x.tga", "Data/textures/", "other/x.tga",
                                 "Data/textures/\x01.tga"}) {
    CIndicatorGroup g;
    g.name = "h";
    std::ostringstream out;
    ASSERT_TRUE(g.Save(out));
    std::string bytes = out.str();
    bytes.pop_back();  // the empty picture name's NUL
    bytes += name + std::string(1, '\0');
    std::istringstream in(withCount(1, bytes));
    CIndicatorManager other;
    EXPECT_TRUE(other.Load(in)) << name;
    EXPECT_EQ(other.Group(0).texture, nullptr) << name;
  }
  EXPECT_TRUE(msgbox::Recorded().size() <= 1u);  // at most the unreadable plain name's own box
}

}  // namespace
