// Model instances without drawing: linking, tracks and their fades, the blend of key frames, the key walk,
// pass merging, animation that stops when the model is not drawn, bounds and hit tests, silhouettes and
// shadow-volume geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <set>

#include "tests/render/model_test_support.h"
#include "tests/render/render_test_util.h"

namespace {

using rtest::ExpectVec;

// A cube (frame 0) and the same cube moved 4 along x (frame 1), read from its file.
class LinkedCube : public ::testing::Test {
 protected:
  void Load(const damtest::Model& m) {
    ASSERT_TRUE(modeltest::ReadBytes(desc_, damtest::Write(m)));
    ASSERT_TRUE(desc_.Link(&model_));
  }
  static damtest::Model TwoFrames() {
    damtest::Model m = damtest::Cube(1);
    damtest::AddMovedFrame(m, 4, 0, 0);
    return m;
  }
  // Vertex 0's x, which says where between the frames the pose lies (1 in frame 0, 5 in frame 1).
  float PoseX() const { return model_.GetVertices().positions[0].x; }

  CModelDesc desc_;
  CModel model_;
};

TEST_F(LinkedCube, LinkCopiesTheFirstFrameScaledAndStartsEveryTrackAtRest) {
  damtest::Model m = TwoFrames();
  m.castShadowByte = '0';
  damtest::AddAnimation(m, "a", {{0, 1}});
  damtest::AddAnimation(m, "b", {{1, 1}});
  ASSERT_TRUE(modeltest::ReadBytes(desc_, damtest::Write(m)));
  model_.scale = 2;
  model_.renderCountdown = -1;
  ASSERT_TRUE(desc_.Link(&model_));
  ExpectVec(model_.GetVertices().positions[0], {2, -2, -2});
  ExpectVec(model_.GetVertices().normals[0], {1, 0, 0});
  EXPECT_FALSE(model_.castsShadows);
  EXPECT_EQ(model_.renderCountdown, 2);
  EXPECT_TRUE(model_.localBoxDirty && model_.worldBoxDirty);
  const CModelAnimationState& state = model_.GetAnimationState();
  ASSERT_EQ(state.tracks.size(), 2u);
  EXPECT_EQ(state.tracks[1].speed, 1);
  EXPECT_EQ(state.tracks[1].weight, 0);
  EXPECT_TRUE(state.active.empty());
  ASSERT_EQ(state.passes.size(), 1u);
  EXPECT_EQ(state.passes[0].materialList, 0);
  EXPECT_EQ(state.passes[0].weight, 1);
  EXPECT_TRUE(CDisplayListRegistry::Instance().Contains(&model_));
  EXPECT_FALSE(desc_.Link(&model_));
  EXPECT_EQ(desc_.LinkedModels(), std::vector<CModel*>{&model_});

  // Linking elsewhere leaves the first description; unlinking leaves the registry.
  CModelDesc other;
  ASSERT_TRUE(modeltest::ReadBytes(other, damtest::Write(damtest::Cube(3))));
  ASSERT_TRUE(other.Link(&model_));
  EXPECT_TRUE(desc_.LinkedModels().empty());
  EXPECT_EQ(model_.GetDesc(), &other);
  EXPECT_FALSE(desc_.Unlink(&model_));
  EXPECT_TRUE(other.Unlink(&model_));
  EXPECT_FALSE(CDisplayListRegistry::Instance().Contains(&model_));
  EXPECT_EQ(model_.GetAnimationIndex("a"), -1);
}

TEST_F(LinkedCube, TracksOfWeightsOneAndThreeGiveAQuarterAndThreeQuarters) {
  damtest::Model m = TwoFrames();
  damtest::AddAnimation(m, "still", {{0, 1}});
  damtest::AddAnimation(m, "moved", {{1, 1}});
  Load(m);
  ASSERT_TRUE(model_.PlayAnimationByName("still", 1, 0));
  ASSERT_TRUE(model_.BlendAnimation(model_.GetAnimationIndex("moved"), 3, 0));
  EXPECT_FALSE(model_.PlayAnimationByName("nothing", 1, 0));
  model_.renderCountdown = 0;
  model_.Update(0.1f);
  EXPECT_NEAR(PoseX(), 1 + 0.75f * 4, 1e-6f);
  ExpectVec(model_.GetVertices().normals[0], {1, 0, 0});
  // One material list: one pass, the weights merged; the pose changed, so arrays draw it for two updates.
  ASSERT_EQ(model_.GetAnimationState().passes.size(), 1u);
  EXPECT_FLOAT_EQ(model_.GetAnimationState().passes[0].weight, 1);
  EXPECT_EQ(model_.renderCountdown, 2);
  EXPECT_FALSE(model_.worldBoxDirty);
  EXPECT_FLOAT_EQ(model_.worldMax.x, 4);
}

TEST_F(LinkedCube, TheKeyWalkBlendsTheKeyOfTheTimeWithTheNext) {
  damtest::Model m = TwoFrames();
  damtest::AddAnimation(m, "walk", {{0, 0.5f}, {1, 0.5f}});
  Load(m);
  model_.PlayAnimationByName("walk", 1, 0);
  // At 0.75 of one second: a quarter second into the second key, half way back to the first.
  ASSERT_TRUE(model_.SetAnimationTime(0, 0.75f, true));
  desc_.Animate(model_, 0);
  EXPECT_FLOAT_EQ(PoseX(), 3);
  ASSERT_TRUE(model_.SetAnimationTime(0, 0.125f, false));
  desc_.Animate(model_, 0);
  EXPECT_FLOAT_EQ(PoseX(), 2);  // a quarter of the way to the second key
  model_.scale = 2;
  ASSERT_TRUE(model_.SetAnimationTime(0, 0.5f, true));
  desc_.Animate(model_, 0);
  EXPECT_FLOAT_EQ(PoseX(), 10);  // the second key's frame, scaled
}

TEST_F(LinkedCube, TimeLoopsAndFreezesWhenTheModelIsNotDrawn) {
  damtest::Model m = TwoFrames();
  damtest::AddAnimation(m, "walk", {{0, 1}, {1, 1}});
  Load(m);
  model_.PlayAnimationByName("walk", 1, 0);
  model_.SetAnimationTime(0, 0.9f, true);
  model_.Update(0.4f);
  EXPECT_NEAR(model_.GetAnimationTime(0, true), 0.1f, 1e-6f);
  EXPECT_NEAR(model_.GetAnimationTime(0, false), 0.2f, 1e-6f);
  model_.Update(0.4f);
  EXPECT_NEAR(model_.GetAnimationTime(0, true), 0.3f, 1e-6f);
  EXPECT_EQ(model_.GetDrawCountdown(), 0);
  model_.Update(0.4f);  // neither drawn, nor shadowed, nor stroked for two updates
  EXPECT_NEAR(model_.GetAnimationTime(0, true), 0.3f, 1e-6f);
}

TEST_F(LinkedCube, FadesReachTheirTargetAndFadedOutTracksLeave) {
  damtest::Model m = TwoFrames();
  damtest::AddAnimation(m, "a", {{0, 1}});
  damtest::AddAnimation(m, "b", {{1, 1}});
  Load(m);
  const CModelAnimationState& state = model_.GetAnimationState();
  ASSERT_TRUE(model_.BlendAnimation(0, 1, 0.25f));
  ASSERT_TRUE(model_.BlendAnimation(0, 1, 0.25f));
  EXPECT_EQ(state.active, std::vector<int>{0});
  desc_.Animate(model_, 0.1f);
  EXPECT_FLOAT_EQ(state.tracks[0].weight, 0.4f);
  desc_.Animate(model_, 0.1f);
  desc_.Animate(model_, 0.1f);
  EXPECT_FLOAT_EQ(state.tracks[0].weight, 1);

  // Out over half a second: still active, falling at 2 per second, gone below 0.001.
  ASSERT_TRUE(model_.BlendAnimation(0, 0, 0.5f));
  EXPECT_EQ(state.active, std::vector<int>{0});
  EXPECT_FLOAT_EQ(state.tracks[0].rate, 2);
  desc_.Animate(model_, 0.25f);
  EXPECT_FLOAT_EQ(state.tracks[0].weight, 0.5f);
  desc_.Animate(model_, 0.3f);
  EXPECT_TRUE(state.active.empty());

  // Weight 0 with no fade: out at once.
  model_.BlendAnimation(1, 1, 0);
  ASSERT_TRUE(model_.BlendAnimation(1, 0, 0));
  EXPECT_TRUE(state.active.empty());
  EXPECT_EQ(state.tracks[1].weight, 0);
  EXPECT_FALSE(model_.BlendAnimation(2, 1, 0));
  EXPECT_FALSE(model_.BlendAnimation(-1, 1, 0));
  // A NaN weight fades out; a NaN fade acts at once.
  model_.BlendAnimation(1, 1, 0);
  ASSERT_TRUE(model_.BlendAnimation(1, std::nanf(""), std::nanf("")));
  EXPECT_TRUE(state.active.empty());
}

TEST_F(LinkedCube, PassesOfOneMaterialListMergeAtTheFirstPlace) {
  damtest::Model m = TwoFrames();
  m.materialLists.push_back(m.materialLists[0]);
  damtest::AddMovedFrame(m, 0, 4, 0, 1);  // frame 2 uses list 1
  damtest::AddAnimation(m, "list0", {{0, 1}});
  damtest::AddAnimation(m, "list1", {{2, 1}});
  damtest::AddAnimation(m, "list0again", {{1, 1}});
  Load(m);
  model_.BlendAnimation(0, 0.5f, 0);
  model_.BlendAnimation(1, 0.2f, 0);
  model_.BlendAnimation(2, 0.3f, 0);
  model_.Update(0.1f);
  const std::vector<CFramePass>& passes = model_.GetAnimationState().passes;
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].materialList, 0);
  EXPECT_FLOAT_EQ(passes[0].weight, 0.8f);
  EXPECT_EQ(passes[1].materialList, 1);
  EXPECT_FLOAT_EQ(passes[1].weight, 0.2f);
}

