// Pixel tests of the play screens under Xvfb: the HUD's colours and money, an indicator's tip at its
// point's projection, an off-screen target's marker on the border turned towards it, one of three
// characters' markers fading out after its character goes, and the playing camera kept inside the map.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

#include "frontend/hud_status_panel.h"
#include "world/indicator_manager.h"
#include "tests/frontend/play_fixture.h"
#include "platform/font.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/screen_box.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
using Pixel = std::array<int, 4>;

// The pixel at (x, y) counted from the top left, as the GUI and the indicators place things.
Pixel At(int x, int y) { return ReadGlPixel(x, kHeight - 1 - y); }

bool Near(const Pixel& p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

class PlayPixelTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(kWidth, kHeight, &error)) << error;
    PlayTest::SetUp();
    for (const char* name : {"font.tga", "stroke_01.tga"})
      Write(std::string("Data/textures/") + name, ReadFile(std::string(MORVANE_SOURCE_DIR) + "/Data/textures/" + name));
    ASSERT_TRUE(LoadFontTexture());
    BuildFontLists();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
  }
  void TearDown() override {
    PlayTest::TearDown();
    DeleteFontLists();
    for (const char* name : {"Data/textures/font.tga", "Data/textures/stroke_01.tga", "Data\\textures\\font.tga"})
      ReleaseTexture(name);
    glwin::Destroy();
  }
  // A flat view of the ground: world (x, y) in [0, 32] maps onto the window, y upwards.
  static void FlatView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 32, 0, 24, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  void Save(const std::string& name) const {
    WritePng((std::string(MORVANE_BINARY_DIR) + "/" + name).c_str(), kWidth, kHeight,
             ReadGlFrame(0, 0, kWidth, kHeight));
  }
  // A 32 x 24 field with `count` grunts standing on its middle row, 8 units apart from x = 8.
  std::vector<CCharacter*> FieldOfGrunts(int count) {
    world_->NewLevel("field", 32, 24);
    CActionWorld::Current = world_.get();
    std::vector<CCharacter*> grunts;
    for (int i = 0; i < count; ++i) {
      CCharacter* c = world_->MakeCharacter(0);
      c->stats.warnOnCreate = false;
      EXPECT_TRUE(c->LoadNpc("grunt"));
      c->SetPosition(8.0f * static_cast<float>(i + 1), 12.0f);
      grunts.push_back(c);
    }
    return grunts;
  }
};

