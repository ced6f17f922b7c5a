// The editor's toolbar commands that only look (zoom, top view), its keys for the camera, the toggles and
// the radio buttons of the mode column, and the selection box.
#include <gtest/gtest.h>

#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorTest;

// The limits are 0.07 and 2.0. One click multiplies the zoom by 1.1 or by 0.91: 1.9 would reach
// 2.09 and stops at 2.0, and 0.075 would reach 0.068 and stops at 0.07. The two steps are not
// exact inverses, so one click each way from 1.0 ends at 1.001 in either order.
TEST_F(EditorTest, TheZoomButtonsStepAndStopAtTheirLimits) {
  OpenEditor();
  CLevelEditor& e = Editor();
  struct Case {
    float start;
    const char* clicks;  // i: zoom in, o: zoom out
    float expected;
  };
  const Case cases[] = {
      {1.9f, "i", 2.0f}, {2.0f, "i", 2.0f}, {0.075f, "o", 0.07f}, {1.0f, "i", 1.1f},
      {1.0f, "o", 0.91f}, {1.0f, "io", 1.001f}, {1.0f, "oi", 1.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clicks) + " from " + std::to_string(c.start));
    e.zoom = c.start;
    // The zoom-in button lies under x 220 and the zoom-out button under x 260, both in the top
    // row.
    for (const char* k = c.clicks; *k != 0; ++k) Click(*k == 'i' ? 220 : 260, 20);
    EXPECT_NEAR(e.zoom, c.expected, 1e-5);
    // Looking neither cancels a tool nor changes the level.
    EXPECT_TRUE(e.saved);
  }
}

TEST_F(EditorTest, ShiftJumpsTheZoomWhileTheLettersAloneZoomGradually) {
  OpenEditor();
  CLevelEditor& e = Editor();
  Tap('E', KEY_SHIFT);
  EXPECT_FLOAT_EQ(e.zoom, 2.0f);
  Tap('Q', KEY_SHIFT);
  EXPECT_FLOAT_EQ(e.zoom, 0.07f);
  e.zoom = 1.0f;
  Hold('E');
  Frame(0.1f);
  // A tenth of a second of E adds 12.5 percent, and the same time of Q below takes 8 percent off,
  // 2.0 to 1.84.
  EXPECT_NEAR(e.zoom, 1.125f, 1e-5);
  // Ten seconds held is far more than the way to the limit needs, so this checks that the zoom
  // stops there.
  for (int i = 0; i < 100; ++i) Frame(0.1f);
  Hold('E', false);
  EXPECT_FLOAT_EQ(e.zoom, 2.0f);
  Hold('Q');
  Frame(0.1f);
  EXPECT_NEAR(e.zoom, 1.84f, 1e-5);
  for (int i = 0; i < 200; ++i) Frame(0.1f);
  Hold('Q', false);
  EXPECT_FLOAT_EQ(e.zoom, 0.07f);
}

TEST_F(EditorTest, ArrowsScrollEightUnitsASecondWithinTheMap) {
  OpenEditor();
  CLevelEditor& e = Editor();
  struct Case {
    int key;
    float dx, dy;
  };
  // Five frames of 0.1 s are half a second, so at 8 units a second the target moves 4 units.
  // Starting from 40, no edge is in reach.
  for (const Case& c : {Case{KEY_LEFT, -4, 0}, Case{KEY_RIGHT, 4, 0}, Case{KEY_UP, 0, -4}, Case{KEY_DOWN, 0, 4}}) {
    SCOPED_TRACE(c.key);
    e.cameraTarget[0] = e.cameraTarget[1] = 40;
    Keyboard().now[c.key] = 1;
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    Keyboard().now[c.key] = 0;
    EXPECT_NEAR(e.cameraTarget[0], 40 + c.dx, 1e-4);
    EXPECT_NEAR(e.cameraTarget[1], 40 + c.dy, 1e-4);
  }
  // Two at once act together; the map's edges stop them.
  e.cameraTarget[0] = 1;
  // Unbounded, the half second would take x from 1 to -3 and y from 78 to 82; the limits hold them
  // at 0 and 80.
  e.cameraTarget[1] = 78;
  Keyboard().now[KEY_LEFT] = Keyboard().now[KEY_DOWN] = 1;
  for (int i = 0; i < 5; ++i) Frame(0.1f);
  Keyboard().now[KEY_LEFT] = Keyboard().now[KEY_DOWN] = 0;
  EXPECT_FLOAT_EQ(e.cameraTarget[0], 0);
  EXPECT_FLOAT_EQ(e.cameraTarget[1], 80);
  EXPECT_FLOAT_EQ(e.scrollLimitX, 80);
  EXPECT_FLOAT_EQ(e.scrollLimitY, 80);
}

