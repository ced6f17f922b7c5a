// The skills window on a character's stats, driven by scripted mouse frames on the inventory screen that
// holds it, and drawn under a real GL window.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "characters/skill_window.h"
#include "frontend/inventory_mode.h"
#include "platform/font.h"
#include "tests/support/png_writer.h"
#include "tests/gui/gui_frames.h"
#include "tests/gui/gui_gl_window.h"
#include "tests/world/world_fixture.h"

namespace {

// Each test fills in the stats by hand before it builds the window, because the window's
// constructor already reads and corrects them. stats_ points into the character and is valid no
// longer than it is.
class SkillWindowTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    character_ = world_->MakeCharacter(0);
    stats_ = &character_->stats;
    // Starts with an empty record of message boxes, so a test that checks it sees only the boxes
    // its own steps raise.
    msgbox::ClearRecorded();
  }
  // Creates a missing stat without the warning box that a Get() call raises, which keeps the setup
  // out of the recorded boxes.
  void Set(const std::string& name, double v) { stats_->GetOrCreateQuietly(name).SetBase(v); }
  // The stat must exist by now, since the result of Find is dereferenced directly.
  double Base(const std::string& name) { return stats_->Find(name)->base; }
  // A click on a row or the label with a button, as the GUI pass sees it.
  static void Click(GuiFrames& frames, const CGuiElement& e, CMouse::Button button) {
    // Press and release go into separate frames, because the elements see one mouse state per
    // frame. The point (5, 8) lies inside the element, clear of its edges.
    frames.MoveTo(static_cast<int>(e.ToScreenX(5)), static_cast<int>(e.ToScreenY(8))).Button(button, true).Frame();
    frames.Button(button, false).Frame();
  }

  CCharacter* character_ = nullptr;
  TStatTracker* stats_ = nullptr;
};

// The constructor alone does all the work checked here. Leaving level 2 costs 2 * 10 experience,
// so 45 - 20 = 25 remains at level 3 with one new skill point. Level 3 costs 30, so the catch-up
// stops there and the label shows 30 - 25 = 5 to go.
TEST_F(SkillWindowTest, BuildingCatchesUpOnExperienceAndSnapsEachAttributeOntoItsGrid) {
  Set("level", 2);
  Set("exp", 45);
  Set("skill", 0);
  // The level is trunc((value - base) / step + 0.5) + 1, and the stat is rewritten as base +
  // (level - 1) * step. For 13.2 that is (13.2 - 10) / 2 = 1.6, level 3, stored as 10 + 2 * 2 =
  // 14.
  const struct {
    double base, step, value;
    int level;
    double snapped;
    // The minimum level comes from the value before snapping and the shown level from the value
    // after it; the two differ only in the third row.
    int shown;
  } rows[] = {
      {10, 2, 13.2, 3, 14, 3},  // trunc(1.6 + 0.5) + 1
      {10, 2, 7.6, 1, 10, 1},   // -0.7 truncates toward zero
      {10, 2, 6.6, 0, 8, 1},    // -1.2: level 0 is base 8, which reads back as level 1 (-0.5 truncates to 0)
      {5, 0.5, 5, 1, 5, 1},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const std::string name = "a" + std::to_string(i);
    Set(name, rows[i].value);
    stats_->attributes.emplace_back(name, rows[i].base, rows[i].step, "help " + name);
  }
  CSkillWindow window(*stats_, nullptr);
  EXPECT_EQ(Base("exp"), 25);
  EXPECT_EQ(Base("skill"), 1);
  EXPECT_EQ(Base("level"), 3);
  EXPECT_EQ(window.PointsLabel().GetText(), "Skill Pts: 1  Level: 3  Next: 5");
  // The text has 31 characters: 30 advance by 9 and the last one counts its full 16.
  EXPECT_EQ(window.PointsLabel().width, 9.0f * 30 + 16);
  ASSERT_EQ(window.Rows().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const CSkillAttributeRow& row = *window.Rows()[i];
    EXPECT_EQ(row.GetText(), "a" + std::to_string(i) + ": " + std::to_string(rows[i].shown));
    EXPECT_EQ(row.GetMinLevel(), rows[i].level);
    EXPECT_DOUBLE_EQ(Base("a" + std::to_string(i)), rows[i].snapped);
    EXPECT_EQ(row.y, 25.0f * static_cast<float>(i));
  }
  EXPECT_EQ(window.width, 400);
  EXPECT_EQ(window.height, 270);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// A level of 0 catches up once: experience 0 is already level 0 * 10.
TEST_F(SkillWindowTest, MissingStatsAreMadeAfterTheWarningAndAnEmptyListShowsOnlyThePoints) {
  // Nothing is set beforehand, so the constructor's own lookups create the three stats, each with
  // its warning, in the order level, exp, skill.
  CSkillWindow window(*stats_, nullptr);
  EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{"level created from Get() call.", "exp created from Get() call.",
                                                     "skill created from Get() call."}));
  EXPECT_TRUE(window.Rows().empty());
  // The one catch-up raises the level to 1 and grants a point; level 1 then needs 1 * 10
  // experience.
  EXPECT_EQ(window.PointsLabel().GetText(), "Skill Pts: 1  Level: 1  Next: 10");
}

