// Times a window program's first complete frame on an X server, and measures its peak memory.
//
// The first complete frame is the moment at which the X server holds, in a top-level window of
// the expected size, every pixel of the expected picture. The clock starts just before the
// program is executed; it stops when the server reports the damage that completed the picture
// (the X DAMAGE extension), so the time of the check itself is not counted. Each report is checked
// by reading the whole window back through shared memory. Peak memory is the program's maximum
// resident set size over its whole run, as the kernel reports it when the program ends.
//
// Usage: measdemo_first_frame PICTURE.rgb WIDTH HEIGHT SCALE PROGRAM [ARGUMENT...]
//   PICTURE.rgb: WIDTH x HEIGHT raw 8-bit RGB; the window must show it at SCALE times its size.
// Prints one line, "FIRST_FRAME_US PEAK_RSS_KIB", and ends with 0; or says what failed and ends
// with 1.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kGiveUpAfter = std::chrono::seconds(20);
constexpr int kPollMs = 5;

struct TPicture {
  int Width = 0;
  int Height = 0;
  int Scale = 1;
  std::vector<unsigned char> Rgb;
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "first_frame: %s\n", why.c_str());
  std::exit(1);
}

// Errors of requests on a window that has just gone away are expected; they are not fatal.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

std::optional<TPicture> ReadPicture(const char* path, int width, int height, int scale) {
  std::ifstream in(path, std::ios::binary);
  TPicture picture{width, height, scale, {std::istreambuf_iterator<char>(in), {}}};
  if (picture.Rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
    return std::nullopt;
  return picture;
}

// A shared-memory image of the window's full size, reused for every check.
class WindowGrabber {
 public:
  WindowGrabber(Display* display, int width, int height) : display_(display) {
    const int screen = DefaultScreen(display);
    image_ =
        XShmCreateImage(display, DefaultVisual(display, screen),
                        static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                        &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image_ == nullptr || image_->bits_per_pixel != 32) Fail("needs a 32-bit X visual");
    segment_.shmid =
        shmget(IPC_PRIVATE,
               static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height),
               IPC_CREAT | 0600);
    if (segment_.shmid < 0) Fail("cannot get shared memory");
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    XShmAttach(display, &segment_);
    XSync(display, False);
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  ~WindowGrabber() {
    XShmDetach(display_, &segment_);
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
  }
  WindowGrabber(const WindowGrabber&) = delete;
  WindowGrabber& operator=(const WindowGrabber&) = delete;

  bool Shows(Window window, const TPicture& picture) {
    if (XShmGetImage(display_, window, image_, 0, 0, AllPlanes) == 0) return false;
    for (int y = 0; y < picture.Height * picture.Scale; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(image_->data + y * image_->bytes_per_line);
      const unsigned char* expected =
          &picture.Rgb[3 * static_cast<std::size_t>((y / picture.Scale) * picture.Width)];
      for (int x = 0; x < picture.Width * picture.Scale; ++x) {
        const unsigned char* rgb = expected + 3 * (x / picture.Scale);
        const std::uint32_t want =
            std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
        if ((row[x] & 0xFFFFFFu) != want) return false;
      }
    }
    return true;
  }

 private:
  Display* display_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
};

pid_t Start(char** argv) {
  const pid_t child = fork();
  if (child < 0) Fail("cannot fork");
  if (child == 0) {
    execv(argv[0], argv);
    std::perror("first_frame: exec");
    _exit(127);
  }
  return child;
}

// Whether the program has ended; it is left to be waited for.
bool Ended(pid_t child) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

bool SizeIs(Display* display, Window window, int width, int height) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width == width &&
         attributes.height == height && attributes.map_state == IsViewable;
}

// Watches every top-level window that is mapped until one shows the picture; returns the time at
// which the damage that completed it was reported, or nullopt if the program ended first.
std::optional<Clock::time_point> AwaitPicture(Display* display, int damage_event,
                                              const TPicture& picture, pid_t child) {
  const int width = picture.Width * picture.Scale;
  const int height = picture.Height * picture.Scale;
  WindowGrabber grabber(display, width, height);
  const Clock::time_point give_up = Clock::now() + kGiveUpAfter;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  while (Clock::now() < give_up) {
    if (XPending(display) == 0) {
      if (Ended(child)) return std::nullopt;
      poll(&connection, 1, kPollMs);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    const Clock::time_point seen = Clock::now();
    Window window = None;
    if (event.type == MapNotify) {
      window = event.xmap.window;
      XDamageCreate(display, window, XDamageReportNonEmpty);
    } else if (event.type == damage_event + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      window = damage.drawable;
      XDamageSubtract(display, damage.damage, None, None);
    }
    if (window != None && SizeIs(display, window, width, height) &&
        grabber.Shows(window, picture)) {
      return seen;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) Fail("usage: measdemo_first_frame PICTURE.rgb WIDTH HEIGHT SCALE PROGRAM [ARG...]");
  const std::optional<TPicture> picture =
      ReadPicture(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (!picture) Fail(std::string("not a picture of the size given: ") + argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Fail("cannot open the X display");
  XSetErrorHandler(IgnoreError);
  int damage_event = 0;
  int damage_error = 0;
  if (XDamageQueryExtension(display, &damage_event, &damage_error) == 0 ||
      XShmQueryExtension(display) == 0) {
    Fail("the X server lacks the DAMAGE or MIT-SHM extension");
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t child = Start(argv + 5);
  const std::optional<Clock::time_point> shown =
      AwaitPicture(display, damage_event, *picture, child);
  int status = 0;
  rusage usage{};
  if (!shown) kill(child, SIGTERM);
  wait4(child, &status, 0, &usage);
  if (!shown) Fail("the window never showed the picture");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the program failed");
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(*shown - start).count();
  std::printf("%lld %ld\n", static_cast<long long>(us), usage.ru_maxrss);
  XCloseDisplay(display);
  return 0;
}
