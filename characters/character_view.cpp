/*
 * Replicates one character per view over a session connection. On the host, PackUpdate compares
 * the character with the values last sent and writes a flags byte plus the blocks that changed;
 * PackCreate puts the player id in front of such an update. On a peer, UnpackCreate makes the
 * character in the session's world and binds it to the view, UnpackUpdate then hands it tracking
 * targets and light, and UnpackDelete removes it. Both roles share lastX, lastY and lastLight.
 */
#include "characters/character_view.h"

#include <cmath>

#include "characters/character.h"
#include "collision/replication/dplay_universe.h"
#include "collision/replication/view_connection.h"
#include "collision/rigid_body.h"
#include "platform/byte_order.h"
#include "runtime/number_limits.h"
#include "world/action_world.h"

namespace {

constexpr std::uint8_t kPositionBit = 1;
constexpr std::uint8_t kLightBit = 4;
constexpr std::uint32_t kPositionBytes = 8;
constexpr float kStill = 0.00001f;

// The function-local static exists from the first call on, so the index below and the constructors
// can ask for it whatever the order of static initialisation.
CViewMaker& CharacterViewMaker() {
  static TViewMaker<CCharacterView> maker;
  return maker;
}

// Made at static initialisation, so the maker's index is fixed by the order of the registrars and is the
// same on every peer running this build.
[[maybe_unused]] const int kCharacterViewMakerIndex = CharacterViewMaker().GetIndex();

std::uint32_t LocalPlayerId(const CViewHandler* handler) {
  const auto* session = dynamic_cast<const CDPlayUniverse*>(handler);
  return session != nullptr ? session->GetLocalPlayerId() : 0;
}

// Flags 5 give 1 + 8 + 1 = 10 bytes and flags 0 just the flags byte. Other bits add nothing to the
// size.
std::uint32_t UpdateSize(std::uint8_t flags) {
  return 1 + ((flags & kPositionBit) != 0 ? kPositionBytes : 0) + ((flags & kLightBit) != 0 ? 1 : 0);
}

}  // namespace

bool IsWholeCharacterUpdate(std::span<const std::uint8_t> bytes) {
  return !bytes.empty() && bytes.size() >= UpdateSize(bytes[0]);
}

int CCharacterView::MakerIndex() { return CharacterViewMaker().GetIndex(); }

CCharacterView::CCharacterView() : CViewBase(CharacterViewMaker().GetIndex()) {}

CCharacterView::CCharacterView(CCharacter* character) : CCharacterView() {
  if (character == nullptr) return;
  character->views.Add(this);
  playerId = static_cast<std::int32_t>(character->playerId);
}

bool CCharacterView::OnHost() const {
  const CViewConnection* connection = GetConnection();
  const CViewHandler* handler = connection != nullptr ? connection->GetHandler() : nullptr;
  return handler != nullptr && handler->IsHost();
}

CActionWorld* CCharacterView::SessionWorld() const {
  const CViewConnection* connection = GetConnection();
  const CViewHandler* handler = connection != nullptr ? connection->GetHandler() : nullptr;
  return handler != nullptr ? dynamic_cast<CActionWorld*>(handler->GetTarget(CActionWorld::GetTargetClassIndex()))
                            : nullptr;
}

std::unique_ptr<CViewMessage> CCharacterView::PackUpdate() {
  CCharacter* c = GetCharacter();
  if (c == nullptr) return nullptr;
  const CViewConnection* connection = GetConnection();
  const CViewHandler* handler = connection != nullptr ? connection->GetHandler() : nullptr;
  if (handler == nullptr) return nullptr;
  if (!handler->IsHost()) {
    // A peer answers only for its own player's character. The host takes nothing from the answer,
    // since UnpackUpdate returns at once there.
    if (LocalPlayerId(handler) != static_cast<std::uint32_t>(playerId)) return nullptr;
    return std::make_unique<CViewMessage>(1 + kPositionBytes);
  }

  const float x = c->GetX();
  const float y = c->GetY();
  std::uint8_t flags = 0;
  const bool still = lastX + kStill > x && lastX - kStill < x && lastY + kStill > y && lastY - kStill < y;
  if (!still) flags |= kPositionBit;
  const CLightSpiritSet& light = *c->GetLightSpirits();
  // On the host lastLight is the absolute light, while UnpackUpdate stores a fraction in the same
  // field.
  if (light.light != lastLight) flags |= kLightBit;
  if (flags == 0) return nullptr;

  auto message = std::make_unique<CViewMessage>(UpdateSize(flags));
  std::uint8_t* p = message->Data();
  *p++ = flags;
  if ((flags & kPositionBit) != 0) {
    // Remembered only when the block is sent, so a slow drift adds up against the last sent
    // position until it passes kStill.
    lastX = x;
    lastY = y;
    const CRigidBody* body = c->GetBody();
    StoreHundredths(p, x);
    StoreHundredths(p + 2, y);
    StoreHundredths(p + 4, body != nullptr ? body->Velocity().x : 0.0f);
    StoreHundredths(p + 6, body != nullptr ? body->Velocity().y : 0.0f);
    p += kPositionBytes;
  }
  if ((flags & kLightBit) != 0) {
    lastLight = light.light;
    // A light of 50 with a maximum of 200 gives 63.75 and is sent as 63. A maximum of 0 sends 0
    // instead of dividing by it.
    const float share = light.maxLight > 0.0f ? light.light * 255.0f / light.maxLight : 0.0f;
    *p = static_cast<std::uint8_t>(SaturateToInt<std::int32_t>(std::fmin(std::fmax(share, 0.0f), 255.0f)));
  }
  return message;
}

