#pragma once
// The world's renderer. It owns the level's light manager and three lists of members it does not own
// (renderables, billboards, scene drawables), and once per frame draws them with stencil shadows in a fixed
// sequence: frustum culling; a depth and ambient pass; one additive pass per light in view, with that
// light's shadow volumes counted in the stencil buffer and a spot light's work clipped to its screen
// rectangle; the objects not lit per light, back to front; stroke outlines; billboards, back to front;
// then the scene drawables. It also answers line-of-sight questions against the shadow casters.
//
// The world hands it the camera's modelview matrix (viewMatrix) and its inverse (cameraMatrix) before each
// Draw, copies its gfx_* switches into the option flags every update, and calls Update once per frame
// while the level runs.
#include <vector>

#include "platform/ref_registry.h"
#include "render/billboard.h"
#include "render/convex_hull.h"
#include "render/draw_params.h"
#include "render/light_manager.h"
#include "render/renderable.h"
#include "render/shadow_bounds.h"

class CScene;

// The screen rectangle (x, y, width, height in pixels, from the bottom-left, inside the screen) of a spot
// light's volume corners under the combined projection x view matrix; false when a corner lies at or
// behind the eye plane, where the corners say nothing about the screen: the light then gets no scissor.
bool SpotScissorRect(const std::vector<CVector3D>& corners, const float combined[16], int screenWidth,
                     int screenHeight, int rect[4]);

// The three member lists. Each knows its scene, so a member can name the scene it belongs to.
class CSceneRenderables : public CRefRegistry<CRenderable, CSceneRenderables> {
 public:
  explicit CSceneRenderables(CScene* owner) : scene(owner) {}
  CScene* const scene;
};
class CSceneBillboards : public CRefRegistry<CBillboard, CSceneBillboards> {
 public:
  explicit CSceneBillboards(CScene* owner) : scene(owner) {}
  CScene* const scene;
};
class CSceneDrawables : public CRefRegistry<CSceneDrawable, CSceneDrawables> {
 public:
  explicit CSceneDrawables(CScene* owner) : scene(owner) {}
  CScene* const scene;
};

class CScene {
 public:
  CScene() = default;
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;
  // Members stay alive, detached (renderables first, then billboards, then drawables); the light manager
  // detaches its lights.
  ~CScene();

  // False when already in this scene; a member of another scene leaves that one first.
  bool AddRenderable(CRenderable* renderable);
  bool AddBillboard(CBillboard* billboard);
  bool AddDrawable(CSceneDrawable* drawable);
  // False for null or a member of another scene; otherwise the last member moves into the freed slot.
  bool Unregister(CRenderable* renderable);
  bool UnregisterBillboard(CBillboard* billboard);
  bool UnregisterDrawable(CSceneDrawable* drawable);

  int RenderableCount() const { return renderables_.GetSize(); }
  int BillboardCount() const { return billboards_.GetSize(); }
  int DrawableCount() const { return drawables_.GetSize(); }
  CRenderable* GetRenderable(int i) const { return renderables_.GetMember(i); }
  CBillboard* GetBillboard(int i) const { return billboards_.GetMember(i); }
  CSceneDrawable* GetDrawable(int i) const { return drawables_.GetMember(i); }

  CLightManager& GetLightManager() { return lightManager_; }

  // The lights' update, then every renderable's render countdown lowered while it is 0 or more.
  void Update(float dt);
  // The frame's passes. The caller has the modelview matrix mode current and the camera's projection
  // loaded; afterwards the projection has an infinite far plane and the modelview is the view matrix.
  void Draw();
  // Every renderable of the list drawn once with the ambient light of the light model only.
  void DrawAmbientPass(CDrawParams& params, const std::vector<CRenderable*>& list);
  // True when no shadow-casting renderable outside `ignore` blocks the segment a-b.
  bool LineOfSight(CVector3D a, CVector3D b, const std::vector<CRenderable*>& ignore);

  // The thread CPU time of the renderer's own work in the last Draw (culling, sorting, choosing lights and
  // receivers, building hulls), in milliseconds; measured only while profiling is on.
  void SetProfiling(bool on) { profiling_ = on; }
  double LastCpuMilliseconds() const { return lastCpuMs_; }

  bool lighting = true;
  bool shadows = true;
  bool highlights = true;
  bool outlines = true;

  // Ways of drawing the same picture with less work. Each can be switched off, which draws the frame the
  // plain way: the pixel tests compare the two.
  struct CShortcuts {
    // Each light's work kept to the screen rectangle of the receivers within its reach, each caster's
    // volume to the rectangle of the part of its shadow that can fall on them (none when it cannot), the
    // stencil cleared only where the previous light wrote; a light that reaches nothing costs nothing.
    bool lightRects = true;
    // Both faces of a volume counted in one pass where the driver has separate front and back stencil.
    bool twoSidedStencil = true;
    // A light's highlight texture drawn again only when its light, colour or view changed.
    bool keptHighlights = true;
    // Billboards' lighting state set only when it changes from one draw to the next.
    bool billboardState = true;
  } shortcuts;
  float viewMatrix[16] = {};
  float cameraMatrix[16] = {};  // the world sets it; Draw does not read it

 private:
  friend class CSceneCpuSection;

  void CullAndSort(CDrawParams& params);
  void ChooseLights();
  void LightPass(CLight* light, CDrawParams& params, const float combined[16]);
  void DrawShadowVolume(CRenderable* caster, const CLight* light, bool depthPass);
  // The receivers of the light kept to its reach, their box, and the light's screen rectangle; false when
  // the light can change no pixel.
  bool LimitLightPass(const CLight* light, const float combined[16], bool scissored, const int scissor[4]);
  // The screen rectangle of the part of a caster's shadow that can fall on this light's receivers; empty
  // when none can.
  CScreenRect CasterRect(const CLight* light, CRenderable* caster, const float combined[16]);
  void DrawStrokes();
  void DrawBillboards(CDrawParams& params);

  CLightManager lightManager_;
  CSceneRenderables renderables_{this};
  CSceneBillboards billboards_{this};
  CSceneDrawables drawables_{this};

  // Per-frame work lists, kept between frames so that a frame allocates nothing once warm.
  CConvexHull frustum_;
  CConvexHull nearPyramid_;
  CVector3D eye_;
  std::vector<CRenderable*> litInView_, unlitInView_, outsideView_, receivers_, casters_;
  std::vector<bool> casterDepthPass_;
  std::vector<CScreenRect> casterRects_;
  CScreenRect lightRect_, stencilDirty_;
  // This light's receivers: the box of those that offer no surface box, and those that do (the ground).
  CVector3D plainMin_, plainMax_, reachMin_, reachMax_, receiversMin_, receiversMax_;
  bool hasPlain_ = false;
  std::vector<CRenderable*> surfaceReceivers_;
  std::vector<CVector3D> surfaceBoxes_;  // min and max of each, over all the receivers' box
  std::vector<CBillboard*> billboardsInView_;
  std::vector<CLight*> lightsInView_;

  bool profiling_ = false;
  double cpuSeconds_ = 0;
  double lastCpuMs_ = 0;
};
