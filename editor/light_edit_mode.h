#pragma once
// The light mode (F6): places light objects, drags them about, opens the Light Properties dialog for one
// of them, deletes them, and opens the ambient-light dialog through its sun button. New lights take the
// height, range and softness of their lamp from the settings ll_height, ll_range and ll_softness.
//
// Tools: L place (a light at the point where the left button is released), M move (a left press on a
// light grabs it until the button is up, one undo step a grab; a right click opens its properties), T
// delete (the light under the released left button). The move and delete tools pick the first light in
// the world's list whose 2.61 x 3 box holds the point.
#include <array>
#include <cstdint>

#include "editor/edit_mode.h"
#include "editor/toolbar.h"
#include "platform/object_handle.h"

class CLevelObject;
class CLightObject;

class CLightEditMode : public CEditMode {
 public:
  enum Tool : int { kPlace = 0, kMove = 1, kDelete = 2 };
  // Half the width and height of the box in which a light is picked.
  static constexpr float kPickHalfWidth = 0.5f * 2.61f;
  static constexpr float kPickHalfHeight = 0.5f * 3.0f;
  // Placed lights stand on a base this high, their lamp ll_height above the ground.
  static constexpr float kBaseHeight = 4.0f;

  explicit CLightEditMode(CLevelEditor* owner);

  // Builds the tool panel on the first call, then attaches it.
  void Enter() override;
  void Leave() override;
  void MouseInput(const CMouse& mouse, float originX, float originY) override;
  void Draw() override { DrawMouseCursor(); }
  // Turns a click of the sun button into the ambient-light request when nothing else is pending.
  void Update(float dt) override;
  // Ends a grab: the level it was made in may be replaced (undo, redo, new, open) before the button is up.
  void Cancel() override { grabbed.Reset(); }

  // The first light of the world's list whose pick box holds (x, y); null when none does.
  CLightObject* FindLightAt(float x, float y) const;

  int tool = kPlace;
  TRadioToolButton<int> placeButton{&tool, kPlace, 'L'};
  TRadioToolButton<int> moveButton{&tool, kMove, 'M'};
  TRadioToolButton<int> deleteButton{&tool, kDelete, 'T'};
  // Watches the editor's request word: a click made while a dialog is open is dropped.
  CToolbarButton sunButton;
  // The light being dragged; null when none is, and once the light is gone, however it went.
  TObjectRef<CLightObject, CLevelObject> grabbed;
  std::uint8_t built = 0;

 private:
  void Place(float x, float y);
  void Move(const CMouse& mouse, float x, float y);
  void Delete(float x, float y);
  void OpenProperties(CLightObject* light);
  void BuildPanel();
  std::array<CGuiElement*, 4> Controls();
};
