// While a level is edited it keeps what it holds: the editor's running world shows water, particles,
// lights and animation, but only the designer's edits move, turn or remove an object or run out a
// lifetime. A level opened and left alone saves as it was opened, whatever the wait and the zoom, and
// undoing every step since it was opened gives back exactly the objects opened.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/object_manipulation.h"
#include "effects/light_object.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "tests/editor/demo_editor_fixture.h"
#include "tests/support/read_file.h"
#include "world/class_guids.h"

namespace editortest {
namespace {

// How far the camera is zoomed while the level waits: the editor's default, all the way in and out.
struct ZoomCase {
  const char* name;
  float zoom;
};
constexpr ZoomCase kZooms[] = {{"Default", 1.0f}, {"In", 2.0f}, {"Out", 0.07f}};
constexpr float kSecond = 1.0f;

class HeldLevelTest : public DemoEditorTest, public ::testing::WithParamInterface<ZoomCase> {
 protected:
  // What the level holds, object by object as its file records them: obstacles, characters, level
  // objects (by class) and spawn points. The water, which runs on while the level is edited, is not here.
  static std::vector<std::string> ObjectsOf(CActionWorld& world) {
    std::vector<std::string> records;
    const auto record = [&records](const char* kind, const auto& save) {
      std::ostringstream out;
      out << kind << ' ';
      EXPECT_TRUE(save(out)) << kind;
      records.push_back(std::move(out).str());
    };
    for (int i = 0; i < world.GetObstacleCount(); ++i)
      record("obstacle", [&](std::ostream& out) { return world.GetObstacle(i)->Save(out); });
    for (int i = 0; i < world.GetCharacterCount(); ++i)
      record("character", [&](std::ostream& out) { return world.GetCharacter(i)->Save(out); });
    for (int i = 0; i < world.GetLevelObjectCount(); ++i)
      record("object", [&](std::ostream& out) {
        CLevelObject* object = world.GetLevelObject(i);
        out.write(reinterpret_cast<const char*>(&object->GetClassGuid()), sizeof(GUID));
        return object->Save(out);
      });
    for (const CSpawnPoint& p : world.GetSpawns())
      records.push_back("spawn " + std::to_string(p.x) + " " + std::to_string(p.y));
    return records;
  }
  std::vector<std::string> Objects() { return ObjectsOf(EditWorld()); }
  // What the level file of that name holds, read into a world of its own.
  static std::vector<std::string> ObjectsInFile(const std::string& name) {
    CActionWorld other(nullptr);
    EXPECT_TRUE(other.LoadLevel(name, "")) << name;
    return ObjectsOf(other);
  }
  // The first record that differs, by its place and kind, or "" when none does.
  static std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return std::to_string(a.size()) + " records against " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return "record " + std::to_string(i) + ": " + a[i].substr(0, a[i].find(' '));
    return "";
  }
  // Drawn frames of a tenth of a second for the seconds given.
  void Wait(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) DrawnFrame(0.1f);
  }
  // A level of the demo's things on a steep hillside, saved as "every": each obstacle type (the crates
  // loose), characters, items that burn out, a light and a spawn point. Left to the game's physics the
  // loose things would slide downhill and the embers burn out.
  void SaveEveryKindLevel() {
    CActionWorld& world = EditWorld();
    world.NewLevel("every", 40, 40);
    CTerrainMaps& terrain = world.GetTerrain();
    for (int c = 0; c < terrain.GetCols(); ++c)
      for (int r = 0; r < terrain.GetRows(); ++r) terrain.SetGround(c, r, 250.0f * static_cast<float>(r));
    ASSERT_GT(CObstacleDesc::Count(), 0);
    for (int i = 0; i < CObstacleDesc::Count(); ++i)
      ASSERT_NE(world.MakeObstacle(4.0f + 5.0f * static_cast<float>(i), 20.0f, i), nullptr);
    for (const char* npc : {"boar", "piglet"}) {
      CCharacter* character = world.MakeCharacter(0);
      ASSERT_NE(character, nullptr);
      character->SetPosition(npc[0] == 'b' ? 12.0f : 22.0f, 28.0f);
      character->LoadNpc(npc);
      character->controlsActive = 0;
    }
    for (const char* name : {"ember", "gem"}) {
      CItemDesc desc;
      ASSERT_TRUE(desc.Load(name)) << name;
      ASSERT_NE(MakeItem(&world, desc, name[0] == 'e' ? 16.0f : 26.0f, 12.0f), nullptr) << name;
    }
    auto* light = dynamic_cast<CLightObject*>(world.CreateObject(kLightObjectClassGuid));
    ASSERT_NE(light, nullptr);
    light->PlaceAt(30.0f, 30.0f, 12.0f, CColorRGBA(1.0f, 0.8f, 0.6f, 1.0f));
    light->name = "hill lamp";
    world.AddSpawn(6.0f, 6.0f);
    // A frame shows the light as the editor shows every light, before the level is saved.
    DrawnFrame();
    ASSERT_TRUE(Editor().Save());
  }
};

