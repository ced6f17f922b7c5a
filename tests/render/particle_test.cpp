// Particle kinds, spawning, ageing and fading, deletion in the update, and the weak handles.
#include "render/particles/particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/texture.h"
#include "render/scene.h"
#include "tests/render/particle_fixture.h"

namespace {

using ptest::KindText;
using ptest::ParticleTest;

// Reads through the handle with no null check, so it may be called only while the particle is
// alive. Both fades show up in the diffuse alpha.
float Alpha(const CParticleRef& handle) { return handle.GetParticle()->diffuse.a; }

// The extra statements come after the defaults of KindText, so each key repeated here replaces its
// default, while keys left out, such as width 1 and height 2, keep theirs.
TEST_F(ParticleTest, KindKeysReachTheParticle) {
  WriteKind("k", KindText(
                     "*tex_left = 0.25; *tex_top = 0.5; *tex_right = 0.75; *tex_bottom = 1;\n"
                     "*lit = 1; *additive = 2; *col_ambient = colorRGB(1, 0, 0);\n"
                     "*col_emission = colorRGB(0, 0.5, 0); *col_diffuse = colorRGB(0.2, 0.4, 1);\n"));
  CParticleRef handle = manager_.Spawn("k");
  ASSERT_NE(handle.GetParticle(), nullptr);
  EXPECT_TRUE(TakeBoxTexts().empty());
  const CParticle& p = *handle.GetParticle();
  EXPECT_FLOAT_EQ(p.halfWidth, 1);
  EXPECT_FLOAT_EQ(p.halfHeight, 2);
  EXPECT_FLOAT_EQ(p.angle, 0);  // no random rotation: the particle starts unturned
  EXPECT_FLOAT_EQ(p.normalBend, 0.5f);
  EXPECT_EQ(p.texture, GetTexture((std::string(MORVANE_SOURCE_DIR) + "/Data/textures/stroke_01.tga").c_str()));
  // texRect holds left, top, right, bottom in that order. Four different values make a swapped
  // pair of edges fail.
  const float rect[4] = {0.25f, 0.5f, 0.75f, 1};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p.texRect[i], rect[i]);
  EXPECT_TRUE(p.lit);
  // The kind sets additive to 2, so a value other than 1 must still turn the flag on.
  EXPECT_TRUE(p.additive);
  EXPECT_EQ(p.ambient, CColorRGBA(1, 0, 0, 1));
  // Colours pass through a byte per channel: 0.5 comes back as 127/255.
  EXPECT_NEAR(p.emission.g, 127.0f / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(p.emission.a, 1);
  // 0.2 x 255 is exactly 51, so this channel loses nothing on its way through a byte.
  EXPECT_NEAR(p.diffuse.r, 51.0f / 255.0f, 1e-6);
  EXPECT_NEAR(p.diffuse.b, 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(p.diffuse.a, 1);
  // Spawn already runs one update of 0.001 s, so a fresh particle has aged by that much. The other
  // tests here count their lives and fades from this shortened value.
  EXPECT_NEAR(p.life, 10 - 0.001f, 1e-5);
  EXPECT_EQ(p.velocity, CVector3D());
  EXPECT_EQ(p.spin, 0);
  EXPECT_FALSE(p.dead);
}

// Only the texture is set, so the other description fields show what they hold before a script
// assigns them. Diffuse is the exception to zero: it starts black but opaque, with alpha 1.
TEST_F(ParticleTest, UnsetKeysStartAtZero) {
  WriteKind("bare", "*texture = \"stroke_01.tga\";");
  CParticleRef handle = manager_.Spawn("bare");
  ASSERT_NE(handle.GetParticle(), nullptr);
  const CParticleDesc& desc = *handle.GetParticle()->GetDesc();
  for (float v : {desc.width, desc.height, desc.randomScaleFactor, desc.minLife, desc.maxLife, desc.fadeInTime,
                  desc.fadeOutTime, desc.curvature})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(desc.randomRotation, 0);
  EXPECT_EQ(desc.lit, 0);
  EXPECT_EQ(desc.additive, 0);
  EXPECT_EQ(desc.diffuse, CColorRGBA(0, 0, 0, 1));
}

// The expected values depend on the generator starting afresh in SetUp and on the exact order of
// draws. A draw added, dropped or moved in the spawn shifts the numbers that follow it, for this
// particle and for the next.
TEST_F(ParticleTest, RandomDrawsComeInTheOrderRotationScaleLife) {
  WriteKind("r", KindText("*random_rotation = 1; *random_scale_factor = 3; *min_life = 1; *max_life = 2;"));
  WriteKind("n", KindText("*random_scale_factor = 3; *min_life = 1; *max_life = 2;"));
  // The game's generator from its start: 41, 18467, 6334, 26500, ...
  const int r[5] = {41 % 1001, 18467 % 1001, 6334 % 1001, 26500 % 1001, 19169 % 1001};
  CParticleRef turned = manager_.Spawn("r");
  CParticleRef plain = manager_.Spawn("n");
  const CParticle& a = *turned.GetParticle();
  // A draw modulo 1001 gives 0 to 1000, and x 0.001 makes it a fraction from 0 to 1 with both ends
  // included. Here 41 gives an angle of 0.258, 18467 leaves 449 and a width of 1.898, and 6334
  // leaves 328 and a life of 1.328 less the first 0.001.
  EXPECT_NEAR(a.angle, r[0] * 6.283f * 0.001f, 1e-5);
  EXPECT_NEAR(a.halfWidth, 1 + r[1] * 2 * 0.001f, 1e-5);
  EXPECT_NEAR(a.life, 1 + r[2] * 0.001f - 0.001f, 1e-5);
  // Without random rotation the next particle draws only its scale and life.
  const CParticle& b = *plain.GetParticle();
  EXPECT_EQ(b.angle, 0);
  // The fourth number, 26500, leaves 474, so the height is 2 x 1.948 = 3.896. Had this kind still
  // drawn a rotation, 474 would have gone to the angle and the scale would have come from 19169.
  EXPECT_NEAR(b.halfHeight, 2 * (1 + r[3] * 2 * 0.001f), 1e-5);
  EXPECT_NEAR(b.life, 1 + r[4] * 0.001f - 0.001f, 1e-5);
}

// The scale lies between 1 and the factor, whichever is larger, so 0.5 shrinks particles to 0.5 to
// 1 and 2 enlarges them to 1 to 2. The draws are random, so only the bounds are checked, with a
// little room for rounding.
TEST_F(ParticleTest, SizeFactors) {
  struct Case {
    const char* factor;
    float low, high;
  } cases[] = {{"1", 1, 1}, {"0.5", 0.5f, 1}, {"2", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    // Each case needs a kind name of its own: the manager keeps a loaded kind by name and would
    // not read a rewritten file again.
    const std::string name = std::string("size") + c.factor;
    WriteKind(name, KindText(std::string("*random_scale_factor = ") + c.factor + ";"));
    for (int i = 0; i < 20; ++i) {
      CParticleRef h = manager_.Spawn(name);
      EXPECT_GE(h.GetParticle()->halfWidth, c.low - 1e-6f);
      EXPECT_LE(h.GetParticle()->halfWidth, c.high + 1e-6f);
      // One draw scales both sides, so the 1 to 2 proportion of the kind survives any factor.
      // Separate draws for width and height would break this.
      EXPECT_FLOAT_EQ(h.GetParticle()->halfHeight, 2 * h.GetParticle()->halfWidth);
    }
  }
}

// The limit of 0 to 1 is applied when the particle is made, not when the kind is read: -3 becomes
// 0 in the particle while the description still holds -3.
TEST_F(ParticleTest, CurvatureIsClampedPerParticle) {
  struct Case {
    const char* value;
    float stored;
  } cases[] = {{"-3", 0}, {"7", 1}, {"0.25", 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string name = std::string("curve") + c.value;
    WriteKind(name, KindText(std::string("*curvature = ") + c.value + ";"));
    CParticleRef h = manager_.Spawn(name);
    EXPECT_FLOAT_EQ(h.GetParticle()->normalBend, c.stored);
    EXPECT_FLOAT_EQ(h.GetParticle()->GetDesc()->curvature, std::stof(c.value));
  }
}

TEST_F(ParticleTest, FadeInOverTwoSeconds) {
  WriteKind("in", KindText("*fade_in_time = 2;"));
  CParticleRef h = manager_.Spawn("in");
  EXPECT_FLOAT_EQ(Alpha(h), 0);  // the factor is taken before the first decrement
  // From then on the alpha trails the time since the spawn by one frame.
  for (int frame = 1; frame <= 25; ++frame) {
    // Must be read before the update, because the alpha comes from the time left at the start of
    // the frame. In frame 1 that is 1.999, giving 0.0005; in frame 20 it is 0.099, giving 0.9505;
    // from frame 21 on nothing is left and the alpha is 1.
    const float before = h.GetParticle()->fadeInLeft;
    manager_.UpdateParticles(0.1f);
    const float expected = before > 0 ? 1 - before / 2 : 1;
    EXPECT_NEAR(Alpha(h), expected, 1e-5) << "frame " << frame;
  }
  EXPECT_FLOAT_EQ(Alpha(h), 1);
  // One second in, the particle is about half visible.
  CParticleRef g = manager_.Spawn("in");
  for (int i = 0; i < 10; ++i) manager_.UpdateParticles(0.1f);
  // The tenth update starts with 1.999 - 0.9 = 1.099 s left, so the alpha is 1 - 1.099 / 2 =
  // 0.4505, not 0.5.
  EXPECT_NEAR(Alpha(g), 0.45f, 0.01f);
}

// Unlike the fade-in, the fade-out uses the life left after the update has taken its time off:
// 0.25 s left of a 0.5 s fade gives alpha 0.5, and 0.125 s gives 0.25. The last step takes the
// life to -0.075.
TEST_F(ParticleTest, FadeOutAndDeathInTheSameUpdate) {
  WriteKind("out", KindText("*min_life = 1; *max_life = 1; *fade_out_time = 0.5;"));
  CParticleRef h = manager_.Spawn("out");  // life 0.999 after the first update
  manager_.UpdateParticles(0.749f);         // life 0.25
  EXPECT_NEAR(Alpha(h), 0.5f, 1e-4);
  manager_.UpdateParticles(0.125f);
  EXPECT_NEAR(Alpha(h), 0.25f, 1e-4);
  manager_.UpdateParticles(0.2f);  // life falls below 0: deleted in this update
  EXPECT_EQ(h.GetParticle(), nullptr);
  EXPECT_EQ(manager_.ParticleCount(), 0);
}

// A life of exactly 0 marks a particle without end, not one that is already over. The fade-out
// time is set on purpose: dividing a life of 0 by it would give alpha 0, so the fade must be
// skipped for such particles too.
TEST_F(ParticleTest, LifeZeroNeverEnds) {
  WriteKind("forever", KindText("*min_life = 0; *max_life = 0; *fade_out_time = 1;"));
  CParticleRef h = manager_.Spawn("forever");
  // Set after the spawn, so the spawn's own short update adds no movement and 1000 steps of 0.5 s
  // come to 500 units.
  h.GetParticle()->velocity = CVector3D(1, 0, 0);
  for (int i = 0; i < 1000; ++i) manager_.UpdateParticles(0.5f);
  ASSERT_NE(h.GetParticle(), nullptr);
  EXPECT_FLOAT_EQ(Alpha(h), 1);
  EXPECT_FALSE(h.GetParticle()->dead);
  EXPECT_NEAR(h.GetParticle()->position.x, 500.0f, 1e-3);  // it still moves
  manager_.KillAllParticles();
  EXPECT_EQ(h.GetParticle(), nullptr);
}

TEST_F(ParticleTest, MotionSpinAndWrap) {
  WriteKind("m", KindText());
  CParticleRef h = manager_.Spawn("m");
  CParticle& p = *h.GetParticle();
  p.velocity = CVector3D(1, -2, 4);
  p.spin = 4;
  // Cleared by hand so that the check below proves the update itself marks the bounds when it
  // moves the particle.
  p.boundsDirty = false;
  manager_.UpdateParticles(2);
  EXPECT_EQ(p.position, CVector3D(2, -4, 8));
  EXPECT_TRUE(p.boundsDirty);
  // The angle is kept within one full turn: 4 x 2 = 8 radians wraps down to about 1.717. With spin
  // -1 the next update reaches about -0.283, which wraps up to 6.0, so both directions are
  // covered.
  EXPECT_NEAR(p.angle, 8 - 6.2831855f, 1e-5);
  p.spin = -1;
  manager_.UpdateParticles(2);
  EXPECT_NEAR(p.angle, 8 - 6.2831855f - 2 + 6.2831855f, 1e-5);
}

// Deleting a particle moves the last one into its slot while the update loop is still running. The
// loop has to visit that slot again, or the moved particle would miss this update.
TEST_F(ParticleTest, DeadParticleMidListStillUpdatesTheOneMovedIntoItsPlace) {
  WriteKind("long", KindText());
  WriteKind("short", KindText("*min_life = 0.5; *max_life = 0.5;"));
  CParticleRef first = manager_.Spawn("long");
  CParticleRef middle = manager_.Spawn("short");
  CParticleRef last = manager_.Spawn("long");
  for (const CParticleRef* h : {&first, &middle, &last}) h->GetParticle()->velocity = CVector3D(0, 0, 1);
  manager_.UpdateParticles(1);
  EXPECT_EQ(middle.GetParticle(), nullptr);
  ASSERT_EQ(manager_.ParticleCount(), 2);
  EXPECT_EQ(manager_.GetParticle(1), last.GetParticle());
  // The particle stores its own place in the manager's registry, and that must change from 2 to 1
  // with the move. A stale index would make a later removal work on the wrong slot.
  EXPECT_EQ(static_cast<CRefRegistrant<CParticleManager>*>(last.GetParticle())->GetIndex(), 1) << "registry slot of the moved particle";
  // Each survivor moved exactly once.
  EXPECT_FLOAT_EQ(first.GetParticle()->position.z, 1);
  // A z of 0 would mean the moved particle was skipped, and 2 that it was updated twice.
  EXPECT_FLOAT_EQ(last.GetParticle()->position.z, 1);
}

// Handles are weak: they are counted by the particle but do not keep it alive. An empty handle has
// a null particle and index -1, can be copied as such, and can be pointed at a particle later.
TEST_F(ParticleTest, HandlesAfterDeathAndCopies) {
  WriteKind("h", KindText("*min_life = 0.5; *max_life = 0.5;"));
  CParticleRef empty;
  EXPECT_EQ(empty.GetParticle(), nullptr);
  CParticleRef emptyCopy(empty);
  EXPECT_EQ(emptyCopy.GetParticle(), nullptr);
  EXPECT_EQ(emptyCopy.GetIndex(), -1);

  CParticleRef h = manager_.Spawn("h");
  CParticle* p = h.GetParticle();
  EXPECT_EQ(p->HandleCount(), 1);
  {
    CParticleRef copy(h);
    EXPECT_EQ(copy.GetParticle(), p);
    EXPECT_EQ(p->HandleCount(), 2);
  }
  EXPECT_EQ(h.GetParticle(), p) << "destroying a copy leaves the other valid";
  EXPECT_EQ(p->HandleCount(), 1);
  CParticleRef assigned;
  assigned = h;
  empty = h;
  // The three are h, assigned and the formerly empty handle; the copy from the inner block has
  // already signed off.
  EXPECT_EQ(p->HandleCount(), 3);
  // The life of 0.499 runs out here. The particle has to reach each handle registered with it, not
  // just the one Spawn returned, or the others would be left pointing at a deleted object.
  manager_.UpdateParticles(1);
  for (const CParticleRef* r : {&h, &assigned, &empty}) {
    EXPECT_EQ(r->GetParticle(), nullptr);
    EXPECT_EQ(r->GetIndex(), -1);
  }
}

TEST_F(ParticleTest, KindLoadsOnceAndIsShared) {
  WriteKind("shared", KindText());
  CParticleRef a = manager_.Spawn("shared");
  std::filesystem::remove(root_ / "particles/shared.jas");  // a second load would fail now
  CParticleRef b = manager_.Spawn("shared");
  ASSERT_NE(b.GetParticle(), nullptr);
  EXPECT_EQ(a.GetParticle()->GetDesc(), b.GetParticle()->GetDesc());
  EXPECT_EQ(manager_.DescriptionCount(), 1);
  EXPECT_EQ(a.GetParticle()->GetDesc()->ParticleCount(), 2);
  // The file is gone, so this spawn could succeed only by matching the loaded kind with letter
  // case ignored.
  EXPECT_EQ(manager_.Spawn("Shared").GetParticle(), nullptr) << "names compare byte for byte";
}

// A failed load leaves no description behind, so the next spawn tries the file again and shows the
// box again. The once keys are not reset between attempts, which shows that this box is not
// limited to one showing.
TEST_F(ParticleTest, FailedKindsAreReportedAtEverySpawn) {
  struct Case {
    const char* what;
    const char* name;
    const char* box;
  } cases[] = {
      {"missing file", "nothing", "Could Not Open particles/nothing.jas."},
      {"a name that climbs out", "../escape", "Could Not Open particles/../escape.jas."},
      {"an absolute name", "/etc/passwd", "Could Not Open particles//etc/passwd.jas."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(manager_.Spawn(c.name).GetParticle(), nullptr);
      EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.box});
    }
  }
  EXPECT_EQ(manager_.DescriptionCount(), 0);
}

TEST_F(ParticleTest, MissingFolderSettingFailsTheLoad) {
  WriteKind("k", KindText());
  for (const char* setting : {"path_particle", "path_texture"}) {
    SCOPED_TRACE(setting);
    const std::string* value = JasGlobalStore.GetString(setting);
    // Copied before the removal, since the pointer refers to the store's own entry, which Remove
    // takes away.
    const std::string kept = *value;
    JasGlobalStore.Remove(setting);
    msgbox::ResetOnceKeys();
    EXPECT_EQ(manager_.Spawn("k").GetParticle(), nullptr);
    const auto boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::string(setting) + " does not exist or is of the incorrect type.");
    EXPECT_EQ(manager_.DescriptionCount(), 0);
    // Restored before the next round, so that each round lacks just one setting. Without this the
    // second round would stop at path_particle and never reach path_texture.
    ptest::SetGlobalString(setting, kept);
  }
  // The same name loads once both settings are back, so the earlier failures were not remembered
  // against it.
  EXPECT_NE(manager_.Spawn("k").GetParticle(), nullptr);
}

// A missing texture does not fail the kind, unlike a missing texture folder setting. The
// description is kept with a null texture, so later spawns reuse it without a new lookup or box.
TEST_F(ParticleTest, MissingTextureIsReportedOnceAndTheKindStays) {
  WriteKind("untextured", KindText("*texture = \"no_such_texture.tga\";"));
  WriteKind("climbing", KindText("*texture = \"../font.tga\";"));
  CParticleRef a = manager_.Spawn("untextured");
  ASSERT_NE(a.GetParticle(), nullptr);
  EXPECT_EQ(a.GetParticle()->texture, nullptr);
  const auto boxes = TakeBoxTexts();
  ASSERT_FALSE(boxes.empty());
  // Only the last box is compared, because others may come before it when the texture is looked
  // up. The climbing name below must give exactly one box.
  EXPECT_EQ(boxes.back(), "Couldn't load no_such_texture.tga texture in untextured.jas.");
  CParticleRef b = manager_.Spawn("untextured");
  EXPECT_NE(b.GetParticle(), nullptr);
  EXPECT_TRUE(TakeBoxTexts().empty());
  // A texture name that leaves the texture folder is not looked up at all.
  CParticleRef c = manager_.Spawn("climbing");
  ASSERT_NE(c.GetParticle(), nullptr);
  EXPECT_EQ(c.GetParticle()->texture, nullptr);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Couldn't load ../font.tga texture in climbing.jas."});
}

// Statements before the error have taken effect and the kind is still used: width is 3, not the
// default 1, and with a scale factor of 1 it arrives unchanged.
TEST_F(ParticleTest, ScriptErrorsKeepWhatRan) {
  WriteKind("broken", KindText("*width = 3; this is not a statement"));
  CParticleRef h = manager_.Spawn("broken");
  ASSERT_NE(h.GetParticle(), nullptr);
  EXPECT_FLOAT_EQ(h.GetParticle()->halfWidth, 3);
  const auto boxes = TakeBoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error In particles/broken.jas");
}

TEST_F(ParticleTest, KillAllEmptiesHandlesAndTheScene) {
  WriteKind("k", KindText());
  CScene scene;
  std::vector<CParticleRef> handles;
  for (int i = 0; i < 5; ++i) {
    handles.push_back(manager_.Spawn("k"));
    // The scene is given a bare pointer, so a particle has to leave the scene when it is deleted.
    // KillAllParticles must therefore empty the scene as well as the handles.
    scene.AddBillboard(handles.back().GetParticle());
  }
  EXPECT_EQ(scene.BillboardCount(), 5);
  manager_.KillAllParticles();
  EXPECT_EQ(scene.BillboardCount(), 0);
  for (const CParticleRef& h : handles) EXPECT_EQ(h.GetParticle(), nullptr);
  EXPECT_EQ(manager_.DescriptionCount(), 1) << "descriptions outlive their particles";
}

// The life is held by the particle, but fading needs its description. At 0.5 s left the alpha is
// 0.5; without the description it stays there at 0.25 s left instead of falling to 0.25, and the
// last update takes the life to -0.25.
TEST_F(ParticleTest, ParticlesOutliveTheirDescriptionWithoutFading) {
  WriteKind("k", KindText("*min_life = 1; *max_life = 1; *fade_out_time = 1;"));
  CParticleRef h = manager_.Spawn("k");
  manager_.UpdateParticles(0.499f);
  const float alpha = Alpha(h);
  manager_.KillAllDescriptions();
  EXPECT_EQ(h.GetParticle()->GetDesc(), nullptr);
  manager_.UpdateParticles(0.25f);
  EXPECT_FLOAT_EQ(Alpha(h), alpha);
  manager_.UpdateParticles(0.5f);
  EXPECT_EQ(h.GetParticle(), nullptr) << "it still dies when its life runs out";
}

// Reads the kinds straight from the demo data instead of a scratch folder. Each test makes its own
// manager, so one of them can destroy it while handles and a scene are still in use.
class ShippedParticles : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::SetGlobalString("path_particle", std::string(MORVANE_SOURCE_DIR) + "/Data/particles/");
    ptest::SetGlobalString("path_texture", std::string(MORVANE_SOURCE_DIR) + "/Data/textures/");
    msgbox::ClearRecorded();
  }
};

