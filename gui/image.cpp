/*
 * Draws a texture as one quad, and a button that carries such an image without listing it as a
 * child, so the button has to draw it itself.
 */
#include "gui/image.h"

#include <GL/gl.h>

#include "platform/texture.h"

void CGuiImage::SetTexCoords(float left, float top, float right, float bottom) {
  leftU = left;
  topV = top;
  rightU = right;
  bottomV = bottom;
}

void CGuiImage::Draw() {
  glEnable(GL_TEXTURE_2D);
  BindTexture(texture);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(leftU, bottomV);
  glVertex2f(0, height);
  glTexCoord2f(rightU, bottomV);
  glVertex2f(width, height);
  glTexCoord2f(rightU, topV);
  glVertex2f(width, 0);
  glTexCoord2f(leftU, topV);
  glVertex2f(0, 0);
  glEnd();
  // Untextured shapes drawn later would otherwise pick up this texture.
  glDisable(GL_TEXTURE_2D);
}

CImageButton::CImageButton() {
  image.SetPosition(4, 4);
  image.SetParent(this);
}

void CImageButton::SetImage(const char* fileName) {
  // The pushed detail covers just this load; the pop restores the setting for later ones.
  CTextureManager::PushDetail(1);
  image.texture = GetTexture(fileName);
  CTextureManager::PopDetail();
}

void CImageButton::Draw() {
  CGuiClickable::Draw();
  glPushMatrix();
  glTranslatef(image.x, image.y, 0);
  image.Draw();
  glPopMatrix();
}
