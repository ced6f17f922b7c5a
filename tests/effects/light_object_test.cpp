// Light objects in a world: their class and list, their record and the level files that hold them, cut
// and hostile records, and the thirteen light_* built-ins.
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "effects/light_object.h"
#include "runtime/builtin_registry.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"
#include "world/class_guids.h"

namespace {

using runtime_test::EvalNumber;
using runtime_test::RunScript;

// The class tag as level files store it.
const std::string kLightGuidBytes("\x1D\x46\x2A\x68\xA8\x73\x1E\x41\x91\xB9\x7A\x58\x23\x6E\x04\x24", 16);

// Gives each test a fresh level that is also the current world, which the built-ins and
// FindLightObjects use. Helpers that read the lists take world_ instead, so they still see the
// lights after a test sets Current to null.
class LightObjectTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    MakeLevel("start");
    CActionWorld::Current = world_.get();
    msgbox::ClearRecorded();
  }

  // Creates the light by class tag through the world, so it joins the level's lists and belongs to
  // the world; tests remove it with DeleteLevelObject or light_kill, not delete. Only x and y are
  // set, and the light starts unlit until PlaceAt or SetLight.
  CLightObject* Make(const std::string& name, float x = 0, float y = 0) {
    auto* light = dynamic_cast<CLightObject*>(world_->CreateObject(kLightObjectClassGuid));
    EXPECT_NE(light, nullptr);
    if (light == nullptr) return nullptr;
    light->name = name;
    light->position[0] = x;
    light->position[1] = y;
    return light;
  }
  // The vector starts with a null entry, so FindLightObjects has to discard old contents. If it
  // merely appended, a search without a match would not come back empty.
  std::vector<CLightObject*> Find(const std::string& name) {
    std::vector<CLightObject*> found{nullptr};
    FindLightObjects(name, found);
    return found;
  }
  int LightCount() { return GetLightObjectList(world_.get()).GetSize(); }
  // The bytes of one light alone, without the class tag that precedes it in a level body.
  static std::string Record(CLightObject& light) {
    std::ostringstream out;
    EXPECT_TRUE(light.Save(out));
    return out.str();
  }
};

TEST_F(LightObjectTest, TheClassIsRegisteredBeforeMainAndMakesLightsThatJoinTheWorld) {
  CClassCreator* creator = CClassFactory::Find(kLightObjectClassGuid);
  ASSERT_NE(creator, nullptr);
  // Instance hands back the one registered creator whatever tag it is given, null or that of
  // another class.
  EXPECT_EQ(CLightObjectFactory::Instance(nullptr), creator);
  EXPECT_EQ(CLightObjectFactory::Instance(&kItemClassGuid), creator);
  CLightObject* light = Make("lamp");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(std::memcmp(&light->GetClassGuid(), &kLightObjectClassGuid, sizeof(GUID)), 0);
  EXPECT_EQ(LightCount(), 1);
  EXPECT_EQ(light->GetManager(), &world_->GetLightSpirits());
  // The defaults of a new light: unlit, with a maximum of 100, a range of 25 and a spot lamp.
  // Later tests rely on the 25 to tell an untouched range from a set one.
  EXPECT_EQ(light->maxLight, 100.0f);
  EXPECT_EQ(light->light, 0.0f);
  EXPECT_EQ(light->range, 25.0f);
  EXPECT_TRUE(light->lamp.spot);

  // Lit, its lamp joins the scene at the next update; deleted, it leaves every list.
  light->PlaceAt(3, 4, 10, CColorRGBA{1, 0.5f, 0.25f, 1});
  world_->GetLightSpirits().Update(0.02f);
  CLightManager& lamps = world_->GetScene().GetLightManager();
  EXPECT_EQ(light->lamp.GetManager(), &lamps);
  EXPECT_EQ(light->lamp.position.z, 10.0f);
  // Taken before the deletion, since the light pointer is dead afterwards and just the lists can
  // be asked.
  const int levelObjects = world_->GetLevelObjectCount();
  world_->DeleteLevelObject(light);
  EXPECT_EQ(LightCount(), 0);
  EXPECT_EQ(world_->GetLightSpirits().GetSize(), 0);
  EXPECT_EQ(lamps.LightCount(), 0);
  EXPECT_EQ(world_->GetLevelObjectCount(), levelObjects - 1);
}

