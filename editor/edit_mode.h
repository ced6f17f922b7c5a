#pragma once
// What every edit mode of the level editor is, and the small parts the modes share: the radio tool
// buttons that pick a mode's tool (or, in the editor's mode column, the mode itself), and the rubber-band
// selection box of the obstacle and region modes.
//
// The editor drives the active mode: Enter when it becomes active, Leave (after Cancel) when another one
// does, MouseInput in the frames in which no editor control took the mouse, Draw after the world with the
// world camera still set, Update while no request is pending, and Cancel before most toolbar commands to
// abandon a half-done tool operation. Every slot does nothing here.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "gui/color.h"
#include "gui/image.h"
#include "platform/keyboard.h"

class CLevelEditor;
class CMouse;

class CEditMode {
 public:
  explicit CEditMode(CLevelEditor* owner) : editor(owner) {}
  virtual ~CEditMode() = default;
  CEditMode(const CEditMode&) = delete;
  CEditMode& operator=(const CEditMode&) = delete;

  virtual void Enter() {}
  virtual void Leave() {}
  virtual void MouseInput(const CMouse& mouse, float originX, float originY) {}
  virtual void Draw() {}
  virtual void Update(float dt) {}
  virtual void Cancel() {}

  // The cursor column of a mode on the ground point under the mouse: by default the usual translucent blue
  // one of radius 0.25.
  void DrawMouseCursor(float radius = 0.25f, const CColorRGBA& colour = CColorRGBA{0.2f, 0.2f, 1.0f, 0.2f}) const;
  // The ground point under the mouse.
  float MouseGroundX() const;
  float MouseGroundY() const;

  // A tool panel's control: a 40 x 40 icon button at (x, 0) showing path_level_editor + icon.
  static void PlacePanelButton(CImageButton& button, const char* icon, float x);
  // Each control joins (or leaves) the editor's container unless it is already there (or not there).
  void AttachPanel(std::span<CGuiElement* const> controls) const;
  void DetachPanel(std::span<CGuiElement* const> controls) const;
  void AttachPanel(std::initializer_list<CGuiElement*> controls) const { AttachPanel(Span(controls)); }
  void DetachPanel(std::initializer_list<CGuiElement*> controls) const { DetachPanel(Span(controls)); }

  CLevelEditor* editor;

 private:
  static std::span<CGuiElement* const> Span(std::initializer_list<CGuiElement*> list) {
    return {list.begin(), list.size()};
  }
};

// A tool button of a radio group: a click (or its key, pressed with Ctrl up while the button is attached
// and updated) stores its value in the group variable, and the button whose value the variable holds shows
// sunk. Of the group's keys struck within one frame, the one struck last picks, whatever the order in which
// the buttons are updated.
template <class T>
class TRadioToolButton : public CImageButton {
 public:
  TRadioToolButton() { Members().push_back(this); }
  TRadioToolButton(T* groupVariable, T buttonValue, std::uint8_t hotKey)
      : group(groupVariable), value(buttonValue), key(hotKey) {
    Members().push_back(this);
  }
  ~TRadioToolButton() override { std::erase(Members(), this); }
  TRadioToolButton(const TRadioToolButton&) = delete;
  TRadioToolButton& operator=(const TRadioToolButton&) = delete;

  void OnClick() override {
    if (group != nullptr) *group = value;
    SetPressed(true);
  }
  void Update(float dt) override {
    CGuiClickable::Update(dt);
    if (KeyPicks()) OnClick();
    if (group != nullptr && *group == value) SetPressed(true);
  }

  T* group = nullptr;
  T value{};
  // 0: no key.
  std::uint8_t key = 0;

 private:
  // The buttons in being, to find those of one group.
  static std::vector<TRadioToolButton*>& Members() {
    static std::vector<TRadioToolButton*> members;
    return members;
  }
  // Its key pressed this frame, and no key of another button of the group struck after it.
  bool KeyPicks() const {
    const CKeyboard& keys = Keyboard();
    if (key == 0 || !keys.IsHotKeyPressed(key)) return false;
    const int order = keys.LastPressOrder(key);
    for (const TRadioToolButton* other : Members())
      if (other != this && group != nullptr && other->group == group && other->key != 0 && other->key != key &&
          keys.IsHotKeyPressed(other->key) && keys.LastPressOrder(other->key) > order)
        return false;
    return true;
  }
};

// The rubber band of a drag on the ground plane, in world units.
struct CSelectionBox {
  // Starts a box of 0.05 x 0.05 at the point, unless one is already being dragged.
  void Begin(float x, float y);
  // Stretches the box from its anchor to the point while it is active.
  void Update(float x, float y);
  // A closed white loop of width 2 around the box on the plane z = groundLevel, over whatever is drawn
  // there (the editor takes the mouse point on the ground level it looks at, not at z = 0).
  void Draw(float groundLevel = 0) const;

  std::uint8_t active = 0;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  float anchorX = 0, anchorY = 0;
};
