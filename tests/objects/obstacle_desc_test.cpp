// Obstacle types: the registry's order and rules, the loader's checks and messages, the icon size and the
// resources a type needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objects/objects_fixture.h"
#include "world/resource_list.h"

namespace {

using objtest::ObjectsTest;

// Obstacle type scripts are written into the scratch game folder, loaded through CObstacleDesc,
// and judged by the registry entry they leave and the message boxes recorded on the way. Loading
// has two stages: Require queues a name and LoadPending works through the queue, and LoadType runs
// both for one type. A type that fails to load still gets a registry entry, so the tests look at
// its loaded flag as well as at the pointer. Recorded boxes pile up until ClearRecorded, so it has
// to run before a step whose messages are compared.
constexpr const char* kCircle = "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n";

class ObstacleDescTest : public ObjectsTest {
 protected:
  // Filters by caption and keeps the order of recording, so boxes raised under other captions do
  // not disturb a comparison of the loader's own messages.
  std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    for (const RecordedMsgBox& box : msgbox::Recorded())
      if (box.caption == "CObstacleDesc Error") texts.push_back(box.text);
    return texts;
  }
};

TEST_F(ObstacleDescTest, TheIconSizeFollowsTheModelsLargerHorizontalSize) {
  // In this table the icon size grows with the model but stays below 1, the side of the unit
  // square: 0.0871 for a size of 0.2, 0.9497 for a size of 10.
  const struct {
    float r;
    float size;
  } cases[] = {{0.2f, 0.0871f}, {0.4f, 0.25f}, {1.0f, 0.5742f}, {2.0f, 0.7645f}, {4.0f, 0.8771f}, {10.0f, 0.9497f}};
  for (const auto& c : cases) {
    // A model of extents (r, r / 2) at scale 1, and of extents 2r at scale one half.
    for (float scale : {1.0f, 0.5f}) {
      // The name has to differ for each size and scale, "m4" and "m4h" for 0.4. Require refuses a
      // name that is already loaded, and LoadType would then hand back the earlier type.
      const std::string name = "m" + std::to_string(static_cast<int>(c.r * 10)) + (scale < 1 ? "h" : "");
      damtest::Model model = damtest::Cube(0.5f);
      for (damtest::Frame& f : model.frames)
        for (damtest::Vertex& v : f.vertices) {
          // The cube is 1 wide, so the factor is the new width. For r 0.4 at scale 0.5 it is 0.8,
          // which the type's scale brings back to 0.4; y gets half of that, leaving x the larger
          // side.
          v.px *= c.r / scale;
          v.py *= c.r / scale / 2;
        }
      damtest::SetExtents(model);
      Write("Data/models/" + name + ".dam", damtest::Write(model));
      // Life 0 keeps the loader from reporting a missing "damage" track, which a plain cube does
      // not have.
      CObstacleDesc* type = LoadType(name, "*shape = \"circle\";\n*rad = 1;\n*life = 0;\n*vis_res_model = \"" + name +
                                               "\";\n*vis_res_model_scale = " + std::to_string(scale) + ";\n");
      ASSERT_NE(type, nullptr) << c.r;
      EXPECT_TRUE(type->loaded) << c.r;
      EXPECT_NEAR(type->ComputeIconSize(), c.size, 5e-4f) << c.r << " at scale " << scale;
      // Loading stores the size, so the stored and the freshly computed value must match exactly,
      // without a tolerance.
      EXPECT_EQ(type->iconSize, type->ComputeIconSize());
    }
  }
  // A flat model, a model that did not read, and a polygon of two points have no size.
  damtest::Model flat = damtest::Cube(0.5f);
  // Only x and y collapse. The height stays, which shows that it does not count towards the icon
  // size.
  for (damtest::Frame& f : flat.frames)
    for (damtest::Vertex& v : f.vertices) v.px = v.py = 0;
  damtest::SetExtents(flat);
  Write("Data/models/flat.dam", damtest::Write(flat));
  Write("Data/models/broken.dam", "not a model");
  const struct {
    const char* name;
    const char* text;
  } sizeless[] = {
      {"flat", "*shape = \"circle\";\n*life = 0;\n*vis_res_model = \"flat\";\n"},
      {"broken", "*shape = \"circle\";\n*life = 0;\n*vis_res_model = \"broken\";\n"},
      {"line", "*shape = \"polygon\";\n*vert_x = {0, 1};\n*vert_y = {0, 1};\n*vis_res_model = \"box\";\n"},
  };
  for (const auto& c : sizeless) {
    msgbox::ClearRecorded();
    CObstacleDesc* type = LoadType(c.name, c.text);
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_FALSE(type->loaded) << c.name;
    ASSERT_FALSE(Errors().empty()) << c.name;
    // Looks at the last message alone, so reports that come before the size check are allowed
    // here.
    EXPECT_EQ(Errors().back(), std::string("Obstacle Desc: ") + c.name + "\nAre shape dimensions valid?") << c.name;
  }
}

