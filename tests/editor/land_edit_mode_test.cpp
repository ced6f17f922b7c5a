// The land mode under Xvfb, driven with the program's mouse and keys: its panel, the palette keys, painting
// and filling with their undo steps, Shift picking, clicks that must not paint, the level file written
// afterwards, and the pixels of the open palette, its caption and the mode's cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "tests/editor/editor_gl_fixture.h"
#include "tests/platform/texture_fixtures.h"
#include "terrain/land_type.h"

namespace {

using Pixel = std::array<int, 4>;
constexpr int kHeight = editortest::EditorGlTest::kHeight;

Pixel At(int x, int y) { return ReadGlPixel(x, kHeight - 1 - y); }

// Land types with one plain texture each, in colours far apart.
struct Swatch {
  const char* name;
  texfix::Rgba colour;
};
constexpr Swatch kSwatches[] = {{"grass", {40, 200, 40, 255}},
                                {"dirt", {150, 90, 30, 255}},
                                {"rock", {120, 120, 200, 255}},
                                {"sand", {230, 220, 120, 255}}};

class LandModeTest : public editortest::EditorGlTest {
 protected:
  void SetUp() override {
    EditorGlTest::SetUp();
    CLandType::ClearAll();
    for (const Swatch& s : kSwatches) {
      const texfix::Bytes bytes = texfix::Tga2(8, 8, 32, std::vector<texfix::Rgba>(64, s.colour));
      Write(std::string("Data/textures/") + s.name + "_swatch.tga", std::string(bytes.begin(), bytes.end()));
      Write(std::string("Data/land_types/") + s.name + ".jas",
            std::string("*textures = {\"") + s.name + "_swatch.tga\"};\n");
    }
    ResetResourceCatalogueForTests();
    OpenEditor();
    // The map's corner in the middle of the screen: columns and rows on both sides of 0 are in view.
    DrawnFrame();
    DrawnFrame();
  }
  void TearDown() override {
    EditorGlTest::TearDown();
    for (const Swatch& s : kSwatches) ReleaseTexture((std::string("Data/textures/") + s.name + "_swatch.tga").c_str());
  }

  CLandEditMode& Land() const { return Editor().landMode; }
  CTerrainMaps& Terrain() const { return EditWorld().GetTerrain(); }
  static int Index(const char* name) { return CLandType::Find(name)->index; }
  int Steps() const { return static_cast<int>(Editor().snapshots.size()); }
  // Makes the active palette's choice the land type of that name.
  void Choose(const char* name) {
    for (CLandTypeItem* item : Land().activePanel->items)
      if (item->landType->GetName() == name) Land().activePanel->selected = item;
  }

  // The screen pixel whose ground point lies nearest (x, y): a coarse sweep, then the pixels around it.
  std::pair<int, int> ScreenOf(float x, float y) const {
    std::pair<int, int> best{0, 0};
    double bestDistance = 1e30;
    const auto look = [&](int sx, int sy) {
      if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) return;
      const CVector3D p = Editor().GroundPoint(sx, sy);
      const double d = std::hypot(p.x - x, p.y - y);
      if (d < bestDistance) {
        bestDistance = d;
        best = {sx, sy};
      }
    };
    for (int sy = 0; sy < kHeight; sy += 4)
      for (int sx = 0; sx < kWidth; sx += 4) look(sx, sy);
    const auto [cx, cy] = best;
    for (int sy = cy - 4; sy <= cy + 4; ++sy)
      for (int sx = cx - 4; sx <= cx + 4; ++sx) look(sx, sy);
    EXPECT_LT(bestDistance, 0.1) << x << ", " << y;
    return best;
  }
  // The middle of the vertex's cell on screen.
  std::pair<int, int> ScreenOfVertex(int column, int row) const {
    return ScreenOf((static_cast<float>(column) + 0.5f) * Terrain().GetCellWidth(),
                    (static_cast<float>(row) + 0.5f) * Terrain().GetCellHeight());
  }
  void MoveTo(std::pair<int, int> p) {
    Mouse().OnMove(p.first, p.second);
    DrawnFrame();
  }
  // Left button down at the first point, held over the rest (one frame each), released at the last.
  void Drag(std::initializer_list<std::pair<int, int>> points, int heldFrames = 1) {
    bool first = true;
    for (const auto& p : points) {
      Mouse().OnMove(p.first, p.second);
      if (first) Mouse().OnButton(CMouse::kLeft, true);
      first = false;
      for (int i = 0; i < heldFrames; ++i) DrawnFrame();
    }
    Mouse().OnButton(CMouse::kLeft, false);
    DrawnFrame();
  }
  void ClickAt(std::pair<int, int> p, int modifier = 0) {
    if (modifier != 0) Keyboard().now[modifier] = 1;
    Click(p.first, p.second);
    if (modifier != 0) Keyboard().now[modifier] = 0;
    DrawnFrame();
  }
};

