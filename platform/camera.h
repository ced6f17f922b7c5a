#pragma once
// The viewport size and window position, the two projections of the game (the 2-D one of GUI, text and
// screen effects, one unit per pixel with y downwards, and a perspective view), and saving both matrices
// around code that must not disturb them. The screen size is written by the window's resize handling and
// read everywhere, so it sits under a lock.

class CCameraView;

class CCamera3D {
 public:
  CCamera3D() = delete;

  static void Init();
  static void Shutdown();
  static bool IsInitialised();

  // A height of 0 or less is stored as 1, a negative width as 0.
  static void SetScreenSize(int width, int height);
  static void SetWindowPos(int x, int y);
  static int GetScreenWidth();
  static int GetScreenHeight();
  static int GetWindowX();
  static int GetWindowY();
  static float GetAspect();

  // A new view with the defaults (owned by the caller), or null before Init.
  static CCameraView* CreateView();

  // Projection := an orthographic one with left 0, right width * scaleX, bottom height * scaleY, top 0,
  // near -1, far 1; then the matrix mode is modelview (the modelview matrix is not touched).
  static void SetOrtho2D(float scaleX, float scaleY);

  // Saves the modelview and projection matrices; a second push before the pop shows a box and does
  // nothing. The matrix mode is left as it was.
  static void PushMatrices();
  static void PopMatrices();
  static bool IsPushed();

  // The aspect the perspective of a view is given (mirrored: the negative of the view's or the screen's).
  static double PerspectiveAspect(double viewAspect);
};

class CCameraView {
 public:
  float eye[3] = {0, 0, 0};
  float up[3] = {0, 0, 0};
  bool targetIsPoint = false;
  // The point looked at when targetIsPoint, else the view direction added to eye.
  float target[3] = {0, 0, 0};
  double fov = 25;      // vertical, degrees
  double aspect = -1;   // width / height; 0 or below: the screen's
  double nearClip = 1;
  double farClip = 1000;

  // Projection := the perspective (with the mirrored aspect); modelview := the look-at of the view.
  void Apply() const;
  // The point the view looks at.
  void LookAtPoint(float out[3]) const;
};