TEST_F(ObstacleDescTest, EachCheckHasItsMessage) {
  // The expected lists are complete and in order, so an extra message fails a case too. Shape
  // names are lowered before they are compared and reported: "Square" comes back as "square".
  // Uneven vertex lists matter to a polygon but not to a circle. An unknown debris type is
  // reported without stopping the load, while debris lists of different lengths do stop it. The
  // three damage sounds beside two debris entries raise nothing.
  const struct {
    const char* name;
    std::string text;
    bool loads;
    std::vector<std::string> errors;
  } cases[] = {
      {"noshape", "", false, {"Obstacle Desc: noshape\n\"shape\" string not recognized: \"\""}},
      {"square", "*shape = \"Square\";\n*vis_res_model = \"box\";\n", false,
       {"Obstacle Desc: square\n\"shape\" string not recognized: \"square\""}},
      {"uneven", "*shape = \"Polygon\";\n*vert_x = {0, 1, 1, 0};\n*vert_y = {0, 0, 1};\n*vis_res_model = \"box\";\n",
       false, {"Obstacle Desc: uneven\n\"vert_x\" and \"vert_y\" must be the same size."}},
      {"roundlists", "*shape = \"CIRCLE\";\n*vert_x = {0, 1, 1, 0};\n*vert_y = {0, 0, 1};\n*vis_res_model = \"box\";\n",
       true, {}},
      // The model registry keeps a model it could not read: it has no size.
      {"nomodel", "*shape = \"circle\";\n*life = 0;\n*vis_res_model = \"nothing_here\";\n", false,
       {"Obstacle Desc: nomodel\nAre shape dimensions valid?"}},
      // The registry files it under "box"; the name as written finds nothing.
      {"capital", "*shape = \"circle\";\n*vis_res_model = \"Box\";\n", false,
       {"Obstacle Desc: capital\nCould not link with model: Box"}},
      {"anim", std::string(kCircle) + "*anim_type = \"wiggle\";\n", false,
       {"Obstacle Desc: anim\n\"anim_type\" string not recognized."}},
      {"idle", std::string(kCircle) + "*anim_type = \"IDLE\";\n", true, {}},
      {"debris2", std::string(kCircle) + "*deb_types = {\"item\", \"item\"};\n*deb_names = {\"gem\"};\n", false,
       {"Debris vectors not all same length."}},
      {"debrisodd",
       std::string(kCircle) +
           "*deb_types = {\"Sparks\", \"ITEM\"};\n*deb_names = {\"a\", \"b\"};\n*deb_time_ls = {0, 0};\n"
           "*deb_time_hs = {0, 0};\n*deb_life_ls = {1, 1};\n*deb_life_hs = {1, 1};\n*deb_speed_ls = {1, 1};\n"
           "*deb_speed_hs = {1, 1};\n*deb_die_nums = {1, 1};\n*damage_sounds = {\"a\", \"b\", \"c\"};\n",
       true, {"Obstacle Desc: debrisodd\nUnrecognized debris type: sparks."}},
  };
  for (const auto& c : cases) {
    msgbox::ClearRecorded();
    CObstacleDesc* type = LoadType(c.name, c.text);
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_EQ(type->loaded, c.loads) << c.name;
    EXPECT_EQ(Errors(), c.errors) << c.name;
  }
  const CObstacleDesc* odd = CObstacleDesc::Find("debrisodd");
  // The unknown "Sparks" keeps its place as kind 0, so that the kinds stay in step with the other
  // debris lists; "ITEM" matches whatever its case.
  EXPECT_EQ(odd->debrisKinds, (std::vector<char>{0, 'i'}));
  EXPECT_EQ(CObstacleDesc::Find("idle")->animType, 2);
  EXPECT_EQ(CObstacleDesc::Find("roundlists")->shapeKind, 3);
}

TEST_F(ObstacleDescTest, MissingAnimationsAreReportedButDoNotStopTheLoad) {
  damtest::Model bare = damtest::Cube(0.5f);
  Write("Data/models/bare.dam", damtest::Write(bare));
  // The tracks a type needs depend on its keys. Without a life key it has life to lose and needs
  // "damage"; life 0 drops that need, and anim_type or hide_life then bring in their own. Both
  // hide tracks share one message.
  const struct {
    const char* name;
    const char* keys;
    std::vector<std::string> missing;
  } cases[] = {
      {"plain", "", {"\"damage\" animation."}},
      {"lifeless", "*life = 0;\n", {}},
      {"idler", "*life = 0;\n*anim_type = \"idle\";\n", {"\"idle\" animation."}},
      {"hider", "*life = 0;\n*hide_life = 3;\n", {"\"hide\" and \"unhide\" animations."}},
  };
  for (const auto& c : cases) {
    msgbox::ClearRecorded();
    CObstacleDesc* type =
        LoadType(c.name, std::string("*shape = \"circle\";\n*vis_res_model = \"bare\";\n") + c.keys);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->loaded) << c.name;
    std::vector<std::string> expected;
    for (const std::string& m : c.missing)
      expected.push_back(std::string("Obstacle Desc: ") + c.name + "\nModel representation requires " + m);
    EXPECT_EQ(Errors(), expected) << c.name;
  }
}

