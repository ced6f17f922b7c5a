#pragma once
// The lights of one scene (or of one lit sprite, or of a small GUI view with a light of its own), and the
// GL lighting state they decide: lighting on or off, the ambient light of the light model with timed fades
// between colours, and which lights GL uses for each drawn object. GL offers eight lights; the manager
// picks for every object the lights that reach it most strongly and programs at most maxLights of them on
// GL_LIGHT0 upwards, switching the rest off.
//
// The manager never owns its lights: deleting a light takes it out, deleting the manager detaches them.
#include <utility>
#include <vector>

#include "gui/color.h"
#include "platform/ref_registry.h"
#include "platform/vector3d.h"
#include "render/light.h"

class CTexture;

class CLightManager : public CRefRegistry<CLight, CLightManager> {
 public:
  static constexpr int kGlLights = 8;

  CLightManager() = default;
  CLightManager(const CLightManager&) = delete;
  CLightManager& operator=(const CLightManager&) = delete;
  // Releases the highlight textures made; the lights are detached, not deleted.
  ~CLightManager() override;

  // Lists the light here, taking it out of the manager it was in; nothing when it is already listed here.
  void AddLight(CLight* light);
  bool RemoveLight(CLight* light) { return Remove(light); }
  int LightCount() const { return GetSize(); }
  CLight* GetLight(int i) const { return GetMember(i); }

  // On enables GL_LIGHTING and GL_COLOR_MATERIAL, off disables both.
  void SetLighting(bool on);
  bool IsLightingOn() const { return lightingOn_; }

  // With fadeSeconds above 0, fades from the colour of this moment to c over that time (carried by
  // Update); otherwise sets c at once.
  void SetAmbient(const CColorRGBA& c, float fadeSeconds);
  // Applies the light model's ambient again only when the value changes.
  void SetAmbientEnabled(bool on);
  bool IsAmbientEnabled() const { return ambientEnabled_; }
  CColorRGBA GetAmbient() const;
  bool IsFading() const { return fadeDuration_ > 0; }
  // GL_LIGHT_MODEL_AMBIENT := the ambient colour (alpha 1), or black while the ambient is disabled.
  void ApplyAmbient() const;

  // Programs the GL lights for an object bounded by the sphere: the most influential maxLights lights
  // that reach it, strongest first when more reach it; every other GL light is switched off.
  void ApplyLights(const CVector3D& centre, float radius);
  // The one light on GL_LIGHT0 and the others off, when it reaches the sphere; else false and nothing
  // changes. The light need not be listed here.
  bool ApplySingleLight(CLight* light, const CVector3D& centre, float radius);

  int GetMaxLights() const { return maxLights_; }
  void SetMaxLights(int count) { maxLights_ = count; }

  // The light's highlight map for a shiny object at `point`, in the manager's one 256 x 256 texture
  // (made on first use, redrawn each call); null for a null light or a highlight colour too dark to show.
  // Kept: each light has a texture of its own, drawn again only when what the picture is made of changed
  // (the view, the point, the light's place and highlight colour, a new GL context).
  CTexture* RenderHighlight(CLight* light, const float modelview[16], const CVector3D& point, bool kept = false);
  CTexture* GetHighlightTexture() const { return highlightTexture_; }

  // Advances the ambient fade, then updates every light in list order.
  void Update(float dt);

 private:
  bool lightingOn_ = false;
  CColorRGBA ambientStart_{0.2f, 0.2f, 0.2f, 1.0f};
  CColorRGBA ambientTarget_{0.2f, 0.2f, 0.2f, 1.0f};
  float fadeElapsed_ = 0;
  float fadeDuration_ = -1.0f;
  float fadeFraction_ = 0;
  bool ambientEnabled_ = true;
  int maxLights_ = kGlLights;
  CTexture* highlightTexture_ = nullptr;
  // The kept highlight maps, one per light, with what each was drawn from.
  struct CKeptHighlight {
    const CLight* light = nullptr;
    CTexture* texture = nullptr;
    float modelview[16] = {};
    CVector3D point, position;
    CColorRGBA colour;
    unsigned generation = 0;
  };
  CKeptHighlight* KeptHighlight(const CLight* light);
  std::vector<CKeptHighlight> keptHighlights_;
  // Reused by every ApplyLights call, so choosing lights per object allocates nothing once warm.
  std::vector<std::pair<CLight*, float>> reaching_;
};
