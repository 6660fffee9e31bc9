// Asks an X window to close the way a window manager's close button does: a WM_DELETE_WINDOW
// message of the WM_PROTOCOLS kind. The virtual X server of the tests has no window manager.
// With --kill, cuts the window's client off the server instead, as xkill does.
// Usage: measdemo_request_close [--kill] WINDOW-ID (decimal or 0x hexadecimal).
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool RequestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  return XSendEvent(display, window, False, NoEventMask, &event) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool kill = argc == 3 && std::strcmp(argv[1], "--kill") == 0;
  if (argc != 2 && !kill) {
    std::fprintf(stderr, "usage: %s [--kill] WINDOW-ID\n", argv[0]);
    return 2;
  }
  const char* id = argv[argc - 1];
  char* end = nullptr;
  const Window window = std::strtoul(id, &end, 0);
  if (end == id || *end != '\0') {
    std::fprintf(stderr, "not a window id: %s\n", id);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  bool sent = true;
  if (kill) {
    XKillClient(display, window);
  } else {
    sent = RequestClose(display, window);
  }
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