TEST_F(LinkedCube, SetAnimationTimeClampsAfterConvertingSeconds) {
  damtest::Model m = TwoFrames();
  damtest::AddAnimation(m, "two", {{0, 1}, {1, 1}});
  Load(m);
  ASSERT_TRUE(model_.SetAnimationTime(0, 3, false));
  EXPECT_EQ(model_.GetAnimationTime(0, true), 1);
  ASSERT_TRUE(model_.SetAnimationTime(0, -1, true));
  EXPECT_EQ(model_.GetAnimationTime(0, true), 0);
  ASSERT_TRUE(model_.SetAnimationTime(0, std::nanf(""), true));
  EXPECT_EQ(model_.GetAnimationTime(0, true), 0);
  EXPECT_FALSE(model_.SetAnimationTime(1, 0, true));
  EXPECT_EQ(model_.GetAnimationTime(1, true), -1);
  EXPECT_TRUE(model_.SetAnimationSpeed(0, 2));
  EXPECT_FALSE(model_.SetAnimationSpeed(1, 2));
}

// Animations only a hand-made or hostile file holds: no keys, a length of 0 or below, durations of 0 or
// below. Nothing divides by zero or reads a missing key; the pose stays finite.
TEST_F(LinkedCube, AnimationsWithoutKeysOrDurationsStayFinite) {
  damtest::Model m = TwoFrames();
  damtest::AddAnimation(m, "nokeys", {});
  damtest::AddAnimation(m, "zero", {{0, 0}, {1, 0}});
  damtest::AddAnimation(m, "negative", {{1, -1}, {0, -2}});
  m.animations.push_back({"longer", 5, {{0, 0.5f}, {1, 0.5f}}});
  Load(m);
  for (int mask = 1; mask < 16; ++mask) {
    for (int i = 0; i < 4; ++i) model_.BlendAnimation(i, (mask >> i) & 1 ? 1.0f : 0.0f, 0);
    for (float t : {0.0f, 0.5f, 1.0f}) {
      for (int i = 0; i < 4; ++i) model_.SetAnimationTime(i, t, true);
      model_.SetAnimationTime(0, 2, false);
      model_.renderCountdown = 0;
      desc_.Animate(model_, 0.3f);
      for (const CVector3D& p : model_.GetVertices().positions)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << mask << " " << t;
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(model_.GetAnimationTime(i, false)));
    }
  }
  // Alone, a track without keys leaves the pose where it was.
  for (int i = 0; i < 4; ++i) model_.BlendAnimation(i, 0, 0);
  model_.SetAnimationTime(1, 0, true);
  model_.BlendAnimation(1, 1, 0);
  desc_.Animate(model_, 0);
  const float before = PoseX();
  model_.BlendAnimation(1, 0, 0);
  model_.BlendAnimation(0, 1, 0);
  desc_.Animate(model_, 0.5f);
  EXPECT_EQ(PoseX(), before);
}

