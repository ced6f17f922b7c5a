// Drawing a model in a window: the GL state each draw leaves, the block of display lists and which of its
// lists a pass calls, the reflection pass's threshold, the shadow-volume cache and the strokes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/draw_params.h"
#include "render/outline_effect.h"
#include "tests/render/model_test_support.h"
#include "tests/support/sized_gl_window.h"

namespace {

// A 64 x 64 window looking down -z at a model at the origin through a mirrored box, as the game mirrors
// its picture; lighting on with nothing but the materials' emission.
class ModelDrawTest : public SizedGlWindow {
 protected:
  ModelDrawTest() : SizedGlWindow(64, 64) {}
  void SetUp() override {
    SizedGlWindow::SetUp();
    if (HasFatalFailure()) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(2, -2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float black[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
  }

  // A cube of half size 1 with emission `glow`, and nothing else lit.
  static damtest::Model GlowingCube(float r, float g, float b) {
    damtest::Model m = damtest::Cube(1);
    damtest::Material& mat = m.materials[0];
    for (float* c : {mat.ambient, mat.diffuse, mat.reflection}) c[0] = c[1] = c[2] = 0;
    mat.emission[0] = r;
    mat.emission[1] = g;
    mat.emission[2] = b;
    return m;
  }

  bool Link(const damtest::Model& m) {
    return modeltest::ReadBytes(desc_, damtest::Write(m)) && desc_.Link(&model_);
  }
  void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }
  std::array<int, 4> Centre() { return Pixel(32, 32); }
  static GLint Get(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
  }

  CModelDesc desc_;
  CModel model_;
};

TEST_F(ModelDrawTest, AnUnlinkedModelWritesItsErrorInWhiteAndStillAsksForAPurge) {
  CModel unlinked;
  unlinked.Update(0);
  ASSERT_FALSE(unlinked.IsPurgePending());
  CDrawParams params;
  unlinked.Draw(params);
  EXPECT_TRUE(unlinked.IsPurgePending());
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4);
  EXPECT_EQ(unlinked.GetDrawCountdown(), 1);
}

TEST_F(ModelDrawTest, AModelOfAFileThatFailedDrawsAndCastsNothing) {
  const std::string bytes = damtest::Write(GlowingCube(1, 1, 1));
  ASSERT_FALSE(modeltest::ReadBytes(desc_, bytes.substr(0, bytes.size() - 1)));
  ASSERT_TRUE(desc_.Link(&model_));
  CDrawParams params;
  Clear();
  model_.Draw(params);
  model_.DrawStrokes({0, 0, 5});
  glEnable(GL_STENCIL_TEST);
  model_.DrawShadowVolume({0, 0, 5}, false);
  EXPECT_EQ(Centre(), (std::array<int, 4>{0, 0, 0, 255}));
  ASSERT_EQ(model_.ShadowCache().size(), 1u);
  EXPECT_TRUE(model_.ShadowCache()[0]->geometry.sides.empty());
  EXPECT_TRUE(model_.ShadowCache()[0]->geometry.caps.empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ModelDrawTest, OnePassEndsWithLessOrEqualAndTwoPassesRestoreTheBlend) {
  damtest::Model m = GlowingCube(1, 1, 1);
  damtest::AddMovedFrame(m, 0, 0, 0);
  m.materialLists.push_back(m.materialLists[0]);
  m.frames[1].materialList = 1;
  damtest::AddAnimation(m, "a", {{0, 1}});
  damtest::AddAnimation(m, "b", {{1, 1}});
  ASSERT_TRUE(Link(m));
  CDrawParams params;
  Clear();
  model_.Draw(params);
  EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(Get(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(Centre(), (std::array<int, 4>{255, 255, 255, 255}));

  // Two passes of a half each: a black silhouette, then the passes adding up to the same white.
  model_.BlendAnimation(0, 1, 0);
  model_.BlendAnimation(1, 1, 0);
  model_.Update(0);
  ASSERT_EQ(model_.GetAnimationState().passes.size(), 2u);
  Clear();
  model_.Draw(params);
  EXPECT_EQ(Get(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_TRUE(Near(Centre(), {255, 255, 255, 255}));

  params.additive = true;
  model_.Draw(params);
  EXPECT_EQ(Get(GL_BLEND_DST), GL_ONE);
  model_.keepBlendFunction = true;
  glBlendFunc(GL_ZERO, GL_ONE);
  model_.Draw(params);
  EXPECT_EQ(Get(GL_BLEND_DST), GL_ONE);
  EXPECT_EQ(Get(GL_BLEND_SRC), GL_ZERO);
}

// Frame 0 draws with material list 1, whose two runs follow the three of list 0 in the block.
TEST_F(ModelDrawTest, TheFirstCachedDrawCompilesEveryRunAndAPassCallsItsOwnLists) {
  damtest::Model m = GlowingCube(1, 1, 1);
  m.materials.push_back(m.materials[0]);
  m.materialLists[0] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};  // three runs
  m.materialLists.push_back({1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0});  // two runs
  m.frames[0].materialList = 1;
  damtest::AddAnimation(m, "still", {{0, 1}});
  ASSERT_TRUE(Link(m));
  ASSERT_EQ(desc_.Runs().runCount, 5);
  // Linking draws list 0; the animation's pose draws frame 0's list.
  ASSERT_EQ(model_.GetAnimationState().passes[0].materialList, 0);
  model_.PlayAnimationByName("still", 1, 0);
  desc_.Animate(model_, 0);
  ASSERT_EQ(model_.GetAnimationState().passes[0].materialList, 1);
  model_.renderCountdown = 0;
  CDrawParams params;
  Clear();
  model_.Draw(params);
  ASSERT_TRUE(model_.HasLiveLists());
  EXPECT_EQ(model_.GetCount(), 5);
  const GLuint base = static_cast<GLuint>(model_.GetListBase());
  for (GLuint k = 0; k < 5; ++k) EXPECT_TRUE(glIsList(base + k));
  EXPECT_EQ(Centre()[0], 255);

  // Emptying list 0's lists changes nothing; emptying base + 3 and base + 4 leaves nothing to see.
  auto emptyThenDraw = [&](GLuint from, GLuint to) {
    for (GLuint k = from; k < to; ++k) {
      glNewList(base + k, GL_COMPILE);
      glEndList();
    }
    Clear();
    model_.Draw(params);
    return Centre()[0];
  };
  EXPECT_EQ(emptyThenDraw(0, 3), 255);
  EXPECT_EQ(emptyThenDraw(3, 5), 0);

  // While the pose changes, arrays draw and the block goes.
  model_.renderCountdown = 2;
  Clear();
  model_.Draw(params);
  EXPECT_FALSE(model_.HasLiveLists());
  EXPECT_EQ(Centre()[0], 255);
}

TEST_F(ModelDrawTest, OnlyReflectiveMaterialsGetTheHighlightDraw) {
  damtest::Model m = GlowingCube(0, 0, 0);
  m.materials[0].reflection[0] = 0.001f;
  m.materials[0].reflection[1] = 0.0005f;
  m.materials[0].reflection[2] = 0;
  ASSERT_TRUE(Link(m));
  CTexture* white = CreateAnonymousTexture(4, 4);
  const std::vector<unsigned char> texels(64, 255);
  BindTexture(white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // A light that lights the cube's front, so that the highlight draw (reflection colour as diffuse) shows.
  const float position[4] = {0, 0, 1, 0}, white4[4] = {1, 1, 1, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white4);
  glEnable(GL_LIGHT0);
  CDrawParams params;
  params.highlightTexture = white;
  auto centre = [&] {
    Clear();
    model_.Draw(params);
    return Centre();
  };
  EXPECT_EQ(centre()[0], 0);
  params.overrideSpecular = true;
  params.overrideSpecularColour = {1, 0, 0, 1};
  EXPECT_GT(centre()[0], 200);
  params.specularScale = 0;
  EXPECT_EQ(centre()[0], 0);
  params.specularScale = 1;
  params.highlightTexture = nullptr;
  EXPECT_EQ(centre()[0], 0);
  ReleaseTexture(white->GetName());
}

TEST_F(ModelDrawTest, ShadowVolumesAreCachedPerLightPositionAndMethod) {
  ASSERT_TRUE(Link(GlowingCube(1, 1, 1)));
  glEnable(GL_STENCIL_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  model_.DrawShadowVolume({10, 0, 0}, true);
  ASSERT_EQ(model_.ShadowCache().size(), 1u);
  CShadowVolumeList* first = model_.ShadowCache()[0].get();
  EXPECT_FALSE(first->HasLiveLists());
  EXPECT_FALSE(CDisplayListRegistry::Instance().Contains(first));
  // Within 0.00001 on every axis: the same volume, now compiled and registered.
  model_.DrawShadowVolume({10.000005f, -0.000005f, 0}, true);
  ASSERT_EQ(model_.ShadowCache().size(), 1u);
  EXPECT_TRUE(first->HasLiveLists());
  EXPECT_TRUE(CDisplayListRegistry::Instance().Contains(first));
  // Another method or a light moved by 0.00001: new entries, newest first.
  model_.DrawShadowVolume({10, 0, 0}, false);
  model_.DrawShadowVolume({10, 0.00001f, 0}, true);
  ASSERT_EQ(model_.ShadowCache().size(), 3u);
  EXPECT_EQ(model_.ShadowCache()[2].get(), first);
  EXPECT_FALSE(model_.ShadowCache()[1]->geometry.depthPass);
  EXPECT_EQ(model_.ShadowCache()[1]->geometry.caps.size(), 36u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A volume not drawn between two draws of the model goes at the update after the second draw.
  CDrawParams params;
  model_.Draw(params);
  model_.Update(0);  // all three were used: they stay
  EXPECT_EQ(model_.ShadowCache().size(), 3u);
  model_.DrawShadowVolume({10, 0, 0}, false);
  model_.Draw(params);
  model_.Update(0);
  ASSERT_EQ(model_.ShadowCache().size(), 1u);
  EXPECT_FALSE(model_.ShadowCache()[0]->geometry.depthPass);
  EXPECT_FALSE(CDisplayListRegistry::Instance().Contains(first));

  // A change of pose drops them all.
  model_.localBoxDirty = true;
  model_.UpdateWorldBox();
  EXPECT_TRUE(model_.ShadowCache().empty());
}

// The strokes' vertices as drawn, from GL's feedback buffer: their alphas.
std::vector<float> StrokeAlphas(CModel& model, const CVector3D& eye) {
  std::vector<float> buffer(1 << 16);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  model.DrawStrokes(eye);
  const GLint n = glRenderMode(GL_RENDER);
  std::vector<float> alphas;
  for (GLint i = 0; i < n;) {
    if (buffer[i] != GL_POLYGON_TOKEN) break;
    const int corners = static_cast<int>(buffer[i + 1]);
    i += 2;
    for (int c = 0; c < corners; ++c, i += 7) alphas.push_back(buffer[i + 6]);
  }
  return alphas;
}

TEST_F(ModelDrawTest, StrokesFollowTheSilhouetteAtTheModelsStrokeOpacity) {
  ASSERT_TRUE(Link(GlowingCube(1, 1, 1)));
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  const CVector3D eye(2, 3, 6);
  model_.Update(0);
  model_.Update(0);
  ASSERT_EQ(model_.GetDrawCountdown(), 0);
  const std::vector<float> full = StrokeAlphas(model_, eye);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(model_.GetDrawCountdown(), 2);
  float highest = 0;
  for (float a : full) highest = std::max(highest, a);
  EXPECT_FLOAT_EQ(highest, 1);

  model_.strokeOpacity = 0.5f;
  const std::vector<float> half = StrokeAlphas(model_, eye);
  ASSERT_EQ(half.size(), full.size());
  for (std::size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], full[i] * 0.5f, 1e-3f);

  model_.strokeOpacity = 0;
  model_.Update(0);
  EXPECT_TRUE(StrokeAlphas(model_, eye).empty());
  EXPECT_EQ(model_.GetDrawCountdown(), 1);
}

TEST(OutlinePulse, RisesFromMinusOneToOneInASecondAndJumpsBack) {
  COutlineEffect outline;
  EXPECT_EQ(outline.colour, CColorRGBA(1, 1, 1, 0.06f));
  outline.phase = 0.9f;
  outline.Update(0.3f);
  EXPECT_EQ(outline.phase, -1);
  outline.Update(0.5f);
  EXPECT_EQ(outline.phase, 0);
}

TEST_F(ModelDrawTest, AnOutlineWithoutModelTouchesNothing) {
  COutlineEffect outline;
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ZERO);
  outline.Draw();
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_EQ(Get(GL_BLEND_DST), GL_ZERO);
}

}  // namespace
