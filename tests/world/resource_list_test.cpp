// Resource lists: kinds and names in the order added, the missing-resource comparison and its text, and
// the stored block with blocks cut short or lying about their counts.
#include "world/resource_list.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A refused write marks the calling test as failed but does not stop it; whatever reached the
// stream is still returned.
std::string Written(const CResourceList& list) {
  std::ostringstream out;
  EXPECT_TRUE(list.Write(out));
  return out.str();
}

TEST(ResourceList, KindsAndNamesKeepTheirOrderAndNamesAreUniquePerKind) {
  CResourceList list;
  list.Add("texture", "sky.tga");
  list.Add("texture", "sky.tga");
  list.Add("sound", "step.wav");
  // Names are compared with case, so this is a second texture, while the repeated sky.tga above
  // adds nothing.
  list.Add("texture", "Sky.tga");
  // Adding a kind that is already there must neither repeat it, move it, nor drop its names.
  list.AddKind("texture");
  list.AddKind("model");
  ASSERT_EQ(list.Kinds().size(), 3u);
  EXPECT_EQ(list.Kinds()[0].kind, "texture");
  EXPECT_EQ(list.Kinds()[1].kind, "sound");
  EXPECT_EQ(list.Kinds()[2].kind, "model");
  EXPECT_EQ(*list.GetKind("texture"), (std::vector<std::string>{"sky.tga", "Sky.tga"}));
  // An unknown kind gives a null pointer, a known kind without names an empty list; callers have
  // to tell the two apart before dereferencing.
  EXPECT_EQ(list.GetKind("Texture"), nullptr);
  EXPECT_TRUE(list.GetKind("model")->empty());

  list.Remove("texture", "sky.tga");
  // A name or kind that is not there is passed over, leaving the other names as they were.
  list.Remove("texture", "nothing");
  list.Remove("nothing", "sky.tga");
  EXPECT_EQ(*list.GetKind("texture"), std::vector<std::string>{"Sky.tga"});

  CResourceList other;
  other.Add("landtype", "grass");
  other.Add("sound", "step.wav");
  other.Add("sound", "splash.wav");
  // The new kind goes to the end, and a kind already present gains only the names it lacks:
  // step.wav stays single and splash.wav follows it.
  list.Merge(other);
  EXPECT_EQ(list.Kinds().back().kind, "landtype");
  EXPECT_EQ(*list.GetKind("sound"), (std::vector<std::string>{"step.wav", "splash.wav"}));
  // Only names are taken out. The emptied kinds stay, or the dereferences below would meet null.
  list.RemoveAll(other);
  EXPECT_TRUE(list.GetKind("sound")->empty());
  EXPECT_TRUE(list.GetKind("landtype")->empty());
  list.Clear();
  EXPECT_TRUE(list.Kinds().empty());
}

TEST(ResourceList, TheSixKindsStartEmptyAndInOrder) {
  CResourceList list;
  list.Add("extra", "x");
  // Whatever the list held is dropped first, so "extra" does not survive.
  InitResourceKinds(list);
  std::vector<std::string> kinds;
  for (const auto& k : list.Kinds()) {
    kinds.push_back(k.kind);
    EXPECT_TRUE(k.names.empty());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"sound", "texture", "model", "particle", "obstacle", "landtype"}));
}

TEST(ResourceList, WhatACatalogueLacks) {
  CResourceList catalogue;
  InitResourceKinds(catalogue);
  catalogue.Add("sound", "a.wav");
  catalogue.Add("landtype", "grass");
  const struct {
    const char* label;
    std::vector<std::pair<std::string, std::string>> required;  // an empty name: the kind alone
    bool lacks;
  } cases[] = {
      {"the six empty kinds", {}, false},
      {"names it holds", {{"sound", "a.wav"}, {"landtype", "grass"}}, false},
      {"a name it lacks", {{"sound", "b.wav"}}, true},
      {"a name under another kind", {{"texture", "a.wav"}}, true},
      {"a seventh kind, even empty", {{"music", ""}}, true},
      {"a name differing in case", {{"landtype", "Grass"}}, true},
  };
  for (const auto& c : cases) {
    CResourceList required;
    // Starting from the same six kinds as the catalogue leaves each case to be decided by its own
    // entries alone.
    InitResourceKinds(required);
    for (const auto& [kind, name] : c.required) {
      if (name.empty())
        required.AddKind(kind);
      else
        required.Add(kind, name);
    }
    EXPECT_EQ(catalogue.LacksAnyOf(required), c.lacks) << c.label;
  }
  // Fewer kinds than required lacks something even when every kind it has matches.
  CResourceList small;
  small.AddKind("sound");
  CResourceList two;
  two.AddKind("sound");
  two.AddKind("texture");
  // The comparison runs one way: a kind missing from the catalogue counts, an extra one in it does
  // not.
  EXPECT_TRUE(small.LacksAnyOf(two));
  EXPECT_FALSE(two.LacksAnyOf(small));
}

