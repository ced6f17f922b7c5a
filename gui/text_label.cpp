/*
 * Sizes a label to its character count and prints it over its shadow, scaling from 16-pixel
 * glyphs.
 */
#include "gui/text_label.h"

#include <GL/gl.h>

#include "platform/font.h"

void CTextLabel::SetText(const char* text) {
  text_ = text != nullptr ? text : "";
  hasText_ = true;
  // At size 32, five characters give 32 / 16 * 9 * 5 = 90.
  width = size / 16 * 9 * static_cast<float>(text_.size());
  height = size;
}

void CTextLabel::Draw() {
  if (!hasText_) return;
  const bool scaled = size != 16;
  if (scaled) {
    glPushMatrix();
    glScalef(size / 16, size / 16, 1);
  }
  if (shadow) {
    glColor4f(0, 0, 0, 0.5f);
    FontPrint(1, 1, 1, text_.c_str());
  }
  color.Apply();
  FontPrint(0, 0, 1, text_.c_str());
  if (scaled) glPopMatrix();
}
