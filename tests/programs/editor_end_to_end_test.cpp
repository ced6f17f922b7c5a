// The level editor used as a designer uses it, in the real game program on a display of its own (a private
// Xvfb) driven by xdotool: from the main menu's "Kerrow" a new level, looked at from straight above; in each
// of the six modes real edits (land filled and painted; ground cut into a pit, water poured into it and
// the pit smoothed; obstacles placed, boxed and dragged; an NPC from its file and a spawn point; a closed region; a
// light placed and renamed in its properties dialog); undo and redo; a test play in which the player
// walks, left with Escape and Yes, back to the level as it was; the editor's quit and the menu's. The
// file dialog is answered through MORVANE_OPEN_FILE. After each step the
// level is saved with Ctrl+S and the file kept; at the end the world library reads every kept file into a
// world of its own and finds the step's edits there. A second start opens the level in a fresh editor
// through its level list and shows every edit where the first showed it.
// A level made as large as a designer's (its ground standing high, as a new level's does), with a character
// placed from an .npc file whose control block walks it, plays as the meadow does: in its test play, in a new
// game on it and in that game loaded again, the frame reports show the player drawn in the middle of the
// screen and the placed character walking.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "characters/character.h"
#include "editor/editor_class_lists.h"
#include "effects/light_object.h"
#include "jas/globals.h"
#include "objects/obstacle.h"
#include "terrain/land_type.h"
#include "tests/programs/read_back_settings.h"
#include "tests/programs/program_scratch.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_data.h"
#include "tests/support/frame_report.h"
#include "tests/support/menu_road.h"
#include "tests/support/patience.h"
#include "tests/support/png_writer.h"
#include "tests/support/read_file.h"
#include "tests/support/settings_file.h"
#include "tests/support/x_window_capture.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr float kLevelSize = 20;  // the new level's columns and rows, one world unit each
constexpr const char* kLevel = "fenmarsh";
constexpr const char* kLightName = "beacon";

// Where the edits go, in world units of the new level.
struct Spot {
  float x, y;
};
constexpr Spot kFillAt{10, 10};
constexpr int kStrokeRow = 3, kStrokeFirst = 3, kStrokeLast = 12;
// The water tool works on the vertex at the corner of the cell under the pointer: the pointer goes to the
// middle of the cell.
constexpr Spot kPond{16.5f, 4.5f};
constexpr Spot kFirstObstacle{4, 9}, kSecondObstacle{10, 9};
constexpr float kObstacleShift = 4;  // the drag moves both down by this much
constexpr Spot kNpc{17, 17};
constexpr Spot kSpawn{16, 12};
constexpr Spot kRegion[4] = {{1, 16}, {8, 16}, {8, 19}, {1, 19}};
constexpr Spot kLight{16, 8};
constexpr Spot kBareDirt{11, 5.5f};

struct Rgb {
  int r = 0, g = 0, b = 0;
};
// The mean colour of the (2n+1)^2 pixels round (x, y).
Rgb MeanAround(const XWindowPixels& f, int x, int y, int n) {
  Rgb sum;
  int count = 0;
  for (int j = std::max(0, y - n); j <= std::min(f.height - 1, y + n); ++j)
    for (int i = std::max(0, x - n); i <= std::min(f.width - 1, x + n); ++i) {
      const unsigned char* p = f.At(i, j);
      sum.r += p[0], sum.g += p[1], sum.b += p[2], ++count;
    }
  if (count > 0) sum.r /= count, sum.g /= count, sum.b /= count;
  return sum;
}
int CountPixels(const XWindowPixels& f, int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& is) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(f.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(f.width, x1); ++x) n += is(f.At(x, y)) ? 1 : 0;
  return n;
}
bool Dark(const unsigned char* p) { return p[0] + p[1] + p[2] < 40; }
bool Yellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 90; }
bool Red(const unsigned char* p) { return p[0] > 170 && p[1] < 70 && p[2] < 70; }
bool White(const unsigned char* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool Dirt(const Rgb& c) { return c.r > c.g + 8 && c.g >= c.b; }
bool Grass(const Rgb& c) { return c.g > c.r + 8 && c.g > c.b; }

// The level as the top view shows it: its corner (0, 0) in the middle of the screen, its far corner at
// (right, bottom); from these the screen point of a ground point.
struct LevelView {
  int left = 0, top = 0, right = 0, bottom = 0;
  float units = kLevelSize;  // the level's columns and rows
  int X(float gx) const { return left + static_cast<int>(std::lround(gx * static_cast<float>(right - left) / units)); }
  int Y(float gy) const { return top + static_cast<int>(std::lround(gy * static_cast<float>(bottom - top) / units)); }
  int Size() const { return right - left; }
};
// The lit rectangle that starts at the middle of the screen, found along a row and a column a little inside it.
LevelView FindLevel(const XWindowPixels& f, float units) {
  LevelView v;
  v.units = units;
  if (f.Empty()) return v;
  v.left = f.width / 2;
  v.top = f.height / 2;
  v.right = v.left;
  v.bottom = v.top;
  for (int x = v.left; x < f.width; ++x)
    if (!Dark(f.At(x, v.top + 4))) v.right = x + 1;
  for (int y = v.top; y < f.height; ++y)
    if (!Dark(f.At(v.left + 4, y))) v.bottom = y + 1;
  return v;
}

// What one saved step holds, read back by the world library.
struct SavedLevel {
  bool read = false;
  std::vector<std::string> landTypes;  // by index
  std::vector<std::int16_t> land;      // per vertex
  std::vector<float> ground, water;
  int cols = 0;
  std::vector<Spot> obstacles, characters, spawns;
  std::vector<std::string> npcNames;
  std::vector<std::vector<Spot>> regions;
  std::vector<bool> regionsClosed;
  std::vector<std::pair<std::string, Spot>> lights;
  std::string LandAt(int c, int r) const {
    const int index = land.at(static_cast<std::size_t>(r * cols + c));
    return index >= 0 && index < static_cast<int>(landTypes.size()) ? landTypes[static_cast<std::size_t>(index)] : "";
  }
  float GroundAt(int c, int r) const { return ground.at(static_cast<std::size_t>(r * cols + c)); }
  float WaterAt(int c, int r) const { return water.at(static_cast<std::size_t>(r * cols + c)); }
};

bool Near(const Spot& a, const Spot& b, float reach) { return std::hypot(a.x - b.x, a.y - b.y) <= reach; }
// Where the open first palette shows a shipped land type: it lists them in the reverse of their names'
// order, four to a row of cells 63 pixels apart.
std::pair<int, int> PaletteCell(const std::string& name) {
  int later = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(MORVANE_SOURCE_DIR) / "Data" / "land_types"))
    later += entry.path().stem().string() > name ? 1 : 0;
  return {340 + 3 + 63 * (later % 4) + 30, 3 + 63 * (later / 4) + 30};
}

