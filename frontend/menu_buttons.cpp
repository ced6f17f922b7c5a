/*
 * Passes button clicks to the mode manager as requests, and draws and updates the manager's
 * backdrop for the menu screens.
 */
#include "frontend/menu_buttons.h"

#include <GL/gl.h>

#include "frontend/game_mode_manager.h"
#include "platform/camera.h"
#include "platform/draw_list.h"

void CMenuButton::Push(CGameMode* mode) const {
  if (manager_ == nullptr) {
    delete mode;
    return;
  }
  // The mode gets its manager before the push is filed, so it is already set when the mode begins.
  mode->SetManager(manager_);
  manager_->RequestPush(mode);
}

void CBackButton::OnClick() {
  if (manager_ != nullptr) manager_->RequestPop();
}

bool CMenuScreenMode::Draw() {
  if (manager_ == nullptr) return true;
  CCamera3D::PushMatrices();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  CDrawList list;
  manager_->Backdrop().AddDrawables(list);
  list.Sort();
  list.DrawAll();
  CCamera3D::PopMatrices();
  return true;
}

bool CMenuScreenMode::Update(float dt) {
  if (manager_ != nullptr) manager_->Backdrop().Update(dt);
  return true;
}
