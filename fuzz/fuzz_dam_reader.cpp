// Reads arbitrary bytes as a model file. A file the reader refuses leaves the description empty; one it
// takes must be safe to use whole: a model links to it, blends every animation through several steps,
// answers bounds and hit tests, and finds silhouettes and shadow volumes from several points. No GL.
// Headless: boxes are recorded, and the record and the terminal's memory of causes are cleared after each
// input. Texture names are plain relative names (the reader refuses others), so they open files of the
// working folder at most; any texture loaded is released again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/message_box.h"
#include "platform/texture.h"
#include "render/model/model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CModelDesc desc;
  if (!desc.Read(in)) {
    if (!desc.frames.empty() || !desc.triangles.corners.empty() || !desc.animations.empty()) std::abort();
  } else {
    CModel model;
    model.scale = 1.5f;
    if (!desc.Link(&model)) std::abort();
    const int tracks = static_cast<int>(desc.animations.size());
    for (int i = 0; i < tracks; ++i) model.BlendAnimation(i, static_cast<float>(i + 1), i % 2 ? 0.3f : 0);
    for (int step = 0; step < 4; ++step) {
      desc.Animate(model, 0.37f);
      if (tracks > 0) model.SetAnimationTime(step % tracks, 0.9f, step % 2 == 0);
    }
    CVector3D min, max;
    model.GetLocalBounds(min, max);
    model.IntersectsSegment({-5, -5, -5}, {5, 5, 5});
    model.RayHitDistance({0, -10, 0}, {0, 1, 0});
    std::vector<float> facing, alphas;
    std::vector<std::uint32_t> edges;
    for (const CVector3D& p : {CVector3D(10, 0, 0), CVector3D(0, 0, 0), CVector3D(-3, 7, 2)}) {
      model.FindSilhouetteEdges(p, facing, edges, alphas, 0.11f);
      if (alphas.size() != edges.size()) std::abort();
      alphas.clear();
      for (bool depthPass : {true, false}) {
        CShadowVolumeGeometry g;
        g.lightPosition = p;
        g.depthPass = depthPass;
        model.BuildShadowVolume(g);
        if (g.sides.size() % 4 != 0 || (!depthPass && g.caps.size() != desc.triangles.corners.size())) std::abort();
      }
    }
    for (const CMaterial& m : desc.materials)
      if (m.texture != nullptr) ReleaseTexture(m.texture->GetName());
  }
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
