#pragma once
// The world's frame in tests: the scratch game root of the world tests plus what the game declares at
// start-up for a frame (the profiling figures, the graphics switches, curr_directory), a start level and
// a second level on disk, and helpers that run frames with the program's mouse.
#include <cmath>
#include <string>

#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/mouse.h"
#include "runtime/action_scripts.h"
#include "runtime/conversation_window.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"

namespace worldtest {

inline constexpr const char* kProfiledParts[] = {"maps_time", "part_time", "light_time", "world_time"};
inline constexpr const char* kGraphicsSwitches[] = {"gfx_outlines", "gfx_shadows", "gfx_highlights"};

// A one-prompt dialogue whose single response ends it.
inline constexpr const char* kGreeting =
    "#prompt \"hello\";\n#text \"Good day.\";\n#response\n#text \"Good day to you.\";\n";

class WorldFrameTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    CCamera3D::SetScreenSize(800, 600);
    SetGlobalString("curr_directory", root_.Path().string() + "\\");
    for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"}) {
      JasGlobalStore.Remove(name);
      JasGlobalStore.DeclareFloat(name, 0);
    }
    for (const char* name : kGraphicsSwitches) SetSwitch(name, 1);
    SetSwitch("gfx_world_particles", 1);
    // The level a change goes to, and the level the world starts in.
    MakeLevel("next");
    ASSERT_TRUE(world_->SaveLevel(""));
    world_->NewLevel("start", 8, 6);
    CActionWorld::Current = world_.get();
    ActionScripts::SetTimeScale(1.0f);
    Mouse() = CMouse();
  }
  void TearDown() override {
    JasGlobalStore.Remove("curr_directory");
    Mouse() = CMouse();
    WorldTest::TearDown();
  }

  static void SetSwitch(const char* name, int value) {
    JasGlobalStore.Remove(name);
    JasGlobalStore.DeclareInt(name, 0);
    *JasGlobalStore.Get<std::int32_t>(name, kJasGlobalInt) = value;
  }
  static float Figure(const char* name) { return *JasGlobalStore.Get<float>(name, kJasGlobalFloat); }
  static void SetFigure(const char* name, float value) { *JasGlobalStore.Get<float>(name, kJasGlobalFloat) = value; }

  // One world update with the program's mouse, which then rolls over as the frame loop does.
  void Frame(float dt = 0.02f) {
    world_->Update(dt);
    Mouse().RollOver(dt);
  }
  // Points at the middle of the conversation window's only response and releases the left button there,
  // as a player chooses it: the release reaches the window in the last of these frames.
  void ChooseFirstResponse() {
    const CResponseWidget& entry = *world_->GetConversationWindow().Entries().at(0);
    Mouse().OnMove(static_cast<int>(entry.ToScreenX(entry.width / 2)),
                   static_cast<int>(entry.ToScreenY(entry.height / 2)));
    Frame();
    Frame();
    Mouse().OnButton(CMouse::kLeft, true);
    Frame();
    Mouse().OnButton(CMouse::kLeft, false);
    Frame();
  }
  // The save folder a game named `name` has, as the playing mode builds it.
  std::string SaveFolderOf(const std::string& name) const {
    return root_.Path().string() + "\\" + "Data/saves/" + name + "\\";
  }
};

}  // namespace worldtest
