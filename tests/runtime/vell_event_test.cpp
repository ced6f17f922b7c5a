// Dialogue events: reading .ded text, prompts, guarded responses, actions and the end of an event.
#include "runtime/vell_event.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/runtime/runtime_test_support.h"

namespace {

using runtime_test::RuntimeTest;

class VellEventTest : public RuntimeTest {
 protected:
  bool Read(const std::string& text) {
    std::istringstream in(text);
    return event_.ReadStream(in);
  }
  std::vector<std::string> ChoiceTexts() const {
    std::vector<std::string> texts;
    for (const CVellChoice& c : event_.Choices()) texts.push_back(c.text);
    return texts;
  }
  static std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (const RecordedMsgBox& box : msgbox::Recorded()) captions.push_back(box.caption);
    return captions;
  }

  CVellEvent event_;
};

const char kShop[] =
    "#PROMPT \"start\";\n"
    "#text add(\"Welcome. You have \", num_to_str(avar(\"coins\")), \" coins.\");\n"
    "#action avar(\"visits\", add(avar(\"visits\"), 1));\n"
    "#response \"bought\";\n"
    "#text \"Buy a lamp\";\n"
    "#guard greater(avar(\"coins\"), 4);\n"
    "#action avar(\"coins\", sub(avar(\"coins\"), 5));\n"
    "#Response \"start\";\n"
    "#text \"Ask again\";\n"
    "#guard 0.5;\n"
    "#response   \n"
    "#text \"Leave\";\n"
    "#guard 0;\n"
    "#response\n"
    "#text \"Goodbye\";\n"
    "#prompt \"bought\";\n"
    "#text add(\"A lamp for you. \", num_to_str(avar(\"coins\")), \" coins left.\");\n";

