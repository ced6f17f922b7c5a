#pragma once
// What the item and obstacle tests share: a world in a scratch game folder with path_item, a cube model
// "box" (half size 0.5) carrying "idle", "damage", "hide" and "unhide" tracks, and a replication handler
// the world can be registered with to be the host (obstacles take damage only then).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/replication/view_handler.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/message_box.h"
#include "render/model/model_desc.h"
#include "tests/render/dam_writer.h"
#include "tests/support/global_settings.h"
#include "tests/world/world_fixture.h"

namespace objtest {

// Keeps what it is asked to send.
class RecordingHandler : public CViewHandler {
 public:
  using CViewHandler::SetHost;
  void Send(const CViewMessage* message, std::int32_t peer) override {
    sent.emplace_back(message->Bytes().begin(), message->Bytes().end());
  }
  std::vector<std::vector<std::uint8_t>> sent;
};

// A cube of the given half size with two more frames and the four tracks obstacles ask for.
inline damtest::Model BoxModel(float half) {
  damtest::Model m = damtest::Cube(half);
  const std::uint32_t low = damtest::AddMovedFrame(m, 0, 0, -half);
  const std::uint32_t shifted = damtest::AddMovedFrame(m, 0.1f, 0, 0);
  damtest::AddAnimation(m, "idle", {{0, 0.5f}, {shifted, 0.5f}});
  damtest::AddAnimation(m, "damage", {{0, 0.2f}, {shifted, 0.2f}});
  damtest::AddAnimation(m, "hide", {{0, 0.2f}, {low, 0.2f}});
  damtest::AddAnimation(m, "unhide", {{low, 0.2f}, {0, 0.2f}});
  return m;
}

class ObjectsTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    CModelDesc::ResetRegistry();
    worldtest::fs::create_directories(root_ / "Data" / "items");
    SetGlobalString("path_item", "Data/items/");
    SetGlobalFloat("col_damage_mult", 1.0f);
    // The collision world times itself into these.
    for (const char* name : {"col_time", "update_time"}) SetGlobalFloat(name, 0.0f);
    Write("Data/models/box.dam", damtest::Write(BoxModel(0.5f)));
    world_->NewLevel("field", 32, 32);
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    if (hosting_) handler_.RemoveTarget(world_.get());
    WorldTest::TearDown();
    CModelDesc::ResetRegistry();
  }

  // The world becomes the host's: obstacles it makes from now on take damage.
  void Host() {
    hosting_ = true;
    handler_.AddTarget(world_.get());
  }
  void WriteItem(const std::string& name, const std::string& text) const {
    Write("Data/items/" + name + ".itm", text);
  }
  void WriteType(const std::string& name, const std::string& text) const {
    Write("Data/obstacles/" + name + ".jas", text);
  }
  // Writes the type and loads it (and whatever it queues); the type or null.
  CObstacleDesc* LoadType(const std::string& name, const std::string& text) const {
    WriteType(name, text);
    CObstacleDesc::Require(name);
    CObstacleDesc::LoadPending();
    return CObstacleDesc::Find(name);
  }
  CObstacle* Make(const CObstacleDesc* type, float x, float y) const {
    return type != nullptr ? world_->MakeObstacle(x, y, type->index) : nullptr;
  }
  // The items of the world, in list order.
  std::vector<CItem*> Items() const {
    std::vector<CItem*> items;
    for (int i = 0; i < world_->GetLevelObjectCount(); ++i)
      if (auto* item = dynamic_cast<CItem*>(world_->GetLevelObject(i))) items.push_back(item);
    return items;
  }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const RecordedMsgBox& box : msgbox::Recorded()) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

  RecordingHandler handler_;
  bool hosting_ = false;
};

}  // namespace objtest
