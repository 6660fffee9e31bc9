// The floor for a window's first frame: a bare X client that opens a window, puts one picture in
// it at an integer scale, keeps it up for 300 ms as the demonstration's tone does, and ends.
// Usage: measdemo_bare_window PICTURE.rgb WIDTH HEIGHT SCALE
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: measdemo_bare_window PICTURE.rgb WIDTH HEIGHT SCALE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(in), {}};
  const auto width = std::strtoul(argv[2], nullptr, 10);
  const auto height = std::strtoul(argv[3], nullptr, 10);
  const auto scale = std::strtoul(argv[4], nullptr, 10);
  if (rgb.size() != width * height * 3 || scale < 1) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const auto window_width = static_cast<unsigned>(width * scale);
  const auto window_height = static_cast<unsigned>(height * scale);
  const std::size_t count = std::size_t{window_width} * window_height;
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, window_width, window_height,
                          0, 0, BlackPixel(display, screen));
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);

  std::vector<std::uint32_t> pixels(count);
  for (std::size_t y = 0; y < window_height; ++y) {
    for (std::size_t x = 0; x < window_width; ++x) {
      const unsigned char* p = &rgb[3 * ((y / scale) * width + x / scale)];
      pixels[y * window_width + x] = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
  }
  XImage* image = XCreateImage(
      display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
      ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), window_width, window_height, 32, 0);
  XEvent event;
  do XNextEvent(display, &event);
  while (event.type != Expose);
  XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, window_width,
            window_height);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  image->data = nullptr;  // the pixels belong to the vector
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
