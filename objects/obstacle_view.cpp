/*
 * Replicates an obstacle from the host to its peers: the Pack methods yield messages only on the
 * host, and the Unpack methods act only off it. UnpackCreate makes the peer's obstacle and binds
 * this view to it; until then updates and deletes find no obstacle and are dropped. lastX and
 * lastY hold the position last packed or received, so PackCreate sets the baseline from which
 * PackUpdate judges movement.
 */
#include "objects/obstacle_view.h"

#include <cmath>

#include "collision/replication/view_connection.h"
#include "collision/rigid_body.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/byte_order.h"
#include "world/action_world.h"

namespace {

constexpr std::uint32_t kCreateBytes = 6;
constexpr std::uint32_t kUpdateBytes = 8;
// Per axis, and finer than the hundredths sent: a move from 1.001 to 1.002 passes as movement
// though both go out as 100.
constexpr float kStill = 0.00001f;

// A function-local static is built on first call, so static initialisers can use the maker
// whatever order they run in.
CViewMaker& ObstacleViewMaker() {
  static TViewMaker<CObstacleView> maker;
  return maker;
}

// Made at static initialisation, so the maker's index is the same on every peer running this build.
[[maybe_unused]] const int kObstacleViewMakerIndex = ObstacleViewMaker().GetIndex();

}  // namespace

int CObstacleView::MakerIndex() { return ObstacleViewMaker().GetIndex(); }

CObstacleView::CObstacleView() : CViewBase(ObstacleViewMaker().GetIndex()) {}

CObstacleView::CObstacleView(CObstacle* obstacle) : CObstacleView() {
  if (obstacle != nullptr) obstacle->views.Add(this);
}

// Without a connection or handler the view counts as not on the host, so it packs nothing.
bool CObstacleView::OnHost() const {
  const CViewConnection* connection = GetConnection();
  const CViewHandler* handler = connection != nullptr ? connection->GetHandler() : nullptr;
  return handler != nullptr && handler->IsHost();
}

CActionWorld* CObstacleView::SessionWorld() const {
  const CViewConnection* connection = GetConnection();
  const CViewHandler* handler = connection != nullptr ? connection->GetHandler() : nullptr;
  return handler != nullptr ? dynamic_cast<CActionWorld*>(handler->GetTarget(CActionWorld::GetTargetClassIndex()))
                            : nullptr;
}

std::unique_ptr<CViewMessage> CObstacleView::PackCreate() {
  CObstacle* o = GetObstacle();
  if (o == nullptr || o->GetDesc() == nullptr || !OnHost()) return nullptr;
  lastX = o->GetX();
  lastY = o->GetY();
  auto message = std::make_unique<CViewMessage>(kCreateBytes);
  StoreHundredths(message->Data(), lastX);
  StoreHundredths(message->Data() + 2, lastY);
  // The index is a position in the type list, so host and peer must have loaded the same types in
  // the same order.
  StoreLe16(message->Data() + 4, static_cast<std::uint16_t>(o->GetDesc()->index));
  return message;
}

std::unique_ptr<CViewMessage> CObstacleView::PackUpdate() {
  CObstacle* o = GetObstacle();
  if (o == nullptr || !OnHost()) return nullptr;
  const float x = o->GetX(), y = o->GetY();
  // Compared with the last position sent, not the last one seen, so slow drift adds up until it is
  // sent.
  if (std::fabs(x - lastX) < kStill && std::fabs(y - lastY) < kStill) return nullptr;
  lastX = x;
  lastY = y;
  const CCollidable* shape = o->GetShape();
  const CRigidBody* body = shape != nullptr ? shape->GetRigidBody() : nullptr;
  auto message = std::make_unique<CViewMessage>(kUpdateBytes);
  std::uint8_t* p = message->Data();
  StoreHundredths(p, x);
  StoreHundredths(p + 2, y);
  StoreHundredths(p + 4, body != nullptr ? body->Velocity().x : 0.0f);
  StoreHundredths(p + 6, body != nullptr ? body->Velocity().y : 0.0f);
  return message;
}

void CObstacleView::UnpackUpdate(std::span<const std::uint8_t> bytes) {
  CObstacle* o = GetObstacle();
  if (o == nullptr || OnHost() || bytes.size() < kUpdateBytes) return;
  lastX = LoadHundredths(bytes.data());
  lastY = LoadHundredths(bytes.data() + 2);
  o->SetMoved(true);
  // Whichever outline the obstacle lacks is null and skipped.
  if (CAttachedCircle* c = o->GetCircle()) c->SetCentre(lastX, lastY);
  if (CAttachedPolygon* p = o->GetPolygon()) p->MoveTo(lastX, lastY);
}

void CObstacleView::UnpackCreate(std::span<const std::uint8_t> bytes) {
  // A repeated create is ignored, as a second obstacle would otherwise appear.
  if (OnHost() || GetObstacle() != nullptr || bytes.size() < kCreateBytes) return;
  CActionWorld* world = SessionWorld();
  if (world == nullptr) return;
  const float x = LoadHundredths(bytes.data());
  const float y = LoadHundredths(bytes.data() + 2);
  CObstacle* o = world->MakeObstacle(x, y, LoadLeS16(bytes.data() + 4));
  // When no obstacle could be made, the view stays unbound.
  if (o != nullptr) o->views.Add(this);
  lastX = x;
  lastY = y;
}

void CObstacleView::UnpackDelete(std::span<const std::uint8_t>) {
  CObstacle* o = GetObstacle();
  CActionWorld* world = SessionWorld();
  if (o == nullptr || world == nullptr || OnHost()) return;
  world->DeleteObject(o);
}