TEST_F(LandModeTest, ThePanelHoldsFourPalettesAndThreeToolsAtTheirPlaces) {
  CLandEditMode& land = Land();
  ASSERT_TRUE(land.built);
  ASSERT_EQ(land.items.size(), std::size(kSwatches));
  for (int i = 0; i < CLandEditMode::kPanelCount; ++i) {
    SCOPED_TRACE(i);
    const CLandPalettePanel& p = *land.panels[i];
    EXPECT_FLOAT_EQ(p.x, 340 + 66.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_FLOAT_EQ(p.width, 66);
    EXPECT_FLOAT_EQ(p.height, 66);
    EXPECT_EQ(p.items.size(), land.items.size());
    EXPECT_EQ(p.selected, &land.items[0]);
    EXPECT_EQ(p.frameColor, i == 0 ? p.activeColour : p.frameColour);
    EXPECT_TRUE(Editor().Contains(&p));
  }
  EXPECT_EQ(land.activePanel, land.panels[0].get());
  const struct {
    const TRadioToolButton<std::uint8_t>* button;
    float x;
    int key;
    std::uint8_t value;
  } tools[] = {{&land.paintButton, 604, 'B', 1}, {&land.fillButton, 644, 'G', 0}};
  for (const auto& t : tools) {
    EXPECT_FLOAT_EQ(t.button->x, t.x);
    EXPECT_FLOAT_EQ(t.button->y, 0);
    EXPECT_EQ(t.button->key, t.key);
    EXPECT_EQ(t.button->value, t.value);
    EXPECT_EQ(t.button->group, &land.tool);
    EXPECT_NE(t.button->image.texture, nullptr);
  }
  EXPECT_FLOAT_EQ(land.smallSplatToggle.x, 704);
  EXPECT_NE(land.smallSplatToggle.image.texture, nullptr);
  EXPECT_EQ(land.tool, CLandEditMode::kPaint);

  // Leaving detaches everything; coming back attaches it once, with the tool that was picked.
  Tap('G');
  EXPECT_EQ(land.tool, CLandEditMode::kFill);
  const int children = Editor().GetChildCount();
  Tap(KEY_F2);
  const CGuiElement* controls[] = {land.panels[0].get(), land.panels[1].get(), land.panels[2].get(),
                                   land.panels[3].get(), &land.paintButton,     &land.fillButton,
                                   &land.smallSplatToggle};
  for (const CGuiElement* control : controls) EXPECT_FALSE(Editor().Contains(control));
  Tap(KEY_F1);
  EXPECT_EQ(Editor().GetChildCount(), children);
  EXPECT_EQ(land.tool, CLandEditMode::kFill);
}

TEST_F(LandModeTest, TheKeysOneToFourPickThePaletteOnlyInTheLandMode) {
  CLandEditMode& land = Land();
  const struct {
    int key;
    int active;
  } steps[] = {{'3', 2}, {'1', 0}, {'4', 3}, {'2', 1}};
  for (const auto& s : steps) {
    Tap(s.key);
    EXPECT_EQ(land.activePanel, land.panels[s.active].get()) << static_cast<char>(s.key);
    // The active palette draws over the others and gets the mouse first.
    EXPECT_EQ(Editor().DrawList().GetHead()->item, static_cast<CDrawable*>(land.activePanel));
  }
  // In the water mode the keys do nothing here, nor do the tool letters.
  Tap(KEY_F2);
  Tap('4');
  Tap('G');
  Tap(KEY_F1);
  EXPECT_EQ(land.activePanel, land.panels[1].get());
  EXPECT_EQ(land.tool, CLandEditMode::kPaint);
}

TEST_F(LandModeTest, OneStrokeIsOneUndoStepWhereverItGoes) {
  const int dirt = Index("dirt");
  Choose("dirt");
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> vertices;
    int heldFrames;
    std::vector<std::pair<int, int>> painted;
  } strokes[] = {
      {"across three vertices", {{5, 5}, {6, 5}, {7, 5}}, 1, {{5, 5}, {6, 5}, {7, 5}}},
      {"held over one vertex", {{9, 9}}, 12, {{9, 9}}},
      {"outside the grid", {{-4, 3}, {3, -4}}, 2, {}},
  };
  for (const auto& s : strokes) {
    SCOPED_TRACE(s.what);
    const int before = Steps();
    const std::string level = [&] {
      std::ostringstream out;
      EditWorld().WriteLevelBody(out);
      return out.str();
    }();
    std::pair<int, int> first = ScreenOfVertex(s.vertices[0].first, s.vertices[0].second);
    MoveTo(first);
    Mouse().OnButton(CMouse::kLeft, true);
    for (const auto& v : s.vertices) {
      const auto p = ScreenOfVertex(v.first, v.second);
      Mouse().OnMove(p.first, p.second);
      for (int i = 0; i < s.heldFrames; ++i) DrawnFrame();
    }
    Mouse().OnButton(CMouse::kLeft, false);
    DrawnFrame();
    EXPECT_EQ(Steps(), before + 1);
    for (const auto& v : s.painted) EXPECT_EQ(Terrain().GetLandTypeAt(v.first, v.second), dirt);
    if (s.painted.empty()) {
      std::ostringstream out;
      EditWorld().WriteLevelBody(out);
      EXPECT_EQ(out.str(), level);
    }
  }
  EXPECT_FALSE(Editor().saved);
  // Undo takes the last stroke back whole.
  ASSERT_TRUE(Editor().Undo());
  ASSERT_TRUE(Editor().Undo());
  EXPECT_NE(Terrain().GetLandTypeAt(9, 9), dirt);
  EXPECT_EQ(Terrain().GetLandTypeAt(6, 5), dirt);
}

