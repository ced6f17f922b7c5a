// A game of the demo meadow saved while a conversation waits, after the morning's blast, with the crate
// knocked about and the gem, the heart and the chips of the crate lying in the grass: loaded, the world is
// held from its first frame, and that frame draws what the saved game's last frame drew. Every model in
// the scene (characters, obstacles, items, the player's hand) stands where it stood, posed as it was, every
// lamp lights the scene as it did, and read back with the ground left out, the pixels at each object's
// place show what the saved frame showed there.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "render/light.h"
#include "render/scene.h"
#include "tests/frontend/demo_game_fixture.h"
#include "tests/frontend/play_fixture.h"
#include "tests/support/box_texts.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/screen_box.h"

namespace {

// One model the scene draws: its kind and its box in the world.
struct DrawnModel {
  std::string kind;
  CVector3D min, max;
};
// One lamp of the scene's light manager.
struct DrawnLamp {
  CVector3D position;
  float range = 0;
  CColorRGBA diffuse;
  bool spot = false;
};
// What a frame of the scene draws, and the frame's pixels with the ground left out.
struct DrawnFrame {
  std::vector<DrawnModel> models;
  std::vector<DrawnLamp> lamps;
  int billboards = 0;
  std::vector<unsigned char> pixels;  // RGBA rows from the bottom
  float combined[16] = {};
};

DrawnFrame TakeScene(CActionWorld& world) {
  DrawnFrame frame;
  CScene& scene = world.GetScene();
  for (int i = 0; i < scene.RenderableCount(); ++i) {
    CRenderable* r = scene.GetRenderable(i);
    const CRenderable& model = *r;
    frame.models.push_back({typeid(model).name(), r->GetWorldMin(), r->GetWorldMax()});
  }
  CLightManager& lights = scene.GetLightManager();
  for (int i = 0; i < lights.LightCount(); ++i) {
    const CLight* light = lights.GetLight(i);
    frame.lamps.push_back({light->position, light->range, light->diffuse, light->spot});
  }
  frame.billboards = scene.BillboardCount();
  return frame;
}

bool Near(const CVector3D& a, const CVector3D& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

std::string Describe(const DrawnModel& m) {
  std::ostringstream out;
  out << m.kind << " (" << m.min.x << ", " << m.min.y << ", " << m.min.z << ") .. (" << m.max.x << ", " << m.max.y
      << ", " << m.max.z << ")";
  return out.str();
}

// Every model and lamp of the saved frame is in the loaded one as it was. A model's box may differ by a few
// hundredths where its idle track runs from another point of its cycle.
void ExpectSameScene(const DrawnFrame& saved, const DrawnFrame& loaded, const std::string& when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(loaded.models.size(), saved.models.size());
  std::vector<bool> taken(loaded.models.size(), false);
  for (const DrawnModel& m : saved.models) {
    bool found = false;
    for (std::size_t i = 0; i < loaded.models.size() && !found; ++i) {
      const DrawnModel& l = loaded.models[i];
      found = !taken[i] && l.kind == m.kind && Near(l.min, m.min, 0.1f) && Near(l.max, m.max, 0.1f);
      if (found) taken[i] = true;
    }
    EXPECT_TRUE(found) << "not drawn where the saved game drew it: " << Describe(m);
  }
  EXPECT_EQ(loaded.lamps.size(), saved.lamps.size());
  for (const DrawnLamp& lamp : saved.lamps) {
    const bool found = std::any_of(loaded.lamps.begin(), loaded.lamps.end(), [&](const DrawnLamp& l) {
      return Near(l.position, lamp.position, 1e-3f) && std::fabs(l.range - lamp.range) <= 1e-3f && l.spot == lamp.spot &&
             l.diffuse == lamp.diffuse;
    });
    EXPECT_TRUE(found) << "a lamp at (" << lamp.position.x << ", " << lamp.position.y << ", " << lamp.position.z
                       << ") does not light the loaded scene";
  }
  EXPECT_EQ(loaded.billboards, saved.billboards);
}

class DemoHeldLoadTest : public demogame::DemoGameTest {
 protected:
  // The next frame and its pixels. The ground is left out of the picture: its texture is scattered anew
  // whenever a level is read, and only what stands on it is compared.
  DrawnFrame NextFrame() {
    World().ShowTerrain(false);
    Frame();
    DrawnFrame frame = TakeScene(World());
    frame.pixels = ReadGlFrame(0, 0, 800, 600);
    std::copy(std::begin(World().GetCamera().combined), std::end(World().GetCamera().combined), frame.combined);
    return frame;
  }
};

// The pixels something is drawn on (the ground left out, the rest is black) inside the object's screen
// box, at its place in the saved frame.
int DrawnPixels(const DrawnFrame& frame, const DrawnFrame& saved, const CVector3D& min, const CVector3D& max) {
  const std::array<double, 4> box = ScreenBoxOf(saved.combined, min, max, 800, 600);
  const int x0 = std::max(0, static_cast<int>(box[0])), x1 = std::min(800, static_cast<int>(std::ceil(box[2])));
  const int y0 = std::max(0, static_cast<int>(box[1])), y1 = std::min(600, static_cast<int>(std::ceil(box[3])));
  int drawn = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(599 - y) * 800 + static_cast<std::size_t>(x)) * 4;
      drawn += std::max({frame.pixels[at], frame.pixels[at + 1], frame.pixels[at + 2]}) > 16 ? 1 : 0;
    }
  return drawn;
}

