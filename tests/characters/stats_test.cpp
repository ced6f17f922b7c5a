// Stats: the value as the base through the modifiers in the order they were attached, the cache, the
// lifetime of modifiers shared between handles and stats, and the tracker's warning.
#include "characters/stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/box_texts.h"

namespace {

// Checks how stats, modifiers and the handles to them share state. A handle creates a modifier,
// AddModifier links a stat to the handle's target, and GetValue runs the base through the linked
// modifiers and caches the result until the stat is marked dirty. Deleting a modifier through a
// handle dirties the stats linked to it, but their links are dropped only at the next read. The
// tracker tests at the end cover stats looked up by name.
struct Mod {
  double mul, add;
};

// Each modifier computes value * mul + add on the result of the one before. From 5, {2, 1} then
// {1, 3} gives 11 and then 14, while the reverse order gives 8 and then 17.
TEST(Stat, ModifiersApplyInTheOrderTheyWereAttached) {
  struct Case {
    std::vector<Mod> mods;
    double want;
  };
  const Case cases[] = {
      {{}, 5},
      {{{2, 1}, {1, 3}}, 14},
      {{{1, 3}, {2, 1}}, 17},
      {{{2, 1}, {2, 1}}, 23},
  };
  for (const Case& c : cases) {
    TStat stat;
    stat.SetBase(5);
    // Held by pointer so that a handle stays at its address while the vector grows.
    std::vector<std::unique_ptr<TStatModifierRef>> handles;
    for (const Mod& m : c.mods) {
      handles.push_back(std::make_unique<TStatModifierRef>());
      handles.back()->CreateModifier(m.mul, m.add);
      ASSERT_TRUE(stat.AddModifier(*handles.back()));
    }
    EXPECT_EQ(stat.GetValue(), c.want) << c.mods.size() << " modifiers";
    EXPECT_FALSE(stat.dirty);
    for (auto& h : handles) h->DeleteModifier();
  }
}

TEST(Stat, TheValueIsCachedUntilTheBaseOrAModifierChanges) {
  TStat stat;
  stat.SetBase(5);
  EXPECT_EQ(stat.GetValue(), 5);
  stat.base = 7;  // written past SetBase: the cache does not notice
  EXPECT_EQ(stat.GetValue(), 5);
  // The base already holds 7 here, so SetBase has to drop the cached value even when the number it
  // is given is no change.
  stat.SetBase(7);
  EXPECT_EQ(stat.GetValue(), 7);
}

TEST(Stat, ADeletedModifierLeavesEveryStatAtItsNextReadAndTheirListsShrink) {
  TStat a, b;
  a.SetBase(5);
  b.SetBase(10);
  TStatModifierRef keep, skill;
  keep.CreateModifier(1, 1);
  skill.CreateModifier(2, 0);
  for (TStat* s : {&a, &b}) {
    ASSERT_TRUE(s->AddModifier(keep));
    ASSERT_TRUE(s->AddModifier(skill));
  }
  // For a, (5 + 1) * 2 = 12; for b, (10 + 1) * 2 = 22. Without the doubling modifier they fall to
  // 6 and 11.
  EXPECT_EQ(a.GetValue(), 12);
  EXPECT_EQ(b.GetValue(), 22);
  skill.DeleteModifier();
  EXPECT_EQ(skill.GetTarget(), nullptr);
  EXPECT_TRUE(a.dirty);
  EXPECT_TRUE(b.dirty);
  // Still 2: the deleted modifier's link stays in the list until GetValue below removes it.
  EXPECT_EQ(a.GetLinkCount(), 2u);
  EXPECT_EQ(a.GetValue(), 6);
  EXPECT_EQ(b.GetValue(), 11);
  EXPECT_EQ(a.GetLinkCount(), 1u);
  EXPECT_EQ(b.GetLinkCount(), 1u);
  skill.DeleteModifier();  // no target: nothing happens
  keep.DeleteModifier();
}

TEST(Stat, AModifierOutlivesItsSkillHandleUntilItsLastStatGoes) {
  auto stat = std::make_unique<TStat>();
  stat->SetBase(5);
  auto skill = std::make_unique<TStatModifierRef>();
  skill->CreateModifier(3, 0);
  TStatModifier* modifier = skill->GetTarget();
  ASSERT_TRUE(stat->AddModifier(*skill));
  TStatModifierRef watcher;
  // A second handle on the same modifier, attached before the first goes, keeps the raw pointer
  // valid for the checks after the stat is destroyed.
  watcher.SetTarget(modifier);
  skill.reset();
  EXPECT_EQ(stat->GetValue(), 15);
  // GetSize counts the references to the modifier: here the stat's link and the watcher.
  EXPECT_EQ(modifier->GetSize(), 2);
  stat.reset();
  // The stat's link let go; only the watcher is left, so the modifier lives on for it.
  ASSERT_EQ(watcher.GetTarget(), modifier);
  EXPECT_EQ(modifier->GetSize(), 1);
}

TEST(Stat, RetargetingAHandleDeletesTheOldModifierOnlyWhenNothingElseRefersToIt) {
  TStatModifierRef handle;
  handle.CreateModifier(2, 0);
  handle.CreateModifier(3, 0);  // the first had only this handle: gone
  TStat stat;
  stat.SetBase(1);
  ASSERT_TRUE(stat.AddModifier(handle));
  handle.CreateModifier(5, 0);  // the stat still refers to the 3x one
  EXPECT_EQ(stat.GetValue(), 3);
  ASSERT_TRUE(stat.AddModifier(handle));
  // The stat now holds the 3x and the 5x modifier, so 1 * 3 * 5 = 15. Deleting through the handle
  // removes just the 5x one, its current target.
  EXPECT_EQ(stat.GetValue(), 15);
  handle.DeleteModifier();
  EXPECT_EQ(stat.GetValue(), 3);
}

TEST(Stat, AddingAnEmptyHandleFailsAndLeavesTheStatClean) {
  TStat stat;
  // This read clears the dirty flag first, so the check below shows that a refused AddModifier
  // does not set it again.
  EXPECT_EQ(stat.GetValue(), 0);
  EXPECT_EQ(stat.base, 0);
  TStatModifierRef empty;
  EXPECT_FALSE(stat.AddModifier(empty));
  EXPECT_FALSE(stat.dirty);
  EXPECT_EQ(stat.GetLinkCount(), 0u);
}

TEST(Stat, ACopyTakesTheBaseButNoneOfTheLinks) {
  TStat source;
  source.SetBase(4);
  TStatModifierRef handle;
  handle.CreateModifier(2, 0);
  ASSERT_TRUE(source.AddModifier(handle));
  EXPECT_EQ(source.GetValue(), 8);
  TStat copy(source);
  EXPECT_EQ(copy.GetLinkCount(), 0u);
  EXPECT_EQ(copy.GetValue(), 4);
  TStat assigned;
  // Linked before the assignment, to show that assigning drops the links the target already had as
  // well as not copying the source's.
  ASSERT_TRUE(assigned.AddModifier(handle));
  assigned = source;
  EXPECT_EQ(assigned.GetLinkCount(), 0u);
  EXPECT_EQ(assigned.GetValue(), 4);
  EXPECT_EQ(handle.GetTarget()->GetSize(), 2);  // the handle and the source's link
  handle.DeleteModifier();
  EXPECT_EQ(source.GetValue(), 4);
}

TEST(StatTracker, AMissingNameWarnsOnceAndFindNeverMakesOne) {
  msgbox::ClearRecorded();
  TStatTracker tracker;
  EXPECT_EQ(tracker.Find("ink"), nullptr);
  tracker.Get("ink").SetBase(3);
  EXPECT_EQ(tracker.Get("ink").GetValue(), 3);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "TStatTracker Warning");
  EXPECT_EQ(msgbox::Recorded()[0].text, "ink created from Get() call.");
  ASSERT_NE(tracker.Find("ink"), nullptr);
  EXPECT_EQ(tracker.Find("Ink"), nullptr);
  tracker.warnOnCreate = false;
  tracker.Get("quiet");
  // Still the one box from "ink": creating "quiet" with the warning off added none.
  EXPECT_EQ(TakeBoxTexts().size(), 1u);
}

TEST(StatTracker, ACopiedTrackerHasItsOwnStatsAndAttributes) {
  TStatTracker a;
  a.GetOrCreateQuietly("health").SetBase(10);
  a.attributes.emplace_back("health", 10, 2, "Life");
  TStatModifierRef handle;
  handle.CreateModifier(2, 0);
  ASSERT_TRUE(a.Get("health").AddModifier(handle));
  TStatTracker b;
  // Assigned to an existing tracker, so this goes through the assignment operator and not the copy
  // constructor.
  b = a;
  EXPECT_EQ(b.Get("health").GetValue(), 10);
  // The doubling stays with a's own stat, 10 * 2 = 20, while b's copy has the bare base of 10.
  EXPECT_EQ(a.Get("health").GetValue(), 20);
  ASSERT_EQ(b.attributes.size(), 1u);
  EXPECT_EQ(b.attributes[0].help, "Life");
  handle.DeleteModifier();
}

}  // namespace