bool AnyNear(const std::vector<Spot>& spots, const Spot& b, float reach) {
  return std::any_of(spots.begin(), spots.end(), [&](const Spot& a) { return Near(a, b, reach); });
}

class EditorEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!menuroad::OnPath("Xvfb") || !menuroad::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    scratch_ = FreshProgramScratch("EditorEndToEnd");
    fs::create_directories(scratch_ / "steps");
    level_ = scratch_ / "Data" / "levels" / (std::string(kLevel) + ".lvl");
    ASSERT_TRUE(display_.Start(scratch_)) << "no private X display";
  }
  void TearDown() override {
    if (game_) game_->Signal(SIGKILL);
    game_.reset();
  }

  // Starts the game, the file dialog answered with `openFile`, and takes it through the intro and the splash
  // to the main menu.
  void StartGame(const std::string& run, const std::string& openFile = "Data/characters/elder.npc") {
    stderr_ = scratch_ / ("stderr_" + run + ".txt");
    drawn_ = std::make_unique<DrawnFollower>(stderr_, 1);
    reports_ = std::make_unique<ReportFollower>(stderr_);
    const ChildSpec spec = GameOnDisplay(scratch_, stderr_, display_.Name(), kClass,
                                         {"MORVANE_OPEN_FILE=" + openFile, "MORVANE_FRAME_REPORT=1"});
    game_ = std::make_unique<ChildProcess>();
    ASSERT_TRUE(game_->Start(spec));
    road_ = std::make_unique<menuroad::Road>(display_.Name(), kClass, [this] { return game_ && game_->Ended(); });
    ASSERT_TRUE(road_->ToMainMenu()) << ReadFile(stderr_);
    Screenshot(run + "_menu.png");
  }

  XWindowPixels Screenshot(const std::string& name) { return menuroad::Screenshot(kClass, scratch_ / name, 200ms); }
  // Waits for the screen and keeps it as a screenshot.
  void WaitAndShoot(const std::function<bool(const XWindowPixels&)>& screen, const std::string& name,
                    std::chrono::seconds timeout = patience::kHangBound) {
    const bool shown = road_->WaitFor(screen, timeout);
    if (!road_->last.Empty())
      WritePng((scratch_ / name).string(), road_->last.width, road_->last.height, road_->last.BottomUp());
    ASSERT_TRUE(shown) << name << "\n" << ReadFile(stderr_);
  }

  void Run(const std::string& xdotool) { ASSERT_TRUE(road_->Focus() && road_->Run(xdotool)) << xdotool; }
  // Each step of the input (a key or a button going down or up, the pointer moved) is seen by a frame before
  // the next: the game reads the keys' state and the pointer once a frame.
  void Do(const std::string& xdotool) {
    Run(xdotool);
    SeenByAFrame();
  }
  // One key, or a chord of Ctrl and a key.
  void Key(const std::string& key) {
    const std::size_t plus = key.find('+');
    if (plus == std::string::npos) {
      Do("keydown " + key);
      Do("keyup " + key);
    } else {
      const std::string modifier = key.substr(0, plus), main = key.substr(plus + 1);
      Do("keydown " + modifier);
      Do("keydown " + main);
      Do("keyup " + main);
      Do("keyup " + modifier);
    }
  }
  // One character at a time, each taken by the game before the next.
  void Type(const std::string& text) {
    ASSERT_TRUE(road_->Type(text, drawn_->Watch([this] { return game_->Ended(); })))
        << "the game took no key\n" << ReadFile(stderr_);
  }
  // A press and release of the button at a screen point; presses further apart than SDL's double-click time.
  void Click(int x, int y, int button = 1) {
    std::this_thread::sleep_until(lastClick_ + 700ms);
    Do("mousemove " + std::to_string(x) + " " + std::to_string(y));
    Do("mousedown " + std::to_string(button));
    Do("mouseup " + std::to_string(button));
    lastClick_ = std::chrono::steady_clock::now();
  }
  void ClickGround(const Spot& at, int button = 1) { Click(view_.X(at.x), view_.Y(at.y), button); }
  // Waits until the game has drawn a frame after the input just sent.
  void SeenByAFrame() {
    ASSERT_TRUE(drawn_->SeenByAFrame([this] { return game_->Ended(); }))
        << "the game drew no frame after the input\n" << ReadFile(stderr_);
  }
  // The button held from the first ground point through the others, resting on each until the game has
  // drawn it there (a brush paints where the pointer is in each frame, so a slow frame would skip a point).
  void DragGround(const std::vector<Spot>& path, int button = 1, const char* rest = "0.25") {
    std::this_thread::sleep_until(lastClick_ + 700ms);
    Do("mousemove " + std::to_string(view_.X(path[0].x)) + " " + std::to_string(view_.Y(path[0].y)));
    Do("mousedown " + std::to_string(button) + " sleep " + rest);
    for (std::size_t i = 1; i < path.size(); ++i)
      Do("mousemove " + std::to_string(view_.X(path[i].x)) + " " + std::to_string(view_.Y(path[i].y)) + " sleep " + rest);
    Do("mouseup " + std::to_string(button));
    lastClick_ = std::chrono::steady_clock::now();
  }
  // The pointer off the level, so that the mode's cursor column stands on the black outside it.
  void PointerAway() { Run("mousemove 70 585 sleep 0.2"); }

  // Ctrl+S, waited for by the file's time, and the file kept as the step's.
  void SaveStep(const std::string& step) {
    const auto before = fs::exists(level_) ? fs::last_write_time(level_) : fs::file_time_type{};
    Key("ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    while (std::chrono::steady_clock::now() < deadline &&
           !(fs::exists(level_) && fs::last_write_time(level_) != before))
      std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(fs::exists(level_) && fs::last_write_time(level_) != before) << "Ctrl+S saved nothing at " << step;
    // The rename that puts a save in place is the last thing it does; give it a moment to finish.
    std::this_thread::sleep_for(300ms);
    fs::copy_file(level_, scratch_ / "steps" / (step + ".lvl"), fs::copy_options::overwrite_existing);
    Screenshot("step_" + step + ".png");
  }

  // New Level: Ctrl+N (nothing to save), the name typed, the offered 20 x 20 kept or both sides typed
  // over, OK; waited for until the new level's file is there.
  void NewLevel(const std::string& name, const std::string& side = "") {
    Key("ctrl+n");
    WaitAndShoot([](const XWindowPixels& f) { return menuroad::Near(f, 440, 271, 255, 255, 255, 30) && menuroad::Near(f, 560, 250, 255, 255, 255, 30); },
                 name + "_new_level.png", patience::kHangBound);
    Click(440, 270);
    Type(name);
    if (!side.empty()) {
      for (int fieldY : {311, 341}) {
        Click(470, fieldY);
        ASSERT_TRUE(road_->ClearField(drawn_->Watch([this] { return game_->Ended(); }))) << ReadFile(stderr_);
        Type(side);
      }
      levelUnits_ = std::stof(side);
    }
    Click(468, 368);
    const fs::path file = scratch_ / "Data" / "levels" / (name + ".lvl");
    const auto made = std::chrono::steady_clock::now() + patience::kHangBound;
    while (!fs::exists(file) && std::chrono::steady_clock::now() < made) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(fs::exists(file)) << "the new level is not saved";
  }
  // Escape brings up the quit question, a box of its own that holds the game's frames while it is up: the
  // key is not waited for by a frame. The question is a box of its own window (a screenshot of the game
  // raises the game over it); Yes is the left of its two buttons, on the row below the question.
  void AnswerQuitYes() {
    Run("keydown Escape sleep 0.25 keyup Escape");
    menuroad::Found box;
    const auto asked = std::chrono::steady_clock::now() + patience::kHangBound;
    while (box.window == 0 && !game_->Ended() && std::chrono::steady_clock::now() < asked) {
      std::this_thread::sleep_for(100ms);
      box = menuroad::FindTitled("Vell");
    }
    ASSERT_NE(box.window, 0u) << "no quit question";
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(road_->Run("windowraise " + std::to_string(box.window) + " sleep 0.3 mousemove " +
                           std::to_string(box.x + box.width * 74 / 240) + " " + std::to_string(box.y + box.height * 72 / 100) +
                           " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1"));
  }
  // Waits for the game's report of a played frame that `holds`, as long as the game goes on reporting.
  ReportedFrame WaitForReport(const std::function<bool(const ReportedFrame&)>& holds) const {
    ReportedFrame last;
    if (!UntilAReportHolds(*reports_, holds, [this] { return game_->Ended(); }, last))
      ADD_FAILURE() << "the game never reported what was waited for; its last report was frame " << last.frame;
    return last;
  }

  // The editor seen from straight above, zoomed out until the whole new level shows in the lower right
  // quarter of the screen.
  void TopViewOfTheLevel(const std::string& run) {
    Click(20, 340);  // the top-view switch under the mode column
    PointerAway();
    for (int i = 0; i < 12; ++i) {
      view_ = FindLevel(Screenshot(run + "_zooming.png"), levelUnits_);
      if (view_.Size() > 150 && view_.Size() <= 280 && view_.bottom - view_.top <= 280) break;
      Run("keydown q sleep 0.12 keyup q sleep 0.3");
    }
    const XWindowPixels shown = Screenshot(run + "_top_view.png");
    view_ = FindLevel(shown, levelUnits_);
    ASSERT_GT(view_.Size(), 120) << "the level is too small to click on";
    ASSERT_LE(view_.Size(), 300) << "the level does not fit in the view";
    ASSERT_NEAR(view_.bottom - view_.top, view_.Size(), 4) << "a square level looks square from above";
  }

  // The editor's quit (all saved: nothing asked), then the menu's: the game ends with status 0.
  void QuitEditorAndGame(const std::string& run) {
    Click(780, 580);
    WaitAndShoot(menuroad::IsMainMenu, run + "_menu_again.png", patience::kHangBound);
    ASSERT_TRUE(road_->QuitFromMainMenu(*game_)) << "the game goes on after Quit";
    EXPECT_TRUE(ChildEndedWith(game_->Wait(), 0, stderr_));
    game_.reset();
  }

  Rgb GroundColour(const XWindowPixels& f, const Spot& at) const { return MeanAround(f, view_.X(at.x), view_.Y(at.y), 2); }

  // What a look at the level shows of each edit.
  void ExpectEditsShown(const XWindowPixels& f, const std::string& run) {
    SCOPED_TRACE(run);
    ASSERT_FALSE(f.Empty());
    const int cell = std::max(1, view_.Size() / static_cast<int>(kLevelSize));
    EXPECT_TRUE(Dirt(GroundColour(f, kBareDirt))) << "the filled dirt";
    int green = 0;
    for (int c = kStrokeFirst + 1; c < kStrokeLast; ++c)
      green += Grass(GroundColour(f, {static_cast<float>(c) + 0.5f, kStrokeRow + 0.5f})) ? 1 : 0;
    EXPECT_GE(green, (kStrokeLast - kStrokeFirst - 1) / 2) << "the painted grass stroke";
    for (const Spot& at : {kFirstObstacle, kSecondObstacle}) {
      const Rgb rock = GroundColour(f, {at.x, at.y + kObstacleShift});
      EXPECT_FALSE(Dirt(rock)) << "an obstacle where it was dragged to";
      EXPECT_TRUE(Dirt(GroundColour(f, at))) << "no obstacle left where it was placed";
    }
    EXPECT_GT(CountPixels(f, view_.X(kSpawn.x) - cell, view_.Y(kSpawn.y) - cell, view_.X(kSpawn.x) + cell,
                          view_.Y(kSpawn.y) + cell, Red),
              10)
        << "the spawn point's marker";
    EXPECT_GT(CountPixels(f, view_.X(kRegion[0].x), view_.Y(kRegion[0].y) - 2, view_.X(kRegion[2].x) + 1,
                          view_.Y(kRegion[2].y) + 3, Yellow),
              4 * cell)
        << "the region's outline";
    EXPECT_GT(CountPixels(f, view_.X(kLight.x) - 2 * cell, view_.Y(kLight.y) - 2 * cell, view_.X(kLight.x) + 2 * cell,
                          view_.Y(kLight.y) + 2 * cell, White),
              10)
        << "the light's symbol";
  }

  // Every kept step read back by the world library, in this process, from a copy in the level folder.
  void ReadSteps() {
    const fs::path previous = fs::current_path();
    fs::current_path(scratch_);
    ASSERT_TRUE(LoadReadBackSettings());
    for (const auto& entry : fs::directory_iterator(scratch_ / "steps")) {
      const std::string step = entry.path().stem().string();
      const std::string name = "zz_" + step;
      fs::copy_file(entry.path(), scratch_ / "Data" / "levels" / (name + ".lvl"), fs::copy_options::overwrite_existing);
      auto world = std::make_unique<CActionWorld>(nullptr);
      CActionWorld::Current = world.get();
      SavedLevel& saved = steps_[step];
      if (world->LoadTypeDescriptions(GetResourceCatalogue()) && world->LoadLevel(name, "")) {
        saved.read = true;
        CTerrainMaps& terrain = world->GetTerrain();
        saved.cols = terrain.GetCols();
        for (int i = 0; i < CLandType::Count(); ++i) saved.landTypes.push_back(CLandType::AtIndex(i)->name);
        for (int r = 0; r < terrain.GetRows(); ++r)
          for (int c = 0; c < terrain.GetCols(); ++c) {
            saved.land.push_back(terrain.GetLandTypeAt(c, r));
            saved.ground.push_back(terrain.GetGroundAt(c, r));
            saved.water.push_back(terrain.GetWaterAt(c, r));
          }
        for (int i = 0; i < world->GetObstacleCount(); ++i)
          saved.obstacles.push_back({world->GetObstacle(i)->GetX(), world->GetObstacle(i)->GetY()});
        for (int i = 0; i < world->GetCharacterCount(); ++i) {
          CCharacter* character = world->GetCharacter(i);
          saved.characters.push_back({character->GetX(), character->GetY()});
          saved.npcNames.push_back(character->npcName);
        }
        for (const CSpawnPoint& spawn : world->GetSpawns()) saved.spawns.push_back({spawn.x, spawn.y});
        TClassObjectList<CRegion>& regions = EditorRegionList(world.get());
        for (int i = 0; i < regions.GetSize(); ++i) {
          std::vector<Spot> outline;
          for (const CVector2D& v : regions.GetMember(i)->vertices) outline.push_back({v.x, v.y});
          saved.regions.push_back(outline);
          saved.regionsClosed.push_back(regions.GetMember(i)->closed);
        }
        TClassObjectList<CLightObject>& lights = GetLightObjectList(world.get());
        for (int i = 0; i < lights.GetSize(); ++i) {
          const CLightObject* light = lights.GetMember(i);
          saved.lights.push_back({light->name, {light->position[0], light->position[1]}});
        }
        world->UnloadTypeDescriptions(GetResourceCatalogue());
      }
      world.reset();
      CActionWorld::Current = nullptr;
      EXPECT_TRUE(saved.read) << "the step " << step << " does not read back";
    }
    ResetResourceCatalogueForTests();
    fs::current_path(previous);
  }
  const SavedLevel& Step(const std::string& name) {
    static const SavedLevel none;
    const auto found = steps_.find(name);
    if (found == steps_.end() || !found->second.read) {
      ADD_FAILURE() << "no step " << name;
      return none;
    }
    return found->second;
  }

  static constexpr const char* kClass = "morvane-editor-e2e";
  fs::path scratch_;
  fs::path stderr_;
  fs::path level_;
  menuroad::PrivateDisplay display_;
  std::unique_ptr<ChildProcess> game_;
  std::unique_ptr<menuroad::Road> road_;
  LevelView view_;
  float levelUnits_ = kLevelSize;
  std::unique_ptr<ReportFollower> reports_;
  std::chrono::steady_clock::time_point lastClick_{};
  std::unique_ptr<DrawnFollower> drawn_;
  std::map<std::string, SavedLevel> steps_;
};