TEST(ResourceList, DescribeListsKindsThatHaveNames) {
  CResourceList list;
  list.Add("sound", "a.wav");
  list.AddKind("texture");
  list.Add("obstacle", "rock");
  // The separator comes before each heading and after every line, which leaves a blank line
  // between kinds; texture has no names and is left out.
  EXPECT_EQ(list.Describe("\n"), "\nsound resources:\na.wav\n\nobstacle resources:\nrock\n");
  EXPECT_EQ(CResourceList().Describe("\n"), "");
}

TEST(ResourceList, TheStoredBlockIsExact) {
  CResourceList list;
  list.Add("texture", "sky.tga");
  list.AddKind("sound");
  // Counts take two bytes, low byte first, and every string ends in NUL. The explicit length 2
  // keeps the zero byte, at which a plain literal would end.
  const std::string block = std::string("\x02\x00", 2) + "texture" + '\0' + std::string("\x01\x00", 2) + "sky.tga" +
                            '\0' + "sound" + '\0' + std::string("\x00\x00", 2);
  EXPECT_EQ(Written(list), block);
  CResourceList back;
  // Reading replaces the list, so this entry must be gone afterwards.
  back.Add("old", "entry");
  // Reading must stop right after the last count, leaving the bytes that follow for the next
  // reader.
  std::istringstream in(block + "rest");
  ASSERT_TRUE(back.Read(in));
  EXPECT_EQ(back, list);
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "rest");
}

TEST(ResourceList, ABlockReadsBackAsItWasWrittenEvenWithRepeats) {
  // A block may hold what Add never makes (a kind twice, a name twice); reading keeps it as it is.
  const std::string block = std::string("\x02\x00", 2) + "sound" + '\0' + std::string("\x02\x00", 2) + "a.wav" + '\0' +
                            "a.wav" + '\0' + "sound" + '\0' + std::string("\x00\x00", 2);
  CResourceList list;
  std::istringstream in(block);
  ASSERT_TRUE(list.Read(in));
  ASSERT_EQ(list.Kinds().size(), 2u);
  EXPECT_EQ(list.Kinds()[0].names.size(), 2u);
  EXPECT_EQ(Written(list), block);
  // Removing a name removes every copy, so a name that is present is never reported missing.
  list.Remove("sound", "a.wav");
  EXPECT_TRUE(list.Kinds()[0].names.empty());
}

TEST(ResourceList, ABlockCutShortOrLyingFailsAndLeavesTheListAlone) {
  CResourceList source;
  source.Add("texture", "sky.tga");
  source.Add("landtype", "grass");
  source.Add("landtype", "dirt");
  const std::string whole = Written(source);
  CResourceList kept;
  kept.Add("sound", "kept.wav");
  // Every proper prefix is tried, from no bytes at all to one byte short of the whole block.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    CResourceList list = kept;
    std::istringstream in(whole.substr(0, length));
    EXPECT_FALSE(list.Read(in)) << length;
    EXPECT_EQ(list, kept) << length;
  }
  // Counts are signed: ff ff is -1, fe ff is -2, ff 7f is 32767 and 10 00 is 16, the last two far
  // beyond what the bytes after them can hold.
  const struct {
    const char* label;
    std::string bytes;
  } lies[] = {
      {"negative kind count", std::string("\xff\xff", 2)},
      {"negative name count", std::string("\x01\x00", 2) + "sound" + '\0' + std::string("\xfe\xff", 2)},
      {"more kinds than bytes", std::string("\xff\x7f", 2) + "sound" + '\0' + std::string("\x00\x00", 2)},
      {"more names than bytes", std::string("\x01\x00", 2) + "sound" + '\0' + std::string("\x10\x00", 2) + "a" + '\0'},
  };
  for (const auto& lie : lies) {
    CResourceList list = kept;
    std::istringstream in(lie.bytes);
    EXPECT_FALSE(list.Read(in)) << lie.label;
    EXPECT_EQ(list, kept) << lie.label;
  }
}

TEST(ResourceList, AListTheBlockCannotHoldIsNotWritten) {
  CResourceList withNul;
  // The length 3 keeps the inner NUL in the name. In a block that NUL would end the name at "a"
  // and shift everything after it.
  withNul.Add("texture", std::string("a\0b", 3));
  std::ostringstream out;
  EXPECT_FALSE(withNul.Write(out));
  // The refusal comes before any byte goes out, so the stream can be used again below.
  EXPECT_TRUE(out.str().empty());
  CResourceList tooMany;
  // 32768 names are one more than a signed two-byte count can hold.
  for (int i = 0; i < 32768; ++i) tooMany.Add("sound", std::to_string(i));
  EXPECT_FALSE(tooMany.Write(out));
  EXPECT_TRUE(out.str().empty());
  // One name fewer makes 32767, the largest count that fits.
  tooMany.Remove("sound", "0");
  EXPECT_TRUE(tooMany.Write(out));
}

}  // namespace
