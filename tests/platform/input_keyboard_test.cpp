#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/mouse.h"
#include "platform/sys/input.h"
#include "platform/sys/keymap.h"
#include "tests/support/key_strokes.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { input::test::Reset(); }
  void TearDown() override { input::test::Reset(); }

  // One frame's poll with these keys down.
  void Frame(std::initializer_list<int> keys) {
    input::test::InjectKeys(keys);
    kb.Poll(0.02f);
  }
  // The characters typed when the keys go down after a frame with nothing down.
  std::string Type(std::initializer_list<int> keys, bool withControl = false) {
    Frame({});
    Frame(keys);
    return kb.TypedChars(withControl);
  }

  CKeyboard kb;
};

TEST_F(KeyboardTest, HeldKeyIsPressedInOneFrameOnly) {
  Frame({});
  int pressedFrames = 0;
  for (int i = 0; i < 5; ++i) {
    Frame({KEY_F11});
    EXPECT_TRUE(kb.IsDown(KEY_F11));
    if (kb.IsPressed(KEY_F11)) ++pressedFrames;
  }
  EXPECT_EQ(pressedFrames, 1);
  Frame({});
  EXPECT_FALSE(kb.IsDown(KEY_F11));
  EXPECT_TRUE(kb.WasDown(KEY_F11));
  EXPECT_FALSE(kb.IsPressed(KEY_F11));
}

TEST_F(KeyboardTest, WithoutFocusHeldKeysStayAndNothingIsPressed) {
  Frame({'W'});
  input::test::InjectKeys({'W', 'E'}, /*hasFocus=*/false);
  kb.Poll(0);
  EXPECT_TRUE(kb.IsDown('W'));
  EXPECT_FALSE(kb.IsDown('E'));
  kb.Poll(0);
  EXPECT_FALSE(kb.IsPressed('W'));
  EXPECT_FALSE(kb.IsPressed('E'));
  input::test::InjectFocus(true);
  kb.Poll(0);
  EXPECT_TRUE(kb.IsPressed('E'));
  EXPECT_FALSE(kb.IsPressed('W'));
}

TEST_F(KeyboardTest, ModifierSidesSetTheGenericCode) {
  Frame({KEY_LCONTROL, 'I'});
  EXPECT_TRUE(kb.IsDown(KEY_CONTROL));
  EXPECT_TRUE(kb.IsPressed('I'));
  Frame({KEY_RSHIFT});
  EXPECT_TRUE(kb.IsDown(KEY_SHIFT));
  EXPECT_FALSE(kb.IsDown(KEY_CONTROL));
}

TEST_F(KeyboardTest, TypedCharacters) {
  struct Case {
    std::initializer_list<int> keys;
    bool withControl;
    const char* typed;
  };
  const Case cases[] = {
      {{'B', 'A'}, false, "ab"},
      {{KEY_SHIFT, 'B', 'A'}, false, "AB"},
      {{KEY_SHIFT, '5'}, false, " "},
      {{KEY_SHIFT, '1', '2', '3', '4', '6', '7', '8', '9', '0'}, false, "!@#$^&*()"},
      {{'0', '9', '1'}, false, "019"},
      {{'Z', '1', KEY_EQUALS, KEY_SPACE}, false, "z1= "},
      {{KEY_EQUALS, KEY_MINUS, KEY_LBRACKET, KEY_RBRACKET, KEY_SEMICOLON, KEY_SLASH, KEY_COMMA, KEY_PERIOD,
        KEY_BACKQUOTE, KEY_QUOTE, KEY_BACKSLASH},
       false, "=-[];/,.`'"},
      {{KEY_SHIFT, KEY_EQUALS, KEY_MINUS, KEY_LBRACKET, KEY_RBRACKET, KEY_SEMICOLON, KEY_SLASH, KEY_COMMA,
        KEY_PERIOD, KEY_BACKQUOTE, KEY_QUOTE, KEY_BACKSLASH},
       false, "+_{}:?<>~|"},
      {{KEY_RETURN, KEY_TAB}, false, ""},
      {{KEY_TAB, KEY_RETURN, 'Q'}, true, "q\n\t"},
      {{KEY_CAPSLOCK, 'C'}, false, "c"},
  };
  for (const Case& c : cases) EXPECT_EQ(Type(c.keys, c.withControl), c.typed);
}