TEST_F(LightObjectTest, FindingByNameIsExactAndFollowsTheListOrder) {
  CLightObject* a = Make("torch");
  CLightObject* b = Make("torch");
  CLightObject* c = Make("torch");
  CLightObject* blank = Make("");
  Make("Torch");
  Make("torch ");
  // Upper case and a trailing space make different names, and an empty name matches the unnamed
  // light alone instead of acting as a wildcard.
  EXPECT_EQ(Find("torch"), (std::vector<CLightObject*>{a, b, c}));
  EXPECT_EQ(Find(""), (std::vector<CLightObject*>{blank}));
  EXPECT_TRUE(Find("torc").empty());
  // The last light of the list takes the freed place.
  world_->DeleteLevelObject(a);
  const std::vector<CLightObject*> after = Find("torch");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]->name, "torch");
  // "torch " was made last, so it moves into index 0 when the first light goes. Code that deletes
  // while walking this list by index would skip the moved light.
  EXPECT_EQ(Find("torch ")[0], GetLightObjectList(world_.get()).GetMember(0));
  // Without a current world the search finds nothing, and the list of a null world is an empty one
  // that can still be asked for its size.
  CActionWorld::Current = nullptr;
  EXPECT_TRUE(Find("torch").empty());
  EXPECT_EQ(GetLightObjectList(nullptr).GetSize(), 0);
}

TEST_F(LightObjectTest, ARecordIsTheHolderTheNameWithItsNulAndAZero) {
  CLightObject* light = Make("lamp", 2, 3);
  light->PlaceAt(2, 3, 9, CColorRGBA{0.25f, 0.5f, 1, 1});
  light->range = 7;
  light->lamp.exponent = 11;
  light->extraLight = 6;
  const std::string bytes = Record(*light);
  // 138 bytes for the holder, five for "lamp" and its NUL, and one end byte: 144 in all.
  ASSERT_EQ(bytes.size(), 138u + 5u + 1u);
  // The explicit length 6 keeps both zero bytes, which a plain literal would lose at the first
  // NUL.
  EXPECT_EQ(bytes.substr(138), std::string("lamp\0\0", 6));

  // Loading into a light that already has a longer name shows that the name is replaced, not added
  // to.
  CLightObject* loaded = Make("old name");
  std::istringstream in(bytes);
  ASSERT_TRUE(loaded->Load(in));
  EXPECT_EQ(loaded->name, "lamp");
  EXPECT_EQ(loaded->position[0], 2.0f);
  // PlaceAt was given an absolute height of 9. The ground here is at 4, so the light stores 4 as
  // its position and 5 as its height above it.
  EXPECT_EQ(loaded->position[2], 4.0f);
  EXPECT_EQ(loaded->height, 5.0f);
  EXPECT_EQ(loaded->range, 7.0f);
  EXPECT_EQ(loaded->lamp.exponent, 11.0f);
  EXPECT_EQ(loaded->lamp.diffuse.b, 1.0f);
  EXPECT_EQ(loaded->light, 100.0f);
  // It was 6 when saved: extraLight is not part of the record and starts again at 0.
  EXPECT_EQ(loaded->extraLight, 0.0f);
  EXPECT_EQ(Record(*loaded), bytes);
}

TEST_F(LightObjectTest, ACutOrHostileRecordFailsToLoad) {
  CLightObject* light = Make("lamp");
  const std::string bytes = Record(*light);
  // Cuts run from an empty stream to one byte short of the whole; the full length is left out
  // because it loads. The lights here stand outside any world, which Load does not need.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    CLightObject loaded;
    std::istringstream in(bytes.substr(0, cut));
    EXPECT_FALSE(loaded.Load(in)) << cut;
  }
  // The name is read until its NUL, so a stream that ends first must fail. The byte after it must
  // be 0, and both a small and the largest value are refused.
  const struct {
    const char* what;
    std::string bytes;
  } hostile[] = {
      {"a name without its NUL", bytes.substr(0, 138) + "lamp"},
      {"an end byte of 1", bytes.substr(0, bytes.size() - 1) + "\x01"},
      {"an end byte of 255", bytes.substr(0, bytes.size() - 1) + "\xFF"},
  };
  for (const auto& c : hostile) {
    CLightObject loaded;
    std::istringstream in(c.bytes);
    EXPECT_FALSE(loaded.Load(in)) << c.what;
  }
}

