// Times a window program's first complete frame on an X server, and measures its peak memory.
//
// The first complete frame is the moment at which the X server holds, in a top-level window of
// the expected size, every pixel of the expected picture. The clock starts just before the
// program is executed; it stops when the server reports the damage that completed the picture
// (the X DAMAGE extension), so the time of the check itself is not counted. Each report is checked
// by reading the damaged part of the window back through shared memory. Peak memory is the
// program's maximum resident set size over its whole run, as the kernel reports it when the program
// ends.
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

#include <algorithm>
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

// Which pixels of the window already show the picture. Only the parts that the server reports as
// damaged are read back, through shared memory, so the watch costs the server little.
class Mirror {
 public:
  Mirror(Display* display, const TPicture& picture)
      : display_(display),
        picture_(picture),
        width_(picture.Width * picture.Scale),
        height_(picture.Height * picture.Scale),
        matches_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), false) {
    const int screen = DefaultScreen(display);
    visual_ = DefaultVisual(display, screen);
    depth_ = static_cast<unsigned>(DefaultDepth(display, screen));
    segment_.shmid = shmget(IPC_PRIVATE, matches_.size() * 4, IPC_CREAT | 0600);
    if (segment_.shmid < 0) Fail("cannot get shared memory");
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    XShmAttach(display, &segment_);
    XSync(display, False);
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  ~Mirror() {
    XShmDetach(display_, &segment_);
    shmdt(segment_.shmaddr);
  }
  Mirror(const Mirror&) = delete;
  Mirror& operator=(const Mirror&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Reads the part of `window` at x, y, w x h back; returns whether the whole window now shows
  // the picture.
  bool Update(Window window, int x, int y, int w, int h) {
    w = std::min(w, width_ - x);
    h = std::min(h, height_ - y);
    if (x < 0 || y < 0 || w <= 0 || h <= 0) return matched_ == matches_.size();
    XImage* image = XShmCreateImage(display_, visual_, depth_, ZPixmap, segment_.shmaddr, &segment_,
                                    static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (image == nullptr || image->bits_per_pixel != 32) Fail("needs a 32-bit X visual");
    if (XShmGetImage(display_, window, image, x, y, AllPlanes) != 0) Compare(*image, x, y);
    image->data = nullptr;
    XDestroyImage(image);
    return matched_ == matches_.size();
  }

 private:
  void Compare(const XImage& image, int left, int top) {
    for (int y = 0; y < image.height; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(image.data + y * image.bytes_per_line);
      for (int x = 0; x < image.width; ++x) {
        const bool match = (row[x] & 0xFFFFFFu) == Expected(left + x, top + y);
        const auto at = static_cast<std::size_t>((top + y) * width_ + left + x);
        if (match != matches_[at]) matched_ = match ? matched_ + 1 : matched_ - 1;
        matches_[at] = match;
      }
    }
  }

  std::uint32_t Expected(int x, int y) const {
    const unsigned char* rgb =
        &picture_.Rgb[3 * static_cast<std::size_t>((y / picture_.Scale) * picture_.Width +
                                                   x / picture_.Scale)];
    return std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
  }

  Display* display_;
  const TPicture& picture_;
  int width_;
  int height_;
  std::vector<bool> matches_;
  std::size_t matched_ = 0;
  Visual* visual_ = nullptr;
  unsigned depth_ = 0;
  XShmSegmentInfo segment_{};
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
         attributes.height == height;
}

// Watches the first top-level window of the picture's size that is mapped until it shows the
// picture; returns the time at which the damage that completed it was reported, or nullopt if
// the program ended first.
std::optional<Clock::time_point> AwaitPicture(Display* display, int damage_event,
                                              const TPicture& picture, pid_t child) {
  Mirror mirror(display, picture);
  Window watched = None;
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
    bool complete = false;
    if (event.type == MapNotify && watched == None &&
        SizeIs(display, event.xmap.window, mirror.Width(), mirror.Height())) {
      watched = event.xmap.window;
      XDamageCreate(display, watched, XDamageReportRawRectangles);
      complete = mirror.Update(watched, 0, 0, mirror.Width(), mirror.Height());
    } else if (event.type == damage_event + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (damage.drawable != watched) continue;
      complete = mirror.Update(watched, damage.area.x, damage.area.y, damage.area.width,
                               damage.area.height);
    }
    if (complete) return seen;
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
