// Items' and obstacle types' values at absurd sizes: each that the game cannot serve is brought to the nearest
// value it can with one box naming the file, the key and the value; an item made of such a description, and
// an obstacle that breaks into a billion pieces, stay in bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "objects/item.h"
#include "objects/item_desc.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "tests/objects/objects_fixture.h"
#include "world/class_guids.h"

namespace {

using objtest::ObjectsTest;

constexpr const char* kCircleType = "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n";

class DefinitionValuesTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    msgbox::ResetOnceKeys();
  }
};

TEST_F(DefinitionValuesTest, EachAbsurdItemValueIsServedWithOneBoxNamingTheFileTheKeyAndTheValue) {
  const std::string caption = "DED Parsing Error In Data/items/k.itm: ";
  const std::string f = caption + "Data/items/k.itm: ";
  const struct {
    const char* key;
    const char* value;
    float served;
    std::string box;  // empty: served as it stands, without a word
  } cases[] = {
      {"rad", "-1", 0.01f, f + "rad is -1, but an item's radius is 0.01 to 5 units: 0.01 is used."},
      {"rad", "0", 0.01f, f + "rad is 0, but an item's radius is 0.01 to 5 units: 0.01 is used."},
      {"rad", "0.3", 0.3f, ""},
      {"rad", "0.01", 0.01f, ""},
      {"rad", "5", 5, ""},
      {"rad", "1e9", 5, f + "rad is 1000000000, but an item's radius is 0.01 to 5 units: 5 is used."},
      {"rad", "+nan", 1, f + "rad is nan, but an item's radius is 0.01 to 5 units: 1 is used."},
      {"mass", "0", 0.001f, f + "mass is 0, but an item's mass is 0.001 to 1e+30: 0.001 is used."},
      {"mass", "-5", 0.001f, f + "mass is -5, but an item's mass is 0.001 to 1e+30: 0.001 is used."},
      {"mass", "1e11", 1e11f, ""},
      {"mass", "0.001", 0.001f, ""},
      {"mass", "1e999", 1e30f, f + "mass is inf, but an item's mass is 0.001 to 1e+30: 1e+30 is used."},
      {"model_scale", "-5", 0.01f,
       f + "model_scale is -5, but an item's model is drawn at 0.01 to 5 times its size: 0.01 is used."},
      {"model_scale", "1e9", 5,
       f + "model_scale is 1000000000, but an item's model is drawn at 0.01 to 5 times its size: 5 is used."},
      {"drag", "-5", 0, f + "drag is -5, but an item's drag is 0 to 100: 0 is used."},
      {"friction", "+nan", 5, f + "friction is nan, but an item's friction is 0 to 100: 5 is used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
    WriteItem("k", std::string("#general\n*name = \"k\";\n*") + c.key + " = " + c.value + ";\n");
    CItemDesc desc;
    ASSERT_TRUE(desc.Load("k"));
    const std::string key = c.key;
    const float served = key == "rad"           ? desc.radius
                         : key == "mass"        ? desc.mass
                         : key == "model_scale" ? desc.modelScale
                         : key == "drag"        ? desc.drag
                                                : desc.friction;
    EXPECT_EQ(served, c.served);
    // The same file read again for another item says nothing more.
    CItemDesc again;
    ASSERT_TRUE(again.Load("k"));
    std::vector<std::string> expected;
    if (!c.box.empty()) expected.push_back(c.box);
    EXPECT_EQ(BoxTexts(), expected);
  }
}

// An item of radius -1 was scaled inside out, and one of mass 0 kept a mass of 1 without a word: made, the
// item has the served size and mass.
TEST_F(DefinitionValuesTest, AnItemMadeOfServedValuesHasTheirSizeAndMass) {
  WriteItem("odd", "#general\n*name = \"odd\";\n*rad = -1;\n*mass = 0;\n");
  CItemDesc desc;
  ASSERT_TRUE(desc.Load("odd"));
  auto* item = dynamic_cast<CItem*>(world_->CreateObject(kItemClassGuid));
  ASSERT_NE(item, nullptr);
  item->SetupFromDesc(desc);
  EXPECT_NEAR(item->GetShapeSize(), 0.02f, 1e-4f);
  ASSERT_NE(item->GetShape()->GetRigidBody(), nullptr);
  EXPECT_FLOAT_EQ(item->GetShape()->GetRigidBody()->GetMass(), 0.001f);
}

TEST_F(DefinitionValuesTest, EachAbsurdObstacleValueIsServedWithOneBoxNamingTheFileTheKeyAndTheValue) {
  const std::string f = "CObstacleDesc Error: Data/obstacles/k.jas: ";
  const std::string debris = "*deb_types = {\"particle\", \"particle\"};\n*deb_names = {\"dust\", \"dust\"};\n"
                             "*deb_life_ls = {1, 1};\n*deb_life_hs = {1, 1};\n*deb_time_ls = {0, 0};\n"
                             "*deb_time_hs = {0, 0};\n*deb_speed_ls = {1, 1};\n*deb_speed_hs = {1, 1};\n";
  const struct {
    std::string text;
    std::vector<std::string> boxes;
  } cases[] = {
      {debris + "*deb_die_nums = {1000000000, -5};\n",
       {f + "deb_die_nums is 1000000000, but an obstacle breaks into 0 to 64 pieces of each kind of debris: 64 is "
            "used.",
        f + "deb_die_nums is -5, but an obstacle breaks into 0 to 64 pieces of each kind of debris: 0 is used."}},
      {debris + "*deb_die_nums = {3, 64};\n", {}},
      {"*mass = 0;\n", {f + "mass is 0, but an obstacle's mass is 0.001 to 1e+30: 0.001 is used."}},
      {"*drag = -5; *s_fric = +nan; *k_fric = 1e9;\n",
       {f + "drag is -5, but an obstacle's drag is 0 to 100: 0 is used.",
        f + "s_fric is nan, but an obstacle's friction is 0 to 100: 0.5 is used.",
        f + "k_fric is 1000000000, but an obstacle's friction is 0 to 100: 100 is used."}},
      {"*vis_res_model_scale = 1e9;\n",
       {f + "vis_res_model_scale is 1000000000, but an obstacle's model is drawn at 0.01 to 5 times its size: 5 is "
            "used."}},
      {"*rad = 1e9;\n", {f + "rad is 1000000000, but an obstacle's radius is 0.01 to 5 units: 5 is used."}},
      {"*rad = -1;\n", {f + "rad is -1, but an obstacle's radius is 0.01 to 5 units: 0.01 is used."}},
      {"*rad = 0.01;\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    msgbox::ClearRecorded();
    const std::string name = "k";
    CObstacleDesc::DeleteAll();
    ASSERT_NE(LoadType(name, std::string(kCircleType) + c.text), nullptr);
    EXPECT_EQ(BoxTexts(), c.boxes);
  }
}

// The radius, mass, model scale, drag and friction an item, an obstacle type or a character file gives are
// served within one range for each key: the model scale's lowest differed, and the radius had three rules
// (an item's at least 0.01, a character's block refused at 0 and below, an obstacle's not served at all).
TEST_F(DefinitionValuesTest, EachBodyValueIsServedAlikeForItemsObstaclesAndCharacters) {
  SetGlobalString("path_character", "Data/characters/");
  const struct {
    const char* item;
    const char* obstacle;
    const char* character;
  } keys[] = {{"rad", "rad", "rad"},
              {"mass", "mass", "mass"},
              {"model_scale", "vis_res_model_scale", "model_scale"},
              {"drag", "drag", "drag"},
              {"friction", "k_fric", "friction"}};
  for (const auto& key : keys) {
    for (const char* value : {"-5", "0", "0.000001", "0.3", "1e9", "1e999"}) {
      SCOPED_TRACE(std::string(key.item) + " " + value);
      msgbox::ResetOnceKeys();
      WriteItem("k", std::string("#general\n*name = \"k\";\n*model = \"box\";\n*") + key.item + " = " + value + ";\n");
      CItemDesc item;
      ASSERT_TRUE(item.Load("k"));
      CObstacleDesc::DeleteAll();
      const CObstacleDesc* type = LoadType("k", std::string(kCircleType) + "*" + key.obstacle + " = " + value + ";\n");
      ASSERT_NE(type, nullptr);
      Write("Data/characters/k.npc",
            std::string("#general\n*name = \"k\";\n*model = \"box\";\n*") + key.character + " = " + value + ";\n");
      CCharacter* character = world_->MakeCharacter(0);
      ASSERT_TRUE(character->LoadNpc("k"));
      const std::string name = key.item;
      const float served[] = {
          name == "rad"           ? item.radius
          : name == "mass"        ? item.mass
          : name == "model_scale" ? item.modelScale
          : name == "drag"        ? item.drag
                                  : item.friction,
          name == "rad"           ? type->rad
          : name == "mass"        ? type->mass
          : name == "model_scale" ? type->vis_res_model_scale
          : name == "drag"        ? type->drag
                                  : type->k_fric,
          name == "rad"           ? character->GetShapeSize() / 2
          : name == "mass"        ? character->GetBody()->GetMass()
          : name == "model_scale" ? character->bodyModel.scale
          : name == "drag"        ? character->GetDrag()
                                  : character->GetFriction(),
      };
      EXPECT_FLOAT_EQ(served[1], served[0]) << "an obstacle's against an item's";
      EXPECT_FLOAT_EQ(served[2], served[0]) << "a character's against an item's";
      msgbox::ClearRecorded();
    }
  }
}

// A crate whose file breaks it into a billion pieces of debris made them all in one frame: served, it makes the
// most the game serves.
TEST_F(DefinitionValuesTest, AnObstacleBreaksIntoNoMorePiecesThanTheGameServes) {
  Host();
  Write("Data/particles/dust.jas", "*min_life = 1;\n*max_life = 1;\n");
  CObstacleDesc* type = LoadType("crate", std::string(kCircleType) + "*life = 10;\n*deb_types = {\"particle\"};\n"
                                                                      "*deb_names = {\"dust\"};\n*deb_life_ls = {1};\n"
                                                                      "*deb_life_hs = {1};\n*deb_time_ls = {0};\n"
                                                                      "*deb_time_hs = {0};\n*deb_speed_ls = {1};\n"
                                                                      "*deb_speed_hs = {1};\n*deb_die_nums = {1e9};\n");
  ASSERT_NE(type, nullptr);
  CObstacle* crate = Make(type, 10, 10);
  ASSERT_NE(crate, nullptr);
  const int before = world_->GetParticles().ParticleCount();
  crate->Break();
  EXPECT_EQ(world_->GetParticles().ParticleCount() - before, 64);
}

}  // namespace
