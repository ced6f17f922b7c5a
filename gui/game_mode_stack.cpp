#include "gui/game_mode.h"

#include "gui/root.h"

namespace {

GameModeStackEmptied g_emptied = nullptr;

void Attach(CGameMode* mode) { GuiRoot().AddChild(&mode->Screen()); }

void Detach(CGameMode* mode) {
  if (GuiRoot().Contains(&mode->Screen())) GuiRoot().RemoveChild(&mode->Screen());
}

}  // namespace

void SetGameModeStackEmptied(GameModeStackEmptied handler) { g_emptied = handler; }

CGameModeStack::~CGameModeStack() {
  // The shut-down has normally emptied the stack already; what is left is ended here without touching the
  // GUI root, which may be gone at this point.
  EndAndDeleteModes();
  delete pending_;
  pending_ = nullptr;
}

bool CGameModeStack::Draw() { return modes_.empty() ? true : modes_.back()->Draw(); }

bool CGameModeStack::Update(float dt) {
  if (!modes_.empty() && !modes_.back()->Update(dt)) return false;
  return CarryOutRequests();
}

void CGameModeStack::DropPending(CGameMode* keep) {
  if (pending_ && pending_ != keep) delete pending_;
  pending_ = nullptr;
}

void CGameModeStack::RequestPush(CGameMode* mode) {
  if (!mode) return;
  DropPending(mode);
  pending_ = mode;
  request_ = kPush;
}

void CGameModeStack::RequestReplace(CGameMode* mode) {
  if (!mode) return;
  if (modes_.empty()) {
    if (mode != pending_) delete mode;
    return;
  }
  DropPending(mode);
  pending_ = mode;
  request_ = kReplace;
}

void CGameModeStack::RequestPop() {
  if (modes_.empty()) return;
  DropPending(nullptr);
  request_ = kPop;
}

bool CGameModeStack::CarryOutRequests() {
  while (request_ != kNone) {
    const int request = request_;
    request_ = kNone;
    bool ok = true;
    switch (request) {
      case kReplace: ok = Replace(); break;
      case kPush: ok = Push(); break;
      case kPop: ok = Pop(); break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

bool CGameModeStack::Replace() {
  if (!pending_) return true;
  // A replace that finds the stack emptied by an earlier request of the same pass becomes a push.
  if (modes_.empty()) return Push();
  CGameMode* top = modes_.back();
  Detach(top);
  if (!top->End()) return false;
  delete top;
  modes_.back() = pending_;
  return BeginPending();
}

bool CGameModeStack::Push() {
  if (!pending_) return true;
  if (!modes_.empty()) Detach(modes_.back());  // the covered mode gets no End
  modes_.push_back(pending_);
  return BeginPending();
}

// The pending mode, now on top, joins the manager and begins.
bool CGameModeStack::BeginPending() {
  CGameMode* now = pending_;
  pending_ = nullptr;
  ++topChanges_;
  now->SetManager(owner_);
  Attach(now);
  return now->Begin();
}

bool CGameModeStack::Pop() {
  if (modes_.empty()) return true;
  CGameMode* top = modes_.back();
  Detach(top);
  if (!top->End()) return false;
  modes_.pop_back();
  delete top;
  ++topChanges_;
  if (modes_.empty()) {
    if (g_emptied) g_emptied();
  } else {
    Attach(modes_.back());  // the uncovered mode gets no Begin
  }
  return true;
}

void CGameModeStack::EndAndDeleteModes() {
  while (!modes_.empty()) {
    CGameMode* top = modes_.back();
    modes_.pop_back();
    top->End();
    delete top;
  }
}

void CGameModeStack::EndAllModes() {
  request_ = kNone;
  DropPending(nullptr);
  if (!modes_.empty()) Detach(modes_.back());
  EndAndDeleteModes();
  // An End may have filed a request; nothing is left to carry it out.
  request_ = kNone;
  DropPending(nullptr);
}