// Opened, saved at once, left alone for eight seconds at the zoom and saved again: the same objects,
// embers and all, in the same places.
TEST_P(HeldLevelTest, ALevelLeftAloneSavesAsItWasOpened) {
  SaveEveryKindLevel();
  for (const char* level : {"meadow", "every"}) {
    SCOPED_TRACE(level);
    OpenThroughPanel(level);
    // Saved at once, as the designer's first Ctrl+S would save it.
    Tap('S', KEY_CONTROL);
    const std::vector<std::string> atOnce = ObjectsInFile(level);
    Editor().zoom = GetParam().zoom;
    Wait(8 * kSecond);
    Tap('S', KEY_CONTROL);
    EXPECT_EQ(FirstDifference(ObjectsInFile(level), atOnce), "");
    // The items are all still there.
    int items = 0;
    for (int i = 0; i < EditWorld().GetLevelObjectCount(); ++i)
      items += dynamic_cast<CItem*>(EditWorld().GetLevelObject(i)) != nullptr ? 1 : 0;
    EXPECT_GT(items, 0);
  }
}

// Obstacles of every type turned in steps with the obstacle tool's turn and saved: the level opened and
// saved again with no edit is the same file, byte for byte.
TEST_P(HeldLevelTest, ALevelOfTurnedObstaclesOpenedAndSavedIsTheSameFile) {
  CActionWorld& world = EditWorld();
  world.NewLevel("turned", 40, 40);
  world.AddSpawn(6.0f, 6.0f);
  ASSERT_GT(CObstacleDesc::Count(), 0);
  for (int i = 0; i < 24; ++i) {
    CObstacle* obstacle =
        world.MakeObstacle(3.0f + 1.5f * static_cast<float>(i), 5.0f + 1.3f * static_cast<float>(i), i % CObstacleDesc::Count());
    ASSERT_NE(obstacle, nullptr);
    CObstacleSelection turn;
    turn.SelectOne(obstacle, true);
    for (int step = 0; step <= i % 7; ++step) turn.Rotate(0.037f * static_cast<float>(step + i) - 0.11f);
    turn.Clear();
  }
  DrawnFrame();
  ASSERT_TRUE(Editor().Save());
  const std::string saved = ReadFile(root_ / "Data" / "levels" / "turned.lvl");
  ASSERT_FALSE(saved.empty());
  OpenThroughPanel("turned");
  Editor().zoom = GetParam().zoom;
  Wait(kSecond);
  Tap('S', KEY_CONTROL);
  EXPECT_TRUE(ReadFile(root_ / "Data" / "levels" / "turned.lvl") == saved) << "the file changed";
}

// Edits, undone and redone with waits between, then every step undone: the objects opened, exactly.
TEST_P(HeldLevelTest, UndoingEveryStepGivesBackTheLevelOpened) {
  SaveEveryKindLevel();
  OpenThroughPanel("every");
  const std::vector<std::string> opened = Objects();
  Editor().zoom = GetParam().zoom;
  Wait(kSecond);
  Editor().Snapshot();
  EditWorld().AddSpawn(30.0f, 10.0f);
  Wait(kSecond);
  Editor().Snapshot();
  EditWorld().GetTerrain().RaiseGround(20, 20, 400.0f);
  for (int i = 0; i < 6; ++i) {
    Wait(0.5f * kSecond);
    ASSERT_TRUE(Editor().Undo());
    Wait(0.5f * kSecond);
    ASSERT_TRUE(Editor().Redo());
  }
  Wait(kSecond);
  while (Editor().Undo()) Wait(0.2f * kSecond);
  EXPECT_EQ(FirstDifference(Objects(), opened), "") << "undone to the start";
}

INSTANTIATE_TEST_SUITE_P(Zooms, HeldLevelTest, ::testing::ValuesIn(kZooms),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editortest