TEST_F(LandModeTest, APointJustLeftOfTheMapPaintsColumnZero) {
  Choose("rock");
  const float cell = Terrain().GetCellWidth();
  const auto p = ScreenOf(-0.5f * cell, 4.5f * Terrain().GetCellHeight());
  ASSERT_LT(Editor().GroundPoint(p.first, p.second).x, 0);
  Drag({p});
  EXPECT_EQ(Terrain().GetLandTypeAt(0, 4), Index("rock"));
  EXPECT_EQ(Steps(), 1);
}

TEST_F(LandModeTest, ShiftAndAClickPicksTheLandTypeWithoutPainting) {
  CLandEditMode& land = Land();
  Tap('2');
  Terrain().SetLandTypeAt(3, 3, Index("sand"));
  const auto sand = ScreenOfVertex(3, 3);
  ClickAt(sand, KEY_SHIFT);
  ASSERT_NE(land.activePanel->selected, nullptr);
  EXPECT_EQ(land.activePanel->selected->landType->GetName(), "sand");
  EXPECT_EQ(land.panels[0]->selected, &land.items[0]);
  // A land type loaded after the palettes were built is none of their items: the choice stays, and a
  // vertex without land type changes nothing either.
  Write("Data/land_types/late.jas", "*traction = 0.5;\n");
  CLandType::Request("late");
  CLandType::LoadRequested(nullptr);
  Terrain().SetLandTypeAt(4, 4, Index("late"));
  ClickAt(ScreenOfVertex(4, 4), KEY_SHIFT);
  EXPECT_EQ(land.activePanel->selected->landType->GetName(), "sand");
  Terrain().SetLandTypeAt(5, 5, kNoLandType);
  ClickAt(ScreenOfVertex(5, 5), KEY_SHIFT);
  EXPECT_EQ(land.activePanel->selected->landType->GetName(), "sand");
  // Nothing painted, nothing recorded, also over a drag with Shift held (whose release picks dirt).
  Terrain().SetLandTypeAt(6, 6, Index("dirt"));
  Terrain().SetLandTypeAt(7, 6, Index("dirt"));
  Keyboard().now[KEY_SHIFT] = 1;
  Drag({ScreenOfVertex(6, 6), ScreenOfVertex(7, 6)});
  Keyboard().now[KEY_SHIFT] = 0;
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(Terrain().GetLandTypeAt(4, 4), Index("late"));
  EXPECT_EQ(Terrain().GetLandTypeAt(3, 3), Index("sand"));
  EXPECT_EQ(Terrain().GetLandTypeAt(6, 6), Index("dirt"));
  EXPECT_EQ(land.activePanel->selected->landType->GetName(), "dirt");
}

