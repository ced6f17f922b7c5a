// Items in a world: set-up, the lifetime, pick-up, damage scripts, records and item_make.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "render/draw_params.h"
#include "runtime/context.h"
#include "tests/objects/objects_fixture.h"
#include "world/class_guids.h"

namespace {

using objtest::ObjectsTest;

// Puts items into a world and drives them through ageing, pick-up, damage, saving and the script
// call item_make. Descriptions come from .itm files written by the test, and the helpers turn them
// into items and advance the collision world. PickUp and ApplyDamage are called directly, so their
// effects show at once, while an item marked for removal stays in memory until the next update
// deletes it. Pointers to such items must not be used after that Step.
class ItemTest : public ObjectsTest {
 protected:
  // Returns null when the file does not load. The local description ends with this call, so the
  // item works from its own desc member.
  CItem* MakeNamed(const std::string& name, float x, float y) {
    CItemDesc desc;
    if (!desc.Load(name)) return nullptr;
    return MakeItem(world_.get(), desc, x, y);
  }
  // One collision-world update after the other, as the world's frame does.
  void Step(float dt, int frames = 1) {
    // Only the collision world advances. An item flagged during an update is gone when that update
    // returns, so a test that expects removal counts Items() instead of asking the item.
    for (int i = 0; i < frames; ++i) world_->GetCollisionWorld().Update(dt);
  }
  CCharacter* Character(const char* name, float x, float y) {
    CCharacter* c = world_->MakeCharacter(0);
    c->name = name;
    c->stats.warnOnCreate = false;
    c->SetPosition(x, y);
    return c;
  }
};

TEST_F(ItemTest, TheItemClassIsRegisteredUnderItsGuid) {
  CClassCreator* creator = CItemFactory::Instance();
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(CClassFactory::Find(kItemClassGuid), creator);
  // A second call with another class's guid returns the creator that exists already and does not
  // register it anew.
  EXPECT_EQ(CItemFactory::Instance(&kRegionClassGuid), creator);
  CItem item;
  EXPECT_EQ(item.GetMask(), 0x4C083u);
  EXPECT_EQ(item.GetIgnoreMask(), 0x40u);
  EXPECT_FLOAT_EQ(item.GetX(), -200.0f);
  // The shape size is the diameter, so 0.2 means a radius of 0.1.
  EXPECT_FLOAT_EQ(item.GetShapeSize(), 0.2f);
  EXPECT_TRUE(item.DeletesOnRemove());
  EXPECT_EQ(CItem::Cast(item.GetShape()), &item);
  // The shape has to lead back to its item through each interface. The static_cast matters because
  // a base part of an object can lie at another address than the object itself.
  EXPECT_EQ(CastInterface<CDamageTarget>(item.GetShape()), static_cast<CDamageTarget*>(&item));
  EXPECT_EQ(CastInterface<CInteractTarget>(item.GetShape()), static_cast<CInteractTarget*>(&item));
}

TEST_F(ItemTest, SetUpGivesTheRadiusHoweverOftenItRuns) {
  WriteItem("big", "#general\n*rad = 2.5;\n*mass = 7;\n*player_only = 1;\n*attracted = 1;\n*model = \"box\";\n");
  CItemDesc desc;
  ASSERT_TRUE(desc.Load("big"));
  CItem item;
  // Repeating the set-up catches a radius that is multiplied onto the current size instead of set:
  // 2.5 would become 6.25 on the second pass.
  for (int i = 0; i < 4; ++i) {
    item.SetupFromDesc(desc);
    EXPECT_FLOAT_EQ(item.GetCircle()->GetRadius(), 2.5f) << i;
  }
  EXPECT_FLOAT_EQ(item.GetShape()->GetRigidBody()->GetMass(), 7.0f);
  // This is the 0x40 of a bare item with bit 0x80000 added by the set-up.
  EXPECT_EQ(item.GetIgnoreMask(), 0x80040u);
  EXPECT_FALSE(item.GetShape()->GetRigidBody()->IsPushable());
  EXPECT_TRUE(item.model.IsLinked());
}

TEST_F(ItemTest, ALifetimeOfFourDarkensFadesAndEnds) {
  WriteItem("ember", "#general\n*lifetime = 4;\n*model = \"box\";\n*color = colorRGB(1, 0.5, 0);\n");
  CItem* item = MakeNamed("ember", 5, 5);
  ASSERT_NE(item, nullptr);
  struct Sample {
    float age;
    float dim;  // the second colour's red
    float alpha;
    bool shadow;
  };
  // The second colour is (1, 0.5, 0) until t = 0.5, darkens to black by 0.75 and loses its alpha by 1.
  const Sample samples[] = {{1.0f, 1.0f, 1.0f, true}, {2.0f, 1.0f, 1.0f, true}, {2.5f, 0.5f, 1.0f, true},
                            {3.5f, 0.0f, 0.5f, false}};
  // t is age over lifetime. Age 2.5 gives t = 0.625, halfway from 0.5 to 0.75, so red is 0.5; age
  // 3.5 gives 0.875, halfway from 0.75 to 1, so alpha is 0.5 and the colour is already black.
  for (const Sample& s : samples) {
    // The age is set one step short, so that the update itself brings it to the sampled age and
    // refreshes the colour and the shadow flag.
    item->age = s.age - 0.1f;
    Step(0.1f);
    ASSERT_FALSE(item->ShouldRemove()) << s.age;
    const CColorRGBA c = item->DrawColour();
    EXPECT_NEAR(c.r, s.dim, 1e-4f) << s.age;
    EXPECT_NEAR(c.a, s.alpha, 1e-4f) << s.age;
    EXPECT_EQ(item->castsShadows, s.shadow) << s.age;
  }
  // Flagged at the first update past 4 seconds; the collision world deletes it at the end of that update.
  item->age = 3.9f;
  // 3.9 + 0.05 is 3.95, still within the lifetime; the next step of 0.06 reaches 4.01 and ends it.
  // After that the item pointer dangles.
  Step(0.05f);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_FALSE(item->ShouldRemove());
  Step(0.06f);
  EXPECT_TRUE(Items().empty());
}

TEST_F(ItemTest, OnlyThePlayerPicksItemsUpAndPlayerOnlyItemsLetOthersThrough) {
  WriteItem("gem", "#general\n*name = \"gem\";\n#on_pick_up\nlvar(\"at\", *x);\n");
  WriteItem("heart", "#general\n*name = \"heart\";\n*player_only = 1;\n");
  CCharacter* boar = Character("boar", 10, 10);
  // The bit marks the boar as not the player; it is what a player-only item's ignore mask is
  // matched against below.
  boar->AddMask(CCharacter::kNotPlayerBit);
  CCharacter* player = Character("player", 20, 20);
  CItem* gem = MakeNamed("gem", 10, 10);
  CItem* heart = MakeNamed("heart", 12, 12);
  ASSERT_NE(gem, nullptr);
  ASSERT_NE(heart, nullptr);

  gem->PickUp(boar->GetShape());
  EXPECT_FALSE(gem->ShouldRemove());
  EXPECT_TRUE(boar->inventory.empty());
  // A player-only item ignores every character that is not the player.
  EXPECT_TRUE(heart->IgnoresMask(boar->GetMask()));
  EXPECT_FALSE(heart->IgnoresMask(player->GetMask()));

  // The pick-up script runs before the inventory entry is checked, with *x as the item's position,
  // so the entry's own variables hold at = 10. The gem is only flagged for removal, and without a
  // Step its pointer stays valid for the second PickUp.
  gem->PickUp(player->GetShape());
  ASSERT_EQ(player->inventory.size(), 1u);
  EXPECT_EQ(player->inventory[0].itemName, "gem");
  ASSERT_NE(player->inventory[0].Locals().Get<double>("at"), nullptr);
  EXPECT_FLOAT_EQ(static_cast<float>(*player->inventory[0].Locals().Get<double>("at")), 10.0f);
  EXPECT_TRUE(gem->ShouldRemove());
  // Picked up once.
  gem->PickUp(player->GetShape());
  EXPECT_EQ(player->inventory.size(), 1u);
}

TEST_F(ItemTest, APickUpScriptThatKillsLeavesARemovedEntry) {
  WriteItem("dust", "#general\n*name = \"dust\";\n#on_pick_up\nkill_this();\n");
  CCharacter* player = Character("player", 3, 3);
  CItem* dust = MakeNamed("dust", 3, 3);
  ASSERT_NE(dust, nullptr);
  dust->PickUp(player->GetShape());
  // kill_this does not stop the entry from being added. It arrives marked as removed, and
  // CompactInventory takes it out.
  ASSERT_EQ(player->inventory.size(), 1u);
  EXPECT_EQ(player->inventory[0].removed, 1);
  player->CompactInventory();
  EXPECT_TRUE(player->inventory.empty());
}

TEST_F(ItemTest, DamageScriptsDecideWhatDamageDoes) {
  // The script counts its runs, notes the damage type's name and doubles the damage, so the return
  // values and variables below show when it ran and with what.
  WriteItem("crystal",
            "#on_damage\nlvar(\"hits\", add(lvar(\"hits\"), 1));\nlvar(\"last\", *type);\n"
            "*damage = mult(*damage, 2);\n");
  WriteItem("shard", "#on_damage\nkill_this();\n");
  WriteItem("zero", "#on_damage\n*damage = 0;\n");
  WriteItem("plain", "#general\n*name = \"plain\";\n");
  CItem* crystal = MakeNamed("crystal", 1, 1);
  CItem* zero = MakeNamed("zero", 2, 2);
  CItem* plain = MakeNamed("plain", 3, 3);
  ASSERT_NE(crystal, nullptr);

  // Damage of 0 or less returns 0 without running the script, which is why hits is still
  // undeclared, type 0, afterwards.
  EXPECT_EQ(crystal->ApplyDamage(0, 0x41), 0.0f);
  EXPECT_EQ(crystal->ApplyDamage(-3, 0x41), 0.0f);
  EXPECT_EQ(crystal->desc.Locals().GetType("hits"), 0);
  EXPECT_EQ(crystal->TakeDamage(5, 0x41, CVector3D(1, 0, 0)), 10.0f);
  EXPECT_EQ(*crystal->desc.Locals().GetString("last"), "heat");
  EXPECT_EQ(crystal->ApplyDamage(1, 0), 2.0f);
  EXPECT_EQ(*crystal->desc.Locals().GetString("last"), "");
  // Only the two positive hits were counted: 5 doubled to 10 through TakeDamage, and 1 doubled to
  // 2 through ApplyDamage.
  EXPECT_EQ(*crystal->desc.Locals().Get<double>("hits"), 2);
  EXPECT_EQ(crystal->desc.removed, 0);
  // A damage script that calls kill_this takes its item out at the next update.
  CItem* shard = MakeNamed("shard", 4, 4);
  ASSERT_NE(shard, nullptr);
  // kill_this marks the item's description but leaves the damage alone, so the full 1 is still
  // returned.
  EXPECT_EQ(shard->ApplyDamage(1, 0x40), 1.0f);
  EXPECT_EQ(shard->desc.removed, 1);
  EXPECT_EQ(crystal->desc.removed, 0);
  Step(0.01f);
  // Four items were made and the shard is deleted by this update; its pointer is dead from here
  // on.
  EXPECT_EQ(Items().size(), 3u);

  EXPECT_EQ(zero->ApplyDamage(4, 0x40), 0.0f);
  EXPECT_EQ(plain->ApplyDamage(4, 0x40), 4.0f);
  EXPECT_EQ(plain->Heal(4), 0.0f);
  EXPECT_EQ(plain->GetDamageIgnore(), 10.0f);
  EXPECT_EQ(plain->GetDamageCap(), 500.0f);
}

TEST_F(ItemTest, WithoutTerrainAnItemRollsWithFullTractionAndNoContact) {
  WriteItem("ball", "#general\n*friction = 0;\n*drag = 0;\n");
  // The world is given a null terrain. With friction and drag at 0, a speed of 1 over 0.1 seconds
  // should carry the ball from 1 to about 1.1, and the check asks for more than half of that way.
  CActionWorld bare(nullptr);
  CItemDesc desc;
  ASSERT_TRUE(desc.Load("ball"));
  CItem* ball = MakeItem(&bare, desc, 1, 1);
  ASSERT_NE(ball, nullptr);
  ball->GetShape()->GetRigidBody()->Velocity() = CPlaneVector(1, 0);
  bare.GetCollisionWorld().Update(0.1f);
  EXPECT_GT(ball->GetX(), 1.05f);
}

TEST_F(ItemTest, RecordsReadBackByteForByte) {
  WriteItem("gem", "#general\n*name = \"gem\";\n*rad = 0.4;\n");
  WriteItem("ember", "#general\n*name = \"ember\";\n*lifetime = 4;\n");
  for (const char* name : {"gem", "ember"}) {
    CItem* item = MakeNamed(name, 4, 6);
    ASSERT_NE(item, nullptr) << name;
    // The age, light, variable and velocity get values of their own so that the record has more
    // than defaults to carry. Light, variable and velocity are checked through the byte comparison
    // of the second save.
    item->age = 1.25f;
    item->lightHolder.SetLight(30);
    item->desc.Locals().DeclareDouble("hp");
    item->GetShape()->GetRigidBody()->Velocity() = CPlaneVector(0.5f, -1);
    std::ostringstream out;
    ASSERT_TRUE(item->Save(out)) << name;
    const std::string bytes = out.str();
    CItem back;
    std::istringstream in(bytes);
    ASSERT_TRUE(back.Load(in)) << name;
    EXPECT_FLOAT_EQ(back.GetX(), 4.0f);
    EXPECT_FLOAT_EQ(back.age, 1.25f);
    EXPECT_EQ(back.desc.itemName, name);
    std::ostringstream again;
    ASSERT_TRUE(back.Save(again));
    EXPECT_EQ(again.str(), bytes) << name;

    std::string marked = bytes;
    // The last byte is the end mark, and a value other than 0 there must make the load fail.
    marked.back() = 7;
    CItem bad;
    std::istringstream badIn(marked);
    EXPECT_FALSE(bad.Load(badIn)) << name;
    // The cuts fall three bytes in, halfway, and just before the end mark, so a short read has to
    // be noticed at different depths.
    for (std::size_t cut : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
      CItem cutItem;
      std::istringstream cutIn(bytes.substr(0, cut));
      EXPECT_FALSE(cutItem.Load(cutIn)) << name << " cut at " << cut;
    }
  }
}

TEST_F(ItemTest, ItemMakeChecksItsArgumentsAndTheWorld) {
  WriteItem("gem", "#general\n*name = \"gem\";\n");
  // The call's result is assigned to r and read back as a number. Starting from -99 keeps a script
  // that never sets r apart from one that returns 0 or 1.
  auto run = [](const std::string& code) {
    CJasContext context;
    double result = -99;
    std::istringstream in("*r = " + code);
    context.RunWithNumber(in, &result, "r");
    return result;
  };
  msgbox::ClearRecorded();
  // item_make finds its world through this global, so null stands for a script that runs without
  // one.
  CActionWorld::Current = nullptr;
  run("item_make(\"gem\", 1, 2);");
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_NE(BoxTexts().at(0).find("JAS item_make: No Vell World Specified."), std::string::npos);

  CActionWorld::Current = world_.get();
  EXPECT_EQ(run("item_make(\"missing\", 1, 2);"), 0);
  EXPECT_TRUE(Items().empty());
  // A number as the name, a missing coordinate and a coordinate given as a string are each refused
  // with a box; "1" is not converted to a number.
  for (const char* bad : {"item_make(1, 1, 2);", "item_make(\"gem\", 1);", "item_make(\"gem\", \"1\", 2);"}) {
    msgbox::ClearRecorded();
    run(bad);
    EXPECT_FALSE(BoxTexts().empty()) << bad;
  }
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(run("item_make(\"gem\", 7, 8);"), 1);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_FLOAT_EQ(Items()[0]->GetX(), 7.0f);
  EXPECT_FLOAT_EQ(Items()[0]->GetY(), 8.0f);
  EXPECT_FLOAT_EQ(Items()[0]->GetZ(), 0.0f);
  // The global is cleared so that it does not keep pointing at this test's world once the fixture
  // is gone.
  CActionWorld::Current = nullptr;
}

}  // namespace
