// Light holders and the light-spirit manager: the light level's guards, how the manager places, dims and
// switches a holder's lamp, the holder record, the settings read from the script globals, and spirits
// counted into holders and cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "effects/light_spirits.h"
#include "jas/globals.h"
#include "platform/binary_stream.h"
#include "render/scene.h"
#include "tests/support/global_settings.h"

namespace {

// Runs light holders through a manager bound to the fixture's scene and reads the results off the
// holder's lamp. The usual path is to fill a holder on the stack, Enter it, call the manager's
// Update and then look at the lamp's place, attenuation and membership in the scene's light
// manager. Managers do not own holders, so a holder may die first and takes its lamp along, while
// spirits are heap objects that the manager deletes. The settings test also writes script globals,
// which outlive the fixture and must be removed again.
class LightSpiritsTest : public ::testing::Test {
 protected:
  CLightManager& Lights() { return scene_.GetLightManager(); }
  // A lamp counts as lit when it is listed in this scene's light manager. The test is on the
  // manager pointer, so a lamp listed in some other scene would read as dark.
  bool Lit(const CLightSpiritSet& holder) { return holder.lamp.GetManager() == &Lights(); }

  // Must stay declared before manager_, which takes its address. Members are destroyed in reverse
  // order, so the manager can still take its trails out of a living scene.
  CScene scene_;
  CLightSpiritManager manager_{&scene_};
};

// SetLight adds the change in light to the total and does not overwrite it. Here 30 plus the 20
// added by hand makes 50, the clamp from -5 to 0 takes off 30 and leaves 20, and 12 brings it to
// 32.
TEST_F(LightSpiritsTest, SetLightClampsAtZeroAndTheTotalFollowsTheChange) {
  CLightSpiritSet holder;
  holder.SetLight(30);
  holder.totalLight += 20;  // what counted spirits add
  holder.SetLight(-5);
  EXPECT_EQ(holder.light, 0.0f);
  EXPECT_EQ(holder.totalLight, 20.0f);
  holder.SetLight(12);
  EXPECT_EQ(holder.totalLight, 32.0f);
}

// The limit is strict: 0.0001 itself is refused and the default of 100 stays, while 0.001 is
// stored. This keeps a zero or negative maximum out of the brightness division.
TEST_F(LightSpiritsTest, SetMaxLightIgnoresValuesNotAboveATenThousandth) {
  const struct {
    float value;
    float stored;
  } cases[] = {{0.0f, 100.0f}, {0.0001f, 100.0f}, {-3.0f, 100.0f}, {0.001f, 0.001f}, {250.0f, 250.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CLightSpiritSet holder;
    holder.SetMaxLight(c.value);
    EXPECT_EQ(holder.maxLight, c.stored);
  }
}

TEST_F(LightSpiritsTest, ANewHolderHasTheDefaultsAndASpotLampPointingDown) {
  CLightSpiritSet holder;
  EXPECT_EQ(holder.maxLight, 100.0f);
  EXPECT_EQ(holder.range, 25.0f);
  EXPECT_EQ(holder.attraction, 1.0f);
  EXPECT_EQ(holder.reserved, 10.0f);
  EXPECT_TRUE(holder.lamp.spot);
  EXPECT_EQ(holder.lamp.direction.z, -1.0f);
  EXPECT_EQ(holder.lamp.changeCountdown, 2);
  EXPECT_FALSE(holder.IsRegistered());
}

// The brightness between the glow level and the maximum sets the lamp's constant attenuation; a hundredth
// of the span or less takes the lamp out of the scene, where it keeps its last attenuation.
TEST_F(LightSpiritsTest, TheLightLevelSetsTheAttenuationAndSwitchesTheLampAtAHundredth) {
  // Brightness is (light + extra - glow) / (maximum - glow), with the maximum at its default of
  // 100, and the attenuation is its reciprocal. Light 40 with extra 10 gives 50 / 100 and so 2.
  // The dark rows expect 1, the value the lamp had before the update.
  const struct {
    float light, extra, glow;
    bool lit;
    float attenuation;
  } cases[] = {
      {100, 0, 0, true, 1.0f},    // at the maximum
      {200, 0, 0, true, 0.5f},    // twice the maximum
      {50, 0, 0, true, 2.0f},     // half
      {40, 10, 0, true, 2.0f},    // the extra light counts
      {10, 0, 10, false, 1.0f},   // at the glow level
      {1, 0, 0, false, 1.0f},     // exactly a hundredth
      {1.5f, 0, 0, true, 1 / 0.015f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.light);
    CLightSpiritSet holder;
    holder.SetLight(c.light);
    holder.extraLight = c.extra;
    holder.glowLevel = c.glow;
    manager_.Enter(&holder);
    manager_.Update(0.02f);
    EXPECT_EQ(Lit(holder), c.lit);
    // Compared with a tolerance of a few float steps, since 1 / 0.015 cannot be represented
    // exactly.
    EXPECT_FLOAT_EQ(holder.lamp.constantAttenuation, c.attenuation);
  }
  EXPECT_EQ(Lights().LightCount(), 0);  // the holders took their lamps with them
}

TEST_F(LightSpiritsTest, ALampGoesDarkAndComesBackWithItsHoldersLight) {
  CLightSpiritSet holder;
  holder.SetLight(100);
  manager_.Enter(&holder);
  manager_.Update(0.02f);
  ASSERT_TRUE(Lit(holder));
  holder.SetLight(0);
  manager_.Update(0.02f);
  EXPECT_FALSE(Lit(holder));
  // This is still the 1 left by the first update. A brightness of 0 has no finite reciprocal, so
  // the lamp is taken out without writing one.
  EXPECT_EQ(holder.lamp.constantAttenuation, 1.0f);
  holder.SetLight(25);
  manager_.Update(0.02f);
  EXPECT_TRUE(Lit(holder));
  EXPECT_EQ(holder.lamp.constantAttenuation, 4.0f);
}

// The cone is measured from the holder and not from the ground. With z 4, height 6 and range 6 the
// lamp stands at 10, yet the cutoff is atan(6 / 6) = 45 degrees. The lamp's own range is its full
// height of 10, enough to reach z = 0. Height 0 gives 90 degrees without a division by zero.
TEST_F(LightSpiritsTest, TheLampStandsAboveTheHolderWithACutoffCoveringTheRange) {
  const struct {
    float z, height, range, cutoff;
  } cases[] = {{4, 6, 6, 45.0f}, {0, 0, 25, 90.0f}, {2, 3, 0, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    CLightSpiritSet holder;
    holder.SetLight(100);
    holder.position[0] = 3;
    holder.position[1] = 7;
    holder.position[2] = c.z;
    holder.height = c.height;
    holder.range = c.range;
    // A new lamp already has a countdown of 2, so both marks are reset here to show that the
    // update sets them again.
    holder.lamp.changeCountdown = 0;
    holder.lamp.volumeDirty = false;
    manager_.Enter(&holder);
    manager_.Update(0.02f);
    EXPECT_EQ(holder.lamp.position.x, 3.0f);
    EXPECT_EQ(holder.lamp.position.y, 7.0f);
    EXPECT_EQ(holder.lamp.position.z, c.z + c.height);
    EXPECT_EQ(holder.lamp.range, c.z + c.height);
    EXPECT_NEAR(holder.lamp.cutoff, c.cutoff, 1e-4);
    EXPECT_EQ(holder.lamp.changeCountdown, 2);
    EXPECT_TRUE(holder.lamp.volumeDirty);
  }
}

TEST_F(LightSpiritsTest, AGlowLevelAtTheMaximumLeavesTheLampWhereItWas) {
  CLightSpiritSet holder;
  holder.SetLight(100);
  holder.height = 5;
  manager_.Enter(&holder);
  manager_.Update(0.02f);
  ASSERT_TRUE(Lit(holder));
  // Glow level and maximum are now equal, so the span that brightness is divided by is 0. The
  // update leaves the lamp alone altogether: it stays lit although the light drops to 0, and stays
  // at x = 0 although the holder moves to 9.
  holder.glowLevel = 100;
  holder.position[0] = 9;
  holder.SetLight(0);
  manager_.Update(0.02f);
  EXPECT_TRUE(Lit(holder));
  EXPECT_EQ(holder.lamp.position.x, 0.0f);
}

TEST_F(LightSpiritsTest, AHolderOutsideAManagerIsNeitherPlacedNorLit) {
  CLightSpiritSet holder;
  holder.SetLight(100);
  holder.height = 5;
  // Called directly, as no manager holds this holder. Without one there is no scene to light, and
  // the lamp's z stays 0 where placing it would have given 5.
  holder.Update(0.02f);
  EXPECT_FALSE(holder.lamp.IsRegistered());
  EXPECT_EQ(holder.lamp.position.z, 0.0f);
}

TEST_F(LightSpiritsTest, DestroyingTheHolderTakesItsLampOutOfTheScene) {
  {
    CLightSpiritSet holder;
    holder.SetLight(100);
    manager_.Enter(&holder);
    manager_.Update(0.02f);
    EXPECT_EQ(Lights().LightCount(), 1);
    EXPECT_EQ(manager_.GetSize(), 1);
  }
  EXPECT_EQ(Lights().LightCount(), 0);
  EXPECT_EQ(manager_.GetSize(), 0);
}

TEST_F(LightSpiritsTest, EnteringAHolderInASecondManagerTakesItOutOfTheFirst) {
  CScene other;
  CLightSpiritManager second(&other);
  CLightSpiritSet holder;
  manager_.Enter(&holder);
  // Entering the same holder twice must not list it twice.
  manager_.Enter(&holder);
  EXPECT_EQ(manager_.GetSize(), 1);
  second.Enter(&holder);
  EXPECT_EQ(manager_.GetSize(), 0);
  EXPECT_EQ(holder.GetManager(), &second);
}

TEST_F(LightSpiritsTest, TheManagerGoesWithoutDeletingItsHoldersAndItsTrailsLeaveTheScene) {
  CLightSpiritSet holder;
  // Taken as a baseline because the fixture's own manager already has its trails in the scene.
  const int drawables = scene_.DrawableCount();
  {
    CLightSpiritManager manager(&scene_);
    EXPECT_EQ(scene_.DrawableCount(), drawables + 1);
    // The holder lives on the stack, so a manager that deleted what it holds would crash at the
    // end of this block.
    manager.Enter(&holder);
  }
  EXPECT_EQ(scene_.DrawableCount(), drawables);
  EXPECT_FALSE(holder.IsRegistered());
  EXPECT_EQ(holder.GetIndex(), -1);
}

// Total light 40 loads as light 40, whatever the light and extra light were when saved.
TEST_F(LightSpiritsTest, TheRecordIs138BytesAndLoadsItsTotalAsTheLight) {
  CLightSpiritSet saved;
  saved.SetLight(30);
  // Set apart from the light of 30 so that the record shows which of the two it stores.
  saved.totalLight = 40;
  saved.extraLight = 7;
  saved.orbitalLight = 3;
  saved.SetMaxLight(80);
  saved.range = 12;
  saved.position[0] = 1;
  saved.position[1] = 2;
  saved.position[2] = 3;
  saved.glowLevel = 5;
  saved.height = 6;
  saved.lamp.diffuse = CColorRGBA{0.5f, 0.25f, 1, 1};
  std::ostringstream out;
  ASSERT_TRUE(saved.Save(out));
  const std::string bytes = out.str();
  ASSERT_EQ(bytes.size(), 138u);
  EXPECT_EQ(CLightSpiritSet::kRecordSize, 138u);
  // The total comes first in the record, as a little-endian float.
  EXPECT_EQ(LoadLeFloat(reinterpret_cast<const std::uint8_t*>(bytes.data())), 40.0f);

  CLightSpiritSet loaded;
  // Extra and orbital light are not carried by the record. Starting from nonzero values shows that
  // loading resets them.
  loaded.extraLight = 9;
  loaded.orbitalLight = 4;
  std::istringstream in(bytes);
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_EQ(loaded.light, 40.0f);
  EXPECT_EQ(loaded.totalLight, 40.0f);
  EXPECT_EQ(loaded.extraLight, 0.0f);
  EXPECT_EQ(loaded.orbitalLight, 0.0f);
  EXPECT_EQ(loaded.maxLight, 80.0f);
  EXPECT_EQ(loaded.glowLevel, 5.0f);
  EXPECT_EQ(loaded.lamp.diffuse.g, 0.25f);
  std::ostringstream again;
  ASSERT_TRUE(loaded.Save(again));
  // Saving again must give the same bytes, which also covers range, position and height, not
  // checked one by one above.
  EXPECT_EQ(again.str(), bytes);
}

TEST_F(LightSpiritsTest, ARecordCutAnywhereFailsToLoad) {
  CLightSpiritSet saved;
  std::ostringstream out;
  ASSERT_TRUE(saved.Save(out));
  const std::string bytes = out.str();
  // Runs over the lengths 0 to 137, so the whole record is left out.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    CLightSpiritSet loaded;
    std::istringstream in(bytes.substr(0, cut));
    EXPECT_FALSE(loaded.Load(in)) << cut;
  }
}

// The twelve settings come from the ls_* globals at every update; a missing one reads as 0.
TEST_F(LightSpiritsTest, TheSettingsAreReadFromTheGlobalsAtEveryUpdate) {
  const char* names[] = {"ls_update_rate",     "ls_start_speed",     "ls_acceleration",     "ls_drag",
                         "ls_point/light",     "ls_hit_dist",        "ls_light/orbital",    "ls_min_orbit_speed",
                         "ls_max_orbit_speed", "ls_orbit_dist_range", "ls_min_orbit_time", "ls_orbit_time_range"};
  // Paired with the names by index. Three settings are derived: the period is 1 / 25 = 0.04,
  // orbitals per light 1 / 4 = 0.25, and the orbit speed range 7 - 2 = 5.
  const float values[] = {25, 21, 51, 3, 61, 0.5f, 4, 2, 7, 0.3f, 6, 8};
  for (std::size_t i = 0; i < std::size(names); ++i) SetGlobalFloat(names[i], values[i]);
  manager_.Update(0.02f);
  // A reference to the shared settings, so the checks after the second update see the new values
  // through it.
  const CLightSpiritSettings& s = CLightSpiritSettings::Get();
  EXPECT_FLOAT_EQ(s.updatePeriod, 0.04f);
  EXPECT_EQ(s.startSpeed, 21.0f);
  EXPECT_EQ(s.acceleration, 51.0f);
  EXPECT_EQ(s.drag, 3.0f);
  EXPECT_EQ(s.pointsPerLight, 61.0f);
  EXPECT_EQ(s.hitDistance, 0.5f);
  EXPECT_EQ(s.orbitalsPerLight, 0.25f);
  EXPECT_EQ(s.minOrbitSpeed, 2.0f);
  EXPECT_EQ(s.orbitSpeedRange, 5.0f);
  EXPECT_FLOAT_EQ(s.orbitDistanceRange, 0.3f);
  EXPECT_EQ(s.minOrbitTime, 6.0f);
  EXPECT_EQ(s.orbitTimeRange, 8.0f);

  JasGlobalStore.Remove("ls_drag");
  JasGlobalStore.Remove("ls_update_rate");
  manager_.Update(0.02f);
  EXPECT_EQ(s.drag, 0.0f);
  // The missing rate reads as 0, and 1 / 0 in floats is infinity.
  EXPECT_EQ(s.updatePeriod, std::numeric_limits<float>::infinity());
  // The globals outlive this test and would reach later ones. The checks above are EXPECTs, so a
  // failed one does not skip this cleanup.
  for (const char* name : names) JasGlobalStore.Remove(name);
}

// Spirits count their light into the holder they join and take it back when they leave; clearing the
// manager deletes them and leaves the holders.
TEST_F(LightSpiritsTest, SpiritsCountIntoTheirHolderUntilTheManagerClearsThem) {
  CLightSpiritSet holder;
  holder.SetLight(10);
  manager_.Enter(&holder);
  // Spirits must come from new, since Clear deletes them through the manager's list.
  auto* free = new CLightSpirit;
  free->light = 5;
  // Set beforehand so that the check below proves that joining a holder resets it.
  free->uncounted = true;
  auto* orbiting = new CLightSpirit;
  orbiting->light = 3;
  manager_.Spirits().push_back(free);
  manager_.Spirits().push_back(orbiting);
  // The second argument picks the list: false puts the spirit in spirits[1], true in spirits[2],
  // where its light also counts as orbital. The total becomes 10 + 5 + 3 = 18.
  free->SetHolder(&holder, false);
  orbiting->SetHolder(&holder, true);
  EXPECT_FALSE(free->uncounted);
  EXPECT_EQ(free->GetHolder(), &holder);
  EXPECT_EQ(holder.spirits[1].GetSize(), 1);
  EXPECT_EQ(holder.spirits[2].GetSize(), 1);
  EXPECT_EQ(holder.totalLight, 18.0f);
  EXPECT_EQ(holder.orbitalLight, 3.0f);
  EXPECT_GE(orbiting->orbitDistance, 0.9f);
  EXPECT_LE(orbiting->orbitDistance, 1.1f);

  manager_.Clear();
  EXPECT_TRUE(manager_.Spirits().empty());
  EXPECT_EQ(holder.totalLight, 10.0f);
  EXPECT_EQ(holder.orbitalLight, 0.0f);
  EXPECT_EQ(holder.spirits[1].GetSize() + holder.spirits[2].GetSize(), 0);
  // The manager's size counts holders, not spirits, so it is still 1.
  EXPECT_EQ(manager_.GetSize(), 1);
}

}  // namespace
