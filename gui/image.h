#pragma once
// A texture, or a rectangle cut out of one, stretched over the element's rectangle; and the pressable
// element that carries such an image inside its bevelled box (the editor's tool and palette buttons derive
// from it). Textures belong to the texture manager: neither element releases one.
#include "gui/clickable.h"
#include "gui/element.h"

class CTexture;

class CGuiImage : public CGuiElement {
 public:
  CGuiImage() = default;

  void SetTexCoords(float leftU, float topV, float rightU, float bottomV);
  // One textured quad over (0, 0)..(width, height) in white; null binds texture 0.
  void Draw() override;
  void Update(float) override {}

  CTexture* texture = nullptr;
  float leftU = 0, topV = 0, rightU = 0, bottomV = 0;
};

class CImageButton : public CGuiClickable {
 public:
  // The image sits at (4, 4); its size, texture rectangle and texture, and the button's size, are the
  // deriving class's to set.
  CImageButton();

  // The file at full size whatever the texture detail setting (a texture already held is returned as it
  // was loaded); null when it cannot be loaded.
  void SetImage(const char* fileName);

  // The bevelled box, then the image at its place.
  void Draw() override;

  CGuiImage image;
};