TEST_F(EditorEndToEndTest, ANewLevelEditedInEveryModeSavedTestPlayedAndOpenedAgain) {
  StartGame("first");
  ASSERT_TRUE(road_->ClickMenuButton(3));  // Kerrow
  WaitAndShoot(menuroad::IsEditor, "first_editor.png", patience::kHangBound);

  NewLevel(kLevel);
  TopViewOfTheLevel("first");

  // F1: the first palette opened and dirt picked in it; the fill tool covers the grass; the second palette
  // keeps grass, and the brush paints a stroke of it along a row.
  Key("F1");
  Click(372, 32);
  const auto [dirtX, dirtY] = PaletteCell("dirt");
  Click(dirtX, dirtY);
  Key("g");
  ClickGround(kFillAt);
  PointerAway();
  WaitAndShoot([this](const XWindowPixels& f) { return Dirt(GroundColour(f, kFillAt)); }, "first_filled.png", patience::kHangBound);
  Key("2");
  Key("b");
  std::vector<Spot> stroke;
  for (int c = kStrokeFirst; c <= kStrokeLast; ++c) stroke.push_back({static_cast<float>(c) + 0.5f, kStrokeRow + 0.5f});
  DragGround(stroke);
  PointerAway();
  SaveStep("land");

  // F2: the height tool's left button cuts the ground round the pond's spot down to the low height, the
  // pour tool fills the pit and the smooth tool's held button softens it, each step saved. A new level's
  // ground stands at the top of the height range, above where water can stand: only the pit holds it.
  Key("F2");
  Key("l");
  DragGround({kPond, kPond}, 1, "0.6");
  PointerAway();
  SaveStep("shaped");
  Key("p");
  ClickGround(kPond);
  PointerAway();
  SaveStep("water");
  Key("m");
  DragGround({kPond, kPond}, 1, "0.6");
  PointerAway();
  SaveStep("smoothed");

  // F3: two obstacles of the first palette's type; the select tool boxes both and drags them down.
  Key("F3");
  ClickGround(kFirstObstacle);
  ClickGround(kSecondObstacle);
  PointerAway();
  SaveStep("placed");
  Click(542, 20);
  DragGround({{-1.5f, 5}, {6, 9}, {15, 13.5f}});
  const Spot first{kFirstObstacle.x, kFirstObstacle.y};
  DragGround({first, {first.x, first.y + 1}, {first.x, first.y + 2}, {first.x, first.y + 3}, {first.x, first.y + kObstacleShift}});
  PointerAway();
  SaveStep("dragged");

  // F4: the character tool's click asks for the NPC's file (answered by the environment); the spawn tool
  // puts the player's spawn point down.
  Key("F4");
  ClickGround(kNpc);
  Key("2");
  ClickGround(kSpawn);
  // F5: four corners and the first again close a region.
  Key("F5");
  for (const Spot& corner : kRegion) ClickGround(corner);
  ClickGround(kRegion[0]);
  // F6: a light placed; the move tool's right click opens its properties, where it is named.
  Key("F6");
  ClickGround(kLight);
  Key("m");
  ClickGround(kLight, 3);
  WaitAndShoot([](const XWindowPixels& f) { return menuroad::Near(f, 320, 183, 255, 255, 255, 30) && menuroad::Near(f, 600, 300, 255, 255, 255, 30); },
               "first_light_properties.png", patience::kHangBound);
  Click(320, 183);
  Type(kLightName);
  Click(510, 438);
  PointerAway();
  SaveStep("edited");

  // Undo takes the renaming back, redo brings it again.
  Key("ctrl+z");
  SaveStep("undone");
  Key("ctrl+r");
  SaveStep("redone");
  const XWindowPixels before = Screenshot("first_before_test.png");
  ExpectEditsShown(before, "before the test play");

  // Ctrl+T plays the level; W walks the player; Escape and Yes end the test.
  Key("ctrl+t");
  auto playing = [](const XWindowPixels& f) {
    return !menuroad::IsEditor(f) && CountPixels(f, 0, 0, f.width, f.height, [](const unsigned char* p) {
             return std::abs(p[0] - 230) < 40 && std::abs(p[1] - 184) < 40 && std::abs(p[2] - 38) < 40;
           }) > 20;
  };
  WaitAndShoot(playing, "first_test_play.png", patience::kHangBound);
  auto marker = [](const XWindowPixels& f) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const unsigned char* p = f.At(x, y);
        if (std::abs(p[0] - 230) < 40 && std::abs(p[1] - 184) < 40 && std::abs(p[2] - 38) < 40) sx += x, sy += y, ++n;
      }
    return n > 0 ? Spot{static_cast<float>(sx) / n, static_cast<float>(sy) / n} : Spot{-1, -1};
  };
  // W is held until the marker has moved (or the hang bound passes): a loaded machine draws few frames a
  // second, and each moves the player by no more than the game's longest frame.
  const Spot start = marker(road_->last);
  Run("keydown w");
  const auto moved = [&](const XWindowPixels& f) {
    const Spot now = marker(f);
    return now.x >= 0 && std::hypot(now.x - start.x, now.y - start.y) > 5.0f;
  };
  const bool walkedAway = road_->WaitFor(moved, patience::kHangBound);
  Run("keyup w sleep 0.5");
  Screenshot("first_walked.png");
  EXPECT_TRUE(walkedAway) << "the player's marker did not move";
  AnswerQuitYes();
  WaitAndShoot(menuroad::IsEditor, "first_back_in_editor.png", patience::kHangBound);
  PointerAway();
  SaveStep("after_test");
  const XWindowPixels after = Screenshot("first_after_test.png");
  ExpectEditsShown(after, "after the test play");

  QuitEditorAndGame("first");

  // A fresh start: Kerrow, the level list (the level's row is the first, by name), Open.
  StartGame("second");
  ASSERT_TRUE(road_->ClickMenuButton(3));
  WaitAndShoot(menuroad::IsEditor, "second_editor.png", patience::kHangBound);
  Key("ctrl+o");
  WaitAndShoot([](const XWindowPixels& f) { return menuroad::Near(f, 400, 300, 245, 245, 245, 25) && menuroad::Near(f, 300, 400, 245, 245, 245, 25); },
               "second_open.png", patience::kHangBound);
  Click(200, 167);
  Click(525, 475);
  WaitAndShoot([](const XWindowPixels& f) { return menuroad::IsEditor(f) && !menuroad::Near(f, 400, 300, 245, 245, 245, 20); },
               "second_opened.png", patience::kHangBound);
  TopViewOfTheLevel("second");
  const XWindowPixels reopened = Screenshot("second_top_view.png");
  ExpectEditsShown(reopened, "opened again");
  QuitEditorAndGame("second");

  // The files of the steps, as the world library reads them.
  ReadSteps();
  const SavedLevel& land = Step("land");
  const SavedLevel& shaped = Step("shaped");
  const SavedLevel& water = Step("water");
  const SavedLevel& smoothed = Step("smoothed");
  const SavedLevel& placed = Step("placed");
  const SavedLevel& dragged = Step("dragged");
  const SavedLevel& edited = Step("edited");
  if (::testing::Test::HasFatalFailure() || !edited.read || !land.read || !shaped.read || !water.read ||
      !smoothed.read)
    return;
  // Land: dirt filled everywhere, grass where the stroke rested.
  EXPECT_EQ(land.LandAt(static_cast<int>(kFillAt.x), static_cast<int>(kFillAt.y)), "dirt");
  EXPECT_EQ(land.LandAt(18, 18), "dirt");
  for (int c = kStrokeFirst; c <= kStrokeLast; ++c) EXPECT_EQ(land.LandAt(c, kStrokeRow), "grass") << "column " << c;
  EXPECT_EQ(land.LandAt(kStrokeLast + 2, kStrokeRow), "dirt");
  // Water and height: the pit cut to the low height, water standing in it, and its bottom smoothed up.
  const int pc = static_cast<int>(kPond.x), pr = static_cast<int>(kPond.y);
  EXPECT_LT(shaped.GroundAt(pc, pr), 0.05f * land.GroundAt(pc, pr)) << "the pit's bottom";
  EXPECT_LT(shaped.GroundAt(pc + 1, pr), land.GroundAt(pc + 1, pr)) << "the brush's rim";
  EXPECT_EQ(shaped.GroundAt(5, 15), land.GroundAt(5, 15)) << "the ground away from the pit";
  EXPECT_EQ(shaped.WaterAt(pc, pr), 0.0f);
  EXPECT_GT(water.WaterAt(pc, pr), 0.0f) << "the poured water";
  EXPECT_EQ(water.WaterAt(5, 15), 0.0f) << "no water away from the pit";
  EXPECT_GT(smoothed.GroundAt(pc, pr), shaped.GroundAt(pc, pr)) << "the smoothed bottom";
  EXPECT_LT(smoothed.GroundAt(pc, pr), land.GroundAt(pc, pr));
  // Obstacles: two placed, both boxed and dragged down together.
  ASSERT_EQ(placed.obstacles.size(), 2u);
  EXPECT_TRUE(AnyNear(placed.obstacles, kFirstObstacle, 0.5f));
  EXPECT_TRUE(AnyNear(placed.obstacles, kSecondObstacle, 0.5f));
  ASSERT_EQ(dragged.obstacles.size(), 2u);
  EXPECT_TRUE(AnyNear(dragged.obstacles, {kFirstObstacle.x, kFirstObstacle.y + kObstacleShift}, 0.6f));
  EXPECT_TRUE(AnyNear(dragged.obstacles, {kSecondObstacle.x, kSecondObstacle.y + kObstacleShift}, 0.6f));
  // The NPC from its file, the spawn point, the closed region and the named light.
  ASSERT_EQ(edited.characters.size(), 1u);
  EXPECT_EQ(edited.npcNames[0], "elder");
  EXPECT_TRUE(Near(edited.characters[0], kNpc, 1.0f)) << edited.characters[0].x << ", " << edited.characters[0].y;
  ASSERT_EQ(edited.spawns.size(), 1u);
  EXPECT_TRUE(Near(edited.spawns[0], kSpawn, 1.0f)) << edited.spawns[0].x << ", " << edited.spawns[0].y;
  ASSERT_EQ(edited.regions.size(), 1u);
  EXPECT_TRUE(edited.regionsClosed[0]);
  ASSERT_EQ(edited.regions[0].size(), 4u);
  for (const Spot& corner : kRegion) EXPECT_TRUE(AnyNear(edited.regions[0], corner, 1.0f)) << corner.x << ", " << corner.y;
  ASSERT_EQ(edited.lights.size(), 1u);
  EXPECT_EQ(edited.lights[0].first, kLightName);
  EXPECT_TRUE(Near(edited.lights[0].second, kLight, 1.0f)) << edited.lights[0].second.x << ", " << edited.lights[0].second.y;
  EXPECT_EQ(edited.obstacles.size(), 2u);
  // Undo took the renaming back, redo brought it again; the test play left the level as it was.
  const SavedLevel& undone = Step("undone");
  const SavedLevel& redone = Step("redone");
  ASSERT_EQ(undone.lights.size(), 1u);
  EXPECT_EQ(undone.lights[0].first, "");
  ASSERT_EQ(redone.lights.size(), 1u);
  EXPECT_EQ(redone.lights[0].first, kLightName);
  // (The water goes on flowing in the editor, so only what stays put is compared.)
  const SavedLevel& afterTest = Step("after_test");
  EXPECT_EQ(afterTest.land, redone.land);
  EXPECT_EQ(afterTest.ground, redone.ground);
  auto same = [](const std::vector<Spot>& a, const std::vector<Spot>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Near(a[i], b[i], 0.01f)) return false;
    return true;
  };
  EXPECT_TRUE(same(afterTest.obstacles, redone.obstacles));
  EXPECT_TRUE(same(afterTest.characters, redone.characters)) << "the NPC stands where it stood before the test";
  EXPECT_TRUE(same(afterTest.spawns, redone.spawns));
  ASSERT_EQ(afterTest.regions.size(), 1u);
  EXPECT_TRUE(same(afterTest.regions[0], redone.regions[0]));
  ASSERT_EQ(afterTest.lights.size(), 1u);
  EXPECT_EQ(afterTest.lights[0].first, kLightName);
  EXPECT_TRUE(Near(afterTest.lights[0].second, redone.lights[0].second, 0.01f));
}

