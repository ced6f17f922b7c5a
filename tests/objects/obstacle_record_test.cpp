// The obstacle's level record and its replication view.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "collision/replication/view_connection.h"
#include "collision/rigid_body.h"
#include "objects/obstacle_view.h"
#include "platform/binary_stream.h"
#include "tests/objects/objects_fixture.h"

namespace {

using objtest::ObjectsTest;
using Bytes = std::vector<std::uint8_t>;

// Obstacles are saved to bytes and read back through the world, then sent and received through
// their replication view. The record half compares whole byte strings and damages a good record at
// chosen offsets to see that reading fails without leaving an obstacle behind. The replication
// half checks the packed bytes on the host's side, then feeds hand-written messages to a
// connection whose handler is not the host. Positions and velocities travel there as hundredths in
// 16 bits, low byte first.
constexpr const char* kCrate = "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n*life = 40;\n";

// A null message becomes an empty list, so it cannot be told from an empty one here; where null
// itself matters, the tests compare the pointer.
Bytes Of(const std::unique_ptr<CViewMessage>& m) {
  return m == nullptr ? Bytes{} : Bytes(m->Bytes().begin(), m->Bytes().end());
}

class ObstacleRecordTest : public ObjectsTest {
 protected:
  static std::string Saved(CObstacle* o) {
    std::ostringstream out;
    EXPECT_TRUE(o->Save(out));
    return out.str();
  }
  // Read through the world, as a level body is.
  CObstacle* Read(const std::string& bytes) {
    std::istringstream in(bytes);
    return world_->ReadObstacle(in);
  }
};

TEST_F(ObstacleRecordTest, RecordsReadBackByteForByte) {
  CObstacleDesc* crate = LoadType("crate", kCrate);
  // The added keys follow the crate's own. For the stone below, that makes life 0 the value that
  // counts, not 40.
  CObstacleDesc* lamp = LoadType("lamp", std::string(kCrate) + "*is_light_hoarder = 1;\n*start_light = 30;\n"
                                                               "*max_light = 80;\n");
  CObstacleDesc* stone = LoadType("stone", std::string(kCrate) + "*life = 0;\n");
  const struct {
    const char* name;
    CObstacleDesc* type;
    bool lifetime;
  } cases[] = {{"plain", crate, false}, {"with lifetime", crate, true}, {"light", lamp, false},
               {"light and lifetime", lamp, true}, {"life 0", stone, false}};
  for (const auto& c : cases) {
    CObstacle* o = Make(c.type, 3, 4);
    o->SetName("n");
    // Half of the type's life, 20 of 40 for the crate, so that a reader falling back on full life
    // would be noticed.
    o->life = c.type->life / 2;
    if (c.lifetime) {
      o->hasLifetime = 1;
      o->lifetime = 2.5f;
    }
    o->GetShape()->GetRigidBody()->Velocity() = CPlaneVector(0.25f, -2);
    const std::string bytes = Saved(o);
    CObstacle* back = Read(bytes);
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(back->name, "n");
    EXPECT_EQ(back->life, o->life) << c.name;
    EXPECT_EQ(back->hasLifetime, o->hasLifetime);
    EXPECT_FLOAT_EQ(back->GetX(), 3.0f);
    // Saving the copy again compares the whole record, including the fields that have no check of
    // their own here.
    EXPECT_EQ(Saved(back), bytes) << c.name;
    if (c.type == lamp) {
      EXPECT_FLOAT_EQ(back->GetLightSpirits()->light, 30.0f);
    }
  }
  // Life 0 writes a whole fraction; hasLifetime 0 leaves its field out.
  CObstacle* whole = Make(stone, 0, 0);
  CObstacle* timed = Make(stone, 0, 0);
  timed->hasLifetime = 1;
  // The four extra bytes are the lifetime float; the flag before it is written in both records.
  EXPECT_EQ(Saved(timed).size(), Saved(whole).size() + 4);
}

TEST_F(ObstacleRecordTest, DamagedRecordsFailAndTheWorldKeepsNothing) {
  CObstacleDesc* crate = LoadType("crate", kCrate);
  CObstacleDesc* failed = LoadType("failed", "*shape = \"hexagon\";\n");
  ASSERT_NE(failed, nullptr);
  CObstacle* o = Make(crate, 3, 4);
  const std::string bytes = Saved(o);
  // The source obstacle has to go first, or the counts of 0 below could not hold.
  world_->DeleteObject(o);
  std::string marked = bytes;
  marked.back() = 1;
  std::string unknown = bytes;
  unknown.replace(0, 5, "zzzzz");
  // Drops the five letters of "crate" and keeps what follows them, so the record is sound apart
  // from naming a type that did not load.
  std::string failedType = "failed" + bytes.substr(5);
  // The obstacle's own place follows the name: a y that is not a number.
  std::string lost = bytes;
  // The name takes five letters and one closing byte, which puts x at offset 6 and y at 10. Four
  // 0xFF bytes are a NaN as a 32-bit float.
  lost.replace(10, 4, std::string(4, '\xff'));
  // Places so far out that an outline falls onto itself there: the obstacle's own, then the shape's.
  const auto withFloat = [&](std::size_t at, float v) {
    // Works on a copy of the good record, so each case carries a single fault. At 3.0e7
    // neighbouring floats are 2 apart, so adding the radius of 0.5 gives the same number again.
    std::string b = bytes;
    b.replace(at, 4, reinterpret_cast<const char*>(&v), 4);
    return b;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"non-zero end mark", marked},
               {"cut name", bytes.substr(0, 3)},
               {"unloaded type", unknown},
               {"a type whose load failed", failedType},
               {"cut before the end", bytes.substr(0, bytes.size() - 1)},
               {"a place that is not a number", lost},
               {"a place far off the map", withFloat(6, -1.66e35f)},
               {"a shape placed far off the map", withFloat(18, 3.0e7f)}};
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.bytes), nullptr) << c.name;
    // Checked after each case: an obstacle left over from a failed read would show up at once.
    EXPECT_EQ(world_->GetObstacleCount(), 0) << c.name;
  }
}