// Named lights go into the level body after their class tag; reading it back and writing it again gives the
// same bytes.
TEST_F(LightObjectTest, ALevelWithNamedLightsSavesLoadsAndSavesTheSameBytes) {
  Make("torch", 2, 3)->PlaceAt(2, 3, 8, CColorRGBA{1, 0.6f, 0.2f, 1});
  CLightObject* blue = Make("pool", 5, 1);
  blue->PlaceAt(5, 1, 12, CColorRGBA{0.2f, 0.4f, 1, 1});
  // Both flags differ from the values the torch keeps, so a load that fell back to defaults would
  // be caught below.
  blue->lamp.spot = false;
  blue->lamp.castsShadows = false;
  Make("");
  world_->GetLightSpirits().Update(0.02f);
  const std::string first = BodyBytes();
  std::size_t found = 0;
  // Each search resumes 16 bytes on, past the tag just found. The unnamed, unlit light counts too,
  // which makes three.
  for (std::size_t at = first.find(kLightGuidBytes); at != std::string::npos; at = first.find(kLightGuidBytes, at + 16))
    ++found;
  EXPECT_EQ(found, 3u);

  std::istringstream in(first);
  // Reading a body replaces the level's objects: the count stays at 3 instead of growing to 6.
  // Pointers such as blue are stale from here on, so the light is looked up again by name.
  ASSERT_TRUE(world_->ReadLevelBody(in));
  EXPECT_EQ(BodyBytes(), first);
  ASSERT_EQ(LightCount(), 3);
  const std::vector<CLightObject*> pool = Find("pool");
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_FALSE(pool[0]->lamp.spot);
  EXPECT_FALSE(pool[0]->lamp.castsShadows);
  EXPECT_EQ(pool[0]->light, 100.0f);
  EXPECT_EQ(pool[0]->GetManager(), &world_->GetLightSpirits());

  // Through the level file on disk as well.
  const std::string file = LevelBytes();
  ASSERT_TRUE(world_->LoadLevel("start", ""));
  EXPECT_EQ(LevelBytes(), file);
  EXPECT_EQ(LightCount(), 3);
}

// A level whose light record is cut anywhere, whose name runs to the end or whose end byte is not 0 fails
// cleanly at that light.
TEST_F(LightObjectTest, ALevelWithABrokenLightRecordFailsItsLoad) {
  Make("torch", 2, 3);
  const std::string body = BodyBytes();
  const std::size_t start = body.find(kLightGuidBytes) + 16;
  // A failed find gives npos, and adding 16 wraps it round to a small number. Comparing with the
  // same wrapped sum still detects the missing tag.
  ASSERT_NE(start, std::string::npos + 16);
  // The holder's 138 bytes, six for "torch" and its NUL, and the end byte: 145 after the tag.
  const std::size_t end = start + 138 + 6 + 1;
  ASSERT_EQ(body[end - 1], '\0');
  // The first cut keeps the whole tag and none of the record. The same world is read into again
  // and again, so each failure must leave it fit for the next load.
  for (std::size_t cut = start; cut < end; ++cut) {
    std::istringstream in(body.substr(0, cut));
    std::string stop;
    EXPECT_FALSE(world_->ReadLevelBody(in, &stop)) << cut;
    // The stop text names the object by its place and the total, and the half-read light must not
    // stay in the list.
    EXPECT_NE(stop.find("level object 1 of 1"), std::string::npos) << stop;
    EXPECT_EQ(LightCount(), 0) << cut;
  }
  std::string endByte = body;
  endByte[end - 1] = 7;
  // 200 letters follow the holder with no NUL, so the name runs to the end of the data.
  std::string noNul = body.substr(0, start + 138) + std::string(200, 'x');
  // Both the light list and the spirit manager are checked, since a light belongs to both and
  // could linger in either.
  for (const std::string* bytes : {&endByte, &noNul}) {
    std::istringstream in(*bytes);
    EXPECT_FALSE(world_->ReadLevelBody(in));
    EXPECT_EQ(LightCount(), 0);
    EXPECT_EQ(world_->GetLightSpirits().GetSize(), 0);
  }
}