TEST_F(PlayPixelTest, TheHudShowsItsBackgroundPaintBarBlinkAndMoney) {
  world_->NewLevel("field", 16, 16);
  CActionWorld::Current = world_.get();
  CCharacter* c = world_->MakeCharacter(0);
  c->stats.warnOnCreate = false;
  c->stats.Get("paint max").SetBase(100);
  c->stats.Get("health").SetBase(100);
  c->stats.Get("money").SetBase(12.7);
  c->model.grasperModel.paintAmount = 25;
  CHudStatusPanel hud;
  const auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    CCamera3D::SetOrtho2D(1, 1);
    glLoadIdentity();
    glTranslatef(hud.x, hud.y, 0);
    hud.Draw();
    glFinish();
  };
  hud.SetFromCharacter(*c);
  hud.Update(0.01f);
  draw();
  const int top = kHeight - 34;
  // The background (0.2, 0.2, 0.8) at alpha 0.2 over black in the upper part; the paint bar (0.1, 0, 0.1)
  // at 0.7 over that in the lower quarter of the client area.
  EXPECT_TRUE(Near(At(15, top + 8), 10, 10, 41, 8)) << At(15, top + 8)[0] << " " << At(15, top + 8)[2];
  EXPECT_TRUE(Near(At(15, kHeight - 4), 21, 3, 30, 8)) << At(15, kHeight - 4)[0] << " " << At(15, kHeight - 4)[2];
  // The money is written 340 pixels above the bottom: some of its pixels are white, and every lit pixel
  // above the window lies in the money's box (which the playing camera keeps the player clear of).
  int white = 0;
  for (int y = kHeight - 340; y < kHeight - 340 + 20; ++y)
    for (int x = 0; x < 60; ++x) white += At(x, y)[0] > 200 && At(x, y)[1] > 200;
  EXPECT_GT(white, 10);
  float money[4];
  hud.MoneyBox(money);
  EXPECT_FLOAT_EQ(money[1], kHeight - 340.0f);
  const std::vector<unsigned char> above = ReadGlFrame(0, kHeight - top, kWidth, top);
  int outside = 0;
  for (int row = 0; row < top; ++row)
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = &above[(static_cast<std::size_t>(row) * kWidth + x) * 4];
      const int y = top - 1 - row;
      if (p[0] + p[1] + p[2] > 30 && (x < money[0] || x >= money[2] || y < money[1] || y >= money[3])) ++outside;
    }
  EXPECT_EQ(outside, 0) << "lit pixels outside the money's box " << money[0] << "," << money[1] << " - " << money[2]
                        << "," << money[3];
  Save("hud_normal.png");

  // Half the health: the background blinks red.
  c->damage = 50;
  hud.SetFromCharacter(*c);
  hud.Update(0.01f);
  draw();
  EXPECT_TRUE(Near(At(15, top + 8), 128, 0, 0, 16)) << At(15, top + 8)[0] << " " << At(15, top + 8)[1];
  Save("hud_blink.png");
}

TEST_F(PlayPixelTest, AnIndicatorsTipSitsAtItsPointsProjection) {
  CActionWorld::Current = world_.get();
  CIndicatorManager& m = world_->GetIndicators();
  ASSERT_TRUE(m.MakeAtPosition("spot", 0.01f, 0, CVector3D(3, 4, 1), CColorRGBA{0, 1, 0, 1}, true, 30, nullptr));
  for (int i = 0; i < 60; ++i) m.Update(0.02f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 800.0 / 600.0, 0.5, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, -8, 10, 2, 3, 0, 0, 0, 1);
  double model[16], projection[16], wx, wy, wz;
  int viewport[4] = {0, 0, kWidth, kHeight};
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  gluProject(3, 4, 1, model, projection, viewport, &wx, &wy, &wz);
  const int tipX = static_cast<int>(std::lround(wx));
  const int tipY = kHeight - static_cast<int>(std::lround(wy));
  m.Draw();
  glFinish();
  EXPECT_NEAR(m.Group(0).markers[0]->screenX, wx, 0.5);
  EXPECT_NEAR(m.Group(0).markers[0]->screenY, kHeight - wy, 0.5);
  // Just above the tip is the solid arrowhead; below it nothing but the faint rim.
  const Pixel above = At(tipX, tipY - 6);
  EXPECT_TRUE(above[1] > 200 && above[0] < 60) << above[0] << " " << above[1] << " " << above[2];
  const Pixel below = At(tipX, tipY + 8);
  EXPECT_LT(below[1], 40);
  Save("indicator_tip.png");
}

TEST_F(PlayPixelTest, AnOffScreenTargetsMarkerSitsOnTheBorderTurnedTowardsIt) {
  CActionWorld::Current = world_.get();
  CIndicatorManager& m = world_->GetIndicators();
  ASSERT_TRUE(m.MakeAtPosition("far", 0.01f, 0, CVector3D(60, 12, 0), CColorRGBA{1, 1, 0, 1}, true, 30, nullptr));
  FlatView();
  for (int i = 0; i < 150; ++i) {
    m.Draw();
    m.Update(0.02f);
  }
  glClear(GL_COLOR_BUFFER_BIT);
  m.Draw();
  glFinish();
  const CIndicator& marker = *m.Group(0).markers[0];
  EXPECT_NEAR(marker.screenX, 800, 0.5);
  EXPECT_NEAR(marker.screenY, 300, 0.5);
  EXPECT_NEAR(std::fmod(marker.angle + 360.0f, 360.0f), 270, 0.5);  // the tip points right, at the target
  // The body lies to the left of the tip, on the screen; nothing above or below the tip's row.
  const Pixel body = At(790, 300);
  EXPECT_TRUE(body[0] > 200 && body[1] > 200 && body[2] < 60) << body[0] << " " << body[1] << " " << body[2];
  EXPECT_LT(At(790, 250)[0], 40);
  EXPECT_LT(At(790, 350)[0], 40);
  Save("indicator_border.png");
}