TEST_F(ObstacleRecordTest, AHiddenObstacleLoadsShrunkenAndArmed) {
  Host();
  CObstacleDesc* bush = LoadType("bush", "*shape = \"circle\";\n*rad = 1;\n*vis_res_model = \"box\";\n*life = 0;\n"
                                        "*hide_life = 1;\n*hide_time = 5;\n");
  CObstacle* b = Make(bush, 6, 6);
  // Damage of 2 exceeds the hide_life of 1 and starts the hiding. The steps below are short
  // against the hide_time of 5, so the obstacle is still hidden when it is saved.
  b->ApplyDamage(2, 0x40);
  for (int i = 0; i < 100 && b->hideState != CObstacle::kHideHidden; ++i) world_->GetCollisionWorld().Update(0.001f);
  ASSERT_EQ(b->hideState, CObstacle::kHideHidden);
  const std::string bytes = Saved(b);
  CObstacle* back = Read(bytes);
  ASSERT_NE(back, nullptr);
  // The hidden state is not restored as such: the copy is armed but keeps the small shape and the
  // mask that ignores everything. The saved mask has to come along, as it holds the value from
  // before the hiding.
  EXPECT_EQ(back->hideState, CObstacle::kHideArmed);
  EXPECT_NEAR(back->ShapeArea(), b->ShapeArea(), 1e-5f);
  EXPECT_EQ(back->GetIgnoreMask(), 0xFFFFFFFFu);
  EXPECT_EQ(back->hideLifeLeft, b->hideLifeLeft);
  EXPECT_EQ(back->savedIgnoreMask, b->savedIgnoreMask);
}