// Opening the screen snaps 13.2 to 14, which is level 3 and becomes the floor for selling.
// Experience 0 is below the 30 that level 3 costs, so no catch-up disturbs the two points.
TEST_F(SkillWindowTest, ClicksBuyAndSellLevelsDownToTheFloorAndHoveringSwitchesTheHelp) {
  Set("level", 3);
  Set("exp", 0);
  Set("skill", 2);
  Set("str", 13.2);
  stats_->attributes.emplace_back("str", 10, 2, "Strength: how hard you hit.");
  CInventoryMode screen(*character_);
  ASSERT_TRUE(screen.Begin());
  EXPECT_EQ(screen.SkillWindow().x, 420);
  EXPECT_EQ(screen.SkillWindow().y, 270);
  GuiFrames frames(screen.Screen());
  frames.Frame();  // the window places its client area
  CSkillAttributeRow& row = *screen.SkillWindow().Rows()[0];
  CSkillPointsLabel& label = screen.SkillWindow().PointsLabel();

  // The order matters, as each click starts from the state the one before it left. Two left clicks
  // spend both points and the third finds none; two right clicks refund them and the third is
  // refused at the floor.
  const struct {
    CMouse::Button button;
    const char* row;
    double points;
  } clicks[] = {
      {CMouse::kLeft, "str: 4", 1},  {CMouse::kLeft, "str: 5", 0},  {CMouse::kLeft, "str: 5", 0},
      {CMouse::kRight, "str: 4", 1}, {CMouse::kRight, "str: 3", 2}, {CMouse::kRight, "str: 3", 2},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.row);
    Click(frames, row, c.button);
    EXPECT_EQ(row.GetText(), c.row);
    EXPECT_EQ(Base("skill"), c.points);
    EXPECT_EQ(label.GetText(), "Skill Pts: " + std::to_string(static_cast<int>(c.points)) + "  Level: 3  Next: 30");
  }
  // Selling back to the floor ends on the snapped 10 + 2 * 2, not on the 13.2 the stat began with.
  EXPECT_EQ(Base("str"), 14);

  // Hovering: the row's help, then the points line's, every frame the mouse is over one of them.
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass comes back from the label, which shows that the help is replaced on every
    // change of element and not just on the first visit.
    frames.MoveTo(static_cast<int>(row.ToScreenX(3)), static_cast<int>(row.ToScreenY(8))).Frame();
    EXPECT_EQ(screen.HelpBox().markup, "Strength: how hard you hit.");
    frames.MoveTo(static_cast<int>(label.ToScreenX(3)), static_cast<int>(label.ToScreenY(8))).Frame();
    EXPECT_EQ(screen.HelpBox().markup, "Spend skill points to increase stats.");
  }
  // The edges do not count: one pixel above the row is outside.
  screen.HelpBox().markup.clear();
  // Local y 0 is the row's own top edge, which the hit test leaves out. The markup is emptied
  // first, since text left from the label would hide whether this frame set any.
  frames.MoveTo(static_cast<int>(row.ToScreenX(3)), static_cast<int>(row.ToScreenY(0))).Frame();
  EXPECT_EQ(screen.HelpBox().markup, "");
  ASSERT_TRUE(screen.End());
  EXPECT_FALSE(screen.Screen().Contains(&screen.SkillWindow()));
}

// Under a real window.
class SkillWindowPixels : public GuiGlTest<800, 600> {};

// The white pixels inside the element's rectangle on the frame.
int WhiteIn(const GuiFrame& frame, const CGuiElement& e) {
  // The right and bottom ends are excluded, so elements that touch share no pixels and an empty
  // element counts 0.
  int n = 0;
  for (int y = static_cast<int>(e.ToScreenY(0)); y < static_cast<int>(e.ToScreenY(e.height)); ++y)
    for (int x = static_cast<int>(e.ToScreenX(0)); x < static_cast<int>(e.ToScreenX(e.width)); ++x)
      if (frame.Is(x, y, 1, 1, 1, 60)) ++n;
  return n;
}

