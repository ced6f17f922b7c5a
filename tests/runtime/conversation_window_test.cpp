// The conversation window played by mouse: a trader's dialogue with guards and actions, pointed at and
// released on frame by frame as the GUI pass feeds it.
#include "runtime/conversation_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/container.h"
#include "tests/gui/gui_frames.h"
#include "tests/gui/gui_gl_window.h"
#include "tests/runtime/runtime_test_support.h"

namespace {

// The world's arrangement: the trader's event begun with 6 coins, in the window along the bottom of the
// 800 x 600 screen, in a container of its own.
struct TraderScreen {
  void Open() {
    runtime_test::RunScript("avar(\"coins\", 6);");
    ASSERT_TRUE(event_.ReadFile(std::string(MORVANE_SOURCE_DIR) + "/tests/runtime/events/trader.ded"));
    ASSERT_TRUE(event_.Begin());
    window_.SetEvent(event_);
    window_.SetPosition(0, 340);
    window_.SetSize(800, 260);
    window_.Layout(0);
    screen_.AddChild(&window_);
  }
  ~TraderScreen() { screen_.RemoveChild(&window_); }

  CVellEvent event_;
  CConversationWindow window_;
  CGuiContainer screen_;
  GuiFrames frames_{screen_};
};

class ConversationTest : public runtime_test::RuntimeTest, protected TraderScreen {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Open();
  }

  std::vector<std::string> EntryTexts() const {
    std::vector<std::string> texts;
    for (const auto& entry : window_.Entries()) texts.push_back(entry->markup);
    return texts;
  }
  // The indices of the entries drawn with a background.
  std::vector<int> Highlighted() const {
    std::vector<int> on;
    for (const auto& entry : window_.Entries())
      if (entry->filled) on.push_back(entry->GetIndex());
    return on;
  }
  // Points at the middle of an entry; the GUI sees the new place from the next frame on.
  void PointAt(int entry) {
    const CResponseWidget& e = *window_.Entries()[static_cast<std::size_t>(entry)];
    frames_.MoveTo(static_cast<int>(e.ToScreenX(e.width / 2)), static_cast<int>(e.ToScreenY(e.height / 2)));
    frames_.Frame();
    frames_.Frame();
  }
  void Release() {
    frames_.Left(true).Frame();
    frames_.Left(false).Frame();
  }
};

TEST_F(ConversationTest, LayoutOfTheWindow) {
  EXPECT_TRUE(window_.titled && window_.bordered && window_.filled);
  EXPECT_EQ(window_.fillColor, CColorRGBA(0, 0, 0.4f, 0));
  CRichText& text = window_.TextArea();
  EXPECT_EQ(text.x, 10);
  EXPECT_EQ(text.y, 10);
  EXPECT_FLOAT_EQ(text.width, 798 - 22);
  EXPECT_FLOAT_EQ(text.height, (258 - 20) * 0.495f);
  EXPECT_TRUE(text.bordered && text.filled);
  EXPECT_EQ(text.fillColor, CColorRGBA(0.9f, 0.9f, 1.0f, 0.75f));
  CGuiWindow& list = window_.ResponseList();
  EXPECT_FLOAT_EQ(list.y, 20 + text.height);
  EXPECT_FLOAT_EQ(list.height, 238 - list.y - 10);
  EXPECT_FALSE(list.titled);
  EXPECT_TRUE(list.clipClient);
  ASSERT_EQ(window_.Entries().size(), 3u);
  const CResponseWidget& first = *window_.Entries()[0];
  EXPECT_EQ(first.margin, 3);
  EXPECT_FLOAT_EQ(first.width, list.GetClientWidth() - 2);
  EXPECT_FLOAT_EQ(first.height, 3 + 20 + 3 + 0.1f);
  EXPECT_FLOAT_EQ(window_.Entries()[2]->y, 2 * first.height);
  EXPECT_FLOAT_EQ(list.contentHeight, 3 * first.height);
}