TEST_F(ObstacleRecordTest, TheViewSendsCreateAndUpdatesOnlyWhenMoved) {
  CObstacleDesc* crate = LoadType("crate", kCrate);
  LoadType("other", kCrate);
  handler_.AddConnection(7);
  Host();
  CObstacle* o = Make(crate, 3.25f, -1.5f);
  ASSERT_GE(o->GetReplicationIndex(), 0);
  auto* view = dynamic_cast<CObstacleView*>(handler_.GetConnection(0)->GetView(o->GetReplicationIndex()));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetMakerIndex(), CObstacleView::MakerIndex());
  // 3.25 is sent as 325, or 0x0145, and -1.5 as -150, or 0xFF6A. The last two bytes are the type's
  // index, 0 for the crate, which loaded first.
  EXPECT_EQ(Of(view->PackCreate()), (Bytes{0x45, 0x01, 0x6A, 0xFF, 0, 0}));
  EXPECT_EQ(view->PackUpdate(), nullptr);
  o->SetPosition(3.25f + 0.000001f, -1.5f);
  // A move of about a millionth is too small to count, while the 0.00002 below is enough.
  EXPECT_EQ(view->PackUpdate(), nullptr);
  o->GetShape()->GetRigidBody()->Velocity() = CPlaneVector(1, 0);
  o->SetPosition(3.25f + 0.00002f, -1.5f);
  // The position bytes are the same as before, since the move is far below a hundredth. The update
  // is sent all the same and brings the velocity of 1 as 100.
  EXPECT_EQ(Of(view->PackUpdate()), (Bytes{0x45, 0x01, 0x6A, 0xFF, 100, 0, 0, 0}));
  EXPECT_EQ(view->PackUpdate(), nullptr);
  // Beyond the field: the low 16 bits of the hundredths.
  o->SetPosition(400.0f, 0);
  // 400 becomes 40000, or 0x9C40, which does not fit a signed 16-bit number and would be read back
  // as -25536.
  EXPECT_EQ(Of(view->PackUpdate()), (Bytes{0x40, 0x9C, 0, 0, 100, 0, 0, 0}));
  EXPECT_EQ(view->PackDelete(), nullptr);
  handler_.RemoveReplicatedObject(o);
}

TEST_F(ObstacleRecordTest, APeerMakesAndMovesTheObstacleAndIgnoresShortPayloads) {
  LoadType("crate", kCrate);
  CObstacleDesc* other = LoadType("other", kCrate);
  handler_.SetHost(false);
  handler_.AddConnection(7);
  Host();
  CViewConnection* connection = handler_.GetConnection(0);
  const auto maker = static_cast<std::uint8_t>(CObstacleView::MakerIndex());
  // A message starts with a 16-bit code, 0xFFFE to create or 0xFFFF to delete, and a 16-bit object
  // index. A create goes on with the maker index and the view's payload.
  auto decode = [&](Bytes bytes) { return connection->Decode(CViewMessage(std::span<const std::uint8_t>(bytes))); };
  // A Create whose payload is short makes nothing.
  ASSERT_TRUE(decode({0xFE, 0xFF, 2, 0, maker, 0, 0x45, 0x01, 0x6A}));
  EXPECT_EQ(world_->GetObstacleCount(), 0);
  // Deletes index 2, so that the complete create below can use the same index.
  ASSERT_TRUE(decode({0xFF, 0xFF, 2, 0}));
  ASSERT_TRUE(decode({0xFE, 0xFF, 2, 0, maker, 0, 0x45, 0x01, 0x6A, 0xFF, 1, 0}));
  auto* view = dynamic_cast<CObstacleView*>(connection->GetView(2));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(world_->GetObstacleCount(), 1);
  CObstacle* made = view->GetObstacle();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetDesc(), other);
  EXPECT_FLOAT_EQ(made->GetX(), 3.25f);
  EXPECT_FLOAT_EQ(made->GetY(), -1.5f);
  // One byte short of the eight an update needs, so nothing is applied, not even the position that
  // is complete.
  view->UnpackUpdate(Bytes{0x10, 0x27, 0x20, 0x4E, 0, 0, 0});
  EXPECT_FLOAT_EQ(made->GetX(), 3.25f);
  // 0x2710 is 10000 and 0x4E20 is 20000, which give 100 and 200 in units.
  view->UnpackUpdate(Bytes{0x10, 0x27, 0x20, 0x4E, 0, 0, 0, 0});
  EXPECT_FLOAT_EQ(made->GetX(), 100.0f);
  EXPECT_FLOAT_EQ(made->GetY(), 200.0f);
  view->UnpackCreate(Bytes{0, 0, 0, 0, 1, 0});  // a second create: nothing
  EXPECT_EQ(world_->GetObstacleCount(), 1);
  ASSERT_TRUE(decode({0xFF, 0xFF, 2, 0}));
  EXPECT_EQ(world_->GetObstacleCount(), 0);
  // A type index outside the list makes nothing.
  ASSERT_TRUE(decode({0xFE, 0xFF, 3, 0, maker, 0, 0, 0, 0, 0, 9, 0}));
  EXPECT_EQ(world_->GetObstacleCount(), 0);
}

}  // namespace
