/*
 * Polls an X server until a window with the wanted name is viewable, then destroys it. Each poll
 * tests the root window's children one by one and stops at the first match. The connection is
 * opened and closed within one call, so nothing is shared between calls.
 */
#include "backends/window/destroy_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace testing_support {
namespace {

bool IsViewableAndTitled(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  XWindowAttributes attributes{};
  // XFetchName leaves `name` null for a window without a name, so its status is tested before the
  // comparison.
  const bool titled = XFetchName(display, window, &name) != 0 && name == title;
  if (name != nullptr) XFree(name);
  return titled && XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// The top-level window titled `title`, or 0.
Window TopLevelWindow(Display* display, const std::string& title) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    if (IsViewableAndTitled(display, children[i], title)) found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

bool DestroyWindowOnceShown(const std::string& display_name, const std::string& title,
                            std::chrono::seconds limit) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Window window = 0;
  // The search comes before the look at the clock, so even a limit of zero gets one try.
  while ((window = TopLevelWindow(display, title)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Xlib only queues this request; XCloseDisplay sends it before the connection ends.
  if (window != 0) XDestroyWindow(display, window);
  XCloseDisplay(display);
  return window != 0;
}

}  // namespace testing_support
