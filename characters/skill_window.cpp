/*
 * Trades skill points for attribute levels through clickable lines of text. The window first turns
 * experience into levels, then builds the points line and a row per attribute. A click on a row
 * changes two stats, the skill base through the shared points line and the row's own through
 * SetLevel, and both texts are rebuilt at once. Rows and label hold pointers into the stats
 * object, so it must outlive them and its attribute list must not be resized meanwhile.
 */
#include "characters/skill_window.h"

#include <GL/gl.h>

#include "characters/stats.h"
#include "gui/rich_text.h"
#include "platform/font.h"
#include "platform/mouse.h"
#include "runtime/number_limits.h"

namespace {

std::int32_t Trunc(double v) { return SaturateToInt<std::int32_t>(v); }

void SetHelp(CRichText* help, const std::string& text) {
  if (help == nullptr) return;
  help->markup = text;
  help->Layout();
}

}  // namespace

// Five characters give 9 * 4 + 16 = 52; an empty text still gives 7.
float SkillTextWidth(const std::string& text) { return 9.0f * (static_cast<float>(text.size()) - 1.0f) + 16.0f; }

CSkillTextLine::CSkillTextLine() {
  MakeMouseNode(this);
  height = 16;
}

void CSkillTextLine::SetText(std::string text) {
  text_ = std::move(text);
  width = SkillTextWidth(text_);
}

// White, at the element's origin, through a literal format: a name holding "%" prints as it is.
void CSkillTextLine::Draw() {
  glColor4f(1, 1, 1, 1);
  FontPrintfInt(0, 0, 1, "%s", text_.c_str());
}

bool CSkillTextLine::HitTest(const CMouse& mouse, float originX, float originY) {
  const float mx = static_cast<float>(mouse.x) - originX - x;
  const float my = static_cast<float>(mouse.y) - originY - y;
  return 0 < mx && mx < width && 0 < my && my < height;
}

CSkillPointsLabel::CSkillPointsLabel(TStat& skill, TStat& exp, TStat& level, CRichText* help)
    : skill_(&skill), exp_(&exp), level_(&level), help_(help) {}

// Level and experience are read afresh here, so a call with the unchanged points serves to refresh
// the text.
void CSkillPointsLabel::SetPoints(double points) {
  skill_->SetBase(points);
  const std::int32_t level = Trunc(level_->base);
  // The level is widened to 64 bits because ten times a large one would overflow 32. Level 3 with
  // 25.7 experience shows "Next: 5".
  SetText("Skill Pts: " + std::to_string(Trunc(skill_->base)) + "  Level: " + std::to_string(level) +
          "  Next: " + std::to_string(static_cast<std::int64_t>(level) * 10 - Trunc(exp_->base)));
}

void CSkillPointsLabel::HandleMouse(const CMouse&, float, float) {
  SetHelp(help_, "Spend skill points to increase stats.");
}

CSkillAttributeRow::CSkillAttributeRow(TStat& stat, const TAttributeDesc& attribute, CSkillPointsLabel& label,
                                       CRichText* help)
    : stat_(&stat), attribute_(&attribute), label_(&label), help_(help) {
  // The floor is taken from the stat as it came, then the stat is moved onto the grid. With
  // attribute base 10 and step 2, a stat of 13 counts as level 3 and becomes 14.
  minLevel_ = LevelOf(stat_->base);
  stat_->SetBase(attribute_->base + static_cast<double>(minLevel_ - 1) * attribute_->step);
  ShowLevel();
}

std::int32_t CSkillAttributeRow::LevelOf(double v) const {
  // The added half rounds to the nearest level, so a grid value that floating point leaves a hair
  // low still maps to its own level.
  return Trunc((v - attribute_->base) / attribute_->step + 0.5) + 1;
}

void CSkillAttributeRow::SetLevel(std::int32_t level) {
  stat_->SetBase(attribute_->base + static_cast<double>(level - 1) * attribute_->step);
  ShowLevel();
}

void CSkillAttributeRow::ShowLevel() { SetText(attribute_->name + ": " + std::to_string(LevelOf(stat_->base))); }

void CSkillAttributeRow::HandleMouse(const CMouse& mouse, float, float) {
  SetHelp(help_, attribute_->help);
  if (mouse.IsReleased(CMouse::kLeft) && label_->Skill().base > 0) {
    label_->SetPoints(label_->Skill().base - 1);
    SetLevel(LevelOf(stat_->base) + 1);
  }
  if (mouse.IsReleased(CMouse::kRight)) {
    const std::int32_t level = LevelOf(stat_->base);
    // Only levels above the one found at construction can be sold, so points cannot be drawn from
    // levels the character already had.
    if (level > minLevel_) {
      SetLevel(level - 1);
      label_->SetPoints(label_->Skill().base + 1);
    }
  }
}

namespace {

// The catch-up before the label is made: experience turns into levels, a skill point each.
TStatTracker& CatchUp(TStatTracker& stats) {
  // Get may insert a missing stat, but std::map insertion keeps earlier references valid, so all
  // three can be held together.
  TStat& level = stats.Get("level");
  TStat& exp = stats.Get("exp");
  TStat& skill = stats.Get("skill");
  // Data can hold an endless experience or a level far below 0: a million levels is beyond any game.
  for (int steps = 0; steps < 1000000 && exp.base >= level.base * 10; ++steps) {
    // The cost depends on the current level, so it is taken before the level rises. Level 1 with
    // 35 experience pays 10, then 20, and stops at level 3 with 5 left and two more points.
    exp.SetBase(exp.base - level.base * 10);
    skill.SetBase(skill.base + 1);
    level.SetBase(level.base + 1);
  }
  return stats;
}

}  // namespace

// CatchUp runs while the label is being initialized, but the label only binds references there;
// its text is first made in the body, from the settled values.
CSkillWindow::CSkillWindow(TStatTracker& stats, CRichText* help)
    : label_(CatchUp(stats).Get("skill"), stats.Get("exp"), stats.Get("level"), help), stats_(&stats) {
  label_.SetPoints(label_.Skill().base);
  SetSize(400, 270);
  filled = false;
  clipClient = true;
  label_.SetPosition(0, 220);
  AddChild(&label_);
  for (std::size_t i = 0; i < stats.attributes.size(); ++i) {
    const TAttributeDesc& attribute = stats.attributes[i];
    auto* row = new CSkillAttributeRow(stats.Get(attribute.name), attribute, label_, help);
    rows_.push_back(row);
    // Rows are 25 apart, so nine of them, at 0 to 200, fit above the points line at 220.
    row->SetPosition(0, 25.0f * static_cast<float>(i));
    AddChild(row);
  }
}

CSkillWindow::~CSkillWindow() {
  // Children are detached before they are destroyed, so the base window, torn down later, holds no
  // pointer to them.
  RemoveChild(&label_);
  for (CSkillAttributeRow* row : rows_) {
    RemoveChild(row);
    delete row;
  }
  rows_.clear();
}