TEST_F(KeyboardTest, ShiftHeldFromBeforeStillShifts) {
  Frame({KEY_LSHIFT});
  Frame({KEY_LSHIFT, 'K'});
  EXPECT_EQ(kb.TypedChars(false), "K");
}

TEST_F(KeyboardTest, TypedCharsStopAtFortyNine) {
  Frame({});
  for (int k = 0; k < 256; ++k) kb.now[k] = 1;
  kb.now[KEY_SHIFT] = 0;
  char out[64];
  std::memset(out, 'X', sizeof(out));
  kb.GetTypedChars(out, true);
  EXPECT_EQ(std::strlen(out), 49u);
  EXPECT_EQ(out[50], 'X');
}

TEST_F(KeyboardTest, BadArguments) {
  Frame({'A'});
  EXPECT_FALSE(kb.IsPressed(-1));
  EXPECT_FALSE(kb.IsDown(256));
  EXPECT_FALSE(kb.WasDown(100000));
  kb.GetTypedChars(nullptr, true);
  input::test::InjectKeys({-5, 300, 'A'});
  kb.Poll(0);
  EXPECT_TRUE(kb.IsDown('A'));
  kb.Clear();
  EXPECT_FALSE(kb.IsDown('A'));
  EXPECT_FALSE(kb.WasDown('A'));
}

TEST_F(KeyboardTest, WithoutAWindowThereIsNoFocus) {
  Frame({'A'});
  input::test::Reset();  // the real keyboard, and no window of ours has the focus
  unsigned char keys[256] = {};
  EXPECT_FALSE(input::ReadKeys(keys, 0.02f));
  kb.Poll(0);
  EXPECT_TRUE(kb.IsDown('A'));
}

// What F11 does to the keyboard: the window goes, and SDL forgets the keys it held (the injected keyboard
// forgets them too); a new window comes.
TEST_F(KeyboardTest, AKeyHeldThroughARebuildStaysDownUntilLetGo) {
  Frame({});
  Frame({KEY_F11, 'W'});
  ASSERT_TRUE(kb.IsPressed(KEY_F11));
  input::NoteWindowGone();
  for (int i = 0; i < 10; ++i) {
    Frame({});
    for (int key : {int{KEY_F11}, int{'W'}}) {
      EXPECT_TRUE(kb.IsDown(key) && kb.WasDown(key)) << key << " " << i;
      EXPECT_FALSE(kb.IsPressed(key)) << key << " " << i;
    }
  }
  // The first auto-repeat reaches the new window as a fresh press; from then on SDL's state has the key.
  input::NoteKeyPressed(keymap::ScancodeOfKey(KEY_F11));
  Frame({KEY_F11, 'W'});
  EXPECT_FALSE(kb.IsPressed(KEY_F11));
  Frame({});
  EXPECT_FALSE(kb.IsDown(KEY_F11));
  EXPECT_FALSE(kb.IsDown('W'));
  // A second press is a press again.
  Frame({KEY_F11});
  EXPECT_TRUE(kb.IsPressed(KEY_F11));
}

TEST_F(KeyboardTest, AReleaseEndsAKeyHeldThroughARebuild) {
  Frame({'W'});
  input::NoteWindowGone();
  Frame({});
  ASSERT_TRUE(kb.IsDown('W'));
  input::NoteKeyReleased(keymap::ScancodeOfKey('W'));
  Frame({});
  EXPECT_FALSE(kb.IsDown('W'));
}

