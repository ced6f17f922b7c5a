#pragma once
// The skills window: spends a character's skill points on the attributes its .npc file declares. One row
// per attribute ("name: level") and, at the foot, the points line ("Skill Pts: 1  Level: 3  Next: 5"). A
// left click on a row buys a level for a point; a right click sells back a level bought since the window
// was built. The mouse over a row shows the attribute's help in the help box; over the points line, how to
// spend points. Everything works on the character's stats at once: "skill", "level", "exp" and each
// attribute's stat.
//
// The inventory screen builds it with the shown character's stats and its own help box.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/element.h"
#include "gui/window.h"

class CRichText;
struct TAttributeDesc;
class TStat;
class TStatTracker;

// A line of the window: white text 16 pixels high that takes the mouse over it (edges excluded).
class CSkillTextLine : public CGuiElement, public CMouseTarget {
 public:
  CSkillTextLine();
  const std::string& GetText() const { return text_; }

  void Draw() override;
  void Update(float) override {}
  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  CGuiElement* GetElement() override { return this; }

 protected:
  // The text and the width that follows from it.
  void SetText(std::string text);

 private:
  std::string text_;
};

// The line at the foot: points, level and the experience still needed.
class CSkillPointsLabel : public CSkillTextLine {
 public:
  CSkillPointsLabel(TStat& skill, TStat& exp, TStat& level, CRichText* help);

  // The skill stat's base := points; the text follows.
  void SetPoints(double points);
  TStat& Skill() const { return *skill_; }
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;

 private:
  TStat* skill_;
  TStat* exp_;
  TStat* level_;
  CRichText* help_;
};

// One attribute: its name and level.
class CSkillAttributeRow : public CSkillTextLine {
 public:
  CSkillAttributeRow(TStat& stat, const TAttributeDesc& attribute, CSkillPointsLabel& label, CRichText* help);

  // The level of a stat base: trunc((v - base) / step + 0.5) + 1.
  std::int32_t LevelOf(double v) const;
  // The stat's base := the grid value of that level; the text follows.
  void SetLevel(std::int32_t level);
  std::int32_t GetMinLevel() const { return minLevel_; }
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;

 private:
  void ShowLevel();

  TStat* stat_;
  const TAttributeDesc* attribute_;
  CSkillPointsLabel* label_;
  std::int32_t minLevel_;
  CRichText* help_;
};

class CSkillWindow : public CGuiWindow {
 public:
  // 400 x 270. Runs the level catch-up (exp spent on levels, a point each) and snaps every attribute
  // stat onto its level grid; the levels shown now are the floor a right click cannot go below.
  CSkillWindow(TStatTracker& stats, CRichText* help);
  ~CSkillWindow() override;

  CSkillPointsLabel& PointsLabel() { return label_; }
  const std::vector<CSkillAttributeRow*>& Rows() const { return rows_; }

 private:
  CSkillPointsLabel label_;
  std::vector<CSkillAttributeRow*> rows_;
  [[maybe_unused]] TStatTracker* stats_;  // whose stats the window shows (the rows and label point into it)
};

// A text's width in the window: 9 pixels a character after the first, which takes 16.
float SkillTextWidth(const std::string& text);
