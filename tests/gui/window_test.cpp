// Windows and dialogs: automatic scroll bars, the client area, mouse routing, dragging, and the dialogs'
// buttons and keys, driven by scripted frames.
#include <gtest/gtest.h>

#include <string>

#include "gui/clickable.h"
#include "gui/dialog.h"
#include "gui/window.h"
#include "platform/keys.h"
#include "tests/gui/gui_frames.h"
#include "tests/gui/gui_test_elements.h"
#include "tests/support/key_strokes.h"

namespace {

// One content size and the bars it should bring up. A content size of -1 asks for no bar on that
// axis. The rectangle fields are compared only when the matching flag h or v is set, so rows
// without a bar fill them with zeros.
struct BarCase {
  const char* name;
  float contentWidth, contentHeight;
  bool h, v;
  // the bars' rectangles and ranges where shown
  float hx, hy, hw, hMax;
  float vx, vy, vh, vMax, vThumb;
};

class WindowBars : public ::testing::TestWithParam<BarCase> {};

// A 200 x 100 bordered, titled window.
TEST_P(WindowBars, AppearWhenTheContentExceedsTheClientArea) {
  const BarCase& c = GetParam();
  CGuiWindow w;
  w.SetSize(200, 100);
  w.contentWidth = c.contentWidth;
  w.contentHeight = c.contentHeight;
  // Bars are worked out in Update from the content size, so sizes set beforehand show up in the
  // getters only after this call.
  w.Update(0.02f);
  ASSERT_EQ(w.IsHorizontalBarShown(), c.h);
  ASSERT_EQ(w.IsVerticalBarShown(), c.v);
  if (c.h) {
    const CScrollBar& b = w.HorizontalBar();
    EXPECT_FLOAT_EQ(b.x, c.hx);
    EXPECT_FLOAT_EQ(b.y, c.hy);
    EXPECT_FLOAT_EQ(b.width, c.hw);
    EXPECT_FLOAT_EQ(b.height, 10);
    EXPECT_DOUBLE_EQ(b.minimum, 0);
    EXPECT_DOUBLE_EQ(b.maximum, c.hMax);
  }
  if (c.v) {
    const CScrollBar& b = w.VerticalBar();
    EXPECT_FLOAT_EQ(b.x, c.vx);
    EXPECT_FLOAT_EQ(b.y, c.vy);
    EXPECT_FLOAT_EQ(b.width, 10);
    EXPECT_FLOAT_EQ(b.height, c.vh);
    EXPECT_DOUBLE_EQ(b.maximum, c.vMax);
    // The thumb takes the same share of the bar as the visible part takes of the content: 80 of
    // 300 visible on an 80-long bar gives about 21.33. The division is inexact, hence the
    // tolerance.
    EXPECT_NEAR(b.thumbLength, c.vThumb, 1e-3);
  }
  EXPECT_FLOAT_EQ(w.GetClientWidth(), 198 - (c.v ? 10 : 0));
  // The client height loses the border and the horizontal bar but not the title bar: it stays 98
  // where the vertical bar beside it is only 80 long.
  EXPECT_FLOAT_EQ(w.GetClientHeight(), 98 - (c.h ? 10 : 0));
}

// With a 2-pixel inset on the far sides and a 20-pixel title, the vertical bar sits at x 200 - 2 -
// 10 = 188 and is 100 - 20 = 80 long, or 70 above a horizontal bar. Each maximum is content minus
// visible size: 300 - 80 = 220. In the last row a width of 190 fits into 198, but the vertical bar
// cuts that to 188, so a horizontal bar appears with a range of just 2.
INSTANTIATE_TEST_SUITE_P(
    Examples, WindowBars,
    ::testing::Values(BarCase{"None", -1, -1, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      BarCase{"TallOnly", -1, 300, false, true, 0, 0, 0, 0, 188, 20, 80, 220, 80.0f * 80 / 300},
                      BarCase{"Both", 300, 300, true, true, 2, 88, 188, 112, 188, 20, 70, 230, 70.0f * 70 / 300},
                      BarCase{"WideEnoughWithoutTheOther", 190, -1, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      BarCase{"OneBarMakesTheOtherNeeded", 190, 300, true, true, 2, 88, 188, 2, 188, 20, 70, 230,
                              70.0f * 70 / 300}),
    [](const auto& info) { return std::string(info.param.name); });

// The client element itself is moved to scroll: its y is the header height minus scrollY, here 20
// - 50 = -30, so children follow without being touched.
TEST(Window, ClientFollowsTheScrollAndKeepsItWhenABarGoes) {
  CGuiWindow w;
  w.SetSize(200, 100);
  w.contentHeight = 300;
  w.Update(0);
  EXPECT_FLOAT_EQ(w.Client().x, 2);
  EXPECT_FLOAT_EQ(w.Client().y, 20);
  w.scrollY = 50;
  w.Update(0);
  EXPECT_FLOAT_EQ(w.Client().y, -30);
  w.contentHeight = 50;  // the bar goes, the offset stays
  w.Update(0);
  EXPECT_FALSE(w.IsVerticalBarShown());
  EXPECT_FLOAT_EQ(w.Client().y, -30);
  // The offset of 50 survived while no bar was shown; it is reset when the bar appears again, not
  // when it goes.
  w.contentHeight = 300;  // it comes back at 0
  w.Update(0);
  EXPECT_DOUBLE_EQ(w.scrollY, 0);
}

// The header height depends on the title and not on the border, so the client still starts at y
// 20, while the title bar hit test fails without a border.
TEST(Window, TitleWithoutBorderReservesTheBarButDrawsAndDragsNothing) {
  CGuiWindow w;
  w.bordered = false;
  w.SetSize(100, 100);
  EXPECT_FLOAT_EQ(w.GetHeaderHeight(), 20);
  EXPECT_FALSE(w.IsInTitleBar(50, 10));
  w.Update(0);
  EXPECT_FLOAT_EQ(w.Client().x, 0);
  EXPECT_FLOAT_EQ(w.Client().y, 20);
  w.contentHeight = 150;  // without a border the title bar is not taken off the visible height
  w.Update(0);
  EXPECT_TRUE(w.IsVerticalBarShown());
  EXPECT_FLOAT_EQ(w.VerticalBar().y, 0);
  // The whole height of 100 counts as visible here, so the range is 150 - 100 = 50.
  EXPECT_DOUBLE_EQ(w.VerticalBar().maximum, 50);
}

// Records its clicks in a log shared with the window, so that a test can check the order in which
// the two reacted.
class CountingButton : public CGuiButton {
 public:
  explicit CountingButton(EventLog* log) : log_(log) {}
  void OnClick() override { log_->push_back("click"); }

 private:
  EventLog* log_;
};

// Logs a left release before passing the event to the base class. A "click" found ahead of
// "window" therefore came from the button having been served before this handler ran, not from
// inside the base call.
class LoggingWindow : public CGuiWindow {
 public:
  explicit LoggingWindow(EventLog* log) : log_(log) {}
  void HandleMouse(const CMouse& m, float ox, float oy) override {
    if (m.IsReleased(CMouse::kLeft)) log_->push_back("window");
    CGuiWindow::HandleMouse(m, ox, oy);
  }

 private:
  EventLog* log_;
};

// A window at (100, 50), 200 x 100, holding a button at client (10, 10) (screen (112, 80)).
class WindowMouse : public ::testing::Test {
 protected:
  // The client starts at (2, 20) inside the window, which puts the button at 100 + 2 + 10 = 112
  // and 50 + 20 + 10 = 80 on screen.
  void SetUp() override {
    window.SetPosition(100, 50);
    window.SetSize(200, 100);
    button.SetPosition(10, 10);
    button.SetSize(50, 20);
    window.AddChild(&button);
    screen.AddChild(&window);
    frames.Frame();  // places the client
  }
  // Members are destroyed in reverse order, the button before the window and the window before the
  // screen, so both links are undone while every element still exists.
  void TearDown() override {
    window.RemoveChild(&button);
    screen.RemoveChild(&window);
  }

  EventLog log;
  CGuiContainer screen;
  LoggingWindow window{&log};
  CountingButton button{&log};
  GuiFrames frames{screen};
};

TEST_F(WindowMouse, ButtonClickThenWindowHandlesTheMouse) {
  EXPECT_TRUE(window.Contains(&button));
  // AddChild on the window hands the element to the client, which becomes its container, yet
  // Contains on the window still finds it.
  EXPECT_EQ(button.GetContainer(), &window.Client());
  EXPECT_FLOAT_EQ(button.ToScreenX(0), 112);
  EXPECT_FLOAT_EQ(button.ToScreenY(0), 80);
  frames.Click(120, 85);
  EXPECT_EQ(log, (EventLog{"click", "window"}));
  EXPECT_EQ(screen.GetFocused(), static_cast<CFocusTarget*>(&window));
  log.clear();
  frames.Click(250, 130);  // empty client space: the window still takes it
  EXPECT_EQ(log, (EventLog{"window"}));
}

// The window ends at screen x 300 and the click at 360 lies beyond it. Without clipping, the
// button is still hit and the window gets the event as well; with clipping, neither sees it.
TEST_F(WindowMouse, ClipClientDecidesWhetherChildrenBeyondTheWindowAreReachable) {
  button.SetPosition(250, 10);  // sticks out to the right: screen (352, 80)
  frames.Click(360, 85);
  EXPECT_EQ(log, (EventLog{"click", "window"}));  // taken through the client, so the window takes it
  log.clear();
  window.clipClient = true;
  frames.Click(360, 85);
  EXPECT_TRUE(log.empty());
}

TEST_F(WindowMouse, DragsByTheTitleBarOnly) {
  // The drag looks at where the cursor was in the frame before: it rests on the title bar, then presses.
  frames.MoveTo(150, 60).Frame();
  frames.Left(true).Frame();
  EXPECT_TRUE(window.IsDragging());
  frames.MoveTo(170, 65).Frame();
  // The window moves by the cursor's own steps: 20 right and 5 down from (100, 50) gives (120,
  // 55), and the next 10 right gives 130.
  EXPECT_FLOAT_EQ(window.x, 120);
  EXPECT_FLOAT_EQ(window.y, 55);
  frames.MoveTo(180, 75).Frame();
  EXPECT_FLOAT_EQ(window.x, 130);
  frames.Left(false).Frame();
  EXPECT_FALSE(window.IsDragging());
  frames.MoveTo(200, 100).Frame();
  EXPECT_FLOAT_EQ(window.x, 130);
  // A press in the client area does not drag.
  frames.MoveTo(200, 130).Frame();
  // The window is now at (130, 65) and its title bar ends at y 85, so a press at y 130 is in the
  // client and clear of the button.
  frames.Left(true).Frame();
  frames.MoveTo(220, 140).Frame();
  frames.Left(false).Frame();
  EXPECT_FLOAT_EQ(window.x, 130);
  EXPECT_FALSE(window.IsDragging());
}

TEST(Window, TitleIsKeptAsGiven) {
  CGuiWindow w;
  EXPECT_EQ(w.GetTitle(), nullptr);
  w.SetTitle("50% done");
  EXPECT_STREQ(w.GetTitle(), "50% done");
  // The argument here is the window's own title pointer, so SetTitle must not destroy the old text
  // before it has taken over the new one.
  w.SetTitle(w.GetTitle());
  EXPECT_STREQ(w.GetTitle(), "50% done");
  w.SetTitle(nullptr);
  EXPECT_EQ(w.GetTitle(), nullptr);
}

// Both highlight colours relate to the thumb's 0.7: 0.931 is 0.7 * 1.33 with alpha kept at 1, and
// 0.525 is 0.7 * 0.75 with alpha scaled as well. Products are compared with a tolerance.
TEST(Window, BarColoursComeFromTheDefaults) {
  CGuiWindow w;
  const CScrollBar& b = w.VerticalBar();
  EXPECT_EQ(b.trackColor, CColorRGBA(0.75f, 0.75f, 0.75f, 0.75f));
  EXPECT_EQ(b.thumbColor, CColorRGBA(0.7f, 0.7f, 0.7f, 1));
  EXPECT_NEAR(b.grabColor.r, 0.931f, 1e-6);
  EXPECT_EQ(b.grabColor.a, 1);
  EXPECT_NEAR(b.dragColor.r, 0.525f, 1e-6);
  EXPECT_NEAR(b.dragColor.a, 0.75f, 1e-6);
}

// Dialogs --------------------------------------------------------------------------------------------

TEST(Dialog, YesNoButtonsSitAlongTheBottomFromTheRight) {
  // Index 0 is the rightmost button, and the next one sits a full width of 75 to its left, 217 -
  // 75 = 142, so the two touch. These positions are relative to the client.
  CDialogWindow d("Save?", 300, 100, kDialogYes | kDialogNo);
  ASSERT_EQ(d.GetButtonCount(), 2);
  EXPECT_STREQ(d.GetButton(0)->GetCaption(), "No");
  EXPECT_STREQ(d.GetButton(1)->GetCaption(), "Yes");
  EXPECT_FLOAT_EQ(d.GetButton(0)->x, 217);
  EXPECT_FLOAT_EQ(d.GetButton(0)->y, 49);
  EXPECT_FLOAT_EQ(d.GetButton(1)->x, 142);
  EXPECT_FLOAT_EQ(d.GetButton(1)->y, 49);
  // Update places the client at (2, 20), which turns 217 and 49 into 219 and 69 on screen.
  d.Update(0);
  EXPECT_FLOAT_EQ(d.GetButton(0)->ToScreenX(0), 219);
  EXPECT_FLOAT_EQ(d.GetButton(0)->ToScreenY(0), 69);
  EXPECT_FLOAT_EQ(d.GetButton(1)->ToScreenX(0), 144);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(d.GetButton(i)->width, 75);
    EXPECT_FLOAT_EQ(d.GetButton(i)->height, 25);
    EXPECT_FLOAT_EQ(d.GetButton(i)->captionSize, 16);
  }
  // The caption is centred by its width: three characters of 6.75 make 20.25, and half of the
  // remaining 54.75 is 27.375.
  EXPECT_FLOAT_EQ(d.GetButton(1)->captionX, (75 - 3 * 6.75f) / 2);
  EXPECT_STREQ(d.GetTitle(), "Save?");
  EXPECT_TRUE(d.titled);
  EXPECT_TRUE(d.draggable);

  CDialogWindow okCancel("", 300, 100, kDialogOk | kDialogCancel);
  EXPECT_STREQ(okCancel.GetButton(0)->GetCaption(), "Cancel");
  EXPECT_STREQ(okCancel.GetButton(1)->GetCaption(), "OK");
  EXPECT_GT(okCancel.GetButton(0)->x, okCancel.GetButton(1)->x);
  EXPECT_EQ(CDialogWindow("", 100, 100, 0).GetButtonCount(), 0);
}

// A dialog's button flags, the key struck and the expected answer, where 0 means that the question
// stays open.
struct KeyCase {
  const char* name;
  int flags;
  int key;
  int result;
  // Held with the key; 0 for none.
  int modifier = 0;
};

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, AnswerWhereverTheMouseIs) {
  CGuiContainer screen;
  CDialogWindow d("Question", 300, 100, GetParam().flags);
  screen.AddChild(&d);
  GuiFrames frames(screen);
  // The cursor rests far outside the 300 x 100 dialog, so an answer cannot depend on hovering over
  // it.
  frames.MoveTo(700, 500).Frame();
  if (GetParam().modifier != 0) frames.Key(GetParam().modifier, true);
  frames.Key(GetParam().key, true).Frame();
  EXPECT_EQ(d.result, GetParam().result);
  frames.Frame();  // held: no second answer needed, the result stays
  EXPECT_EQ(d.result, GetParam().result);
  screen.RemoveChild(&d);
  // The keys are never released and the keyboard is shared by all tests, so without this they
  // would still be down in the next case.
  Keyboard().Clear();
}

// A key answers only when its button is among the flags: Y with just an OK button leaves 0.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeys,
                         ::testing::Values(KeyCase{"EscapeCancels", kDialogCancel, KEY_ESCAPE, kDialogCancel},
                                           KeyCase{"EnterOks", kDialogOk | kDialogCancel, KEY_RETURN, kDialogOk},
                                           KeyCase{"NSaysNo", kDialogYes | kDialogNo, 'N', kDialogNo},
                                           KeyCase{"YSaysYes", kDialogYes | kDialogNo, 'Y', kDialogYes},
                                           KeyCase{"YWithoutAYesButton", kDialogOk, 'Y', 0},
                                           KeyCase{"EscapeWithoutCancel", kDialogYes | kDialogNo, KEY_ESCAPE, 0},
                                           KeyCase{"ShiftNSaysNo", kDialogYes | kDialogNo, 'N', kDialogNo, KEY_SHIFT},
                                           // A Ctrl shortcut struck while the question waits is no answer.
                                           KeyCase{"CtrlNIsNoNo", kDialogYes | kDialogNo, 'N', 0, KEY_CONTROL},
                                           KeyCase{"CtrlYIsNoYes", kDialogYes | kDialogNo, 'Y', 0, KEY_CONTROL}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl read down by one frame, then N down, Ctrl up and N up before the next: that frame reads Ctrl up,
// but the N went down with Ctrl held and is a shortcut, not the question's No.
TEST(Dialog, AChordWhoseCtrlWasLetGoBeforeTheFrameIsNoAnswer) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  CGuiContainer screen;
  CDialogWindow d("Question", 300, 100, kDialogYes | kDialogNo);
  screen.AddChild(&d);
  GuiFrames frames(screen);
  frames.Frame();
  // Polling comes first so that the dialog's frame sees the strokes that arrived since the
  // previous one.
  auto frame = [&frames] {
    Keyboard().Poll(0.02f);
    frames.Frame();
  };
  using namespace strokes;
  ASSERT_TRUE(keys.Play({Down(KEY_LCONTROL), kPoll, Down('N'), Up(KEY_LCONTROL), Up('N')}, frame));
  EXPECT_EQ(d.result, 0);
  // The same key without Ctrl does answer, which shows that the 0 above was a refusal and not a
  // stroke that got lost.
  ASSERT_TRUE(keys.Play({Down('N'), Up('N')}, frame));
  EXPECT_EQ(d.result, kDialogNo);
  screen.RemoveChild(&d);
  Keyboard().Clear();
}

TEST(Dialog, TakesEveryMouseEventSoNothingBehindItCanBeClicked) {
  EventLog log;
  CGuiContainer screen;
  CGuiWindow behind;
  behind.SetSize(600, 400);
  // The button covers screen (402, 320) to (452, 340), so the click at (420, 330) would reach it
  // if the dialog did not take the event, although that point is far outside the dialog.
  CountingButton button(&log);
  button.SetPosition(400, 300);
  button.SetSize(50, 20);
  behind.AddChild(&button);
  screen.AddChild(&behind);
  CDialogWindow d("Question", 300, 100, kDialogYes | kDialogNo);
  screen.AddChild(&d);  // in front
  GuiFrames frames(screen);
  frames.Frame();
  frames.Click(420, 330);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(screen.GetFocused(), static_cast<CFocusTarget*>(&d));
  frames.Click(160, 90);  // "Yes" at window (144, 69)
  EXPECT_EQ(d.result, kDialogYes);
  frames.Click(230, 90);  // a later click overwrites
  EXPECT_EQ(d.result, kDialogNo);
  screen.RemoveChild(&d);
  behind.RemoveChild(&button);
  screen.RemoveChild(&behind);
}

}  // namespace
