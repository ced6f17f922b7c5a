// The grasper hand: its motion, matrix and dimming; the queue of animation states with its cross-fade,
// refusals and paint refill; the ground probe over model bodies; and the squash and ray hits of bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characters/character_model.h"
#include "characters/model_body.h"
#include "render/draw_params.h"
#include "tests/render/model_test_support.h"
#include "world/action_world.h"

namespace {

constexpr float kPi = 3.14159265f;

// A body of a plain model placed by the identity matrix, as the world lists them.
class PlainBody : public CModelBody {
 public:
  explicit PlainBody(CModelDesc* desc) {
    if (desc != nullptr) desc->Link(&model);
  }
  CModel* GetBodyModel() override { return &model; }
  CRenderable* GetRenderable() override { return &model; }
  CModel model;
};

// A state that counts what is asked of it and reports its deletion.
class RecordingState : public CAnimState {
 public:
  RecordingState(const char* name, int* deletions, bool leaves = true)
      : CAnimState(name, "make_fist", "fist"), deletions_(deletions), leaves_(leaves) {}
  ~RecordingState() override { ++*deletions_; }
  bool Enter(CActionWorld*) override {
    ++enters;
    return true;
  }
  bool Leave(CActionWorld*) override {
    ++leaves;
    return leaves_;
  }
  int enters = 0, leaves = 0;

 private:
  int* deletions_;
  bool leaves_;
};

class GrasperTest : public ::testing::Test {
 protected:
  GrasperTest() : world_(nullptr) {}
  // A hand model with the grasper's three animations.
  CModelDesc* LoadHand() {
    damtest::Model hand = damtest::Cube(0.2f);
    damtest::AddAnimation(hand, "idle", {{0, 1.0f}});
    damtest::AddAnimation(hand, "make_fist", {{0, 1.0f}});
    damtest::AddAnimation(hand, "fist", {{0, 1.0f}});
    return folder_.Load("hand", hand);
  }
  float Weight(const CModel& model, const char* name) const {
    const int i = model.GetAnimationIndex(name);
    return model.GetAnimationState().tracks[static_cast<std::size_t>(i)].weight;
  }