TEST_F(DemoHeldLoadTest, AGameLoadedWhileAConversationWaitsDrawsAllTheSavedOneDrew) {
  Start(true);
  // The morning's blast goes off five seconds in, south-east of the fire, beside the elder and the crate.
  for (int i = 0; i < 350; ++i) Frame();
  std::vector<CObstacle*> crates;
  World().FindObstacles(crates, "crate");
  ASSERT_EQ(crates.size(), 1u);
  // Knocked about: it shows its damage, and the chips it throws come down in the grass.
  crates[0]->TakeDamage(12, 0x40, CVector3D(1, 0, 0));
  for (int i = 0; i < 150; ++i) Frame();
  // A conversation comes up: the world is held from the next update.
  ASSERT_TRUE(playtest::RunScript("run_event(\"#prompt \\\"hi\\\";\\n#text \\\"Welcome.\\\";\\n"
                                  "#response\\n#text \\\"Thanks.\\\";\\n\");"));
  Frame();
  ASSERT_TRUE(World().IsEventOpen());
  const DrawnFrame saved = NextFrame();
  int items = 0;
  for (int i = 0; i < World().GetLevelObjectCount(); ++i) items += dynamic_cast<CItem*>(World().GetLevelObject(i)) ? 1 : 0;
  ASSERT_GE(items, 3) << "the gem, the heart and the crate's chips";
  Quit();
  msgbox::ClearRecorded();

  Start(false);
  ASSERT_TRUE(World().IsEventOpen());
  // Before the first frame, and in the first frames while the conversation waits.
  World().ShowTerrain(false);
  ExpectSameScene(saved, TakeScene(World()), "as loaded");
  const DrawnFrame loaded = NextFrame();
  ExpectSameScene(saved, loaded, "in the first frame");
  for (const DrawnModel& m : saved.models) {
    if (m.kind != typeid(CObstacle).name() && m.kind != typeid(CItem).name()) continue;
    const int before = DrawnPixels(saved, saved, m.min, m.max), after = DrawnPixels(loaded, saved, m.min, m.max);
    EXPECT_GE(after * 2, before) << "the pixels at " << Describe(m);
  }
  for (int i = 0; i < 5; ++i) NextFrame();
  ExpectSameScene(saved, TakeScene(World()), "five frames on");
  EXPECT_TRUE(World().IsEventOpen());
  EXPECT_TRUE(RecordedBoxTexts().empty()) << RecordedBoxTexts().front();
}

}  // namespace
