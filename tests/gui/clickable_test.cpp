// Pressable elements, buttons, check boxes and labels driven by scripted mouse frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/check_box.h"
#include "gui/clickable.h"
#include "gui/scroll_bar.h"
#include "gui/text_edit.h"
#include "gui/text_label.h"
#include "tests/gui/gui_frames.h"

namespace {

class CountingButton : public CGuiButton {
 public:
  void OnPress() override { ++presses; }
  void OnClick() override { ++clicks; }
  int presses = 0;
  int clicks = 0;
};

// One frame of a scenario: where the cursor is and whether the left button is down.
struct Step {
  int x, y;
  bool left;
};

struct PressCase {
  const char* name;
  std::vector<Step> steps;
  int presses, clicks;
  bool pressedAtEnd = false;
};

class ClickableTest : public ::testing::TestWithParam<PressCase> {};

// The button covers (10, 10)..(110, 40); (50, 20) is inside, (300, 300) outside.
TEST_P(ClickableTest, PressLeaveReturnRelease) {
  CGuiContainer screen;
  CountingButton button;
  button.SetPosition(10, 10);
  button.SetSize(100, 30);
  screen.AddChild(&button);
  GuiFrames frames(screen);
  for (const Step& s : GetParam().steps) frames.MoveTo(s.x, s.y).Left(s.left).Frame();
  EXPECT_EQ(button.presses, GetParam().presses);
  EXPECT_EQ(button.clicks, GetParam().clicks);
  EXPECT_EQ(button.IsPressed(), GetParam().pressedAtEnd);
  screen.RemoveChild(&button);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, ClickableTest,
    ::testing::Values(
        PressCase{"PressRelease", {{50, 20, false}, {50, 20, true}, {50, 20, false}}, 1, 1},
        PressCase{"LeaveAndReturnClicksWithoutSecondPress",
                  {{50, 20, true}, {300, 300, true}, {50, 20, true}, {50, 20, false}},
                  1,
                  1},
        PressCase{"PressElsewhereDragOnRelease", {{300, 300, true}, {50, 20, true}, {50, 20, false}}, 0, 1},
        PressCase{"PressThenReleaseOutside", {{50, 20, true}, {300, 300, false}, {50, 20, false}}, 1, 0},
        PressCase{"HeldForManyFramesPressesOnce", {{50, 20, true}, {50, 20, true}, {50, 20, true}}, 1, 0, true},
        PressCase{"OnTheEdgeNothing", {{10, 20, true}, {10, 20, false}, {110, 20, true}, {110, 20, false}}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Clickable, HoverShowsOnlyInFramesThatTookTheMouse) {
  CGuiContainer screen;
  CountingButton button;
  button.SetSize(20, 20);
  screen.AddChild(&button);
  CMouse mouse;
  mouse.OnMove(5, 5);
  screen.DispatchMouse(mouse, 0, 0);
  EXPECT_TRUE(button.IsHovered());  // as drawn this frame
  screen.Update(0.02f);
  EXPECT_FALSE(button.IsHovered());
  screen.RemoveChild(&button);
}

// Which points hit which element kinds: pressables are open on all edges, the check box, the text field
// and the scroll bar count their left and top edges; the bar excludes its right and bottom edges.
TEST(HitTest, EdgesByElementKind) {
  CountingButton button;
  CCheckBox box;
  CTextEdit edit;
  CScrollBar bar;
  CGuiElement* all[] = {&button, &box, &edit, &bar};
  for (CGuiElement* e : all) e->SetSize(20, 10);
  struct Case {
    int x, y;
    bool button, box, edit, bar;
  } cases[] = {
      {0, 5, false, true, true, true},    {20, 5, false, true, true, false}, {10, 0, false, true, true, true},
      {10, 10, false, true, true, false}, {10, 5, true, true, true, true},   {21, 5, false, false, false, false},
  };
  for (const Case& c : cases) {
    CMouse m;
    m.OnMove(c.x, c.y);
    EXPECT_EQ(button.HitTest(m, 0, 0), c.button) << c.x << "," << c.y;
    EXPECT_EQ(box.HitTest(m, 0, 0), c.box) << c.x << "," << c.y;
    EXPECT_EQ(edit.HitTest(m, 0, 0), c.edit) << c.x << "," << c.y;
    EXPECT_EQ(bar.HitTest(m, 0, 0), c.bar) << c.x << "," << c.y;
  }
  CountingButton unsized;
  CMouse m;
  EXPECT_FALSE(unsized.HitTest(m, 0, 0));
}

TEST(Button, CaptionSizes) {
  CGuiButton b;
  b.SetCaption("OK");
  EXPECT_FLOAT_EQ(b.width, 47.5f);
  EXPECT_FLOAT_EQ(b.height, 42);
  b.captionSize = 16;
  b.FitToCaption();
  EXPECT_FLOAT_EQ(b.width, 10 + (13.5f + 24) / 2);
  EXPECT_FLOAT_EQ(b.height, 26);
  b.SetSize(75, 25);
  b.CenterCaption();
  EXPECT_FLOAT_EQ(b.captionX, (75 - 2 * 6.75f) / 2);
  EXPECT_FLOAT_EQ(b.captionY, 4.5f);
  // Captions keep at most 255 characters; an empty one is sized as one character.
  b.SetCaption(std::string(400, 'x').c_str());
  EXPECT_EQ(std::string(b.GetCaption()).size(), 255u);
  b.captionX = b.captionY = 5;
  b.captionSize = 32;
  b.SetCaption("");
  b.FitToCaption();
  EXPECT_FLOAT_EQ(b.width, 10 + 24);
  b.SetCaption(nullptr);
  EXPECT_STREQ(b.GetCaption(), "");
}

TEST(CheckBox, TogglesOnLeftReleaseAndMirrorsItsFlag) {
  CGuiContainer screen;
  CCheckBox box;
  box.SetPosition(10, 10);
  screen.AddChild(&box);
  EXPECT_EQ(box.width, 22);
  EXPECT_EQ(box.height, 22);
  bool flag = false;
  box.boundFlag = &flag;
  GuiFrames frames(screen);

  frames.MoveTo(200, 200).Left(true).Frame();  // press elsewhere, release over the box
  frames.MoveTo(20, 20).Left(false).Frame();
  EXPECT_TRUE(flag);
  EXPECT_EQ(box.state, CCheckBox::kChecked);

  for (CMouse::Button other : {CMouse::kMiddle, CMouse::kRight}) {
    frames.Button(other, true).Frame();
    frames.Button(other, false).Frame();
  }
  EXPECT_TRUE(flag);

  frames.Click(10, 32);  // on the corner: edges count
  EXPECT_FALSE(flag);
  EXPECT_EQ(box.state, CCheckBox::kUnchecked);

  flag = true;  // the owner's change shows after the next update
  EXPECT_EQ(box.state, CCheckBox::kUnchecked);
  frames.MoveTo(300, 300).Frame();
  EXPECT_EQ(box.state, CCheckBox::kChecked);
  screen.RemoveChild(&box);
}

TEST(Label, SizeFollowsTextAtTheSizeOfTheMoment) {
  CTextLabel label;
  EXPECT_EQ(label.GetText(), nullptr);
  label.size = 32;
  label.SetText("abc");
  EXPECT_FLOAT_EQ(label.width, 54);
  EXPECT_FLOAT_EQ(label.height, 32);
  label.size = 16;  // no resize until the text is set again
  EXPECT_FLOAT_EQ(label.width, 54);
  label.SetText("100%");
  EXPECT_STREQ(label.GetText(), "100%");
  EXPECT_FLOAT_EQ(label.width, 36);
}

}  // namespace
