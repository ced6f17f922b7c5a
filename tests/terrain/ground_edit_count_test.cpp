// The count of terrain updates since the ground was last edited, by which immobile objects know to settle
// onto an edited ground once.
#include <gtest/gtest.h>

#include "terrain/terrain_maps.h"

namespace {

TEST(GroundEditCount, EveryUpdateRaisesItAndEveryGroundEditStartsItAgain) {
  CTerrainMaps terrain;
  terrain.SetGridSize(4, 4, 1.0f, 1.0f);
  EXPECT_EQ(terrain.GetUpdatesSinceGroundEdit(), 0);
  for (int i = 1; i <= 3; ++i) {
    terrain.Update(0.02f);
    EXPECT_EQ(terrain.GetUpdatesSinceGroundEdit(), i);
  }
  struct Case {
    const char* name;
    void (*edit)(CTerrainMaps&);
    int after;
  };
  const Case cases[] = {
      {"raise", [](CTerrainMaps& t) { t.RaiseGround(1, 1, 50.0f); }, 0},
      {"set", [](CTerrainMaps& t) { t.SetGround(2, 2, 100.0f); }, 0},
      {"water is no ground edit", [](CTerrainMaps& t) { t.AddWater(1, 1, 5.0f); }, 2},
      {"a new grid is new ground", [](CTerrainMaps& t) { t.SetGridSize(5, 5, 1.0f, 1.0f); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terrain.Update(0.02f);
    terrain.Update(0.02f);
    c.edit(terrain);
    EXPECT_EQ(terrain.GetUpdatesSinceGroundEdit(), c.after);
  }
}

}  // namespace