TEST_F(EditorTest, TheTopViewTwiceRestoresTheCameraSettingsExactly) {
  OpenEditor();
  CLevelEditor& e = Editor();
  // Odd values compared exactly: the toggle has to keep the old settings and put them back, since
  // recomputing them could be off by a rounding.
  SetGlobalFloat("cam_fov", 41.3f);
  SetGlobalFloat("cam_tilt", 33.7f);
  const auto fov = [] { return *JasGlobalStore.Get<float>("cam_fov", kJasGlobalFloat); };
  const auto tilt = [] { return *JasGlobalStore.Get<float>("cam_tilt", kJasGlobalFloat); };
  Click(20, 340);
  EXPECT_TRUE(e.orthoToggle.on);
  EXPECT_EQ(fov(), 3.0f);
  EXPECT_EQ(tilt(), 0.0f);
  EXPECT_TRUE(e.orthoToggle.IsPressed());
  Click(20, 340);
  EXPECT_FALSE(e.orthoToggle.on);
  EXPECT_EQ(fov(), 41.3f);
  EXPECT_EQ(tilt(), 33.7f);
  // A savedFov of -1 means that no setting is being held for restoring.
  EXPECT_EQ(e.savedFov, -1.0f);
  // Left on, the editor puts them back as it goes.
  Click(20, 340);
  EXPECT_EQ(fov(), 3.0f);
  manager_->EndAllModes();
  EXPECT_EQ(fov(), 41.3f);
  EXPECT_EQ(tilt(), 33.7f);
}

TEST_F(EditorTest, WithoutTheCameraSettingsTheTopViewDoesNothingAndSaysSoOnce) {
  OpenEditor();
  CLevelEditor& e = Editor();
  JasGlobalStore.Remove("cam_fov");
  // The box is shown once per key, so a key already used would hide it here; the recorded list is
  // emptied so that the count below starts from zero.
  msgbox::ResetOnceKeys();
  msgbox::ClearRecorded();
  e.orthoToggle.on = true;
  // Several frames with the toggle still on, so that a message raised per frame would be counted
  // five times.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(e.savedFov, -1.0f);
  int boxes = 0;
  for (const RecordedMsgBox& box : msgbox::Recorded()) boxes += box.caption == "Global Var Error";
  EXPECT_EQ(boxes, 1);
  // The toggle goes off before cam_fov returns to the global store, so no frame sees the top view
  // on with the setting back.
  e.orthoToggle.on = false;
  SetGlobalFloat("cam_fov", 40.0f);
}

TEST_F(EditorTest, TheNetworkTogglesOnlyChangeTheirLook) {
  OpenEditor();
  CLevelEditor& e = Editor();
  // The level's bytes before the clicks, compared with those at the end: an edit that left the
  // saved flag alone would still show.
  const std::string body = [&] {
    std::ostringstream out;
    EditWorld().WriteLevelBody(out);
    return out.str();
  }();
  Click(20, 440);
  Click(20, 480);
  EXPECT_TRUE(e.testServToggle.on);
  EXPECT_TRUE(e.testCliToggle.on);
  Frame();
  EXPECT_TRUE(e.testServToggle.IsPressed());
  Click(20, 440);
  Frame();
  EXPECT_FALSE(e.testServToggle.on);
  EXPECT_FALSE(e.testServToggle.IsPressed());
  EXPECT_EQ(e.requests, 0);
  EXPECT_TRUE(e.saved);
  std::ostringstream out;
  EditWorld().WriteLevelBody(out);
  EXPECT_EQ(out.str(), body);
}

TEST_F(EditorTest, CommandsRaiseTheirRequestsAndAskToSaveFirstWhenChanged) {
  OpenEditor();
  CLevelEditor& e = Editor();
  struct Case {
    int key;
    bool saved;
    int requests;
  };
  const Case cases[] = {
      {'N', true, CLevelEditor::kRequestNewLevel},
      {'N', false, CLevelEditor::kRequestSavePrompt | CLevelEditor::kRequestNewLevel},
      {'O', true, CLevelEditor::kRequestOpen},
      {'O', false, CLevelEditor::kRequestSavePrompt | CLevelEditor::kRequestOpen},
      {'I', true, CLevelEditor::kRequestLevelInfo},
      {'I', false, CLevelEditor::kRequestLevelInfo},
  };
  // New and open replace the level, so an unsaved one adds the save prompt to the request bits;
  // level info asks for no save either way. The comparison is for equality, so a stray extra bit
  // fails too.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + (c.saved ? " saved" : " changed"));
    e.requests = 0;
    e.saved = c.saved;
    Keyboard().now[KEY_CONTROL] = Keyboard().now[c.key] = 1;
    Frame();
    Keyboard().now[KEY_CONTROL] = Keyboard().now[c.key] = 0;
    EXPECT_EQ(e.requests, c.requests);
    // Whatever serves the requests, the frames after leave nothing pending that they do not show.
    for (int i = 0; i < 3; ++i) Frame();
    e.DeleteDialogs();
    e.requests = 0;
  }
}

