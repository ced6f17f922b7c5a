// Explosions and projectiles in level files: their class tags and records, round trips, a projectile
// that goes at the next collision update, and damaged records that fail the level cleanly.
#include <sstream>
#include <string>

#include "effects/explosion.h"
#include "effects/projectile.h"
#include "platform/guid.h"
#include "tests/world/world_fixture.h"
#include "world/class_guids.h"
#include "world/factions.h"
#include "world/make_level_object.h"

namespace {

using worldtest::WorldTest;

// Saves a level holding one explosion and one projectile, then checks the stored bytes, the
// objects a second world loads from them, and the refusal of damaged files. The fixture defines
// the factions before it builds the objects, because the explosion's faction mask is looked up by
// name. The tests find the explosion's separately saved record inside the level's bytes and work
// out the neighbouring offsets from there.
class EffectLevelFileTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    std::istringstream factions("add_faction(\"wildlife\"); add_faction(\"bandits\");");
    ASSERT_TRUE(RunFactionScript(factions));
    MakeLevel("blasts");
    explosion_ = MakeLevelObject<CExplosion>(world_.get(), CExplosionFactory::Instance());
    ASSERT_NE(explosion_, nullptr);
    explosion_->SetPosition(3, 2);
    explosion_->maxRadius = 4;
    explosion_->growthTime = 2;
    explosion_->faction = GetFactionMask("bandits");
    explosion_->fireParticle = "smoke";
    // Half a second of a two second growth to radius 4 gives 4 * 0.5 / 2 = 1, so the level is
    // saved part way through the growth.
    explosion_->UpdateEffect(0.5f);
    projectile_ = MakeLevelObject<CProjectile>(world_.get(), CProjectileFactory::Instance());
    ASSERT_NE(projectile_, nullptr);
    projectile_->position = CVector3D(1, 1, 30);
    projectile_->velocity = CVector3D(1, 0, 0);
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    ClearFactions();
    WorldTest::TearDown();
  }
  static std::string GuidBytes(const GUID& guid) {
    std::uint8_t bytes[kGuidBytes];
    StoreGuid(bytes, guid);
    return std::string(reinterpret_cast<const char*>(bytes), kGuidBytes);
  }
  std::string ExplosionRecord() {
    std::ostringstream out;
    EXPECT_TRUE(explosion_->Save(out));
    return out.str();
  }

  CExplosion* explosion_ = nullptr;
  CProjectile* projectile_ = nullptr;
};

TEST_F(EffectLevelFileTest, TheyAreStoredAfterTheirClassTagsAndReadBackByteForByte) {
  const std::string record = ExplosionRecord();
  const std::string saved = LevelBytes();
  const std::string explosionTag("\x37\x30\xA8\x2D\x28\x8E\xEB\x47\x9D\x17\x2D\x06\x64\x14\xD6\x6A", 16);
  const std::string projectileTag("\xA5\x26\xA6\xA3\x60\x0B\xE4\x4C\x92\x0A\x41\xD3\xE3\xD0\xCC\x4D", 16);
  EXPECT_EQ(GuidBytes(kExplosionClassGuid), explosionTag);
  EXPECT_EQ(GuidBytes(kProjectileClassGuid), projectileTag);
  // The projectile's whole record is the single zero byte after its tag.
  const std::size_t at = saved.find(explosionTag + record + projectileTag + std::string(1, '\0'));
  ASSERT_NE(at, std::string::npos);
  // The level-object count just before them.
  EXPECT_EQ(saved.substr(at - 4, 4), std::string("\x02\0\0\0", 4));

  CActionWorld other(nullptr);
  ASSERT_TRUE(other.LoadLevel("blasts", ""));
  ASSERT_EQ(other.GetLevelObjectCount(), 2);
  auto* explosion = dynamic_cast<CExplosion*>(other.GetLevelObject(0));
  ASSERT_NE(explosion, nullptr);
  EXPECT_EQ(explosion->maxRadius, 4.0f);
  EXPECT_EQ(explosion->elapsed, 0.5f);
  EXPECT_EQ(explosion->fireParticle, "smoke");
  EXPECT_EQ(explosion->faction, GetFactionMask("bandits"));
  EXPECT_FLOAT_EQ(explosion->GetCircle()->GetRadius(), 1.0f);
  EXPECT_NE(dynamic_cast<CProjectile*>(other.GetLevelObject(1)), nullptr);
  // With the first world destroyed, the loaded one must save without its help. The fixture's raw
  // object pointers are not used after this.
  world_.reset();
  ASSERT_TRUE(other.SaveLevel(""));
  EXPECT_EQ(Read("Data/levels/blasts.lvl"), saved);
  EXPECT_TRUE(TakeBoxTexts().empty());

  // The projectile goes at the next collision update; the explosion grows on.
  other.Update(0.25f);
  ASSERT_EQ(other.GetLevelObjectCount(), 1);
  EXPECT_EQ(other.GetLevelObject(0), explosion);
  // The elapsed time is now 0.5 + 0.25 = 0.75, so the radius is 4 * 0.75 / 2 = 1.5.
  EXPECT_FLOAT_EQ(explosion->GetCircle()->GetRadius(), 1.5f);
  EXPECT_EQ(other.GetClassObjectList(kProjectileClassGuid)->GetObjectCount(), 0);
}

TEST_F(EffectLevelFileTest, DamagedRecordsFailTheLevelCleanly) {
  const std::string record = ExplosionRecord();
  const std::string saved = LevelBytes();
  const std::string tag = GuidBytes(kExplosionClassGuid);
  const std::size_t start = saved.find(tag + record) + tag.size();
  ASSERT_NE(start, std::string::npos);
  // Counted back from the record's end: 6 + 8 + 1 + 8 + 1 = 24 bytes, each name including its NUL.
  // A change to the record's tail changes this sum, and the check for "smoke" below guards the
  // offset.
  const std::size_t names = start + record.size() - (6 + 8 + 1 + 8 + 1);  // "smoke", "dust_01", quiet, "bandits", end
  ASSERT_EQ(saved.substr(names, 6), std::string("smoke\0", 6));
  const std::size_t projectile = start + record.size() + tag.size();
  ASSERT_EQ(saved[projectile], '\0');

  auto replaced = [&](std::size_t at, char byte) {
    std::string bytes = saved;
    bytes[at] = byte;
    return bytes;
  };
  // The names run on without their NUL into what follows; the closing bytes are not 0.
  std::string unterminated = saved;
  // Every zero before the projectile's own byte is overwritten, so a search for a name's end finds
  // none in the rest of the record or in the tag after it.
  for (std::size_t i = names; i < projectile; ++i)
    if (unterminated[i] == '\0') unterminated[i] = 'x';
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the explosion's end byte", replaced(start + record.size() - 1, 1)},
      {"the projectile's byte", replaced(projectile, 7)},
      {"names without their NUL", unterminated},
  };
  auto check = [&](const std::string& what, const std::string& bytes) {
    Write("Data/levels/bad.lvl", bytes);
    CActionWorld other(nullptr);
    EXPECT_FALSE(other.LoadLevel("bad", "")) << what;
    // A failed load must not leave the world carrying the level's name.
    EXPECT_NE(other.levelName, "bad") << what;
  };
  for (const auto& c : cases) check(c.what, c.bytes);
  // The first cut keeps the explosion's tag but none of its record; the last keeps both tags and
  // drops the projectile's byte with all that follows.
  for (std::size_t cut = start; cut <= projectile; ++cut) check("cut at " + std::to_string(cut), saved.substr(0, cut));
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

}  // namespace