TEST_F(LandModeTest, FillTakesTheAreaOfOneLandTypeInOneStep) {
  Land().tool = CLandEditMode::kFill;
  Choose("dirt");
  // A fence of rock across the map splits it: the fill stays on its side.
  for (int c = 0; c < Terrain().GetCols(); ++c) Terrain().SetLandTypeAt(c, 10, Index("rock"));
  ClickAt(ScreenOfVertex(2, 2));
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(Terrain().GetLandTypeAt(0, 0), Index("dirt"));
  EXPECT_EQ(Terrain().GetLandTypeAt(79, 9), Index("dirt"));
  EXPECT_EQ(Terrain().GetLandTypeAt(5, 10), Index("rock"));
  EXPECT_NE(Terrain().GetLandTypeAt(5, 11), Index("dirt"));
  // Held, the fill waits for the release.
  Mouse().OnButton(CMouse::kLeft, true);
  const auto p = ScreenOfVertex(1, 11);
  Mouse().OnMove(p.first, p.second);
  DrawnFrame();
  DrawnFrame();
  EXPECT_EQ(Steps(), 1);
  Mouse().OnButton(CMouse::kLeft, false);
  DrawnFrame();
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(Terrain().GetLandTypeAt(5, 11), Index("dirt"));
}

TEST_F(LandModeTest, ClicksOnTheControlsNeverPaint) {
  CLandEditMode& land = Land();
  Choose("dirt");
  // A ground point far from where the palettes open.
  Editor().cameraTarget[0] = Editor().cameraTarget[1] = 12;
  DrawnFrame();
  DrawnFrame();
  const std::pair<int, int> ground{200, 500};
  const CVector3D point = Editor().GroundPoint(ground.first, ground.second);
  const int column = Terrain().ColumnOf(point.x), row = Terrain().RowOf(point.y);
  ASSERT_GE(column, 0);
  ASSERT_GE(row, 0);
  const int before = Terrain().GetLandTypeAt(column, row);
  ASSERT_NE(before, Index("dirt"));
  // A click on a tool button, on an inactive palette and on the active one (which opens it).
  Click(624, 20);
  Click(340 + 66 + 30, 30);
  EXPECT_EQ(land.activePanel, land.panels[1].get());
  Click(340 + 66 + 30, 30);
  ASSERT_TRUE(land.panels[1]->IsExpanded());
  // A click on the ground while it is open only closes it.
  ClickAt(ground);
  EXPECT_FALSE(land.panels[1]->IsExpanded());
  // A right click on a closed, inactive palette opens it and makes it the active one.
  Mouse().OnMove(340 + 30, 30);
  DrawnFrame();
  Mouse().OnButton(CMouse::kRight, true);
  DrawnFrame();
  Mouse().OnButton(CMouse::kRight, false);
  DrawnFrame();
  EXPECT_EQ(land.activePanel, land.panels[0].get());
  EXPECT_TRUE(land.panels[0]->IsExpanded());
  ClickAt(ground);
  EXPECT_FALSE(land.panels[0]->IsExpanded());
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(Terrain().GetLandTypeAt(column, row), before);
  // A stroke pressed on a button and carried onto the ground is still one recorded step.
  Mouse().OnMove(624, 20);
  DrawnFrame();
  Mouse().OnButton(CMouse::kLeft, true);
  DrawnFrame();
  Mouse().OnMove(ground.first, ground.second);
  DrawnFrame();
  DrawnFrame();
  Mouse().OnButton(CMouse::kLeft, false);
  DrawnFrame();
  EXPECT_EQ(Steps(), 1);
  EXPECT_FALSE(Editor().saved);
  EXPECT_EQ(Terrain().GetLandTypeAt(column, row), Index("dirt"));
}

