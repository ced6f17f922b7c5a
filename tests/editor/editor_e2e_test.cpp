// End to end under Xvfb: the editor mode pushed on a mode stack through the library and driven only by key
// and mouse events, with every frame drawn as the program draws it.
#include <GL/gl.h>

#include <sstream>
#include <string>

#include "frontend/playing_game_mode.h"
#include "tests/editor/editor_gl_fixture.h"

namespace {

class EditorEndToEnd : public editortest::EditorGlTest {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(Frame());
  }
  std::string Body() {
    std::ostringstream out;
    EXPECT_TRUE(EditWorld().WriteLevelBody(out));
    return out.str();
  }
};

TEST_F(EditorEndToEnd, EditUndoSaveTestPlayAndQuit) {
  OpenEditor();
  CLevelEditor& e = Editor();
  Frames(3);
  const std::string fresh = Body();
  // Two changes as the character mode's spawn tool makes them: a snapshot, then the point.
  e.Snapshot();
  EditWorld().AddSpawn(20, 30);
  e.Snapshot();
  EditWorld().AddSpawn(40, 30);
  const std::string edited = Body();
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(EditWorld().GetSpawns().size(), 1u);
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(Body(), fresh);
  Tap('R', KEY_CONTROL);
  Tap('R', KEY_CONTROL);
  EXPECT_EQ(Body(), edited);

  // Ctrl+S writes the level file under the level's name.
  EXPECT_FALSE(e.saved);
  Tap('S', KEY_CONTROL);
  EXPECT_TRUE(e.saved);
  std::ostringstream file;
  ASSERT_TRUE(EditWorld().WriteLevelFile(file));
  EXPECT_EQ(Read("Data/levels/default.lvl"), file.str());

  // Ctrl+T plays the level; Escape, answered Yes, comes back to the level as it was.
  Tap('T', KEY_CONTROL);
  auto* playing = dynamic_cast<CPlayingGameMode*>(manager_->Top());
  ASSERT_NE(playing, nullptr);
  Frames(30);
  ASSERT_NE(EditWorld().FindCharacter("player"), nullptr);
  SavePng("editor_test_play.png");
  msgbox::PresetAnswers({MsgAnswer::Yes});
  Tap(KEY_ESCAPE);
  Frames(2);
  ASSERT_EQ(manager_->Top(), Mode());
  EXPECT_EQ(Body(), edited);
  EXPECT_EQ(EditWorld().FindCharacter("player"), nullptr);
  EXPECT_TRUE(Mode()->Screen().Contains(&e));
  // The test counts as a change: the quit button asks first.
  EXPECT_FALSE(e.saved);
  Click(780, 580);
  EXPECT_TRUE(e.quitRequested);
  EXPECT_NE(e.requests, 0);
  Frames(6);
  SavePng("editor_quit.png");
}

}  // namespace