TEST_F(PlayPixelTest, OfThreeCharactersMarkersTheOneWhoseCharacterGoesFadesOutWithinHalfASecond) {
  const std::vector<CCharacter*> chars = FieldOfGrunts(3);
  ASSERT_FALSE(HasFailure());
  CIndicatorManager& m = world_->GetIndicators();
  ASSERT_TRUE(m.MakeOverCharacter("g", 0.1f, 0, "grunt", false, CColorRGBA{1, 0, 1, 1}, true, 20, nullptr));
  for (int i = 0; i < 40; ++i) m.Update(0.02f);
  FlatView();
  const auto drawn = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    m.Draw();
    glFinish();
    // The arrowheads stand above the tips at x = 200, 400, 600 and y = 300.
    std::array<int, 3> red{};
    for (int i = 0; i < 3; ++i) red[static_cast<std::size_t>(i)] = At(200 * (i + 1), 300 - 6)[0];
    return red;
  };
  std::array<int, 3> red = drawn();
  for (int v : red) EXPECT_GT(v, 200);
  world_->DeleteObject(chars[1]);
  for (int i = 0; i < 13; ++i) m.Update(0.02f);
  red = drawn();
  EXPECT_GT(red[0], 200);
  EXPECT_GT(red[2], 200);
  EXPECT_GT(red[1], 40);  // fading at the place it was
  EXPECT_LT(red[1], 200);
  Save("indicator_fading.png");
  for (int i = 0; i < 13; ++i) m.Update(0.02f);
  red = drawn();
  EXPECT_LT(red[1], 10);
  EXPECT_GT(red[0], 200);
  EXPECT_GT(red[2], 200);
}

// The drawn order is read after the frame (the frame report names each marker's box): every change that can
// delete a marker between two draws leaves it holding no marker that has gone.
TEST_F(PlayPixelTest, TheDrawnOrderNeverHoldsAMarkerDeletedSinceTheDraw) {
  world_->NewLevel("field", 32, 24);
  CActionWorld::Current = world_.get();
  CIndicatorManager& m = world_->GetIndicators();
  const CColorRGBA kGreen{0, 1, 0, 1};
  const auto live = [&m] {
    for (const CIndicator* drawn : m.DrawOrder()) {
      bool found = false;
      for (int g = 0; g < m.GroupCount(); ++g)
        for (const auto& marker : m.Group(g).markers) found = found || marker.get() == drawn;
      if (!found) return false;
    }
    return true;
  };
  std::string block;
  const struct {
    const char* change;
    std::function<void()> act;
  } cases[] = {
      {"the group remade", [&] { m.MakeAtPosition("a", 0.1f, 0, CVector3D(3, 4, 0), kGreen, true, 30, nullptr); }},
      {"a faded group removed by the update",
       [&] {
         m.Kill("a", 0.01f);
         for (int i = 0; i < 10; ++i) m.Update(0.02f);
       }},
      {"every group cleared", [&] { m.Clear(); }},
      {"the block loaded", [&] {
         std::istringstream in(block);
         ASSERT_TRUE(m.Load(in));
       }},
  };
  FlatView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    m.Clear();
    ASSERT_TRUE(m.MakeAtPosition("a", 0.1f, 0, CVector3D(3, 4, 0), kGreen, true, 30, nullptr));
    ASSERT_TRUE(m.MakeAtPosition("b", 0.1f, 0, CVector3D(6, 4, 0), kGreen, true, 30, nullptr));
    for (int i = 0; i < 10; ++i) m.Update(0.02f);
    std::ostringstream out;
    ASSERT_TRUE(m.Save(out));
    block = out.str();
    m.Draw();
    ASSERT_EQ(m.DrawOrder().size(), 2u);
    c.act();
    EXPECT_TRUE(live());
  }
}