TEST_F(LandModeTest, PaintedAndFilledLandComesBackFromTheSavedLevel) {
  Choose("dirt");
  Drag({ScreenOfVertex(1, 1), ScreenOfVertex(2, 1)});
  Tap('3');
  Choose("rock");
  Tap('G');
  // Everything but the stroke is of the level's first land type: the fill takes it all.
  ClickAt(ScreenOfVertex(6, 6));
  ASSERT_TRUE(Editor().Save());
  const int cols = Terrain().GetCols();
  std::vector<std::string> names;
  for (int v = 0; v < cols * Terrain().GetRows(); ++v) {
    const CLandType* t = CLandType::AtIndex(Terrain().GetLandTypeAt(v % cols, v / cols));
    names.push_back(t != nullptr ? t->GetName() : "");
  }
  CActionWorld fresh(nullptr);
  ASSERT_TRUE(fresh.LoadLevel("default", ""));
  CTerrainMaps& read = fresh.GetTerrain();
  ASSERT_EQ(read.GetCols(), cols);
  int differing = 0;
  for (int v = 0; v < cols * read.GetRows(); ++v) {
    const CLandType* t = CLandType::AtIndex(read.GetLandTypeAt(v % cols, v / cols));
    differing += (t != nullptr ? t->GetName() : "") != names[static_cast<std::size_t>(v)];
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(CLandType::AtIndex(read.GetLandTypeAt(1, 1))->GetName(), "dirt");
  EXPECT_EQ(CLandType::AtIndex(read.GetLandTypeAt(2, 1))->GetName(), "dirt");
  EXPECT_EQ(CLandType::AtIndex(read.GetLandTypeAt(79, 79))->GetName(), "rock");
  if (CActionWorld::Current.Get() == &fresh) CActionWorld::Current = &EditWorld();
}

// ---- pixels ----

bool Near(const Pixel& p, const texfix::Rgba& c, int tolerance) {
  return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// The palette's white background (shaded a little), where every swatch has a darker channel.
bool Light(const Pixel& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

TEST_F(LandModeTest, TheOpenPaletteShowsItsGridAndTheHoveredName) {
  CLandEditMode& land = Land();
  CLandPalettePanel& panel = *land.panels[0];
  // The closed palette shows its choice in its cell inside the red frame.
  DrawnFrame();
  const texfix::Rgba red{255, 0, 0, 255};
  for (const Swatch& s : kSwatches) {
    if (land.items[0].landType->GetName() == s.name) {
      EXPECT_TRUE(Near(At(340 + 33, 33), s.colour, 2));
    }
  }
  EXPECT_TRUE(Near(At(340, 33), red, 0)) << At(340, 33)[0];
  EXPECT_TRUE(Near(At(340 + 33, 65), red, 0));
  Click(340 + 30, 30);
  ASSERT_TRUE(panel.IsExpanded());
  // Over the bottom-right cell of the grid, which holds nothing: no caption.
  Mouse().OnMove(340 + 3 * 63 + 30, 4 * 63 + 30);
  DrawnFrame();
  DrawnFrame();
  SavePng("land_palette_open.png");
  // Each item in its cell, in list order, four to a row; the gaps and the empty cells white.
  for (std::size_t i = 0; i < land.items.size(); ++i) {
    SCOPED_TRACE(i);
    const texfix::Rgba* colour = nullptr;
    for (const Swatch& s : kSwatches)
      if (land.items[i].landType->GetName() == s.name) colour = &s.colour;
    ASSERT_NE(colour, nullptr);
    const int cx = 340 + 3 + 63 * static_cast<int>(i % 4), cy = 3 + 63 * static_cast<int>(i / 4);
    for (const auto& [dx, dy] : {std::pair{1, 1}, std::pair{58, 1}, std::pair{30, 30}, std::pair{1, 58}, std::pair{58, 58}})
      EXPECT_TRUE(Near(At(cx + dx, cy + dy), *colour, 2)) << dx << "," << dy;
    EXPECT_TRUE(Light(At(cx + 60, cy + 30)));
  }
  EXPECT_TRUE(Light(At(340 + 3 + 63 + 30, 3 + 63 + 30)));
  // Open, the frame is grey, and the grid is 255 x 318.
  EXPECT_TRUE(Near(At(340, 100), {178, 178, 178, 255}, 1)) << At(340, 100)[0];
  EXPECT_TRUE(Near(At(340 + 254, 100), {178, 178, 178, 255}, 1));
  EXPECT_TRUE(Near(At(340 + 100, 317), {178, 178, 178, 255}, 1));

  // Over the second item: its name in black with a white outline, 16 above the mouse.
  const int mx = 340 + 63 + 20, my = 40;
  Mouse().OnMove(mx, my);
  DrawnFrame();
  SavePng("land_palette_caption.png");
  ASSERT_EQ(panel.tipText, land.items[1].landType->GetName());
  int black = 0, white = 0, other = 0;
  const int width = 9 * static_cast<int>(panel.tipText.size());
  for (int y = my - 16; y < my - 16 + 16; ++y)
    for (int x = mx; x < mx + width; ++x) {
      const Pixel p = At(x, y);
      if (p[0] < 60 && p[1] < 60 && p[2] < 60)
        ++black;
      else if (p[0] > 240 && p[1] > 240 && p[2] > 240)
        ++white;
      else
        ++other;
    }
  EXPECT_GT(black, 20);
  EXPECT_GT(white, 20);
  // Without the caption the same box shows only the item's own colour.
  Mouse().OnMove(340 + 3 * 63 + 30, 4 * 63 + 30);
  for (int i = 0; i < 10; ++i) DrawnFrame();
  int blackAfter = 0;
  for (int y = my - 16; y < my; ++y)
    for (int x = mx; x < mx + width; ++x) {
      const Pixel p = At(x, y);
      blackAfter += p[0] < 60 && p[1] < 60 && p[2] < 60;
    }
  EXPECT_EQ(blackAfter, 0);
}

TEST_F(LandModeTest, TheCursorIsAThinBlueColumnForPaintAndAWiderRedOneForFill) {
  Editor().viewSwitches[CLevelEditor::kLand] = false;
  const auto p = ScreenOfVertex(10, 10);
  // The tinted run across the cursor's row, against black where there is no ground drawn.
  const auto tinted = [&](int channel) {
    MoveTo(p);
    DrawnFrame();
    int run = 0;
    for (int x = p.first - 150; x < p.first + 150; ++x) {
      const Pixel px = At(x, p.second);
      run += px[channel] > px[(channel + 1) % 3] + 8 && px[channel] > px[(channel + 2) % 3] + 8;
    }
    return run;
  };
  const int blue = tinted(2);
  Tap('G');
  SavePng("land_cursor_fill.png");
  const int red = tinted(0);
  const int blueWhileFill = tinted(2);
  Tap('B');
  SavePng("land_cursor_paint.png");
  EXPECT_GT(blue, 4);
  EXPECT_EQ(blueWhileFill, 0);
  // 0.666 against 0.25 across the same view.
  EXPECT_NEAR(static_cast<double>(red) / blue, 0.666 / 0.25, 0.6) << red << " " << blue;
}

// The editor on the shipped land types: every palette lists each of them, a new level is their grass, and
// the open palette shows each in a colour of its own, so that a designer tells them apart without hovering
// every cell.
class ShippedLandModeTest : public editortest::EditorGlTest {
 protected:
  void SetUp() override {
    EditorGlTest::SetUp();
    CLandType::ClearAll();
    SetGlobalString("path_land_type", kData + "land_types/");
    SetGlobalString("path_texture", kData + "textures/");
    ResetResourceCatalogueForTests();
    OpenEditor();
    DrawnFrame();
  }
  const std::string kData = std::string(MORVANE_SOURCE_DIR) + "/Data/";
};

TEST_F(ShippedLandModeTest, EveryPaletteListsEveryShippedLandTypeEachInItsOwnColour) {
  std::set<std::string> shipped;
  for (const auto& entry : std::filesystem::directory_iterator(kData + "land_types"))
    shipped.insert(entry.path().stem().string());
  CLandEditMode& land = Editor().landMode;
  ASSERT_EQ(land.items.size(), shipped.size());
  for (const auto& panel : land.panels) {
    std::set<std::string> listed;
    for (const CLandTypeItem* item : panel->items) listed.insert(item->landType->GetName());
    EXPECT_EQ(listed, shipped);
  }
  EXPECT_EQ(land.activePanel->selected->landType->GetName(), "grass");
  EXPECT_EQ(EditWorld().GetTerrain().GetLandTypeAt(5, 5), CLandType::Find("grass")->index);

  Click(340 + 30, 30);
  ASSERT_TRUE(land.panels[0]->IsExpanded());
  Mouse().OnMove(340 + 3 * 63 + 30, 4 * 63 + 30);  // an empty cell: no caption over the others
  DrawnFrame();
  SavePng("land_palette_shipped.png");
  // The mean colour of the middle of each cell.
  std::vector<std::array<double, 3>> means;
  for (std::size_t i = 0; i < land.items.size(); ++i) {
    const int cx = 340 + 3 + 63 * static_cast<int>(i % 4) + 30, cy = 3 + 63 * static_cast<int>(i / 4) + 30;
    std::array<double, 3> mean{};
    for (int y = cy - 12; y < cy + 12; ++y)
      for (int x = cx - 12; x < cx + 12; ++x) {
        const Pixel p = At(x, y);
        for (int c = 0; c < 3; ++c) mean[static_cast<std::size_t>(c)] += p[static_cast<std::size_t>(c)] / 576.0;
      }
    means.push_back(mean);
  }
  for (std::size_t i = 0; i < means.size(); ++i)
    for (std::size_t j = i + 1; j < means.size(); ++j) {
      double apart = 0;
      for (std::size_t c = 0; c < 3; ++c) apart = std::max(apart, std::abs(means[i][c] - means[j][c]));
      EXPECT_GT(apart, 12) << land.items[i].landType->GetName() << " and " << land.items[j].landType->GetName();
    }
}

}  // namespace
