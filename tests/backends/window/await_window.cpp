// Waits until a process's window named "measdemo" is mapped on the X display, and prints its id:
// told by the server's map events, not by looking again and again, and matched by the process id
// the window carries (_NET_WM_PID), so that a window of an earlier run that the server has not
// yet destroyed is never taken. With --stop, stops the process (SIGSTOP) the moment its window
// is mapped: keys sent then reach the program before anything it does after mapping. X errors of
// windows that go away while they are looked at are ignored.
// Usage: measdemo_await_window [--stop] PID SECONDS. Exits 1 when the process ends first or the
// time runs out.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

bool HasName(Display* display, Window window) {
  char* name = nullptr;
  const bool named = XFetchName(display, window, &name) != 0 && name != nullptr &&
                     std::string_view(name) == "measdemo";
  if (name != nullptr) XFree(name);
  return named;
}

bool BelongsTo(Display* display, Window window, pid_t pid) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type,
                                        &format, &count, &after, &data) == Success &&
                     data != nullptr && format == 32 && count == 1;
  const bool ours = found && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
  if (data != nullptr) XFree(data);
  return ours;
}

bool IsTheWindow(Display* display, Window window, pid_t pid) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable && HasName(display, window) &&
         BelongsTo(display, window, pid);
}

// A window of the process that is mapped already.
Window MappedAlready(Display* display, pid_t pid) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && found == None; ++i) {
      if (IsTheWindow(display, children[i], pid)) found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool Alive(pid_t pid) {
  return kill(pid, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stop = argc == 4 && std::strcmp(argv[1], "--stop") == 0;
  if (argc != 3 && !stop) {
    std::fprintf(stderr, "usage: %s [--stop] PID SECONDS\n", argv[0]);
    return 2;
  }
  const auto pid = static_cast<pid_t>(std::atol(argv[argc - 2]));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(argv[argc - 1]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
    return 1;
  }
  XSetErrorHandler(IgnoreError);
  // Map events first, then a look at what is mapped already: no map can fall between the two.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  Window window = MappedAlready(display, pid);
  while (window == None && Alive(pid) && std::chrono::steady_clock::now() < deadline) {
    if (XPending(display) == 0) {
      // A window may get its name or process id only after it is mapped: without news for a
      // while, everything mapped is looked at again.
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      if (poll(&connection, 1, 20) == 0) window = MappedAlready(display, pid);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && IsTheWindow(display, event.xmap.window, pid)) {
      window = event.xmap.window;
    }
  }
  if (window != None && stop) kill(pid, SIGSTOP);
  XCloseDisplay(display);
  if (window == None) return 1;
  std::printf("%lu\n", window);
  return 0;
}