TEST_F(ConversationTest, PlayedThroughByMouse) {
  EXPECT_EQ(window_.TextArea().markup, "Trader: Good day. You have 6 coins.");
  EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"Show me your wares.", "Say that again?", "Goodbye."}));
  EXPECT_EQ(window_.ResponseList().scrollY, 0) << "three entries fit";

  // The entry under the mouse is the one with a background.
  PointAt(1);
  EXPECT_EQ(window_.selected, 1);
  EXPECT_EQ(Highlighted(), std::vector<int>{1});
  // Released over the text area, the release still chooses the selected entry.
  frames_.MoveTo(400, 380).Frame();
  Release();
  EXPECT_EQ(Avar("greetings"), 2);
  EXPECT_EQ(window_.selected, 0);
  frames_.Frame();
  EXPECT_EQ(Highlighted(), std::vector<int>{0}) << "after a choice the first entry is selected";

  // The wares: the map's guard hides it; the list is too long and opens at its end.
  PointAt(0);
  Release();
  EXPECT_EQ(window_.TextArea().markup, "Trader: Take your pick.");
  EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"A lantern (5 coins)", "Some rope (2 coins)", "Bread (1 coin)",
                                                    "A cloak (3 coins)", "A torch (1 coin)", "Nothing, thanks."}));
  CGuiWindow& list = window_.ResponseList();
  const double end = list.contentHeight - (list.GetClientHeight() - list.GetHeaderHeight());
  EXPECT_GT(end, 0);
  EXPECT_DOUBLE_EQ(list.scrollY, end);
  frames_.Frame();
  frames_.Frame();
  EXPECT_DOUBLE_EQ(list.scrollY, end) << "the list stays at its end";
  EXPECT_TRUE(list.IsVerticalBarShown());

  // The cloak, pointed at in the scrolled list.
  PointAt(3);
  EXPECT_EQ(Highlighted(), std::vector<int>{3});
  Release();
  EXPECT_EQ(window_.TextArea().markup, "Trader: The cloak is yours. 3 coins left.");
  EXPECT_EQ(EntryTexts(), std::vector<std::string>{"Thank you, farewell."});
  EXPECT_EQ(list.scrollY, 0);

  // The last response leads nowhere: the event ends and the window offers nothing more.
  PointAt(0);
  Release();
  EXPECT_TRUE(window_.Event().IsEnded());
  EXPECT_TRUE(window_.Entries().empty());
  EXPECT_EQ(window_.TextArea().markup, "Trader: The cloak is yours. 3 coins left.");
  Release();
  EXPECT_EQ(Avar("coins"), 3);
  EXPECT_TRUE(RecordedBoxTexts().empty());
  // The world's event is untouched: the window plays a copy.
  EXPECT_FALSE(event_.IsEnded());
}

TEST_F(ConversationTest, PressesAndMovesDoNothingButSelect) {
  PointAt(2);
  frames_.Left(true).Frame();
  frames_.Frame();
  EXPECT_EQ(window_.TextArea().markup, "Trader: Good day. You have 6 coins.");
  EXPECT_EQ(window_.selected, 2);
  frames_.Left(false).Frame();
  EXPECT_TRUE(window_.Event().IsEnded()) << "Goodbye ends the talk";
}

TEST_F(ConversationTest, AnEventWithoutResponsesShowsItsTextAndHasEnded) {
  CVellEvent last;
  std::istringstream in("#prompt \"only\";\n#text \"Nothing to say.\";\n");
  ASSERT_TRUE(last.ReadStream(in));
  last.Begin();
  window_.SetEvent(last);
  EXPECT_EQ(window_.TextArea().markup, "Nothing to say.");
  EXPECT_TRUE(window_.Entries().empty());
  EXPECT_TRUE(window_.Event().IsEnded());
  Release();
  EXPECT_TRUE(window_.Entries().empty());
}

// Drawn: the selected entry has its own background over the list's.
class ConversationPixelTest : public GuiGlTest<800, 600>, protected TraderScreen {
 protected:
  void SetUp() override {
    GuiGlTest::SetUp();
    if (HasFatalFailure()) return;
    Open();
  }
};

TEST_F(ConversationPixelTest, TheSelectedResponseIsDrawnWithABackground) {
  const CResponseWidget& second = *window_.Entries()[1];
  const int x = static_cast<int>(second.ToScreenX(second.width - 20));
  const int y1 = static_cast<int>(second.ToScreenY(second.height / 2));
  const CResponseWidget& first = *window_.Entries()[0];
  const int y0 = static_cast<int>(first.ToScreenY(first.height / 2));
  frames_.MoveTo(x, y1).Frame();
  frames_.Frame();
  BeginGuiFrame(0, 0, 0);
  screen_.Draw();
  const GuiFrame frame = ReadGuiFrame(800, 600);
  SaveScreenshot("conversation_window");
  // The entry's own white face against the list's (0.8, 0.8, 1) at 0.75 over black.
  EXPECT_GT(frame.At(x, y1)[0], 200);
  EXPECT_NEAR(frame.At(x, y0)[0], 153, 20);
  EXPECT_NEAR(frame.At(x, y0)[2], 191, 20);
}

}  // namespace
