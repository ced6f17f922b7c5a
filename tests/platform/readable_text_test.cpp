// Text read from a file as a person sees it in a box or on the terminal: bytes that are no printable text
// as \xNN escapes, everything printable (well-formed UTF-8 too) as it is. A name in one of the game's own
// lists: every byte the font cannot draw as an escape, so that no two names look alike.
#include "platform/readable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReadableCase {
  const char* what;
  std::string text;
  std::string kept;
  std::string shown;
};

TEST(ReadableText, BytesThatAreNoPrintableTextBecomeEscapes) {
  const ReadableCase cases[] = {
      {"plain text", "wall_01.tga", "", "wall_01.tga"},
      {"a high bit set on a letter", "w\xE1ll.tga", "", "w\\xE1ll.tga"},
      {"control bytes", std::string("a\x01" "b\x1F" "c\x7F", 6), "", "a\\x01b\\x1Fc\\x7F"},
      {"a NUL byte", std::string("slot\0.bak", 9), "", "slot\\x00.bak"},
      {"line breaks and tabs of a name", "a\nb\tc\r", "", "a\\x0Ab\\x09c\\x0D"},
      {"line breaks and tabs kept", "a\nb\tc\r", "\n\t", "a\nb\tc\\x0D"},
      {"well-formed UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB2", "", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB2"},
      {"a C1 control in UTF-8", "a\xC2\x85" "b", "", "a\\xC2\\x85b"},
      {"no-break space, the first printable past the C1 controls", "a\xC2\xA0" "b", "", "a\xC2\xA0" "b"},
      {"a format character: the right-to-left override", "a\xE2\x80\xAE" "b", "", "a\\xE2\\x80\\xAEb"},
      {"an invisible format character", "a\xE2\x80\x8B" "b\xEF\xBB\xBF", "", "a\\xE2\\x80\\x8Bb\\xEF\\xBB\\xBF"},
      {"private use", "\xEE\x80\x80\xF3\xB0\x80\x80", "", "\\xEE\\x80\\x80\\xF3\\xB0\\x80\\x80"},
      {"a line separator", "a\xE2\x80\xA8" "b", "", "a\\xE2\\x80\\xA8b"},
      {"unassigned code points", "\xCD\xB8\xF1\x90\x80\x80\xEF\xBF\xBF", "", "\\xCD\\xB8\\xF1\\x90\\x80\\x80\\xEF\\xBF\\xBF"},
      {"the last printable of a run and the first past it", "\xCD\xB7\xCD\xB8", "", "\xCD\xB7\\xCD\\xB8"},
      {"letters of other scripts, marks and symbols", "\xCE\xB1\xD7\x90\xE4\xB8\xAD\x65\xCC\x81\xE2\x88\x9E", "",
       "\xCE\xB1\xD7\x90\xE4\xB8\xAD\x65\xCC\x81\xE2\x88\x9E"},
      {"an overlong form", "\xC0\xAF\xE0\x80\xAF", "", "\\xC0\\xAF\\xE0\\x80\\xAF"},
      {"a surrogate", "\xED\xA0\x80", "", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "", "\\xF4\\x90\\x80\\x80"},
      {"a sequence cut short at the end", "x\xE2\x82", "", "x\\xE2\\x82"},
      {"a sequence cut short by a letter", "\xE2\x82" "a", "", "\\xE2\\x82a"},
      {"a stray continuation byte", "\x80" "a", "", "\\x80a"},
      {"a backslash stays", "a\\b", "", "a\\b"},
      {"nothing", "", "", ""},
  };
  for (const ReadableCase& c : cases) EXPECT_EQ(ReadableText(c.text, c.kept), c.shown) << c.what;
}

// The font draws printable ASCII alone: any other byte would show as a blank (or as a glyph of another
// character), and a blank at an end or a backslash would make two names look alike.
TEST(ReadableName, EveryByteTheFontCannotDrawBecomesAnEscape) {
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain name", "meadow", "meadow"},
      {"a lone byte with the high bit set", "caf\xE9", "caf\\xE9"},
      {"the same letter in UTF-8", "caf\xC3\xA9", "caf\\xC3\\xA9"},
      {"a byte the font draws as another character", "caf\x80", "caf\\x80"},
      {"control bytes and DEL", std::string("a\x01" "b\x7F", 4), "a\\x01b\\x7F"},
      {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
      {"a backslash, which would read as an escape", "caf\\xE9", "caf\\x5CxE9"},
      {"blanks at the ends", " two  words ", "\\x20two  words\\x20"},
      {"a blank alone", " ", "\\x20"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadableName(c.name), c.shown) << c.what;
}

}  // namespace