TEST_F(KeyboardTest, ModifiersAndTapsAreNotHeldThroughARebuild) {
  Frame({KEY_LSHIFT});
  input::NoteKeyPressed(keymap::ScancodeOfKey('Q'));
  kb.Poll(0.02f);
  ASSERT_TRUE(kb.IsPressed('Q'));  // tapped: already up in the keyboard state
  input::NoteWindowGone();
  kb.Poll(0.02f);
  EXPECT_TRUE(kb.IsDown(KEY_LSHIFT));  // SDL gives a held Shift back itself
  EXPECT_FALSE(kb.IsDown('Q'));
  Frame({});
  EXPECT_FALSE(kb.IsDown(KEY_LSHIFT));
  EXPECT_FALSE(kb.IsDown(KEY_SHIFT));
}

// A key let go while no window had the focus sends no release: the keyboard is asked instead.
TEST_F(KeyboardTest, AHeldKeyEndsWhenTheKeyboardNoLongerHoldsIt) {
  Frame({});
  Frame({KEY_F11, 'W'});
  input::NoteWindowGone();
  input::test::InjectKeyboardHolds({'W'});
  Frame({});
  EXPECT_FALSE(kb.IsDown(KEY_F11));
  for (int i = 0; i < 100; ++i) Frame({});  // two seconds: what the keyboard holds does not wear off
  EXPECT_TRUE(kb.IsDown('W'));
  input::test::InjectKeyboardHolds({});
  Frame({});
  EXPECT_FALSE(kb.IsDown('W'));
}

// Where the keyboard cannot be asked, a held key that no repeat confirms ends after a second of focus.
TEST_F(KeyboardTest, AnUnconfirmedHeldKeyEndsAfterASecondOfFocus) {
  Frame({'W'});
  input::NoteWindowGone();
  input::test::InjectKeys({}, /*hasFocus=*/false);
  for (int i = 0; i < 100; ++i) kb.Poll(0.02f);  // time without the focus does not count
  int downFrames = 0;
  for (int i = 0; i < 60; ++i) {
    Frame({});
    if (kb.IsDown('W')) ++downFrames;
    EXPECT_FALSE(kb.IsPressed('W'));
  }
  EXPECT_GE(downFrames, 49);
  EXPECT_LE(downFrames, 50);
}

// Keys through the window's messages, polled once a frame. What a key types follows the Shift held as it
// went down, however the presses and releases fall between the polls.
class ChordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(keys.IsOpen()); }

  // The frame's poll after the messages queued since the last one; what it typed.
  std::string Poll() {
    EXPECT_TRUE(keys.Deliver());
    kb.Poll(0.02f);
    return kb.TypedChars(false);
  }

  KeyStrokes keys;
  CKeyboard kb;
};