TEST_F(VellEventTest, ReadingKeepsCodeAsText) {
  ASSERT_TRUE(Read(kShop));
  EXPECT_EQ(event_.Name(), "from_stream");
  EXPECT_TRUE(event_.IsEnded()) << "a read event has not begun";
  ASSERT_EQ(event_.Prompts().size(), 2u);
  const CVellPrompt& start = event_.Prompts()[0];
  EXPECT_EQ(start.nameCode, "*str =  \"start\";");
  EXPECT_EQ(start.actionCode, " avar(\"visits\", add(avar(\"visits\"), 1));");
  ASSERT_EQ(start.responses.size(), 4u);
  EXPECT_EQ(start.responses[0].targetCode, "*str =  \"bought\";");
  EXPECT_EQ(start.responses[0].textCode, "*str =  \"Buy a lamp\";");
  EXPECT_EQ(start.responses[0].guardCode, "*num =  greater(avar(\"coins\"), 4);");
  EXPECT_EQ(start.responses[2].targetCode, "") << "a blank response leads nowhere";
  EXPECT_EQ(start.responses[3].guardCode, "");
  EXPECT_EQ(event_.Prompts()[1].responses.size(), 0u);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(VellEventTest, GuardsActionsAndTheWayThrough) {
  ASSERT_TRUE(Read(kShop));
  runtime_test::RunScript("avar(\"coins\", 7);");
  ASSERT_TRUE(event_.Begin());
  EXPECT_FALSE(event_.IsEnded());
  EXPECT_EQ(event_.CurrentText(), "Welcome. You have 7 coins.");
  // Guard 0 hides "Leave"; 0.5 is offered.
  EXPECT_EQ(ChoiceTexts(), (std::vector<std::string>{"Buy a lamp", "Ask again", "Goodbye"}));
  EXPECT_EQ(event_.Choices()[1].responseIndex, 1);
  EXPECT_EQ(event_.Choices()[2].responseIndex, 3);
  EXPECT_EQ(event_.Choices()[0].nextPrompt, "bought");
  EXPECT_EQ(Avar("visits"), 1);

  // "Ask again": the prompt's action runs at every showing.
  ASSERT_TRUE(event_.ChooseResponse(1));
  EXPECT_EQ(Avar("visits"), 2);
  // The response's action runs before the next prompt's text is evaluated.
  ASSERT_TRUE(event_.ChooseResponse(0));
  EXPECT_EQ(event_.CurrentText(), "A lamp for you. 2 coins left.");
  EXPECT_TRUE(event_.Choices().empty());
  EXPECT_TRUE(event_.IsEnded()) << "a prompt without responses ends the event as it is shown";
  EXPECT_FALSE(event_.ChooseResponse(0));

  // Poorer now: the lamp is no longer offered; "Goodbye" leads nowhere and ends the event.
  ASSERT_TRUE(event_.Begin());
  EXPECT_EQ(ChoiceTexts(), (std::vector<std::string>{"Ask again", "Goodbye"}));
  ASSERT_TRUE(event_.ChooseResponse(1));
  EXPECT_TRUE(event_.IsEnded());
  EXPECT_EQ(event_.CurrentText(), "Welcome. You have 2 coins.");
  EXPECT_FALSE(event_.ChooseResponse(0)) << "an ended event offers nothing";
  EXPECT_FALSE(event_.ChooseResponse(-1));
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(VellEventTest, TheFirstOfTwoEqualNamesAndNamesEvaluatedAnew) {
  ASSERT_TRUE(Read("#prompt \"a\";\n#text \"first\";\n#response \"twin\";\n#text \"go\";\n"
                   "#prompt \"twin\";\n#text \"second\";\n#response\n"
                   "#prompt \"twin\";\n#text \"third\";\n#response\n"
                   "#prompt avar(\"late\");\n#text \"named by a variable\";\n#response\n"));
  ASSERT_TRUE(event_.Begin());
  ASSERT_TRUE(event_.ChooseResponse(0));
  EXPECT_EQ(event_.CurrentText(), "second");
  runtime_test::RunScript("avar(\"late\", \"x\");");
  ASSERT_TRUE(event_.GoToPrompt("x"));
  EXPECT_EQ(event_.CurrentText(), "named by a variable");
}

TEST_F(VellEventTest, AnUnknownTargetIsReportedAndTheEventStays) {
  ASSERT_TRUE(Read("#prompt \"a\";\n#text \"here\";\n#response \"nowhere\";\n#text \"go\";\n"));
  ASSERT_TRUE(event_.Begin());
  EXPECT_FALSE(event_.ChooseResponse(0));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Find Prompt:\nnowhere"});
  EXPECT_EQ(event_.CurrentText(), "here");
  EXPECT_EQ(ChoiceTexts(), std::vector<std::string>{"go"});
  EXPECT_FALSE(event_.IsEnded());
}

// Read from a file, the response that leads to a prompt the event lacks keeps its box's own words, and the
// terminal names it first as a mistake of its code is named: the file, the prompt and the response, with the
// line it stands on. Chosen again, in the event read or in one saved and loaded, it is counted, not said or
// shown again.
TEST_F(VellEventTest, AnUnknownTargetIsNamedByItsFileAndLine) {
  msgbox::ResetOnceKeys();
  std::istringstream in("#prompt \"a\";\n#text \"here\";\n#response \"b\";\n#text \"on\";\n#prompt \"b\";\n"
                        "#text \"there\";\n#response  \"nowhere\";\n#text \"go\";\n");
  ASSERT_TRUE(event_.ReadStream(in, "Data/events/mine.ded"));
  ASSERT_TRUE(event_.Begin());
  ASSERT_TRUE(event_.ChooseResponse(0));
  std::ostringstream out;
  ASSERT_TRUE(event_.Save(out));
  ASSERT_TRUE(event_.SaveOrigin(out));
  const std::string place = "Data/events/mine.ded #prompt \"b\" #response \"nowhere\": Could Not Find Prompt: nowhere"
                            " at line 7, column 12:   \"nowhere\";";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(event_.ChooseResponse(0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            place + "\nCVellEvent Error: Could Not Find Prompt:\nnowhere\n");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Find Prompt:\nnowhere"});
  EXPECT_EQ(event_.CurrentText(), "there");
  std::istringstream back(out.str());
  CVellEvent loaded;
  ASSERT_TRUE(loaded.Load(back));
  ASSERT_TRUE(loaded.LoadOrigin(back));
  for (CVellEvent* event : {&event_, &loaded}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(event->ChooseResponse(0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(msgbox::RepeatReport(), std::vector<std::string>{place + " (repeated 2 more times)"});
  msgbox::ResetOnceKeys();
}

// An answer whose action refuses a call given as an argument runs it once, however the grammar reads the
// argument: the call is told once and not counted again, in the conversation read and in one saved and
// loaded.
TEST_F(VellEventTest, AnAnswerThatRanOnceIsToldOnce) {
  std::istringstream in("#prompt \"a\";\n#text \"here\";\n#response\n#text \"go\";\n"
                        "#action avar(\"ran\", add(avar(\"ran\"), 1)); nop(div(1, 0));\n");
  ASSERT_TRUE(event_.ReadStream(in, "Data/events/mine.ded"));
  ASSERT_TRUE(event_.Begin());
  std::ostringstream out;
  ASSERT_TRUE(event_.Save(out));
  ASSERT_TRUE(event_.SaveOrigin(out));
  std::istringstream back(out.str());
  CVellEvent loaded;
  ASSERT_TRUE(loaded.Load(back));
  ASSERT_TRUE(loaded.LoadOrigin(back));
  for (CVellEvent* event : {&event_, &loaded}) {
    msgbox::ResetOnceKeys();
    runtime_test::RunScript("avar(\"ran\", 0);");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(event->ChooseResponse(0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Data/events/mine.ded #prompt \"a\" #response #action: JAS /: All Args But The First Must Be Nonzero. at "
              "line 5, column 47:  avar(\"ran\", add(avar(\"ran\"), 1)); nop(div(1, 0));\n"
              "JAS Parsing Error: JAS /: All Args But The First Must Be Nonzero.\n");
    EXPECT_EQ(Avar("ran"), 1.0);
    EXPECT_TRUE(msgbox::RepeatReport().empty());
  }
  msgbox::ResetOnceKeys();
}

TEST_F(VellEventTest, ReadingErrors) {
  struct Case {
    const char* text;
    const char* box;
    std::size_t prompts;  // read before the error
  } cases[] = {
      {"#response \"a\";", "Response Term\n \"a\";\nGiven Outside Of Prompt.", 0},
      {"#text \"t\";", "Text Term:\n \"t\";\nGiven Outside Of Prompt.", 0},
      {"#action nop();", "Action Term:\n nop();\nGiven Outside Of Prompt.", 0},
      {"#guard 1;", "Guard Term:\n 1;\nGiven Outside Of Response.", 0},
      {"#prompt \"p\";\n#guard 1;", "Guard Term:\n 1;\nGiven Outside Of Response.", 1},
      {"#prompt \"p\";\n#Speaker \"me\";", "Could Not Interpret Term: speaker.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CVellEvent event;
    std::istringstream in(c.text);
    EXPECT_FALSE(event.ReadStream(in));
    EXPECT_EQ(event.Prompts().size(), c.prompts);
    EXPECT_EQ(Captions(), std::vector<std::string>{"DED Parsing Error In from_stream"});
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.box});
  }
  CVellEvent missing;
  EXPECT_FALSE(missing.ReadFile("no/such/event.ded"));
  EXPECT_EQ(missing.Name(), "no/such/event.ded");
  EXPECT_EQ(Captions(), std::vector<std::string>{"DED Parsing Error In no/such/event.ded"});
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Open File."});
}

TEST_F(VellEventTest, AFailingResponseActionIsReportedOnceAndTheDialogueMovesOn) {
  struct Case {
    const char* action;
    const char* target;  // the response's next prompt; empty: it leads nowhere
    const char* text;    // on show after the choice
    bool ended;
  } cases[] = {
      {"add(1;", "\"b\";", "B", false},
      {"this is not JAS;", "\"b\";", "B", false},
      {"add(1;", "", "A", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " -> " + c.target);
    CVellEvent event;
    std::istringstream in(std::string("#prompt \"a\";\n#text \"A\";\n#response ") + c.target +
                          "\n#text \"go\";\n#action " + c.action + "\n#prompt \"b\";\n#text \"B\";\n#response\n#text \"bye\";\n");
    ASSERT_TRUE(event.ReadStream(in));
    ASSERT_TRUE(event.Begin());
    EXPECT_TRUE(event.ChooseResponse(0));
    EXPECT_EQ(TakeBoxTexts().size(), 1u) << "the script error, once";
    EXPECT_EQ(event.CurrentText(), c.text);
    EXPECT_EQ(event.IsEnded(), c.ended);
    EXPECT_EQ(event.Choices().size(), c.ended ? 0u : 1u);
  }
}

TEST_F(VellEventTest, EventsThatCannotRunCountAsEnded) {
  // Nothing to begin.
  EXPECT_FALSE(event_.Begin());
  EXPECT_TRUE(event_.IsEnded());
  // A prompt whose code fails stops before its choices are made.
  for (const char* text : {"#prompt \"a\";\n#text add(\"broken\";\n#response\n#text \"ok\";\n",
                           "#prompt \"a\";\n#action this is not JAS;\n#response\n#text \"ok\";\n",
                           "#prompt \"a\";\n#response\n#guard ];\n#text \"ok\";\n"}) {
    SCOPED_TRACE(text);
    CVellEvent event;
    std::istringstream in(text);
    ASSERT_TRUE(event.ReadStream(in));
    EXPECT_FALSE(event.Begin());
    EXPECT_TRUE(event.IsEnded());
    EXPECT_TRUE(event.Choices().empty());
    EXPECT_FALSE(TakeBoxTexts().empty()) << "the script error is reported";
  }
}

TEST_F(VellEventTest, ReadingAppendsAndCopiesAreIndependent) {
  ASSERT_TRUE(Read("#prompt \"a\";\n#text \"A\";\n#response \"b\";\n#text \"to b\";\n"));
  ASSERT_TRUE(Read("#prompt \"b\";\n#text \"B\";\n"));
  ASSERT_EQ(event_.Prompts().size(), 2u);
  ASSERT_TRUE(event_.Begin());
  CVellEvent copy = event_;
  ASSERT_TRUE(copy.ChooseResponse(0));
  EXPECT_EQ(copy.CurrentText(), "B");
  EXPECT_EQ(event_.CurrentText(), "A");
  EXPECT_FALSE(event_.IsEnded());
}

TEST_F(VellEventTest, TheDemoEventReads) {
  CVellEvent demo;
  ASSERT_TRUE(demo.ReadFile(std::string(MORVANE_SOURCE_DIR) + "/Data/events/demo_guardian.ded"));
  ASSERT_TRUE(demo.Begin());
  EXPECT_FALSE(demo.CurrentText().empty());
  EXPECT_FALSE(demo.Choices().empty());
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

}  // namespace

namespace {

// The shop saved while it waits on its first prompt and read back into another event: the same text and
// choices, nothing of it run again, and the way on is the same.
TEST_F(VellEventTest, AnEventSavedWhileItWaitsReadsBackAsItStoodWithoutRunningAgain) {
  ASSERT_TRUE(Read(kShop));
  runtime_test::RunScript("avar(\"coins\", 7);");
  ASSERT_TRUE(event_.Begin());
  std::ostringstream out;
  ASSERT_TRUE(event_.Save(out));
  std::istringstream in(out.str());
  CVellEvent loaded;
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "the record is read to its end";
  EXPECT_EQ(Avar("visits"), 1) << "the prompt's action did not run again";
  EXPECT_EQ(loaded.Name(), event_.Name());
  EXPECT_FALSE(loaded.IsEnded());
  EXPECT_EQ(loaded.CurrentText(), "Welcome. You have 7 coins.");
  ASSERT_EQ(loaded.Choices().size(), event_.Choices().size());
  for (std::size_t i = 0; i < loaded.Choices().size(); ++i) {
    EXPECT_EQ(loaded.Choices()[i].text, event_.Choices()[i].text);
    EXPECT_EQ(loaded.Choices()[i].nextPrompt, event_.Choices()[i].nextPrompt);
    EXPECT_EQ(loaded.Choices()[i].promptIndex, event_.Choices()[i].promptIndex);
    EXPECT_EQ(loaded.Choices()[i].responseIndex, event_.Choices()[i].responseIndex);
  }
  ASSERT_EQ(loaded.Prompts().size(), 2u);
  EXPECT_EQ(loaded.Prompts()[0].actionCode, event_.Prompts()[0].actionCode);
  EXPECT_EQ(loaded.Prompts()[0].responses[0].guardCode, event_.Prompts()[0].responses[0].guardCode);
  // "Buy a lamp" takes the coins and leads to the lamp, as in the event saved.
  ASSERT_TRUE(loaded.ChooseResponse(0));
  EXPECT_EQ(loaded.CurrentText(), "A lamp for you. 2 coins left.");
  EXPECT_TRUE(loaded.IsEnded());
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(VellEventTest, ADamagedSavedEventFailsAndOffersNothing) {
  ASSERT_TRUE(Read(kShop));
  ASSERT_TRUE(event_.Begin());
  std::ostringstream out;
  ASSERT_TRUE(event_.Save(out));
  const std::string good = out.str();
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    std::istringstream in(good.substr(0, cut));
    CVellEvent loaded;
    EXPECT_FALSE(loaded.Load(in)) << cut;
    EXPECT_TRUE(loaded.IsEnded()) << cut;
    EXPECT_TRUE(loaded.Choices().empty()) << cut;
  }
  // The last choice ("Goodbye", response 3 of prompt 0) pointed elsewhere: at a prompt or a response the
  // event lacks, or with an ended flag that is no flag.
  const std::size_t indices = good.size() - 1 - 8;
  const auto changed = [&](std::size_t at, std::int32_t value) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
  };
  std::string badFlag = good;
  badFlag.back() = 2;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"prompt -1", changed(indices, -1)},
      {"prompt 2 of 2", changed(indices, 2)},
      {"response 4 of 4", changed(indices + 4, 4)},
      {"response 0 of none (prompt 1)", changed(indices, 1)},
      {"response -1", changed(indices + 4, -1)},
      {"ended 2", badFlag},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    CVellEvent loaded;
    EXPECT_FALSE(loaded.Load(in)) << c.what;
    EXPECT_TRUE(loaded.IsEnded()) << c.what;
    EXPECT_FALSE(loaded.ChooseResponse(0)) << c.what;
  }
  // The same bytes unchanged read back.
  std::istringstream in(changed(indices + 4, 3));
  CVellEvent loaded;
  EXPECT_TRUE(loaded.Load(in));
}

}  // namespace

namespace {

// A dialogue written inside a region file, from its line 10 on, whose first response's action does not
// read: its codes are named by the file, the prompt and the term, and the terminal gets the file's line,
// also from an event saved with where it stands and loaded into another.
TEST_F(VellEventTest, ACodeThatDoesNotReadIsNamedByItsFilePromptTermAndLineAlsoOnceLoaded) {
  const std::string text =
      "\n#prompt  \"start\" ;\n#text \"Hi.\";\n#response \"next\";\n#text \"On.\";\n#action\n  avar(\"x\", 1;\n"
      "#prompt add(\"ne\",\n  \"xt\");\n#text \"There.\";\n#response\n#text \"Bye.\";\n";
  std::istringstream in(text);
  ASSERT_TRUE(event_.ReadStream(in, "Data/regions/board.drd", {10, 8}));
  EXPECT_EQ(event_.Name(), "from_stream");
  EXPECT_EQ(event_.TextFile(), "Data/regions/board.drd");
  ASSERT_TRUE(event_.Begin());
  std::ostringstream out;
  ASSERT_TRUE(event_.Save(out));
  ASSERT_TRUE(event_.SaveOrigin(out));
  const std::string saved = out.str();
  const std::string name = "Data/regions/board.drd #prompt \"start\" #response \"next\" #action";
  const std::string said = "JAS Parsing Error: Error In " + name + "\n" + name +
                           ": reading stopped at line 16, column 3:   avar(\"x\", 1;\n";
  std::istringstream back(saved);
  CVellEvent loaded;
  ASSERT_TRUE(loaded.Load(back));
  ASSERT_TRUE(loaded.LoadOrigin(back));
  EXPECT_EQ(back.peek(), std::char_traits<char>::eof()) << "the record is read to its end";
  for (CVellEvent* event : {&event_, &loaded}) {
    msgbox::ResetOnceKeys();
    testing::internal::CaptureStderr();
    // The choice stands: the next prompt, named by an expression over two lines, shows.
    EXPECT_TRUE(event->ChooseResponse(0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
    EXPECT_EQ(event->CurrentText(), "There.");
  }
  msgbox::ResetOnceKeys();
  // A prompt named over two lines is named by the start of its first.
  std::istringstream again(text + "#prompt \"last\";\n#text add(1;\n");
  CVellEvent broken;
  ASSERT_TRUE(broken.ReadStream(again, "Data/regions/board.drd", {10, 8}));
  ASSERT_TRUE(broken.GoToPrompt("next"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(broken.GoToPrompt("last"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "JAS Parsing Error: Error In Data/regions/board.drd #prompt \"last\" #text\n"
            "Data/regions/board.drd #prompt \"last\" #text: reading stopped at line 23, column 7:  add(1;\n"
            "CVellEvent Error: Data/regions/board.drd #prompt \"last\" stopped at its mistake: the conversation "
            "ends there.\n");
  msgbox::ResetOnceKeys();

  // A record cut short, or made for other prompts, leaves every place unknown and the file unnamed.
  const std::size_t record = saved.size() - [&] {
    std::ostringstream origin;
    event_.SaveOrigin(origin);
    return origin.str().size();
  }();
  for (std::size_t cut = record; cut < saved.size(); ++cut) {
    std::istringstream part(saved.substr(0, cut));
    CVellEvent partial;
    ASSERT_TRUE(partial.Load(part)) << cut;
    EXPECT_FALSE(partial.LoadOrigin(part)) << cut;
    EXPECT_EQ(partial.TextFile(), "") << cut;
    EXPECT_EQ(partial.Prompts()[0].responses[0].actionPlace.line, 0) << cut;
  }
  std::ostringstream other;
  ASSERT_TRUE(broken.SaveOrigin(other));
  std::istringstream mismatched(saved.substr(0, record) + other.str());
  CVellEvent partial;
  ASSERT_TRUE(partial.Load(mismatched));
  EXPECT_FALSE(partial.LoadOrigin(mismatched));
  EXPECT_EQ(partial.TextFile(), "");
}

}  // namespace