TEST_F(EditorTest, RadioButtonKeysWorkOnlyWhileAttachedAndKeyZeroNever) {
  OpenEditor();
  CLevelEditor& e = Editor();
  int tool = 0;
  // Both buttons write their own value, 1 or 2, into the shared tool. They are locals attached to
  // the editor by pointer, so each must be removed before the test returns.
  TRadioToolButton<int> a(&tool, 1, 'B'), none(&tool, 2, 0);
  a.SetSize(40, 40);
  none.SetSize(40, 40);
  struct Case {
    TRadioToolButton<int>* button;
    bool attached;
    int key;
    int expected;
  };
  const Case cases[] = {
      {&a, true, 'B', 1}, {&a, false, 'B', 0}, {&a, true, 'G', 0}, {&none, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    tool = 0;
    c.button->SetPosition(600, 300);
    if (c.attached) e.AddChild(c.button);
    // For the button with key 0 this sets entry 0 of the key table, which must still not select
    // it.
    Keyboard().now[c.key] = 1;
    Frame();
    Keyboard().now[c.key] = 0;
    Frame();
    EXPECT_EQ(tool, c.expected);
    if (c.attached) e.RemoveChild(c.button);
  }
  // The selected button shows sunk, the others raised; a click selects.
  tool = 1;
  e.AddChild(&a);
  e.AddChild(&none);
  none.SetPosition(650, 300);
  Frame();
  EXPECT_TRUE(a.IsPressed());
  EXPECT_FALSE(none.IsPressed());
  // The middle of the second button, which covers 650 to 690 by 300 to 340.
  Click(670, 320);
  Frame();
  EXPECT_EQ(tool, 2);
  EXPECT_TRUE(none.IsPressed());
  EXPECT_FALSE(a.IsPressed());
  e.RemoveChild(&a);
  e.RemoveChild(&none);
  // The mode column answers F1 to F6 whatever mode is active.
  for (int i = CLevelEditor::kModeCount - 1; i >= 0; --i) {
    SCOPED_TRACE(i);
    Tap(KEY_F1 + i);
    // The mode chosen and the mode actually entered must agree once the tap is over.
    EXPECT_EQ(e.selectedMode, e.ModeAt(i));
    EXPECT_EQ(e.enteredMode, e.ModeAt(i));
  }
}

TEST(SelectionBoxTest, BeginAnchorsAndUpdateStretchesInEitherDirection) {
  CSelectionBox box;
  // Without a Begin there is no anchor, so an update must leave the box inactive and empty.
  box.Update(5, 5);
  EXPECT_EQ(box.active, 0);
  EXPECT_EQ(box.maxX, 0);
  box.Begin(2, 3);
  EXPECT_EQ(box.active, 1);
  EXPECT_FLOAT_EQ(box.minX, 2);
  // A new box is 0.05 wide and high, so it has an area before the mouse moves.
  EXPECT_FLOAT_EQ(box.maxX, 2.05f);
  EXPECT_FLOAT_EQ(box.maxY, 3.05f);
  // A second Begin while dragging keeps the anchor.
  box.Begin(9, 9);
  EXPECT_FLOAT_EQ(box.anchorX, 2);
  struct Case {
    float x, y, minX, minY, maxX, maxY;
  };
  // The anchor (2, 3) stays one corner: dragging to (-1, 1) makes it the maximum corner instead of
  // the minimum. Back on the anchor the box shrinks to nothing, without the initial 0.05.
  for (const Case& c : {Case{5, 7, 2, 3, 5, 7}, Case{-1, 1, -1, 1, 2, 3}, Case{2, 3, 2, 3, 2, 3}}) {
    box.Update(c.x, c.y);
    EXPECT_FLOAT_EQ(box.minX, c.minX);
    EXPECT_FLOAT_EQ(box.minY, c.minY);
    EXPECT_FLOAT_EQ(box.maxX, c.maxX);
    EXPECT_FLOAT_EQ(box.maxY, c.maxY);
  }
}

}  // namespace
