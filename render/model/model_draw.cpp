// Drawing a model: one pass per frame pass, each drawing every triangle once in runs of one material,
// from vertex arrays while the pose changes and from display lists once it stands still.
#include <GL/gl.h>

#include "platform/message_box.h"
#include "render/draw_params.h"
#include "render/model/model.h"

static_assert(sizeof(CVector3D) == 3 * sizeof(float), "vertex arrays point straight into the pose");

namespace {

void EnableArrays(const CVertexList& vertices, const std::vector<float>& texCoords) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices.positions.data());
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
  glNormalPointer(GL_FLOAT, 0, vertices.normals.data());
}

void DisableArrays() {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

void SphereMapping(bool on) {
  if (on) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  } else {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
}

// Whether a material gets the sphere-mapped highlight draw.
bool Reflects(const CMaterial& m, const CDrawParams& params) {
  return params.overrideSpecular || m.specular.r + m.specular.g + m.specular.b >= 0.002f;
}

bool HighlightPass(const CDrawParams& params) {
  return params.highlightTexture != nullptr && params.specularScale > 0;
}

// The runs of one material list, each with its material, then the sphere-mapped highlight of the runs
// whose material reflects; drawRun(n) sends run n's triangles.
template <class DrawRun>
void DrawRuns(const std::vector<CMaterial>& materials, const std::vector<std::uint32_t>& values,
              const CDrawParams& params, DrawRun drawRun) {
  for (std::size_t n = 0; n < values.size(); ++n) {
    materials[values[n]].Apply(nullptr, 0, params);
    drawRun(n);
  }
  if (!HighlightPass(params)) return;
  glPushAttrib(GL_TEXTURE_BIT);
  SphereMapping(true);
  for (std::size_t n = 0; n < values.size(); ++n) {
    const CMaterial& m = materials[values[n]];
    if (!Reflects(m, params)) continue;
    m.Apply(nullptr, 1, params);
    drawRun(n);
  }
  glPopAttrib();
}

// Run n's triangles of a material list whose runs begin at `starts`; nothing for an empty run.
void DrawRunElements(const std::vector<std::uint32_t>& corners, const std::vector<std::uint32_t>& starts,
                     std::size_t n, std::size_t triangleCount) {
  const std::size_t end = n + 1 < starts.size() ? starts[n + 1] : triangleCount;
  if (end <= starts[n]) return;
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * (end - starts[n])), GL_UNSIGNED_INT,
                 corners.data() + 3 * static_cast<std::size_t>(starts[n]));
}

}  // namespace

void CModel::Draw(CDrawParams& params) {
  if (desc_ != nullptr) {
    desc_->Draw(*this, params);
    drawCountdown_ = 2;
  } else if (!unlinkedReported_) {
    // A model with no description (a character whose file named none that loaded) has nothing to show:
    // text written here would lie on the ground under the world's matrix, letters many units tall across
    // the view. It is said once, where the program's other reports go, and other such models are counted.
    LogLineOnce("MODEL DRAWING ERROR: Model not linked to Desc.");
    unlinkedReported_ = true;
  }
  purgePending_ = true;
}

void CModel::BuildFrameLists(int& listBase, int& listCount) {
  if (desc_ != nullptr) desc_->BuildDisplayLists(vertices_, listBase, listCount);
}

void CModelDesc::Draw(CModel& model, CDrawParams& params) {
  const std::vector<CFramePass>& passes = model.animation_.passes;
  if (passes.empty()) return;
  const bool keepBlend = model.keepBlendFunction;
  if (!keepBlend) glBlendFunc(GL_SRC_ALPHA, params.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  const float opacity = params.alphaScale;
  const bool cached = model.renderCountdown <= 0;

  if (passes.size() >= 2 && !params.additive) {
    // A black silhouette first, so that the passes that follow add up to the blended picture. It is drawn
    // with the same geometry calls as the passes, so their depths match it exactly.
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    if (!keepBlend) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, opacity);
    const int list = passes[0].materialList;
    if (cached) {
      if (!model.HasLiveLists()) model.Rebuild();
      const int base = model.GetListBase() + runs_.offsets[static_cast<std::size_t>(list)];
      for (std::size_t n = 0; n < runs_.values[static_cast<std::size_t>(list)].size(); ++n)
        glCallList(static_cast<GLuint>(base) + static_cast<GLuint>(n));
    } else {
      EnableArrays(model.vertices_, texCoords);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.corners.size()), GL_UNSIGNED_INT,
                     triangles.corners.data());
      DisableArrays();
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    if (!keepBlend) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  }

  if (model.sphereMap) SphereMapping(true);
  CDrawParams pass = params;
  for (const CFramePass& p : passes) {
    pass.alphaScale = p.weight * opacity;
    if (cached) {
      DrawRunsCached(model, p.materialList, pass);
    } else {
      DrawRunsImmediate(model.vertices_, p.materialList, pass);
      model.DeleteLists();
    }
    glDepthFunc(GL_EQUAL);
  }
  if (model.sphereMap) SphereMapping(false);
  if (passes.size() >= 2 && !params.additive && !keepBlend) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);
}

void CModelDesc::DrawRunsCached(CDisplayList& part, int materialList, const CDrawParams& params) {
  const std::size_t l = static_cast<std::size_t>(materialList);
  const std::vector<std::uint32_t>& values = runs_.values[l];
  const GLuint offset = static_cast<GLuint>(runs_.offsets[l]);
  DrawRuns(materials, values, params, [&part, offset](std::size_t n) {
    if (!part.HasLiveLists()) part.Rebuild();
    glCallList(static_cast<GLuint>(part.GetListBase()) + offset + static_cast<GLuint>(n));
  });
}

void CModelDesc::DrawRunsImmediate(const CVertexList& vertices, int materialList, const CDrawParams& params) {
  const std::size_t l = static_cast<std::size_t>(materialList);
  const std::vector<std::uint32_t>& values = runs_.values[l];
  const std::vector<std::uint32_t>& starts = runs_.starts[l];
  const std::size_t triangleCount = TriangleCount();
  EnableArrays(vertices, texCoords);
  DrawRuns(materials, values, params,
           [&](std::size_t n) { DrawRunElements(triangles.corners, starts, n, triangleCount); });
  DisableArrays();
}

void CModelDesc::BuildDisplayLists(const CVertexList& vertices, int& listBase, int& listCount) {
  listCount = runs_.runCount;
  listBase = listCount > 0 ? static_cast<int>(glGenLists(listCount)) : 0;
  if (listBase == 0) {
    listCount = 0;
    return;
  }
  const std::size_t triangleCount = TriangleCount();
  EnableArrays(vertices, texCoords);
  GLuint list = static_cast<GLuint>(listBase);
  for (const std::vector<std::uint32_t>& starts : runs_.starts) {
    for (std::size_t n = 0; n < starts.size(); ++n, ++list) {
      glNewList(list, GL_COMPILE);
      DrawRunElements(triangles.corners, starts, n, triangleCount);
      glEndList();
    }
  }
  DisableArrays();
}