TEST_F(ChordTest, EachCharacterTakesTheShiftHeldAsItsKeyWentDown) {
  using namespace strokes;
  const Case cases[] = {
      {"the whole chord between two polls", {Down(kShift), Down('A'), Up('A'), Up(kShift)}, "A"},
      {"Shift polled, then the letter and Shift's release",
       {Down(kShift), kPoll, Down('A'), Up('A'), Up(kShift)}, "A"},
      {"Shift and the letter polled, both let go before the next poll",
       {Down(kShift), Down('A'), kPoll, Up(kShift), Up('A')}, "A"},
      {"Shift let go before the letter went down, in one poll",
       {Down(kShift), Up(kShift), Down('A'), Up('A')}, "a"},
      {"Shift pressed after the letter, in one poll", {Down('A'), Up('A'), Down(kShift), Up(kShift)}, "a"},
      {"the right Shift", {Down(KEY_RSHIFT), Down('B'), Up('B'), Up(KEY_RSHIFT)}, "B"},
      {"Shift held through two polls of letters",
       {Down(kShift), Down('L'), Up('L'), kPoll, Down('O'), Up('O'), Up(kShift)}, "LO"},
      {"a shifted digit, then a plain one",
       {Down(kShift), Down('5'), Up('5'), Up(kShift), Down('1'), Up('1')}, " 1"},
      // Several keys between two polls type in the order they went down, each with its own Shift.
      {"a typed name between two polls",
       {Down(kShift), Down('L'), Up('L'), Up(kShift), Down('O'), Up('O'), Down('N'), Up('N'), Down('G'), Up('G')},
       "Long"},
      {"a typed name over three polls",
       {Down(kShift), Down('L'), Up('L'), Up(kShift), Down('O'), kPoll, Up('O'), Down('N'), Up('N'), Down('G'),
        kPoll, Up('G')},
       "Long"},
      {"a key struck twice between two polls",
       {Down('B'), Up('B'), Down('O'), Up('O'), Down('O'), Up('O'), Down('K'), Up('K')}, "book"},
      // The first tap still reads down at the second poll, latched; the second is a press all the same.
      {"a key struck again in the next poll", {Down('O'), Up('O'), kPoll, Down('O'), Up('O')}, "oo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Poll();
    std::string typed;
    EXPECT_TRUE(keys.Play(c.strokes, [&] {
      kb.Poll(0.02f);
      typed += kb.TypedChars(false);
    }));
    EXPECT_EQ(typed, c.typed);
  }
}

// The key arrays see the chord as before: Shift and the letter down for the frame after it, up after that.
TEST_F(ChordTest, AChordBetweenTwoPollsIsDownForOneFrame) {
  Poll();
  keys.Down(KEY_LSHIFT).Tap('A').Up(KEY_LSHIFT);
  EXPECT_EQ(Poll(), "A");
  for (int key : {int{KEY_SHIFT}, int{KEY_LSHIFT}, int{'A'}}) EXPECT_TRUE(kb.IsPressed(key)) << key;
  EXPECT_EQ(Poll(), "");
  for (int key : {int{KEY_SHIFT}, int{KEY_LSHIFT}, int{'A'}}) EXPECT_FALSE(kb.IsDown(key)) << key;
}

// A key the poll found down before its press message was taken types then, from the keys down; the message,
// taken a frame later, types nothing more. The key let go and struck again while Shift is held types again.
TEST_F(ChordTest, ALateMessageOfAKeyReadDownTypesNothingMore) {
  Poll();
  input::test::InjectKeys({KEY_LSHIFT, 'Q'});
  EXPECT_EQ(Poll(), "Q");
  keys.Down('Q');
  EXPECT_EQ(Poll(), "");
  EXPECT_TRUE(kb.IsDown('Q'));
  EXPECT_FALSE(kb.IsPressed('Q'));
  keys.Up('Q').Down('Q');
  EXPECT_EQ(Poll(), "Q");
  EXPECT_TRUE(kb.IsPressed('Q'));  // down at both polls, but struck again between them
  keys.Up('Q').Up(KEY_LSHIFT);
  EXPECT_EQ(Poll(), "");
  // Read down and up again before its message came, the key types once.
  input::test::InjectKeys({'Z'});
  EXPECT_EQ(Poll(), "z");
  input::test::InjectKeys({});
  keys.Tap('Z');
  EXPECT_EQ(Poll(), "");
}

// A key struck again is pressed in the frame after it, though the poll before read it down as well: the
// latch of a tap, or a key the keyboard state showed down throughout, as when SDL drops a release followed
// at once by the key's press. Held down, it is pressed no more.
TEST_F(ChordTest, AKeyStruckAgainIsPressedThoughThePollBeforeReadItDown) {
  Poll();
  keys.Tap('O');
  EXPECT_EQ(Poll(), "o");
  EXPECT_TRUE(kb.IsPressed('O'));
  keys.Tap('O');
  EXPECT_EQ(Poll(), "o");
  EXPECT_TRUE(kb.IsPressed('O'));
  EXPECT_EQ(Poll(), "");
  EXPECT_FALSE(kb.IsDown('O'));
  keys.Down('P');
  EXPECT_EQ(Poll(), "p");
  EXPECT_TRUE(kb.IsPressed('P'));
  input::test::PushKeyEvent('P', true);
  EXPECT_EQ(Poll(), "p");
  EXPECT_TRUE(kb.IsPressed('P'));
  EXPECT_EQ(Poll(), "");
  EXPECT_TRUE(kb.IsDown('P'));
  EXPECT_FALSE(kb.IsPressed('P'));
}

// A chord counts when its key went down while the modifier was held, however quickly both were let go and
// whichever first, and however the strokes fall between the polls; each chord struck counts.
TEST_F(ChordTest, EachChordCountsWhenItsKeyWentDownWithTheModifierHeld) {
  using namespace strokes;
  constexpr int kCtrl = KEY_LCONTROL;
  const struct {
    const char* what;
    int modifier;
    std::initializer_list<KeyStroke> strokes;
    int chords;
  } cases[] = {
      {"Ctrl+N between two polls", KEY_CONTROL, {Down(kCtrl), Down('N'), Up('N'), Up(kCtrl)}, 1},
      {"Ctrl let go before N, between two polls",
       KEY_CONTROL,
       {Down(kCtrl), Down('N'), Up(kCtrl), Up('N')},
       1},
      {"Ctrl polled, then N struck and both let go",
       KEY_CONTROL,
       {Down(kCtrl), kPoll, Down('N'), Up(kCtrl), Up('N')},
       1},
      {"both polled down, both let go before the next poll",
       KEY_CONTROL,
       {Down(kCtrl), Down('N'), kPoll, Up(kCtrl), Up('N')},
       1},
      {"the right Ctrl", KEY_CONTROL, {Down(KEY_RCONTROL), Down('N'), Up('N'), Up(KEY_RCONTROL)}, 1},
      {"N struck twice with Ctrl held",
       KEY_CONTROL,
       {Down(kCtrl), Down('N'), Up('N'), Down('N'), Up('N'), Up(kCtrl)},
       2},
      {"Ctrl+N twice, each polled apart",
       KEY_CONTROL,
       {Down(kCtrl), Down('N'), Up('N'), Up(kCtrl), kPoll, Down(kCtrl), Down('N'), Up(kCtrl), Up('N')},
       2},
      {"Ctrl let go before N went down", KEY_CONTROL, {Down(kCtrl), Up(kCtrl), Down('N'), Up('N')}, 0},
      {"Ctrl pressed after N went down", KEY_CONTROL, {Down('N'), Down(kCtrl), Up(kCtrl), Up('N')}, 0},
      {"Shift polled, then N struck and both let go",
       KEY_SHIFT,
       {Down(kShift), kPoll, Down('N'), Up(kShift), Up('N')},
       1},
      {"Shift+N asked of Ctrl", KEY_CONTROL, {Down(kShift), Down('N'), Up('N'), Up(kShift)}, 0},
      {"Ctrl+N asked of Alt", KEY_ALT, {Down(kCtrl), Down('N'), Up('N'), Up(kCtrl)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Poll();
    int chords = 0;
    EXPECT_TRUE(keys.Play(c.strokes, [&] {
      kb.Poll(0.02f);
      chords += kb.PressesWith(c.modifier, 'N');
    }));
    EXPECT_EQ(chords, c.chords);
  }
  // The key arrays alone: the key pressed while the modifier is down.
  input::test::InjectKeys({KEY_LCONTROL});
  Poll();
  input::test::InjectKeys({KEY_LCONTROL, 'N'});
  kb.Poll(0.02f);
  EXPECT_EQ(kb.PressesWith(KEY_CONTROL, 'N'), 1);
  kb.Take('N');
  EXPECT_EQ(kb.PressesWith(KEY_CONTROL, 'N'), 0);
  EXPECT_EQ(kb.PressesWith(KEY_CONTROL, -1), 0);
  EXPECT_EQ(kb.PressesWith(KEY_CONTROL, CKeyboard::kKeyCount), 0);
}

// Without the focus no key is pressed, and the presses of that time type nothing when it comes back.
TEST_F(ChordTest, PressesWithoutTheFocusAreForgotten) {
  Poll();
  input::test::InjectFocus(false);
  keys.Type("Ab");
  EXPECT_EQ(Poll(), "");
  input::test::InjectFocus(true);
  EXPECT_EQ(Poll(), "");
  keys.Type("Cd");
  EXPECT_EQ(Poll(), "Cd");
}

TEST_F(ChordTest, BadArguments) {
  Poll();
  input::test::StrikeKey(-5, true);
  input::test::StrikeKey(300, true);
  input::NoteKeyPressed(-1, true);
  input::NoteKeyPressed(100000, true);
  keys.Tap('A').Tap('B');
  ASSERT_TRUE(keys.Deliver());
  unsigned char down[256];
  KeyPress presses[4];
  int count = 7;
  ASSERT_TRUE(input::ReadKeys(down, 0.02f, presses, -3, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(down[static_cast<int>('A')], 1);
  keys.Tap('C');
  ASSERT_TRUE(keys.Deliver());
  EXPECT_TRUE(input::ReadKeys(down, 0.02f, presses, 4, nullptr));  // the presses are gone all the same
  EXPECT_EQ(Poll(), "");
}

// Where each key's last press of a frame stands among the frame's presses: the key struck last of several
// can be told, a key struck twice counts by its later press, and a key not pressed stands nowhere.
TEST_F(ChordTest, TheOrderOfAFramesPressesIsKept) {
  Poll();
  keys.Tap(KEY_F3).Tap(KEY_F6).Tap('A').Tap(KEY_F3);
  Poll();
  EXPECT_GT(kb.LastPressOrder(KEY_F3), kb.LastPressOrder(KEY_F6));
  EXPECT_GT(kb.LastPressOrder(KEY_F6), 0);
  EXPECT_GT(kb.LastPressOrder('A'), kb.LastPressOrder(KEY_F6));
  EXPECT_EQ(kb.LastPressOrder(KEY_F4), 0);
  EXPECT_EQ(kb.LastPressOrder(-1), 0);
  keys.Tap(KEY_F6);
  Poll();
  EXPECT_GT(kb.LastPressOrder(KEY_F6), 0);
  EXPECT_EQ(kb.LastPressOrder(KEY_F3), 0);
}

// A key an entry field takes for what it types leaves its Ctrl chords to the program; one it acts on with
// Ctrl held as well is taken whole. Shift chords are the field's either way.
TEST_F(ChordTest, AFieldThatTypesAKeyLeavesItsCtrlChordsToTheProgram) {
  Poll();
  keys.Down(KEY_LCONTROL).Tap('I').Tap(KEY_HOME).Up(KEY_LCONTROL).Down(KEY_LSHIFT).Tap('I').Up(KEY_LSHIFT);
  Poll();
  kb.Take('I', false);
  kb.Take(KEY_HOME, true);
  EXPECT_EQ(kb.PressesWith(KEY_CONTROL, 'I'), 1);
  EXPECT_EQ(kb.PressesWith(KEY_CONTROL, KEY_HOME), 0);
  EXPECT_EQ(kb.PressesWith(KEY_SHIFT, 'I'), 0);
  EXPECT_FALSE(kb.IsPressed('I'));
  EXPECT_FALSE(kb.IsHotKeyPressed('I'));
}

// What the system's layout typed that the game's own cannot: letters of other alphabets, a backslash, a
// double quote, a percent sign; every character the game's layout types is left out of it.
TEST_F(ChordTest, TheTextTypedThatTheLayoutCannotTypeIsKeptForAFrame) {
  Poll();
  for (const char* text : {"M", "\xc3\xb6", " ", "\xd1\x80", "a", "\\", "|", "\"", "%", "~", "\xc3\xa9"})
    input::test::PushTextEvent(text);
  Poll();
  EXPECT_EQ(kb.Untypable(), "\xc3\xb6\xd1\x80\\\"%\xc3\xa9");
  Poll();
  EXPECT_EQ(kb.Untypable(), "");
  // Without the focus nothing is kept.
  input::test::InjectFocus(false);
  input::test::PushTextEvent("\xc3\xb6");
  Poll();
  input::test::InjectFocus(true);
  Poll();
  EXPECT_EQ(kb.Untypable(), "");
}

// A key an entry field takes reads up to the rest of the program in that frame and the next, whatever the
// keyboard holds, and down to the field; given back, or not taken again, it reads as the keyboard holds it.
TEST_F(KeyboardTest, AKeyTakenByAnEntryFieldReadsUpElsewhereForThatFrameAndTheNext) {
  Frame({});
  Frame({'G', KEY_RETURN});
  kb.Take('G');
  EXPECT_FALSE(kb.IsPressed('G'));
  EXPECT_FALSE(kb.IsDown('G'));
  EXPECT_TRUE(kb.IsPressedForEntry('G'));
  EXPECT_TRUE(kb.IsPressed(KEY_RETURN));
  Frame({'G'});
  EXPECT_FALSE(kb.IsDown('G'));
  EXPECT_FALSE(kb.WasDown('G'));
  EXPECT_TRUE(kb.IsDownForEntry('G'));
  Frame({'G'});
  EXPECT_TRUE(kb.IsDown('G'));
  EXPECT_TRUE(kb.WasDown('G'));
  kb.Take('G');
  kb.ReleaseTaken();
  EXPECT_TRUE(kb.IsDown('G'));
  kb.Take('G');
  kb.Clear();
  Frame({'G'});
  EXPECT_TRUE(kb.IsPressed('G'));
  // Bad arguments.
  kb.Take(-1);
  kb.Take(CKeyboard::kKeyCount);
  EXPECT_FALSE(kb.IsTaken(-1));
  EXPECT_FALSE(kb.IsTaken(CKeyboard::kKeyCount));
  EXPECT_FALSE(kb.IsPressedUnreported(-1));
  EXPECT_EQ(CKeyboard::CharOfKey(-1, true, true), 0);
}

TEST_F(KeyboardTest, ProgramKeyboardStartsClear) {
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(Keyboard().now[k], 0);
    EXPECT_EQ(Keyboard().last[k], 0);
  }
}

TEST(KeyMap, ScancodesByPosition) {
  // The digit row runs 1..9 then 0.
  for (int d = '1'; d < '9'; ++d) EXPECT_EQ(keymap::ScancodeOfKey(d + 1), keymap::ScancodeOfKey(d) + 1);
  EXPECT_EQ(keymap::ScancodeOfKey('0'), keymap::ScancodeOfKey('9') + 1);
  const int keys[] = {KEY_ESCAPE, KEY_RETURN, KEY_SPACE, KEY_LEFT, KEY_UP,     KEY_RIGHT,
                      KEY_DOWN,   KEY_F1,     KEY_F11,   KEY_F12,  KEY_LSHIFT, KEY_RCONTROL,
                      KEY_LALT,   KEY_BACK,   KEY_DELETE, 'A',     'Z',        '0'};
  for (int key : keys) {
    const int sc = keymap::ScancodeOfKey(key);
    ASSERT_NE(sc, 0) << key;
    EXPECT_EQ(keymap::KeyOfScancode(sc), key) << key;
  }
}

TEST(KeyMap, TranslateSetsGenericAndSideCodes) {
  unsigned char state[512] = {};
  state[keymap::ScancodeOfKey(KEY_LCONTROL)] = 1;
  state[keymap::ScancodeOfKey(KEY_RALT)] = 1;
  state[keymap::ScancodeOfKey(KEY_F11)] = 1;
  unsigned char keys[256];
  keymap::Translate(state, 512, keys);
  int down = 0;
  for (unsigned char k : keys) down += k;
  EXPECT_EQ(down, 5);
  for (int key : {KEY_CONTROL, KEY_LCONTROL, KEY_ALT, KEY_RALT, KEY_F11}) EXPECT_EQ(keys[key], 1) << key;
}

TEST(KeyMap, BadArguments) {
  EXPECT_EQ(keymap::KeyOfScancode(-1), 0);
  EXPECT_EQ(keymap::KeyOfScancode(0), 0);
  EXPECT_EQ(keymap::KeyOfScancode(100000), 0);
  EXPECT_EQ(keymap::ScancodeOfKey(-3), 0);
  EXPECT_EQ(keymap::ScancodeOfKey(0x07), 0);
  unsigned char keys[256];
  std::memset(keys, 1, sizeof(keys));
  keymap::Translate(nullptr, 10, keys);
  for (unsigned char k : keys) EXPECT_EQ(k, 0);
  unsigned char big[100000];
  std::memset(big, 1, sizeof(big));
  keymap::Translate(big, static_cast<int>(sizeof(big)), keys);  // only the known scancodes count
  EXPECT_EQ(keys[0], 0);
}

// The X server is asked by keysym about every key but the side modifiers, which SDL restores itself.
TEST(KeyMap, EveryKeyButTheModifiersHasItsKeysyms) {
  const std::set<int> modifiers = {KEY_LSHIFT, KEY_RSHIFT, KEY_LCONTROL, KEY_RCONTROL,
                                   KEY_LALT,   KEY_RALT,   KEY_LWIN,     KEY_RWIN};
  unsigned long syms[2] = {};
  for (int key = -1; key <= 256; ++key) {
    const int n = keymap::KeysymsOfKey(key, syms);
    if (keymap::ScancodeOfKey(key) == 0 || modifiers.count(key) != 0) {
      EXPECT_EQ(n, 0) << key;
    } else {
      EXPECT_GE(n, 1) << key;
    }
  }
  EXPECT_EQ(keymap::KeysymsOfKey(KEY_RETURN, syms), 2);  // the main and the keypad Enter
}

TEST(Cursor, ShowCountsDownAndUp) {
  input::test::Reset();
  EXPECT_EQ(input::ShowCursor(false), -1);
  EXPECT_EQ(input::ShowCursor(false), -2);
  EXPECT_EQ(input::ShowCursor(true), -1);
  EXPECT_EQ(input::ShowCursor(true), 0);
  EXPECT_EQ(input::CursorCount(), 0);
  input::test::Reset();
}

// Without a window nothing is warped, but the game's mouse record takes the place at once, as it would from
// the move the warp brings: the next frame does not see the pointer where it was before.
TEST(Cursor, AWarpWithoutAWindowMovesTheMouseRecord) {
  CMouse& mouse = Mouse();
  const CMouse kept = mouse;
  mouse.OnMove(300, 200);
  mouse.RollOver(0);
  input::SetCursorPos(250, 260);
  EXPECT_EQ(mouse.x, 250);
  EXPECT_EQ(mouse.y, 260);
  EXPECT_EQ(mouse.lastX, 300);
  mouse.RollOver(0);
  EXPECT_EQ(mouse.lastX, 250);
  // Places off the client area are kept as given, as the move messages give them.
  input::SetCursorPos(-5, 9000);
  EXPECT_EQ(mouse.x, -5);
  EXPECT_EQ(mouse.y, 9000);
  mouse = kept;
}

}  // namespace