TEST_F(ObstacleDescTest, TheLastQueuedLoadsFirstAndDebrisTypesJoinTheSameCall) {
  WriteType("a", kCircle);
  WriteType("b", std::string(kCircle) +
                     "*deb_types = {\"obstacle\"};\n*deb_names = {\"C\"};\n*deb_time_ls = {0};\n*deb_time_hs = {0};\n"
                     "*deb_life_ls = {1};\n*deb_life_hs = {1};\n*deb_speed_ls = {1};\n*deb_speed_hs = {1};\n"
                     "*deb_die_nums = {1};\n");
  // Nothing below requires "c" directly. It gets into the registry because "b" names it as debris,
  // written there as "C".
  WriteType("c", kCircle);
  EXPECT_TRUE(CObstacleDesc::Require("a"));
  // Require lowers the name before it queues it, so the "b" that follows is a duplicate and is
  // refused.
  EXPECT_TRUE(CObstacleDesc::Require("B"));
  EXPECT_FALSE(CObstacleDesc::Require("b"));
  EXPECT_EQ(CObstacleDesc::Pending(), (std::vector<std::string>{"a", "b"}));
  // The queue is taken from its end. From {a, b}, "b" loads first and gets index 0; its debris
  // queues "c" behind "a", so "c" gets 1 and "a" gets 2.
  CObstacleDesc::LoadPending();
  ASSERT_EQ(CObstacleDesc::Count(), 3);
  EXPECT_EQ(CObstacleDesc::AtIndex(0)->name, "b");
  EXPECT_EQ(CObstacleDesc::AtIndex(1)->name, "c");
  EXPECT_EQ(CObstacleDesc::AtIndex(2)->name, "a");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CObstacleDesc::AtIndex(i)->index, i);
  // Unlike Require, Find compares the name as given, so callers must pass it in lower case.
  EXPECT_EQ(CObstacleDesc::Find("B"), nullptr);
  EXPECT_FALSE(CObstacleDesc::Require("a"));
  EXPECT_TRUE(CObstacleDesc::Pending().empty());

  // A type whose file is missing still takes the next index, and makes nothing.
  EXPECT_TRUE(CObstacleDesc::Require("gone"));
  CObstacleDesc::LoadPending();
  ASSERT_NE(CObstacleDesc::Find("gone"), nullptr);
  // The failed type uses up index 3, so an index alone does not prove that a type can make
  // obstacles.
  EXPECT_EQ(CObstacleDesc::Find("gone")->index, 3);
  EXPECT_FALSE(CObstacleDesc::Find("gone")->loaded);
  EXPECT_EQ(CObstacleDesc::Find("gone")->MakeObstacle(0, 0), nullptr);
  EXPECT_EQ(world_->MakeObstacle(0, 0, 3), nullptr);

  // Names become paths: only bare names queue.
  for (const char* name : {"../a", "x/y", "/etc/z", ""}) EXPECT_FALSE(CObstacleDesc::Require(name)) << name;
  CObstacleDesc::DeleteAll();
  EXPECT_EQ(CObstacleDesc::Count(), 0);
}

TEST_F(ObstacleDescTest, ResourcesAreTheModelFileNameAndObstacleDebris) {
  WriteType("small", kCircle);
  // One LoadType call is enough for both types, because "small" is queued as debris of "big" while
  // "big" loads.
  CObstacleDesc* type = LoadType(
      "big", std::string(kCircle) +
                 "*deb_types = {\"obstacle\", \"item\", \"OBSTACLE\"};\n*deb_names = {\"small\", \"gem\", \"small\"};\n"
                 "*deb_time_ls = {0, 0, 0};\n*deb_time_hs = {0, 0, 0};\n*deb_life_ls = {1, 1, 1};\n"
                 "*deb_life_hs = {1, 1, 1};\n*deb_speed_ls = {1, 1, 1};\n*deb_speed_hs = {1, 1, 1};\n"
                 "*deb_die_nums = {1, 1, 1};\n");
  ASSERT_NE(type, nullptr);
  CResourceList list;
  type->CollectResources(list);
  ASSERT_NE(list.GetKind("model"), nullptr);
  EXPECT_EQ(*list.GetKind("model"), (std::vector<std::string>{"box"}));
  // "small" is named twice, once under "OBSTACLE", yet is listed once. The item "gem" is left out.
  EXPECT_EQ(*list.GetKind("obstacle"), (std::vector<std::string>{"small"}));

  msgbox::ClearRecorded();
  // A type that was not loaded has no model to list, and collecting its resources reports that.
  CObstacleDesc empty;
  empty.name = "empty";
  CResourceList none;
  empty.CollectResources(none);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Obstacle Desc: empty\nVis Rep type model, but no model could be found."}));
}

}  // namespace