TEST_F(LinkedCube, BoundsFollowThePoseAndHitTestsFaceTheRay) {
  Load(TwoFrames());
  CVector3D min(7, 7, 7), max(7, 7, 7);
  model_.GetLocalBounds(min, max);
  ExpectVec(min, {-1, -1, -1});
  ExpectVec(max, {1, 1, 1});
  EXPECT_FLOAT_EQ(model_.RayHitDistance({0, -5, 0}, {0, 1, 0}), 4);
  EXPECT_FLOAT_EQ(model_.RayHitDistance({0, -5, 0}, {0, 2, 0}), 2);
  EXPECT_EQ(model_.RayHitDistance({0, -5, 0}, {0, -1, 0}), -1);
  EXPECT_EQ(model_.RayHitDistance({5, -5, 0}, {0, 1, 0}), -1);
  EXPECT_TRUE(model_.IntersectsSegment({0, -5, 0.1f}, {0, 5, 0.1f}));
  EXPECT_FALSE(model_.IntersectsSegment({0, -5, 0}, {0, -3, 0}));

  CModel unlinked;
  unlinked.GetLocalBounds(min, max);
  ExpectVec(min, {-1, -1, -1});
  EXPECT_EQ(unlinked.RayHitDistance({0, -5, 0}, {0, 1, 0}), -1);
  EXPECT_FALSE(unlinked.IntersectsSegment({0, -5, 0}, {0, 5, 0}));
}

