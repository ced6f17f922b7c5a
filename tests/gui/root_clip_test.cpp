#include "gui/root.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "platform/camera.h"
#include "tests/gui/gui_test_elements.h"
#include "tests/platform/gl_test_window.h"

namespace {

std::array<int, 4> ScissorBox() {
  std::array<int, 4> box{};
  glGetIntegerv(GL_SCISSOR_BOX, box.data());
  return box;
}

class ClipTest : public GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    CCamera3D::SetScreenSize(kWidth, kHeight);
  }
  void TearDown() override {
    CCamera3D::SetScreenSize(800, 600);
    GlWindowTest::TearDown();
  }
  CGuiRoot root;
};

TEST_F(ClipTest, NestedRectanglesIntersectAndPopBack) {
  CCamera3D::SetScreenSize(800, 600);
  root.PushClipRect(0, 100, 0, 100);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(ScissorBox(), (std::array<int, 4>{0, 500, 100, 100}));
  root.PushClipRect(50, 200, 50, 200);
  const CClipRect top = root.GetClipRect();
  EXPECT_EQ(top.left, 50);
  EXPECT_EQ(top.right, 100);
  EXPECT_EQ(top.top, 550);
  EXPECT_EQ(top.bottom, 500);
  EXPECT_EQ(ScissorBox(), (std::array<int, 4>{50, 500, 50, 50}));
  root.PopClipRect();
  EXPECT_EQ(ScissorBox(), (std::array<int, 4>{0, 500, 100, 100}));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  root.PopClipRect();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(root.HasClipRect());
  root.PopClipRect();  // empty: nothing
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClipTest, DisjointRectanglesClipEverything) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  root.PushClipRect(0, 10, 0, 10);
  root.PushClipRect(20, 30, 20, 30);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  root.PopClipRect();
  root.PopClipRect();
  for (auto [x, y] : {std::pair{5, 58}, std::pair{25, 38}, std::pair{40, 40}})
    EXPECT_TRUE(Near(Pixel(x, y), {0, 0, 0, 255})) << x << "," << y;
}

// An element that clips to its own rectangle, fills far beyond it and draws its children inside the clip.
class ClippedFill : public CGuiElement {
 public:
  ClippedFill(CGuiRoot* root, float r, float g, float b) : root_(root), r_(r), g_(g), b_(b) {}
  void Draw() override {
    const int left = static_cast<int>(ToScreenX(0)), top = static_cast<int>(ToScreenY(0));
    root_->PushClipRect(left, left + static_cast<int>(width), top, top + static_cast<int>(height));
    glColor4f(r_, g_, b_, 1);
    glBegin(GL_QUADS);
    glVertex2f(-100, -100);
    glVertex2f(200, -100);
    glVertex2f(200, 200);
    glVertex2f(-100, 200);
    glEnd();
    for (CGuiElement* child : children) {
      glPushMatrix();
      glTranslatef(child->x, child->y, 0);
      child->Draw();
      glPopMatrix();
    }
    root_->PopClipRect();
  }
  void Update(float) override {}
  std::vector<CGuiElement*> children;

 private:
  CGuiRoot* root_;
  float r_, g_, b_;
};

TEST_F(ClipTest, NestedClipDrawnThroughGl) {
  // Outer: screen (8..40) x (8..40), red. Inner: at (24, 24) inside the outer, 32 x 32, green, so only
  // screen (32..40) x (32..40) of it lies inside the outer clip.
  CGuiContainer screen;
  ClippedFill outer(&root, 1, 0, 0), inner(&root, 0, 1, 0);
  outer.SetPosition(8, 8);
  outer.SetSize(32, 32);
  inner.SetPosition(24, 24);
  inner.SetSize(32, 32);
  screen.AddChild(&outer);
  root.AddChild(&screen);
  // The inner element is drawn by the outer one; a container at the outer's place gives it its screen
  // position.
  CGuiContainer holder;
  holder.SetPosition(8, 8);
  holder.AddChild(&inner);
  outer.children.push_back(&inner);

  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  CMouse mouse;
  root.RunFrame(mouse, 0.02f);
  glFinish();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  // Pixel rows count from the bottom: screen y is row 63 - y.
  auto at = [](int x, int y) { return Pixel(x, kHeight - 1 - y); };
  EXPECT_TRUE(Near(at(4, 4), {0, 0, 255, 255}));    // outside everything
  EXPECT_TRUE(Near(at(8, 8), {255, 0, 0, 255}));    // the outer's corner
  EXPECT_TRUE(Near(at(30, 20), {255, 0, 0, 255}));  // the outer only
  EXPECT_TRUE(Near(at(31, 39), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(at(32, 32), {0, 255, 0, 255}));  // the inner's corner
  EXPECT_TRUE(Near(at(39, 39), {0, 255, 0, 255}));  // last pixel of the intersection
  EXPECT_TRUE(Near(at(40, 40), {0, 0, 255, 255}));  // the inner beyond the outer clip
  EXPECT_TRUE(Near(at(50, 35), {0, 0, 255, 255}));

  holder.RemoveChild(&inner);
  screen.RemoveChild(&outer);
  root.RemoveChild(&screen);
}

TEST_F(ClipTest, FrameOrderIsMouseDrawUpdate) {
  EventLog log;
  CGuiContainer screen;
  CLogElement e("e", &log);
  e.SetSize(10, 10);
  screen.AddChild(&e);
  root.AddChild(&screen);
  CMouse mouse;
  mouse.OnMove(5, 5);
  root.RunFrame(mouse, 0.02f);
  EXPECT_EQ(log, (EventLog{"mouse e", "draw e", "update e"}));
  screen.RemoveChild(&e);
  root.RemoveChild(&screen);
}

TEST(GuiRoot, ProgramRootIsAtTheOrigin) {
  EXPECT_EQ(GuiRoot().x, 0);
  EXPECT_EQ(GuiRoot().y, 0);
  EXPECT_EQ(&GuiRoot(), &GuiRoot());
}

}  // namespace
