#pragma once
// Shared set-up of the editor's tests: the play screens' scratch game root (two levels on disk, "start"
// with a spawn point, a player definition, the camera settings) with the editor's own settings, and a mode
// stack holding the editor mode, pushed through the library as the main menu would push it.
#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor/level_editor.h"
#include "gui/root.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "tests/frontend/play_fixture.h"

namespace editortest {

// An edit mode that notes every call the editor makes of it, as "<name> <slot>".
class RecordingMode : public CEditMode {
 public:
  RecordingMode(CLevelEditor* editor, std::string modeName, std::vector<std::string>& log)
      : CEditMode(editor), name(std::move(modeName)), calls(log) {}
  void Enter() override { calls.push_back(name + " Enter"); }
  void Leave() override { calls.push_back(name + " Leave"); }
  void MouseInput(const CMouse&, float, float) override { calls.push_back(name + " MouseInput"); }
  void Draw() override { calls.push_back(name + " Draw"); }
  void Update(float) override { calls.push_back(name + " Update"); }
  void Cancel() override { calls.push_back(name + " Cancel"); }

  std::string name;
  std::vector<std::string>& calls;
};

class EditorTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    for (const char* name : {"mouse_x", "mouse_y"}) {
      JasGlobalStore.Remove(name);
      JasGlobalStore.DeclareInt(name, 0);
    }
    SetGlobalString("path_level_editor", "Data/editor/");
    worldtest::fs::create_directories(root_ / "Data" / "editor");
    Mouse() = CMouse();
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    if (manager_) manager_->EndAllModes();
    Keyboard().Clear();
    Mouse() = CMouse();
    for (const char* name : {"mouse_x", "mouse_y", "path_level_editor"}) JasGlobalStore.Remove(name);
    PlayTest::TearDown();
  }

  // A fresh stack with the editor mode on it; the first update serves the push (and the editor's Begin).
  void OpenEditor() {
    if (manager_) manager_->EndAllModes();
    manager_ = std::make_unique<CGameModeManager>();
    manager_->RequestPush(new CLevelEditorMode(*manager_));
    ASSERT_TRUE(manager_->Update(0.02f));
    mode_ = dynamic_cast<CLevelEditorMode*>(manager_->Top());
    ASSERT_NE(mode_, nullptr);
  }
  // Puts two recording modes in the places of the land mode (selected and entered) and of the obstacle
  // mode's button; they outlive the stack.
  void UseRecordingModes() {
    first_ = std::make_unique<RecordingMode>(&Editor(), "land", calls_);
    second_ = std::make_unique<RecordingMode>(&Editor(), "obstacle", calls_);
    Editor().selectedMode = Editor().enteredMode = first_.get();
    Editor().modeButtons[CLevelEditor::kObstacle].value = second_.get();
  }
  long CallCount(const std::string& call) const { return std::count(calls_.begin(), calls_.end(), call); }

  // The editor mode of the last OpenEditor, also while a test play covers it.
  CLevelEditorMode* Mode() const { return mode_; }
  CLevelEditor& Editor() const { return Mode()->editor; }
  CActionWorld& EditWorld() const { return Editor().GetWorld(); }

  // One frame as the program runs it: the stack's update, then the GUI pass (mouse, draw when asked or
  // when the fixture draws every frame, update); then keys and mouse roll over.
  bool Frame(float dt = 0.02f, bool draw = false) {
    const bool ok = manager_->Update(dt);
    CGuiRoot& root = GuiRoot();
    if (draw || drawFrames_) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      root.RunFrame(Mouse(), dt);
      glFinish();
    } else {
      root.DispatchMouse(Mouse(), 0, 0);
      root.Update(dt);
    }
    std::copy(std::begin(Keyboard().now), std::end(Keyboard().now), std::begin(Keyboard().last));
    Mouse().RollOver(dt);
    return ok;
  }
  // Presses the key (with Ctrl or Shift held when asked) for one frame and releases it in the next.
  void Tap(int key, int modifier = 0) {
    if (modifier != 0) Keyboard().now[modifier] = 1;
    Keyboard().now[key] = 1;
    Frame();
    Keyboard().now[key] = 0;
    if (modifier != 0) Keyboard().now[modifier] = 0;
    Frame();
  }
  // Holds the key down, or lets it go, for the frames that follow.
  void Hold(int key, bool down = true) { Keyboard().now[key] = down ? 1 : 0; }
  // A left click at the screen point: move there, press, release.
  void Click(int x, int y) {
    Mouse().OnMove(x, y);
    Frame();
    Mouse().OnButton(CMouse::kLeft, true);
    Frame();
    Mouse().OnButton(CMouse::kLeft, false);
    Frame();
  }

  // Set by the fixtures with a window: every frame is drawn.
  bool drawFrames_ = false;
  CLevelEditorMode* mode_ = nullptr;
  std::vector<std::string> calls_;
  std::unique_ptr<RecordingMode> first_, second_;
};

}  // namespace editortest