// The elder of the demo with a control block of its own, which walks it east and west along y = 30 between
// x = 26 and x = 34.
constexpr const char* kWalkerControl[] = {"#control", "\"script\";", "##begin", "#sequence \"walk\";",
                                          "# move_to(34, 30);", "# wait(1);", "# move_to(26, 30);", "# wait(1);",
                                          "##end"};
constexpr Spot kWalker{30, 30};
constexpr Spot kMiddleSpawn{30, 36};
// Game time enough for the walker to walk its way there and back several times.
constexpr double kWalkTime = 20;

TEST_F(EditorEndToEndTest, ALevelMadeWithAWalkingCharacterPlaysAsTheMeadowDoes) {
  std::vector<std::string> walker = ReadFileLines(scratch_ / "Data" / "characters" / "elder.npc");
  for (std::string& line : walker)
    if (line == "*name = \"elder\";") line = "*name = \"walker\";";
  walker.insert(walker.end(), std::begin(kWalkerControl), std::end(kWalkerControl));
  WriteFileLines(scratch_ / "Data" / "characters" / "walker.npc", walker);
  const fs::path settings = scratch_ / "Data" / "global_vars" / "vell_globals.jas";
  WriteFileLines(settings, SettingsWith(ReadFileLines(settings), "sp_start_level", "\"dale\""));
  level_ = scratch_ / "Data" / "levels" / "dale.lvl";
  StartGame("made", "Data/characters/walker.npc");
  ASSERT_TRUE(road_->ClickMenuButton(3));  // Kerrow
  WaitAndShoot(menuroad::IsEditor, "made_editor.png", patience::kHangBound);
  NewLevel("dale", "60");
  // From straight above, zoomed out all the way: the whole level shows right of and below the middle.
  Click(20, 340);
  Key("shift+q");
  PointerAway();
  view_ = FindLevel(Screenshot("made_top_view.png"), levelUnits_);
  ASSERT_GT(view_.Size(), 100) << "the level is too small to click on";
  ASSERT_LT(view_.right, 780) << "the level does not fit in the view";
  ASSERT_NEAR(view_.bottom - view_.top, view_.Size(), 4) << "a square level looks square from above";
  Key("F4");
  ClickGround(kWalker);
  Key("2");
  ClickGround(kMiddleSpawn);
  PointerAway();
  SaveStep("dale");

  // Each play shows the player's feet where the meadow draws them, across the middle of the screen and a
  // little above its middle, and the walker goes two units from where it was first reported in that play.
  // (The frames played are counted on from one play to the next; the first of a play draws no game.)
  const auto plays = [&](const std::string& what) {
    SCOPED_TRACE(what);
    const long before = reports_->Latest().frame;
    const ReportedFrame first = WaitForReport([&](const ReportedFrame& f) {
      return f.frame > before && FindReported(f, "player") != nullptr && FindReported(f, "walker") != nullptr;
    });
    const ReportedCharacter* start = FindReported(first, "walker");
    ASSERT_NE(start, nullptr) << ReadFile(stderr_);
    // The walk is waited for as game time, not as time on the clock: a walker left standing fails once the
    // game has played on long enough for it to go there and back, however slowly it draws.
    const auto walkedFrom = [&](const ReportedFrame& f) {
      const ReportedCharacter* walker = FindReported(f, "walker");
      return walker != nullptr && std::hypot(walker->x - start->x, walker->y - start->y) > 2;
    };
    const ReportedFrame walked = WaitForReport([&](const ReportedFrame& f) {
      const ReportedCharacter* player = FindReported(f, "player");
      return f.frame > first.frame && player != nullptr && player->screenX >= 0 &&
             (walkedFrom(f) || f.time > first.time + kWalkTime);
    });
    EXPECT_TRUE(walkedFrom(walked)) << "the walker stood still for " << walked.time - first.time << " s of play";
    const ReportedCharacter* player = FindReported(walked, "player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->screenX, 400, 3) << "the player's feet at " << player->screenX << ", " << player->screenY;
    EXPECT_GT(player->screenY, 200) << "the player's feet at " << player->screenX << ", " << player->screenY;
    EXPECT_LT(player->screenY, 300) << "the player's feet at " << player->screenX << ", " << player->screenY;
    Screenshot("made_" + what + ".png");
  };

  // Ctrl+T, then Escape and Yes back to the editor, the level saved again (a test play counts as a step)
  // and the editor's quit back to the menu.
  Key("ctrl+t");
  plays("test_play");
  AnswerQuitYes();
  WaitAndShoot(menuroad::IsEditor, "made_back_in_editor.png", patience::kHangBound);
  SaveStep("dale_after_test");
  Click(780, 580);
  WaitAndShoot(menuroad::IsMainMenu, "made_menu_again.png", patience::kHangBound);

  // A new game on the level, left with Escape and Yes (which saves it), and loaded from the game list.
  ASSERT_TRUE(road_->NewGame("Dale", drawn_->Watch([this] { return game_->Ended(); })));
  plays("new_game");
  AnswerQuitYes();
  WaitAndShoot(menuroad::IsNewGame, "made_new_game_left.png", patience::kHangBound);
  ASSERT_TRUE(road_->Click(40, 600 - 150 + 15));  // Back
  WaitAndShoot(menuroad::IsMainMenu, "made_menu_before_load.png", patience::kHangBound);
  ASSERT_TRUE(road_->LoadFirstGame());
  plays("game_loaded");
  AnswerQuitYes();
  WaitAndShoot(menuroad::IsSelectGame, "made_game_list.png", patience::kHangBound);
  ASSERT_TRUE(road_->Click(40, 600 - 150 + 15));  // Back
  WaitAndShoot(menuroad::IsMainMenu, "made_menu_at_last.png", patience::kHangBound);
  ASSERT_TRUE(road_->QuitFromMainMenu(*game_)) << "the game goes on after Quit";
  EXPECT_TRUE(ChildEndedWith(game_->Wait(), 0, stderr_));
  game_.reset();
}

}  // namespace
