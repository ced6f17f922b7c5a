// The water step visits only the part of the map where water lies or moves; what it computes is the same
// as a step over the whole map, bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/random.h"
#include "terrain/terrain_maps.h"

namespace {

struct WaterCase {
  const char* name;
  int side;
  // Water poured at these vertices before the first step, with its amount.
  std::vector<std::array<float, 3>> pours;
};

// A bowl and a ridge, so that water runs, piles up and leaves debts to pay.
void Shape(CTerrainMaps& t, int side) {
  t.SetGridSize(side, side, 1, 1);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c)
      t.SetGround(c, r, 2000.0f + 30.0f * static_cast<float>((c - side / 2) * (c - side / 2) + (r - side / 3) * (r - side / 3)) +
                            (c == side / 2 ? 800.0f : 0.0f));
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(TerrainWaterBoxTest, TheStepOverTheWetPartMatchesTheStepOverTheWholeMap) {
  const std::vector<WaterCase> cases = {
      {"one pour in the middle", 60, {{30, 20, 900}}},
      {"pours at two far corners", 80, {{2, 3, 1500}, {75, 77, 600}}},
      {"a thin film that dries", 50, {{10, 10, 30}, {11, 10, 30}}},
      {"a pour on the map's edge", 40, {{0, 39, 2500}}},
  };
  for (const WaterCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTerrainMaps boxed, whole;
    for (CTerrainMaps* t : {&boxed, &whole}) {
      Shape(*t, c.side);
      for (const auto& p : c.pours) t->AddWater(static_cast<int>(p[0]), static_cast<int>(p[1]), p[2]);
    }
    for (int step = 0; step < 300; ++step) {
      GameRandom::ResetForTests();
      boxed.StepWater();
      // Nothing poured: the box of the other map takes in both far corners every step.
      whole.AddWater(0, 0, 0);
      whole.AddWater(c.side - 1, c.side - 1, 0);
      GameRandom::ResetForTests();
      whole.StepWater();
      ASSERT_TRUE(SameBits(boxed.GetWaterGrid(), whole.GetWaterGrid())) << "depths after step " << step;
      ASSERT_TRUE(SameBits(boxed.GetVelocityGrid(), whole.GetVelocityGrid())) << "speeds after step " << step;
      ASSERT_EQ(boxed.GetActiveGrid(), whole.GetActiveGrid()) << "after step " << step;
    }
  }
}

}  // namespace
