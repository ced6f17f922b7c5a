#pragma once
// End-to-end tests: what another program's window shows on the X display, read through Xlib. The game
// draws with Mesa into its X window, so the window's contents are the frame a person sees.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "tests/support/x_error_trap.h"

struct XWindowPixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows from the top
  bool Empty() const { return rgba.empty(); }
  // RGB of pixel (x, y), y from the top.
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  // Rows from the bottom, as the PNG writer of GL frames takes them.
  std::vector<unsigned char> BottomUp() const {
    std::vector<unsigned char> out(rgba.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
      std::copy(rgba.begin() + static_cast<long>(y * row), rgba.begin() + static_cast<long>((y + 1) * row),
                out.begin() + static_cast<long>((height - 1 - y) * row));
    return out;
  }
};

namespace xcapture_detail {

// The first window, depth first, whose WM_CLASS instance or class name is `name`. The windows are other
// programs': one that closes while the tree is walked is passed over with those below it, under the
// caller's XErrorTrap.
inline Window FindNamed(Display* display, Window window, const std::string& name) {
  XClassHint hint;
  if (XGetClassHint(display, window, &hint)) {
    const bool match = (hint.res_name && name == hint.res_name) || (hint.res_class && name == hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (match) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i) found = FindNamed(display, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace xcapture_detail

// The contents of the first window of that WM_CLASS name on $DISPLAY (a program made with SDL takes it from
// SDL_VIDEO_X11_WMCLASS); empty when there is none. Other programs' windows on a shared display may cover
// it, so it is raised first and `settle` given for the program to draw again.
inline XWindowPixels CaptureXWindow(const std::string& wmClass, std::chrono::milliseconds settle) {
  XWindowPixels out;
  const XDisplayConnection connection = OpenXDisplay();
  if (connection == nullptr) return out;
  Display* display = connection.get();
  // A window that is unmapped or gone between the look-up and the read (the game switching screens, or
  // ending) is no picture, and the caller looks again.
  XErrorTrap trap(display);
  const Window window = xcapture_detail::FindNamed(display, DefaultRootWindow(display), wmClass);
  trap.Clear();  // other windows that went while the tree was walked do not count
  if (window != 0) {
    XRaiseWindow(display, window);
    XSync(display, False);
    std::this_thread::sleep_for(settle);
  }
  XWindowAttributes attributes;
  // Only a viewable window can be read; anything else is no picture, and the caller looks again.
  if (window != 0 && XGetWindowAttributes(display, window, &attributes) && !trap.Failed() &&
      attributes.map_state == IsViewable) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image != nullptr && trap.Failed()) {
      XDestroyImage(image);
      image = nullptr;
    }
    if (image != nullptr) {
      out.width = attributes.width;
      out.height = attributes.height;
      out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
      for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          unsigned char* q = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
          q[0] = static_cast<unsigned char>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
          q[1] = static_cast<unsigned char>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
          q[2] = static_cast<unsigned char>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
          q[3] = 255;
        }
      }
      XDestroyImage(image);
    }
  }
  return out;
}