std::unique_ptr<CViewMessage> CCharacterView::PackCreate() {
  // PackUpdate also advances the last-sent values, so the next update carries only what changed
  // after the create. It is null for a character still at 0, 0 without light, and the message is
  // then just the 4-byte id.
  const std::unique_ptr<CViewMessage> update = PackUpdate();
  const std::uint32_t size = update != nullptr ? update->Size() : 0;
  auto message = std::make_unique<CViewMessage>(4 + size);
  StoreLe32(message->Data(), static_cast<std::uint32_t>(playerId));
  if (size > 0) std::copy(update->Data(), update->Data() + size, message->Data() + 4);
  return message;
}

void CCharacterView::UnpackUpdate(std::span<const std::uint8_t> bytes) {
  if (OnHost() || !IsWholeCharacterUpdate(bytes)) return;
  CCharacter* c = GetCharacter();
  const std::uint8_t flags = bytes[0];
  const std::uint8_t* p = bytes.data() + 1;
  if ((flags & kPositionBit) != 0) {
    lastX = LoadHundredths(p);
    lastY = LoadHundredths(p + 2);
    if (c != nullptr) {
      c->trackedVelocity[0] = LoadHundredths(p + 4);
      c->trackedVelocity[1] = LoadHundredths(p + 6);
      c->trackedPosition[0] = lastX;
      c->trackedPosition[1] = lastY;
      c->trackingTimer = 0.075f;
    }
    p += kPositionBytes;
  }
  if ((flags & kLightBit) != 0) {
    const float fraction = static_cast<float>(*p) / 255.0f;
    lastLight = fraction;
    if (c != nullptr) {
      CLightSpiritSet& light = *c->GetLightSpirits();
      // The fraction is scaled by this peer's own maximum: 63 / 255 of 200 gives about 49.4.
      light.SetLight(light.maxLight * fraction);
    }
  }
}

void CCharacterView::UnpackCreate(std::span<const std::uint8_t> bytes) {
  if (OnHost() || bytes.size() < 4) return;
  const std::span<const std::uint8_t> update = bytes.subspan(4);
  // Checked before anything is made, so a cut-off message leaves neither a new character nor a
  // changed playerId.
  if (!update.empty() && !IsWholeCharacterUpdate(update)) return;
  CActionWorld* world = SessionWorld();
  // A second create for a view that already has its character is ignored.
  if (world == nullptr || GetCharacter() != nullptr) return;
  playerId = LoadLeS32(bytes.data());
  CCharacter* character = world->MakeCharacter(static_cast<std::uint32_t>(playerId));
  // Binding must come before UnpackUpdate below, which reaches the character through GetCharacter
  // and would otherwise only record the values.
  character->views.Add(this);
  const CViewConnection* connection = GetConnection();
  if (LocalPlayerId(connection->GetHandler()) == static_cast<std::uint32_t>(playerId)) {
    CCameraController& camera = world->GetCamera();
    camera.mode = CCameraController::kFollow;
    camera.DetachAll();
    camera.Add(character);
  }
  UnpackUpdate(update);
}

void CCharacterView::UnpackDelete(std::span<const std::uint8_t>) {
  CCharacter* c = GetCharacter();
  CActionWorld* world = SessionWorld();
  if (c == nullptr || world == nullptr || OnHost()) return;
  world->DeleteObject(c);
}