TEST_F(ShippedParticles, EveryKindTheGameNamesLoadsWithItsTexture) {
  CParticleManager manager;
  for (const char* name : {"fire_01", "dust_01", "laser_01", "whisp_01", "rock_dust_01", "steam_01", "sparkle_01"}) {
    SCOPED_TRACE(name);
    CParticleRef h = manager.Spawn(name);
    ASSERT_NE(h.GetParticle(), nullptr);
    EXPECT_NE(h.GetParticle()->texture, nullptr);
    const CParticleDesc& desc = *h.GetParticle()->GetDesc();
    EXPECT_GT(desc.width, 0);
    // A life of 0 would never end, so a shipped kind with a max_life of 0 would pile up particles
    // until something killed them.
    EXPECT_GT(desc.maxLife, 0) << "every shipped kind dies by itself";
    EXPECT_GE(desc.maxLife, desc.minLife);
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(ShippedParticles, DestroyingTheManagerEmptiesHandlesAndLeavesTheScene) {
  CScene scene;
  // Declared outside the block, like the scene, so both outlive the manager. Its destructor has to
  // clear them, or they would keep a pointer to a freed particle.
  CParticleRef h;
  {
    CParticleManager manager;
    h = manager.Spawn("fire_01");
    ASSERT_NE(h.GetParticle(), nullptr);
    scene.AddBillboard(h.GetParticle());
  }
  EXPECT_EQ(h.GetParticle(), nullptr);
  EXPECT_EQ(scene.BillboardCount(), 0);
}

}  // namespace
