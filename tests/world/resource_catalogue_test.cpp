// The resource catalogue: the six folders scanned once, names recorded by kind with or without their
// extension, sub-folders flattened, and the type descriptions loaded from it.
#include "tests/world/world_fixture.h"

namespace {

using worldtest::WorldTest;

class CatalogueTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    for (const char* file : {"Data/sounds/a.wav", "Data/sounds/b.mp3", "Data/sounds/readme.txt",
                             "Data/textures/Sky.TGA", "Data/textures/deep/sky_01.tga", "Data/models/tree.big.dam",
                             "Data/models/noext", "Data/particles/spark.jas", "Data/obstacles/rock.jas",
                             "Data/obstacles/trees/oak.jas", "Data/obstacles/trees/rock.jas"})
      Write(file, "");
  }
};

TEST_F(CatalogueTest, TheFoldersAreScannedIntoTheSixKinds) {
  const CResourceList& catalogue = GetResourceCatalogue();
  ASSERT_EQ(catalogue.Kinds().size(), 6u);
  const struct {
    const char* kind;
    std::vector<std::string> names;
  } expected[] = {
      {"sound", {"a.wav", "b.mp3"}},
      // Name order, a folder's files at the folder's place; Sky.TGA and sky_01.tga are two names.
      {"texture", {"sky_01.tga", "Sky.TGA", "water_ripple.tga", "water_sparkle.tga"}},
      {"model", {"tree.big"}},
      {"particle", {"spark"}},
      {"obstacle", {"rock", "oak"}},  // a name in a sub-folder is recorded bare, once
      {"landtype", {"grass"}},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(catalogue.Kinds()[i].kind, expected[i].kind);
    EXPECT_EQ(catalogue.Kinds()[i].names, expected[i].names) << expected[i].kind;
  }
  // Built once: files that appear later are not seen.
  Write("Data/particles/smoke.jas", "");
  EXPECT_EQ(*GetResourceCatalogue().GetKind("particle"), std::vector<std::string>{"spark"});
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(CatalogueTest, AFolderThatCannotBeListedGivesNoFilesOfItsKind) {
  worldtest::SetGlobalString("path_model", "Data/nothing/");
  const CResourceList& catalogue = GetResourceCatalogue();
  EXPECT_TRUE(catalogue.GetKind("model")->empty());
  EXPECT_EQ(catalogue.GetKind("particle")->size(), 1u);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Invalid Directory: Data/nothing/"});
}

TEST_F(CatalogueTest, TypeDescriptionsLoadFromTheCatalogue) {
  CLandType::ClearAll();
  ASSERT_TRUE(world_->LoadTypeDescriptions(GetResourceCatalogue()));
  // Descriptions load from the folder itself: oak, found in a sub-folder, has no file there, and is kept
  // as a type that failed.
  EXPECT_EQ(CObstacleDesc::Count(), 2);
  ASSERT_NE(CObstacleDesc::Find("oak"), nullptr);
  EXPECT_FALSE(CObstacleDesc::Find("oak")->loaded);
  EXPECT_NE(CObstacleDesc::Find("rock"), nullptr);
  EXPECT_NE(CLandType::Find("grass"), nullptr);
  CResourceList partial;
  partial.Add("obstacle", "rock");
  EXPECT_FALSE(world_->LoadTypeDescriptions(partial));  // no land-type kind
  EXPECT_TRUE(world_->UnloadTypeDescriptions(GetResourceCatalogue()));
  EXPECT_EQ(CObstacleDesc::Count(), 0);
  EXPECT_EQ(CLandType::Count(), 0);
}

// A new level is covered with the first land type listed, which is the last of the catalogue's names: the
// demo's land types are named so that this stays its grass (a land type named after grass would turn every
// new level in the editor into it).
TEST_F(CatalogueTest, TheShippedLandTypesLeaveANewLevelGrass) {
  worldtest::SetGlobalString("path_land_type", std::string(MORVANE_SOURCE_DIR) + "/Data/land_types/");
  CLandType::ClearAll();
  ASSERT_TRUE(world_->LoadTypeDescriptions(GetResourceCatalogue()));
  EXPECT_GT(CLandType::Count(), 2);
  world_->NewLevel("fresh", 4, 4);
  const CLandType* ground = CLandType::AtIndex(world_->GetTerrain().GetLandTypeAt(2, 2));
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->name, "grass");
  TakeBoxTexts();  // the shipped textures and sounds are not in this test's folder
}

}  // namespace
