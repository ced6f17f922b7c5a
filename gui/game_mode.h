#pragma once
// Every screen of the game is a game mode. The modes form a stack: only the top one is drawn and updated,
// and its screen container is the GUI root's only child. A mode never changes the stack itself; it files a
// request (replace the top, push a new mode, pop) that the stack carries out after the top mode's update,
// so no mode is deleted from inside its own update.
#include "gui/container.h"

#include <cstdint>
#include <list>

class CGameModeManager;

class CGameMode {
 public:
  CGameMode() = default;
  virtual ~CGameMode() = default;
  CGameMode(const CGameMode&) = delete;
  CGameMode& operator=(const CGameMode&) = delete;

  // Called when the mode becomes the top of the stack.
  virtual bool Begin() { return true; }
  // Called when the mode is replaced or popped (not when a push covers it).
  virtual bool End() { return true; }
  virtual bool Draw() { return true; }
  virtual bool Update(float dt) { return true; }

  CGuiContainer& Screen() { return screen_; }
  // The manager that holds the mode; null until the mode is installed on a stack.
  CGameModeManager* Manager() const { return manager_; }
  void SetManager(CGameModeManager* manager) { manager_ = manager; }

 protected:
  CGuiContainer screen_;
  CGameModeManager* manager_ = nullptr;
};

class CGameModeStack {
 public:
  enum Request { kNone = 0, kReplace = 1, kPush = 2, kPop = 3 };

  CGameModeStack() = default;
  virtual ~CGameModeStack();
  CGameModeStack(const CGameModeStack&) = delete;
  CGameModeStack& operator=(const CGameModeStack&) = delete;

  // True when the stack is empty, else the top mode's Draw.
  virtual bool Draw();
  // The top mode's Update, then the pending requests; false as soon as a mode's Update, Begin or End fails.
  virtual bool Update(float dt);

  // The stack takes ownership of the mode at once. A different mode that was pending is deleted.
  void RequestPush(CGameMode* mode);
  // Ignored (and the mode deleted) while the stack is empty.
  void RequestReplace(CGameMode* mode);
  // Ignored while the stack is empty; drops any pending mode.
  void RequestPop();

  // Ends and deletes every mode, top first, detaching the top's screen from the GUI root, and deletes the
  // pending mode. The shut-down calls it while the window and the audio system still exist.
  void EndAllModes();

  bool Empty() const { return modes_.empty(); }
  std::size_t Size() const { return modes_.size(); }
  CGameMode* Top() const { return modes_.empty() ? nullptr : modes_.back(); }
  int PendingRequest() const { return request_; }
  CGameMode* PendingMode() const { return pending_; }
  // How many times the top mode has changed (a push, a replace or a pop carried out): a click that began on
  // one screen can tell that its screen has gone.
  std::uint64_t TopChanges() const { return topChanges_; }

 protected:
  // Carries out the pending requests, including those that Begin and End file while they run.
  bool CarryOutRequests();
  // The manager that installed modes get; the manager sets itself.
  CGameModeManager* owner_ = nullptr;

 private:
  void DropPending(CGameMode* keep);
  bool Replace();
  bool Push();
  bool Pop();
  bool BeginPending();
  // Ends and deletes every mode, top first; their results are not looked at.
  void EndAndDeleteModes();

  std::list<CGameMode*> modes_;  // the last element is the top
  int request_ = kNone;
  CGameMode* pending_ = nullptr;
  std::uint64_t topChanges_ = 0;
};

// What a pop that leaves a stack empty calls afterwards: the program's top registers the end of its frame
// loop here, since the stack stands below the loop it ends. Null (as at the start) calls nothing.
using GameModeStackEmptied = void (*)();
void SetGameModeStackEmptied(GameModeStackEmptied handler);