// The edges of the cube's +x face, as unordered pairs of positions.
std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> EdgeSet(const CModel& model,
                                                                          const std::vector<std::uint32_t>& edges) {
  std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> out;
  for (std::size_t e = 0; e + 1 < edges.size(); e += 2) {
    const CVector3D& a = model.GetVertices().positions[edges[e]];
    const CVector3D& b = model.GetVertices().positions[edges[e + 1]];
    std::array<float, 3> pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
    if (pb < pa) std::swap(pa, pb);
    out.insert({pa, pb});
  }
  return out;
}

TEST_F(LinkedCube, TheSilhouetteFromOneSideHoldsEachOutlineEdgeOnce) {
  Load(TwoFrames());
  std::vector<float> facing, alphas;
  std::vector<std::uint32_t> edges;
  model_.FindSilhouetteEdges({10, 0, 0}, facing, edges, alphas, 0);
  ASSERT_EQ(facing.size(), 12u);
  EXPECT_LT(facing[0], 0);  // the +x face is turned towards the light
  EXPECT_GT(facing[2], 0);
  ASSERT_EQ(edges.size(), 8u);
  EXPECT_TRUE(alphas.empty());
  // Each in the winding of the triangle turned towards the light.
  const std::vector<std::uint32_t>& corners = desc_.triangles.corners;
  for (std::size_t e = 0; e < edges.size(); e += 2) {
    bool found = false;
    for (std::size_t i = 0; i < facing.size(); ++i)
      for (std::size_t k = 0; k < 3; ++k)
        found = found || (facing[i] < 0 && corners[3 * i + k] == edges[e] && corners[3 * i + (k + 1) % 3] == edges[e + 1]);
    EXPECT_TRUE(found) << e;
  }
  const auto set = EdgeSet(model_, edges);
  EXPECT_EQ(set.size(), 4u);
  for (const auto& [a, b] : set) {
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(b[0], 1);
    EXPECT_TRUE(a[1] == b[1] || a[2] == b[2]);  // an outline edge of the face, never its diagonal
  }

  // Soft: every triangle is looked at, so each outline edge comes from both sides at full alpha, and
  // near-silhouette edges come with less.
  model_.FindSilhouetteEdges({10, 0, 0}, facing, edges, alphas, 0.11f);
  ASSERT_EQ(alphas.size(), edges.size());
  int full = 0;
  for (float a : alphas) {
    EXPECT_GT(a, 0);
    EXPECT_LE(a, 1);
    full += a == 1 ? 1 : 0;
  }
  EXPECT_EQ(full, 16);
}