TEST_F(LightObjectTest, TheBuiltInsAreRegisteredInTheirOrder) {
  const char* names[] = {"light_total",  "light_get_x", "light_get_y", "light_move",    "light_move_to",
                         "light_height", "light_range", "light_soft",  "light_spot",    "light_shadows",
                         "light_color",  "light_make",  "light_kill"};
  const std::vector<ActionBuiltIn>& list = GetActionBuiltInList();
  // The position is not reset between names, so a name registered before its predecessor is not
  // found. Other built-ins may stand in between.
  std::size_t at = 0;
  for (const char* name : names) {
    while (at < list.size() && list[at].name != name) ++at;
    ASSERT_LT(at, list.size()) << name << " missing or out of order";
  }
}

TEST_F(LightObjectTest, EveryBuiltInWithoutAWorldReportsItsNameAndChangesNothing) {
  Make("a");
  CActionWorld::Current = nullptr;
  // The arguments are valid in every row, so the missing world is the one thing left to report.
  const struct {
    const char* call;
    const char* name;
  } cases[] = {
      {"light_total(\"a\")", "light_total"},
      {"light_get_x(\"a\")", "light_get_x"},
      {"light_get_y(\"a\")", "light_get_y"},
      {"light_move(\"a\", 1, 1)", "light_move"},
      {"light_move_to(\"a\", 1, 1)", "light_move_to"},
      {"light_height(\"a\", 1)", "light_height"},
      {"light_range(\"a\", 1)", "light_range"},
      {"light_soft(\"a\", 1)", "light_soft"},
      {"light_spot(\"a\", 0)", "light_spot"},
      {"light_shadows(\"a\", 0)", "light_shadows"},
      {"light_color(\"a\", 1, 0, 0)", "light_color"},
      {"light_make(\"b\", 1, 2, 3, 1, 1, 1, 0)", "light_make"},
      {"light_kill(\"a\")", "light_kill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{std::string("JAS ") + c.name + ": No Vell World Specified."});
  }
  EXPECT_EQ(LightCount(), 1);
  // The list is asked through world_, because a search by name finds nothing while Current is
  // null. The count of 1 shows that light_make added nothing and light_kill removed nothing.
  const CLightObject* a = GetLightObjectList(world_.get()).GetMember(0);
  EXPECT_EQ(a->position[0], 0.0f);
  EXPECT_EQ(a->range, 25.0f);
  EXPECT_TRUE(a->lamp.spot);
}

TEST_F(LightObjectTest, BadCallsFailInTheArgumentCheck) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"light_total()", "JAS light_total: Requires Exactly 1 Arg."},
      {"light_total(1)", "JAS light_total: Arg 1 Must Be A String."},
      {"light_move(\"a\", 1)", "JAS light_move: Requires Exactly 3 Args."},
      {"light_move_to(\"a\", 1, \"b\")", "JAS light_move_to: Arg 3 Must Be A Number."},
      {"light_color(\"a\", 1, 1)", "JAS light_color: Requires Exactly 4 Args."},
      {"light_make(\"a\", 1, 2, 3, 1, 1, 1)", "JAS light_make: Requires 8 To 10 Args."},
      {"light_make(\"a\", 1, 2, 3, 1, 1, 1, 1, 5, 2, 0)", "JAS light_make: Requires 8 To 10 Args."},
      {"light_kill(\"a\", 1)", "JAS light_kill: Requires Exactly 1 Arg."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  // The light_make calls with seven and eleven arguments were stopped before a light was created.
  EXPECT_EQ(LightCount(), 0);
}

