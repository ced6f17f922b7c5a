#pragma once
// One drawable instance of a model description. The scene culls, draws and shadows it as any renderable;
// it owns what differs between instances: the current pose (blended from key frames and scaled), one
// playback track per animation of its description, the frame passes of its next draw, its compiled
// display lists (a registered display-list object, so the lists come back after the window is made
// again) and its cache of shadow volumes.
//
// Animation runs only while the model is being drawn: every draw, shadow-volume draw and stroke draw sets
// its draw countdown to 2, and each Update lowers it; at 0 the tracks freeze. The renderable's
// renderCountdown is the model's change countdown: 2 whenever the pose changes, lowered by each scene
// update; while it is above 0 the model draws from vertex arrays, afterwards from display lists.
//
// Driving it (characters, items, obstacles, skill objects):
//   model.PlayAnimationByName("runf", 1, 0.25f);  // fade the run in over a quarter second
//   model.BlendAnimation(idle, 0, 0.25f);           // and the idle out
//   model.Update(dt);                               // once per world update
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_list.h"
#include "render/model/model_desc.h"
#include "render/model/shadow_volume.h"
#include "render/renderable.h"

struct CAnimationTrack {
  float speed = 1;   // 1 = real time
  float time = 0;    // position in the animation, 0..1
  float weight = 0;  // current blend weight
  float target = 0;  // the weight it moves towards
  float rate = 0;    // weight change per second while it moves
};

// One draw pass: the triangles with one material list, at a weight.
struct CFramePass {
  std::int32_t materialList = 0;
  float weight = 0;
};

struct CModelAnimationState {
  std::vector<int> active;  // track indices, each once, in the order they became active
  std::vector<CAnimationTrack> tracks;
  std::vector<CFramePass> passes;
};

class CModel : public CRenderable, public CDisplayList {
 public:
  CModel() = default;
  ~CModel() override;

  // Renderable slots. A plain model is drawn at the origin of its caller's transform (identity matrix);
  // derived models supply their own matrix. An unlinked model draws nothing (said once on stderr).
  void Draw(CDrawParams& params) override;
  void DrawStrokes(CVector3D eye) override;
  void DrawShadowVolume(CVector3D light, bool depthPass) override;
  const float* CalcMatrix(float scratch[16]) override;
  // The box of the current positions. Asked for only after the pose changed, so it also drops the
  // cached shadow volumes and the compiled lists.
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override;

  // Display-list slot: compiles the current pose (nothing while unlinked).
  void Build(int& listBase, int& listCount) override { BuildFrameLists(listBase, listCount); }
  void BuildFrameLists(int& listBase, int& listCount);

  // Animation control. Indices are the description's animation order; -1 names none.
  int GetAnimationIndex(const std::string& name) const;
  // Fades track i to weight w over `fade` seconds (at once below 0.0001 s); w <= 0 fades it out, and at
  // once removes it from the active tracks. False for an index out of range.
  bool BlendAnimation(int index, float weight, float fade);
  bool PlayAnimationByName(const std::string& name, float weight, float fade);
  bool SetAnimationSpeed(int index, float speed);
  // -1 when unlinked or out of range; seconds unless normalised (0..1).
  float GetAnimationTime(int index, bool normalised) const;
  // Clamped to 0..1 after conversion from seconds (NaN becomes 0); weights and active tracks stay.
  bool SetAnimationTime(int index, float time, bool normalised);

  // Once per world update: animates while recently drawn, lowers the draw countdown, and after a draw
  // drops the cached shadow volumes not used since the previous such update.
  void Update(float dt);

  // The least t >= 0 at which origin + t direction meets a triangle (in units of direction), or -1.
  float RayHitDistance(const CVector3D& origin, const CVector3D& direction) const;

  // Silhouette edges as seen from `point` (object space): facing[i] is negative for triangles turned
  // towards it; edges receive vertex index pairs. With softness > 0 near-silhouette edges come too, and
  // alphas receive a fade per edge end (appended, never cleared). Nothing while unlinked.
  void FindSilhouetteEdges(const CVector3D& point, std::vector<float>& facing, std::vector<std::uint32_t>& edges,
                           std::vector<float>& alphas, float softness) const;
  // Sides (and for depth-fail counting, caps) of the volume for the geometry's light position.
  void BuildShadowVolume(CShadowVolumeGeometry& geometry) const;
  // Both stencil passes of a built volume.
  static void DrawShadowGeometry(const CShadowVolumeGeometry& geometry);
  // The width of the strokes of a model with this world box: grows with the box, at most 0.3.
  static float StrokeSize(const CVector3D& worldMin, const CVector3D& worldMax);

  CModelDesc* GetDesc() const { return desc_; }
  bool IsLinked() const { return desc_ != nullptr; }
  // Whether a draw has said that this model has no description (once for each model).
  bool UnlinkedReported() const { return unlinkedReported_; }
  const CVertexList& GetVertices() const { return vertices_; }
  // The current pose replaced (a deformed shape of it); the caller keeps the count and marks the boxes.
  void SetVertices(const CVertexList& vertices) { vertices_ = vertices; }
  const CModelAnimationState& GetAnimationState() const { return animation_; }
  int GetDrawCountdown() const { return drawCountdown_; }
  bool IsPurgePending() const { return purgePending_; }
  // The cached shadow volumes, newest first.
  const std::vector<std::unique_ptr<CShadowVolumeList>>& ShadowCache() const { return shadowCache_; }

  // A new scale: the pose's positions are multiplied by new / old (left alone when that is not a finite
  // number), the box and matrix go stale and the model counts as just drawn.
  void SetScale(float newScale);

  bool keepBlendFunction = false;  // the caller sets the blend function
  float scale = 1;                 // applied to positions (not normals) of the pose
  float strokeOpacity = 1;         // strokes are drawn while above 0
  bool sphereMap = false;          // every pass sphere-mapped

 private:
  friend class CModelDesc;

  void ClearShadowCache();
  void PurgeShadowCache();
  // A cache entry's lists deleted and the entry out of the display-list registry, kept for reuse.
  void RetireVolume(std::unique_ptr<CShadowVolumeList> entry);

  std::vector<std::unique_ptr<CShadowVolumeList>> shadowCache_;
  std::vector<std::unique_ptr<CShadowVolumeList>> spareVolumes_;  // dropped entries, kept for reuse
  std::int32_t drawCountdown_ = 2;
  bool purgePending_ = true;
  bool unlinkedReported_ = false;  // an unlinked draw has been reported
  CModelDesc* desc_ = nullptr;
  CVertexList vertices_;
  CModelAnimationState animation_;
  // Work lists of the silhouette searches, kept so that a frame allocates nothing once warm.
  mutable std::vector<float> facing_;
  mutable std::vector<std::uint32_t> edges_;
  mutable std::vector<float> alphas_;
};