// What a draw showed stays readable by value through the frame's update that follows it (the frame report
// reads it then): each marker shown, with the name of its character and a box that holds its arrowhead's
// pixels, even once that character is gone and the update has emptied the drawn order; a marker faded
// out is not among them.
TEST_F(PlayPixelTest, TheMarkersDrawnStayAsDrawnThroughTheUpdateAfterTheDraw) {
  const std::vector<CCharacter*> chars = FieldOfGrunts(2);
  ASSERT_FALSE(HasFailure());
  CIndicatorManager& m = world_->GetIndicators();
  ASSERT_TRUE(m.MakeOverCharacter("g", 0.1f, 0, "grunt", false, CColorRGBA{1, 0, 1, 1}, true, 20, nullptr));
  ASSERT_TRUE(m.MakeAtPosition("p", 0.1f, 0, CVector3D(24, 12, 0), CColorRGBA{1, 0, 0, 1}, true, 20, nullptr));
  for (int i = 0; i < 40; ++i) m.Update(0.02f);
  FlatView();
  glClear(GL_COLOR_BUFFER_BIT);
  m.Draw();
  glFinish();
  const std::vector<CDrawnMarker> shown = m.Drawn();
  ASSERT_EQ(shown.size(), 3u);
  std::vector<std::string> over;
  for (const CDrawnMarker& d : shown) {
    over.push_back(d.over);
    // The tip at the middle of the bottom: y = 300, x = 200, 400 or 600.
    const float middle = 0.5f * (d.box[0] + d.box[2]);
    EXPECT_NEAR(middle, std::round(middle / 200) * 200, 1.0f);
    EXPECT_NEAR(d.box[3], 300, 4.0f);
    EXPECT_GT(d.box[2] - d.box[0], 30.0f);
    EXPECT_GT(d.box[3] - d.box[1], 20.0f);
    int lit = 0;
    for (int y = static_cast<int>(d.box[1]); y < static_cast<int>(d.box[3]); ++y)
      for (int x = static_cast<int>(d.box[0]); x < static_cast<int>(d.box[2]); ++x) lit += At(x, y)[0] > 200;
    EXPECT_GT(lit, 100) << "in the box of the marker over \"" << d.over << "\"";
  }
  std::sort(over.begin(), over.end());
  EXPECT_EQ(over, (std::vector<std::string>{"", "grunt", "grunt"}));

  // The frame's update after the draw: a character goes and the markers are updated.
  world_->DeleteObject(chars[0]);
  m.Update(0.02f);
  EXPECT_TRUE(m.DrawOrder().empty());
  ASSERT_EQ(m.Drawn().size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(m.Drawn()[i].over, shown[i].over);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.Drawn()[i].box[j], shown[i].box[j]);
  }
  // Once the gone character's marker and the killed place marker have faded out, a draw shows only the
  // other character's.
  ASSERT_TRUE(m.Kill("p", 0.1f));
  for (int i = 0; i < 40; ++i) m.Update(0.02f);
  m.Draw();
  ASSERT_EQ(m.Drawn().size(), 1u);
  EXPECT_EQ(m.Drawn()[0].over, "grunt");
  EXPECT_NEAR(0.5f * (m.Drawn()[0].box[0] + m.Drawn()[0].box[2]), 400, 1.0f);
}

