#include "world/world_view.h"

#include <algorithm>

#include "collision/replication/view_connection.h"
#include "collision/replication/view_handler.h"
#include "world/action_world.h"

namespace {

CViewMaker& WorldViewMaker() {
  static TViewMaker<CWorldView> maker;
  return maker;
}

// Made at static initialisation, so the maker's index is fixed by the order of the registrars and is the
// same on every peer running this build.
[[maybe_unused]] const int kWorldViewMakerIndex = WorldViewMaker().GetIndex();

}  // namespace

int CWorldView::MakerIndex() { return WorldViewMaker().GetIndex(); }

CWorldView::CWorldView() : CViewBase(WorldViewMaker().GetIndex()) {}

CWorldView::CWorldView(CActionWorld* world) : CWorldView() {
  if (world != nullptr) world->views_.Add(this);
}

std::unique_ptr<CViewMessage> CWorldView::PackUpdate() {
  const CViewConnection* connection = GetConnection();
  const CViewHandler* session = connection != nullptr ? connection->GetHandler() : nullptr;
  const CActionWorld* world = GetWorld();
  if (session == nullptr || !session->IsHost() || world == nullptr) return nullptr;
  if (world->levelName == lastName_) return nullptr;
  lastName_ = world->levelName;
  return std::make_unique<CViewMessage>(lastName_.c_str(), static_cast<std::uint32_t>(lastName_.size() + 1));
}

void CWorldView::UnpackCreate(std::span<const std::uint8_t> bytes) {
  const CViewConnection* connection = GetConnection();
  const CViewHandler* session = connection != nullptr ? connection->GetHandler() : nullptr;
  CViewTarget* target = session != nullptr ? session->GetTarget(CActionWorld::GetTargetClassIndex()) : nullptr;
  if (auto* world = dynamic_cast<CActionWorld*>(target)) world->views_.Add(this);
  UnpackUpdate(bytes);
}

void CWorldView::UnpackUpdate(std::span<const std::uint8_t> bytes) {
  CActionWorld* world = GetWorld();
  if (world == nullptr) return;
  // The name is what the message holds up to its NUL; a message without one carries no name.
  auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (end == bytes.end()) return;
  lastName_.assign(bytes.begin(), end);
  world->LoadLevel(lastName_, "");
}