TEST_F(LinkedCube, AnEdgeWithoutNeighbourIsAlwaysASilhouetteEdge) {
  damtest::Model m = damtest::Cube(1);
  // Without the second triangle of the +x face, the first one's diagonal has no neighbour.
  m.corners.erase(m.corners.begin() + 3, m.corners.begin() + 6);
  m.adjacency = damtest::Adjacency(m.corners, m.frames[0].vertices);
  m.materialLists[0].pop_back();
  Load(m);
  std::vector<float> facing, alphas;
  std::vector<std::uint32_t> edges;
  model_.FindSilhouetteEdges({10, 0, 0}, facing, edges, alphas, 0);
  EXPECT_EQ(edges.size(), 6u);
  model_.FindSilhouetteEdges({-10, 0, 0}, facing, edges, alphas, 0);
  EXPECT_EQ(edges.size(), 8u);  // the -x face's outline; the open diagonal faces away
}

TEST_F(LinkedCube, VolumesHaveFourSideVerticesPerEdgeAndCapsOnlyForDepthFail) {
  Load(TwoFrames());
  CShadowVolumeGeometry g;
  g.lightPosition = {10, 0, 0};
  g.depthPass = true;
  model_.BuildShadowVolume(g);
  ASSERT_EQ(g.sides.size(), 16u);
  EXPECT_TRUE(g.caps.empty());
  EXPECT_EQ(g.sides[0].w, 1);
  EXPECT_EQ(g.sides[2].w, 0);
  // Side points at infinity lie in the direction away from the light.
  EXPECT_FLOAT_EQ(g.sides[2].x, 1 - 10);
  g.depthPass = false;
  model_.BuildShadowVolume(g);
  EXPECT_EQ(g.sides.size(), 16u);
  ASSERT_EQ(g.caps.size(), 36u);
  EXPECT_EQ(g.caps[0].w, 1);   // the lit face at the model
  EXPECT_EQ(g.caps[6].w, 0);   // the others at infinity
}

TEST(StrokeSize, GrowsWithTheWorldBoxUpToAThird) {
  EXPECT_FLOAT_EQ(CModel::StrokeSize({0, 0, 0}, {50, 30, 20}), 0.3f);  // 0.315 limited
  EXPECT_FLOAT_EQ(CModel::StrokeSize({-10, -10, 0}, {10, 0, 10}), 0.18f);
  EXPECT_FLOAT_EQ(CModel::StrokeSize({1, 1, 1}, {1, 1, 1}), 0.09f);
}

}  // namespace