TEST_F(LightObjectTest, TotalAndMeanPlaceOfTheNamedLights) {
  EXPECT_EQ(EvalNumber("light_total(\"pair\")"), 0);
  // With no light of that name there is no mean, so the result is NaN. It has to be tested with
  // isnan, as NaN does not equal itself.
  EXPECT_TRUE(std::isnan(EvalNumber("light_get_x(\"pair\")")));
  EXPECT_TRUE(std::isnan(EvalNumber("light_get_y(\"pair\")")));
  Make("pair", 2, 1);
  Make("pair", 6, 4);
  Make("other", 100, 100);
  EXPECT_EQ(EvalNumber("light_total(\"pair\")"), 2);
  // The mean of 2 and 6 is 4, and of 1 and 4 is 2.5. Moving both by 1 shifts the mean x to 5, and
  // light_move_to then brings the mean to the target itself. The light named "other" stays at 100
  // throughout.
  EXPECT_EQ(EvalNumber("light_get_x(\"pair\")"), 4);
  EXPECT_EQ(EvalNumber("light_get_y(\"pair\")"), 2.5);
  EXPECT_EQ(EvalNumber("light_move(\"pair\", 1, 0)"), 2);
  EXPECT_EQ(EvalNumber("light_get_x(\"pair\")"), 5);
  EXPECT_EQ(EvalNumber("light_move_to(\"pair\", -3, 8)"), 2);
  EXPECT_EQ(EvalNumber("light_get_x(\"pair\")"), -3);
  EXPECT_EQ(EvalNumber("light_get_y(\"pair\")"), 8);
  EXPECT_EQ(EvalNumber("light_get_x(\"other\")"), 100);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(LightObjectTest, TheSettersChangeEveryNamedLightAndCountThem) {
  CLightObject* a = Make("lamp");
  CLightObject* b = Make("lamp");
  a->position[2] = 4;
  b->position[2] = 1;
  // The height asked for is absolute, but each light stores it above its own base: 10 - 4 gives 6
  // and 10 - 1 gives 9.
  EXPECT_EQ(EvalNumber("light_height(\"lamp\", 10)"), 2);
  EXPECT_EQ(a->height, 6.0f);
  EXPECT_EQ(b->height, 9.0f);
  EXPECT_EQ(EvalNumber("light_range(\"lamp\", 12.5)"), 2);
  EXPECT_EQ(EvalNumber("light_soft(\"lamp\", 7)"), 2);
  EXPECT_EQ(EvalNumber("light_spot(\"lamp\", 0)"), 2);
  EXPECT_EQ(EvalNumber("light_shadows(\"lamp\", 0)"), 2);
  // Blacked out first so that the colour call can be seen to set the highlight back to white along
  // with the diffuse colour.
  a->lamp.highlight = CColorRGBA{0, 0, 0, 0};
  EXPECT_EQ(EvalNumber("light_color(\"lamp\", 2, 0.5, 0)"), 2);
  for (const CLightObject* light : {a, b}) {
    EXPECT_EQ(light->range, 12.5f);
    EXPECT_EQ(light->lamp.exponent, 7.0f);
    EXPECT_FALSE(light->lamp.spot);
    EXPECT_FALSE(light->lamp.castsShadows);
    EXPECT_EQ(light->lamp.diffuse.r, 2.0f);  // unscaled
    EXPECT_EQ(light->lamp.diffuse.g, 0.5f);
    EXPECT_EQ(light->lamp.diffuse.a, 1.0f);
    EXPECT_EQ(light->lamp.highlight.r, 1.0f);
  }
  // Any non-zero number switches the spot on; cutting 0.5 to a whole number first would give 0 and
  // leave it off.
  EXPECT_EQ(EvalNumber("light_spot(\"lamp\", 0.5)"), 2);
  EXPECT_TRUE(a->lamp.spot);
  EXPECT_EQ(EvalNumber("light_range(\"none\", 3)"), 0);
  // The lamp stands at the height asked for at the next update.
  a->SetLight(100);
  // The base of 4 and the stored height of 6 add up to 10.
  world_->GetLightSpirits().Update(0.02f);
  EXPECT_EQ(a->lamp.position.z, 10.0f);
}

TEST_F(LightObjectTest, LightMakeMakesPlainAndSpotLights) {
  EXPECT_EQ(EvalNumber("light_make(\"plain\", 3, 4, 10, 1, 0.5, 0.25, 0)"), 1);
  // A plain light accepts the two spot arguments but does not use them: its range stays 25, not
  // 99.
  EXPECT_EQ(EvalNumber("light_make(\"ignored\", 3, 4, 10, 1, 1, 1, 0, 99, 99)"), 1);
  EXPECT_EQ(EvalNumber("light_make(\"spot\", 5, 6, 12, 0, 0, 1, 1, 8, 3)"), 1);
  EXPECT_TRUE(TakeBoxTexts().empty());
  const std::vector<CLightObject*> plain = Find("plain");
  ASSERT_EQ(plain.size(), 1u);
  const CLightObject& p = *plain[0];
  EXPECT_EQ(p.position[0], 3.0f);
  EXPECT_EQ(p.position[1], 4.0f);
  // The ground lies at 4, so the requested height of 10 is split into 4 and 6. The light is lit to
  // its full 100 at once, without a separate call.
  EXPECT_EQ(p.position[2], 4.0f);
  EXPECT_EQ(p.height, 6.0f);
  EXPECT_EQ(p.light, 100.0f);
  EXPECT_EQ(p.maxLight, 100.0f);
  EXPECT_FALSE(p.lamp.spot);
  EXPECT_EQ(p.lamp.diffuse.g, 0.5f);
  // The highlight is white whatever the colour asked for; the blue given was 0.25.
  EXPECT_EQ(p.lamp.highlight.b, 1.0f);
  EXPECT_EQ(Find("ignored")[0]->range, 25.0f);
  const CLightObject& s = *Find("spot")[0];
  EXPECT_TRUE(s.lamp.spot);
  EXPECT_EQ(s.range, 8.0f);
  EXPECT_EQ(s.lamp.exponent, 3.0f);

  // A spot light with nine arguments: the message, and the light stays at the default range.
  RunScript("light_make(\"short\", 1, 1, 5, 1, 1, 1, 1, 8);");
  // Nine arguments pass the check for 8 to 10, and the light exists by the time the spot branch
  // asks for ten. The script gets a message and a light with default range and exponent.
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS light_make: Requires Exactly 10 Args For Spot Lights."});
  EXPECT_EQ(EvalNumber("light_total(\"short\")"), 1);
  EXPECT_EQ(Find("short")[0]->range, 25.0f);
  EXPECT_EQ(Find("short")[0]->lamp.exponent, CLight().exponent);
  // Eleven fail in the check and make nothing.
  RunScript("light_make(\"long\", 1, 1, 5, 1, 1, 1, 0, 8, 2, 1);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS light_make: Requires 8 To 10 Args."});
  EXPECT_EQ(EvalNumber("light_total(\"long\")"), 0);
  // "plain", "ignored", "spot" and "short" are left; "long" was not made.
  EXPECT_EQ(LightCount(), 4);
}

TEST_F(LightObjectTest, LightKillDeletesEveryNamedLight) {
  for (int i = 0; i < 3; ++i) Make("trio", static_cast<float>(i));
  Make("solo");
  world_->GetLightSpirits().Update(0.02f);
  // Each deletion moves the last light into the freed place, so a result of 3 shows that none was
  // skipped on the way. A second call finds nothing and returns 0 without a message being needed.
  EXPECT_EQ(EvalNumber("light_kill(\"trio\")"), 3);
  EXPECT_EQ(EvalNumber("light_kill(\"trio\")"), 0);
  EXPECT_EQ(LightCount(), 1);
  // The killed lights must leave the spirit manager too, not just the list that is searched by
  // name.
  EXPECT_EQ(world_->GetLightSpirits().GetSize(), 1);
  EXPECT_EQ(Find("solo").size(), 1u);
}

}  // namespace
