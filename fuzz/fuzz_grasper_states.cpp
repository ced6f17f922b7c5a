// The player's grasper driven by random input: mouse buttons through the arms logic, pushes, replaces and
// pops of states that may refuse to enter or leave, frames of random length and aim points anywhere. After
// every step the state stack must hold a state; when the character goes, every state made here must have
// been deleted exactly once (the memory checker catches the painting states the arms make).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

#include "characters/character.h"
#include "fuzz/fuzz_world_setup.h"
#include "platform/mouse.h"

namespace {

std::set<int>& Live() {
  static std::set<int> live;
  return live;
}

class CFuzzState : public CAnimState {
 public:
  CFuzzState(int id, std::uint8_t flags)
      : CAnimState(flags & 4 ? "painting" : flags & 8 ? "punching" : "fuzz", "make_fist", "fist"), id_(id), flags_(flags) {
    Live().insert(id);
  }
  ~CFuzzState() override {
    if (Live().erase(id_) != 1) std::abort();
  }
  bool Enter(CActionWorld*) override { return (flags_ & 1) == 0; }
  bool Leave(CActionWorld*) override { return (flags_ & 2) == 0; }

 private:
  int id_;
  std::uint8_t flags_;
};

CActionWorld* World() {
  static CActionWorld* world = [] {
    fuzzworld::AddCharacterData();
    *JasGlobalStore.Get<float>("ch_int_detect_range") = 2.0f;
    JasGlobalStore.DeclareFloat("spell_add_point_dist", 0);
    *JasGlobalStore.Get<float>("spell_add_point_dist") = 0.5f;
    auto* made = new CActionWorld(nullptr);
    made->NewLevel("fuzz", 8, 8);
    CActionWorld::Current = made;
    msgbox::ClearRecorded();
    return made;
  }();
  return world;
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  float Float() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CActionWorld* world = World();
  CCharacter* player = world->MakeCharacter(0);
  player->name = "player";
  player->stats.warnOnCreate = false;
  player->SetPosition(4.0f, 4.0f);
  CCharacterModel& hand = player->model;
  Mouse() = CMouse();

  Input in(data, size);
  int nextId = 0;
  for (int step = 0; in.More() && step < 512; ++step) {
    const std::uint8_t op = in.Byte();
    switch (op % 7) {
      case 0: {
        const std::uint8_t buttons = in.Byte();
        Mouse().left = buttons & 1;
        Mouse().right = (buttons >> 1) & 1;
        Mouse().middle = (buttons >> 2) & 1;
        player->UpdateArms(static_cast<float>(in.Byte()) / 256.0f);
        break;
      }
      case 1:
      case 2:
        hand.QueueTransition({op % 7 == 1 ? CAnimTransition::kPush : CAnimTransition::kReplace,
                              new CFuzzState(nextId++, in.Byte()), static_cast<float>(in.Byte()) * 0.25f});
        break;
      case 3:
        hand.QueueTransition({CAnimTransition::kPop, nullptr, static_cast<float>(in.Byte()) * 0.25f});
        break;
      case 4:
        hand.Update(static_cast<float>(in.Byte()) / 128.0f, world);
        break;
      case 5: {
        // Any float at all, not-a-number and infinities too.
        const float x = in.Float(), y = in.Float();
        player->aimPoint[0] = x;
        player->aimPoint[1] = y;
        break;
      }
      default:
        hand.grasperModel.paintAmount = static_cast<float>(in.Byte()) * 4.0f;
        break;
    }
    if (hand.StateCount() < 1 || hand.states.back() == nullptr) std::abort();
  }

  Mouse() = CMouse();
  world->DeleteObject(player);
  if (!Live().empty()) std::abort();
  world->GetTerrain().ClearPendingMarks();
  msgbox::ClearRecorded();
  return 0;
}