// Pixels are listed row by row from the element's rectangle at the time of the call. Two regions
// are comparable only if the element has not moved or changed size between the calls.
std::vector<std::array<int, 3>> Region(const GuiFrame& frame, const CGuiElement& e) {
  std::vector<std::array<int, 3>> pixels;
  for (int y = static_cast<int>(e.ToScreenY(0)); y < static_cast<int>(e.ToScreenY(e.height)); ++y)
    for (int x = static_cast<int>(e.ToScreenX(0)); x < static_cast<int>(e.ToScreenX(e.width)); ++x)
      pixels.push_back(frame.At(x, y));
  return pixels;
}

TEST_F(SkillWindowPixels, RowsAndPointsShowAndAClickChangesBothAndAPercentPrintsAsItIs) {
  worldtest::fs::path keep = worldtest::fs::current_path();
  CActionWorld world(nullptr);
  CCharacter* character = world.MakeCharacter(0);
  TStatTracker& stats = character->stats;
  stats.warnOnCreate = false;
  stats.GetOrCreateQuietly("level").SetBase(3);
  stats.GetOrCreateQuietly("exp").SetBase(0);
  stats.GetOrCreateQuietly("skill").SetBase(2);
  stats.GetOrCreateQuietly("str").SetBase(10);
  stats.GetOrCreateQuietly("100%s%n").SetBase(1);
  stats.attributes.emplace_back("str", 10, 2, "Strength.");
  stats.attributes.emplace_back("100%s%n", 1, 1, "Odd name.");
  CInventoryMode screen(*character);
  ASSERT_TRUE(screen.Begin());
  GuiFrames frames(screen.Screen());
  frames.Frame();
  // Draws the state as it stands and runs no mouse frame, so input has to go through frames before
  // a call.
  auto draw = [&] {
    BeginGuiFrame(0, 0, 0);
    screen.Screen().Draw();
    return ReadGuiFrame(kW, kH);
  };
  CSkillAttributeRow& row = *screen.SkillWindow().Rows()[0];
  CSkillAttributeRow& odd = *screen.SkillWindow().Rows()[1];
  CSkillPointsLabel& label = screen.SkillWindow().PointsLabel();

  const GuiFrame before = draw();
  // The limits are loose on purpose: they show that text was drawn without depending on exact
  // glyph shapes.
  EXPECT_GT(WhiteIn(before, row), 20);
  EXPECT_GT(WhiteIn(before, label), 100);
  // Kept for a person to look at.
  WritePng(std::string(MORVANE_BINARY_DIR) + "/skill_window.png", kW, kH, before.rgba);

  frames.MoveTo(static_cast<int>(row.ToScreenX(5)), static_cast<int>(row.ToScreenY(8))).Left(true).Frame();
  frames.Left(false).Frame();
  // If the click did not register, the pixel comparisons below would say nothing, so the test
  // stops here.
  ASSERT_EQ(row.GetText(), "str: 2");
  const GuiFrame after = draw();
  // Both calls use the row's present rectangle, so a difference can only come from the pixels.
  EXPECT_NE(Region(after, row), Region(before, row));
  EXPECT_NE(Region(after, label), Region(before, label));

  // Hovering switches the help box between the row's help and the points line's.
  CRichText& help = screen.HelpBox();
  frames.MoveTo(static_cast<int>(row.ToScreenX(3)), static_cast<int>(row.ToScreenY(8))).Frame();
  const GuiFrame overRow = draw();
  frames.MoveTo(static_cast<int>(label.ToScreenX(3)), static_cast<int>(label.ToScreenY(8))).Frame();
  const GuiFrame overLabel = draw();
  EXPECT_GT(WhiteIn(overRow, help), 20);
  EXPECT_GT(WhiteIn(overLabel, help), 20);
  EXPECT_NE(Region(overRow, help), Region(overLabel, help));
  WritePng(std::string(MORVANE_BINARY_DIR) + "/skill_window_help.png", kW, kH, overLabel.rgba);

  // The odd name prints as written: the same pixels as the plain printer gives for its text.
  ASSERT_EQ(odd.GetText(), "100%s%n: 1");
  // Prints the text at the row's screen origin in white, so that it should cover the same pixels
  // as the row. Were the name used as a printf format, %s and %n would act on arguments that do
  // not exist.
  BeginGuiFrame(0, 0, 0);
  glPushMatrix();
  glTranslatef(odd.ToScreenX(0), odd.ToScreenY(0), 0);
  glColor4f(1, 1, 1, 1);
  FontPrint(0, 0, 1, "100%s%n: 1");
  glPopMatrix();
  const GuiFrame literal = ReadGuiFrame(kW, kH);
  EXPECT_EQ(Region(after, odd), Region(literal, odd));
  ASSERT_TRUE(screen.End());
}

}  // namespace