  modeltest::ModelFolder folder_;
  CActionWorld world_;
};

TEST_F(GrasperTest, PaintingInPlaceTiltsUpWithoutLean) {
  CGrasperModel g;
  g.facing.Set(0.5f, 0, 0.8660254f);
  g.paintingActive = 1;
  g.UpdateMotion(0.01f);
  // normalise(6 facing + (0, 0, 1)) = (0.4358, 0, 0.9000): its z clamped to 0.85, then normalised again.
  EXPECT_NEAR(g.facing.x, 0.4562f, 1e-3f);
  EXPECT_NEAR(g.facing.y, 0.0f, 1e-6f);
  EXPECT_NEAR(g.facing.z, 0.8899f, 1e-3f);
  EXPECT_EQ(g.lean, 0.0f);
}

TEST_F(GrasperTest, MoveAcrossTheFacingLeans) {
  struct Case {
    float dy, dt, lean;
  };
  // 90 degrees x 5.25 x 1 unit = 472.5 degrees a second, against the side the hand moves to.
  for (const Case& c : {Case{1, 0.01f, -4.725f}, Case{-1, 0.01f, 4.725f}, Case{1, 1.0f, -80.0f}}) {
    CGrasperModel g;
    g.facing.Set(1, 0, 0);
    g.history.push_back(CVector3D(0, 0, 0));
    g.position.Set(0, c.dy, 0);
    g.UpdateMotion(c.dt);
    EXPECT_NEAR(g.lean, c.lean, 1e-3f) << c.dy << " " << c.dt;
  }
}

TEST_F(GrasperTest, StillHandKeepsFacingAndLosesLean) {
  CGrasperModel g;
  g.facing.Set(0, -1, 0);
  g.lean = 30;
  for (int i = 0; i < 20; ++i) g.UpdateMotion(1.0f / 60);
  EXPECT_EQ(g.lean, 0.0f);
  EXPECT_NEAR(g.facing.y, -1.0f, 1e-6f);
  EXPECT_EQ(g.history.size(), CGrasperModel::kHistoryLength);
}

TEST_F(GrasperTest, ZeroFacingMatrix) {
  EXPECT_NEAR(HeadingOf(0, 0), 1.5f * kPi, 1e-5f);
  EXPECT_NEAR(HeadingOf(1, 0), 0.5f * kPi, 1e-5f);
  EXPECT_NEAR(HeadingOf(0, 1), kPi, 1e-5f);
  CGrasperModel g;
  g.position.Set(1, 2, 3);
  float m[16];
  g.CalcMatrix(m);
  // 90 degrees about x, then 3 pi / 2 + 180 degrees about z: x -> z, y -> -x, z -> -y.
  const float expected[16] = {0, 0, 1, 0, -1, 0, 0, 0, 0, -1, 0, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-5f) << i;
}

TEST_F(GrasperTest, ReachDimsTheDraw) {
  CGrasperModel g;
  CDrawParams params;
  params.diffuseScale = 0.5f;
  g.reach = 0.2f;
  CDrawParams dim = g.DimmedForReach(params);
  EXPECT_NEAR(dim.ambientScale, 0.6f, 1e-6f);
  EXPECT_NEAR(dim.diffuseScale, 0.3f, 1e-6f);
  EXPECT_NEAR(dim.specularScale, 0.6f, 1e-6f);
  EXPECT_NEAR(dim.emissionScale, 0.6f, 1e-6f);
  EXPECT_EQ(dim.alphaScale, 1.0f);
  g.reach = 1.0f;
  EXPECT_EQ(g.DimmedForReach(params).diffuseScale, 0.5f);
}

TEST_F(GrasperTest, NewModelIsIdle) {
  CCharacterModel model;
  EXPECT_EQ(model.GetStateName(), "idle");
  EXPECT_EQ(model.StateCount(), 1);
  EXPECT_EQ(model.PendingCount(), 0);
  EXPECT_EQ(model.blend, 0.0f);
}

TEST_F(GrasperTest, PopOrReplaceOfTheOnlyStateIsDropped) {
  for (std::int32_t kind : {CAnimTransition::kPop, CAnimTransition::kReplace}) {
    int deletions = 0;
    CCharacterModel model;
    auto* state = kind == CAnimTransition::kPop ? nullptr : new RecordingState("painting", &deletions);
    model.QueueTransition({kind, state, 8.0f});
    model.Update(1.0f / 60, &world_);
    EXPECT_EQ(model.PendingCount(), 0) << kind;
    EXPECT_EQ(model.StateCount(), 1);
    EXPECT_EQ(model.GetStateName(), "idle");
    EXPECT_EQ(model.blend, 0.0f);
    EXPECT_EQ(deletions, kind == CAnimTransition::kPop ? 0 : 1);
  }
}

TEST_F(GrasperTest, PushCrossFadesInEightFrames) {
  CCharacterModel model;
  ASSERT_TRUE(LoadHand()->Link(&model.grasperModel));
  int deletions = 0;
  auto* painting = new RecordingState("painting", &deletions);
  model.QueueTransition({CAnimTransition::kPush, painting, 8.0f});
  const float dt = 1.0f / 60;
  model.Update(dt, &world_);
  EXPECT_FLOAT_EQ(model.blend, 0.0001f);
  EXPECT_EQ(painting->enters, 1);
  EXPECT_EQ(painting->owner, &model);
  for (int frame = 1; frame < 8; ++frame) {
    model.Update(dt, &world_);
    EXPECT_GT(model.blend, 0.0f) << frame;
    EXPECT_LT(model.blend, 1.0f) << frame;
    EXPECT_EQ(model.GetStateName(), "painting");
  }
  model.Update(dt, &world_);
  // The last blend was 0.0001 + 8 x 8 / 60 = 1.0668: the loop weight ends above 1.
  EXPECT_EQ(model.blend, 0.0f);
  EXPECT_EQ(model.StateCount(), 2);
  EXPECT_EQ(model.PendingCount(), 0);
  EXPECT_EQ(model.GetStateName(), "painting");
  EXPECT_NEAR(Weight(model.grasperModel, "fist"), (1.0668f - 0.75f) / 0.25f, 2e-3f);
  EXPECT_EQ(Weight(model.grasperModel, "make_fist"), 0.0f);
  EXPECT_EQ(deletions, 0);

  // A pop returns to the idle state and deletes the painting one, once.
  model.QueueTransition({CAnimTransition::kPop, nullptr, 8.0f});
  model.Update(dt, &world_);
  // Asked to leave as the pop starts; the state is gone once it completes.
  EXPECT_EQ(painting->leaves, 1);
  for (int frame = 1; frame < 9; ++frame) model.Update(dt, &world_);
  EXPECT_EQ(model.StateCount(), 1);
  EXPECT_EQ(model.GetStateName(), "idle");
  EXPECT_EQ(deletions, 1);
}

TEST_F(GrasperTest, RefusedLeaveDropsTheRequest) {
  int deletions = 0;
  CCharacterModel model;
  auto* stubborn = new RecordingState("hurting", &deletions, false);
  model.QueueTransition({CAnimTransition::kPush, stubborn, 8.0f});
  for (int frame = 0; frame < 10; ++frame) model.Update(1.0f / 60, &world_);
  ASSERT_EQ(model.GetStateName(), "hurting");
  model.QueueTransition({CAnimTransition::kReplace, new RecordingState("painting", &deletions), 8.0f});
  model.Update(1.0f / 60, &world_);
  EXPECT_EQ(stubborn->leaves, 1);
  EXPECT_EQ(model.PendingCount(), 0);
  EXPECT_EQ(model.blend, 0.0f);
  EXPECT_EQ(model.GetStateName(), "hurting");
  EXPECT_EQ(deletions, 1);
}

TEST_F(GrasperTest, PaintRefillWaitsAndStopsAtTheLevel) {
  CCharacterModel model;
  CGrasperModel& g = model.grasperModel;
  g.paintAmount = 99;  // of 500, refilling below 0.2 x 500 = 100
  std::vector<float> amounts;
  for (int frame = 0; frame < 20; ++frame) {
    model.Update(0.125f, &world_);
    amounts.push_back(g.paintAmount);
  }
  // The timer reaches 2.0 s exactly in the 16th frame and passes it in the 17th, which refills 25 x 0.125.
  for (int frame = 0; frame < 16; ++frame) EXPECT_EQ(amounts[static_cast<std::size_t>(frame)], 99.0f) << frame;
  EXPECT_EQ(amounts[16], 102.125f);
  EXPECT_EQ(amounts[19], 102.125f);
}

TEST_F(GrasperTest, ProbeRisesOverBodies) {
  struct Case {
    float top, probe;
  };
  for (const Case& c : {Case{0.5f, 0.5f}, Case{5.0f, 2.2f}}) {
    damtest::Model box = damtest::Cube(c.top);
    PlainBody body(folder_.Load("box", box));
    world_.GetModelBodies().Enter(&body);
    CCharacterModel model;
    model.SetAimPoint(0.1f, 0.1f);
    EXPECT_NEAR(model.ProbeGroundHeight(&world_), c.probe, 1e-4f) << c.top;
    model.SetAimPoint(30, 30);
    EXPECT_NEAR(model.ProbeGroundHeight(&world_), 0.0f, 1e-6f);
    CModelDesc::ResetRegistry();
  }
}

TEST_F(GrasperTest, SquashInertAtZeroAndBallsAndFlattensAtPointNineFive) {
  PlainBody body(folder_.Load("box", damtest::Cube(1)));
  const CVertexList before = body.model.GetVertices();
  for (int frame = 0; frame < 3; ++frame) {
    body.RestoreVertices(0.1f);
    body.model.Update(0.1f);
    body.Deform(0.1f);
  }
  EXPECT_EQ(body.model.GetVertices().positions, before.positions);
  EXPECT_EQ(body.savedVertices.Size(), 0u);

  body.squash = 0.95f;
  body.RestoreVertices(0.1f);
  body.model.Update(0.1f);
  body.Deform(0.1f);
  // A corner at distance sqrt 3 goes 0.95 of the way to 1.02375 x itself, its z toward 0.45.
  for (std::size_t i = 0; i < before.Size(); ++i) {
    const CVector3D& p = before.positions[i];
    const CVector3D& q = body.model.GetVertices().positions[i];
    EXPECT_NEAR(q.x, 0.05f * p.x + 0.95f * 1.02375f * p.x, 1e-4f);
    EXPECT_NEAR(q.z, 0.05f * p.z + 0.95f * (0.05f * 1.02375f * p.z + 0.95f * 0.45f), 1e-4f);
  }
}

TEST_F(GrasperTest, RayHitMissesInsideTheBoxAndHitsAtTheOrigin) {
  PlainBody body(folder_.Load("flat", modeltest::Triangles(1)));
  // The triangle (0,0,0) (1,0,0) (0,1,0): its box is flat at z 0.
  EXPECT_EQ(body.RayHit(CVector3D(0.9f, 0.9f, 0), CVector3D(0, 0, -1)), -1.0f);
  EXPECT_EQ(body.RayHit(CVector3D(0.2f, 0.2f, 0), CVector3D(0, 0, -1)), 0.0f);
  EXPECT_NEAR(body.RayHit(CVector3D(0.2f, 0.2f, 4), CVector3D(0, 0, -1)), 4.0f, 1e-5f);
  EXPECT_EQ(body.RayHit(CVector3D(5, 5, 4), CVector3D(0, 0, -1)), -1.0f);
}

}  // namespace