// Where the player stands with room enough to the map's sides that the whole view can keep to the map.
TEST_F(PlayPixelTest, TheCameraShowsNoGroundBeyondTheMapAndCentresWhereTheViewIsWider) {
  ASSERT_TRUE(Start("T", true));
  CPlayingGameMode* playing = Playing();
  CActionWorld& world = PlayWorld();
  CCameraController& camera = world.GetCamera();
  const struct {
    float x, y;
  } places[] = {{1, 1}, {32, 45}, {32, 24}, {10, 30}, {60, 2}};
  for (const auto& p : places) {
    // On the ground plane, which the view's corners are mapped onto.
    playing->player->SetPosition(p.x, p.y);
    playing->player->SetBaseHeight(0);
    ASSERT_TRUE(playing->Draw());
    CVector3D corners[4];
    camera.ScreenToGround(corners[0], 0, 0);
    camera.ScreenToGround(corners[1], kWidth, 0);
    camera.ScreenToGround(corners[2], 0, kHeight);
    camera.ScreenToGround(corners[3], kWidth, kHeight);
    for (const CVector3D& c : corners) {
      EXPECT_GE(c.x, -0.01f) << p.x << "," << p.y;
      EXPECT_LE(c.x, 62.01f) << p.x << "," << p.y;
      EXPECT_GE(c.y, -0.01f) << p.x << "," << p.y;
      EXPECT_LE(c.y, 46.01f) << p.x << "," << p.y;
    }
  }
  // A view higher than the map is tall: centred on the map on that axis.
  SetGlobalFloat("cam_play_screen_height", 200.0f);
  playing->player->SetPosition(5, 5);
  playing->player->SetBaseHeight(0);
  ASSERT_TRUE(playing->Draw());
  EXPECT_NEAR(camera.basePoint.x, 31.0f, 0.01f);
  EXPECT_NEAR(camera.basePoint.y, 23.0f, 0.01f);
}

// At the map's far sides, where keeping the view to the map would take the player off the screen or under
// the clock, the map gives way just as far as the player needs: it stands on the screen, at the edge the map
// pressed it to, the screen's (the camera's margin inside it) or the top of the clock.
// (The near sides cannot press this body, a point on the ground, off: the view's corners keep to 0.)
TEST_F(PlayPixelTest, AtTheMapsFarSidesTheCameraKeepsThePlayerOnTheScreen) {
  ASSERT_TRUE(Start("T", true));
  CPlayingGameMode* playing = Playing();
  CCameraController& camera = PlayWorld().GetCamera();
  const double clockTop = PlayWorld().GetClock().y;
  const struct {
    float x, y;
    bool right, bottom;  // the screen edges the player is pressed against
    bool overClock;      // the bottom it is pressed against is the clock's top
  } places[] = {{63.5f, 24, true, false, false},
                {32, 47.5f, false, true, true},
                {63.5f, 47.5f, true, true, false},
                {61, 45, true, true, false}};
  for (const auto& p : places) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    playing->player->SetPosition(p.x, p.y);
    playing->player->SetBaseHeight(0);
    ASSERT_TRUE(playing->Draw());
    const std::array<double, 4> body = ScreenBoxOf(camera.combined, playing->player->GetWorldMin(),
                                                   playing->player->GetWorldMax(), kWidth, kHeight);
    // The camera finds the box in floats: a hundredth of a pixel over is the same place.
    constexpr double m = CPlayingGameMode::kEdgeMargin, slack = 0.01;
    const double floor = p.overClock ? clockTop : kHeight - m;
    EXPECT_GE(body[0], m - slack);
    EXPECT_GE(body[1], m - slack);
    EXPECT_LE(body[2], kWidth - m + slack);
    EXPECT_LE(body[3], floor + slack);
    const double gap = std::min(p.right ? kWidth - m - body[2] : 1e9, p.bottom ? floor - body[3] : 1e9);
    EXPECT_LT(gap, 1.0) << "the map gave way further than the player needs";
  }
}

}  // namespace
