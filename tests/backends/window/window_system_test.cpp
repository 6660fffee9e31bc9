// Finding the window system without loading it: display names, and the sockets that say whether
// an X server or a Wayland compositor is there.
#include "backends/window/window_system.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using backends::LocalXDisplayNumber;
using backends::ReachableWindowSystem;

// A name gives a number only when nothing or "unix" stands before the colon and decimal digits
// follow it; a screen suffix is dropped, so "unix:7.1" gives 7. Even "localhost:10.0" gives none,
// because a host name means there is no local socket to look for.
TEST(WindowSystem, LocalXDisplayNames) {
  struct Case {
    const char* display;
    std::optional<int> number;
  };
  const Case cases[] = {
      {":0", 0},       {":1.0", 1},    {":42", 42},        {"unix:3", 3},
      {"unix:7.1", 7}, {"host:0", {}}, {"10.0.0.1:0", {}}, {"localhost:10.0", {}},
      {":", {}},       {":x", {}},     {":0x", {}},        {"", {}},
      {"plain", {}},   {":-1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(LocalXDisplayNumber(c.display), c.number);
  }
}

// A listening Unix socket at a path, closed (and removed) at the end of the test.
class Listener {
 public:
  // The socket is ready once the constructor returns, but a failure is only recorded: if socket()
  // fails, bind() gets -1 and fails too, and Bound() stays false. Tests must ask Bound() first.
  explicit Listener(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array is copied, so the zero from address{} still ends the path.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             listen(fd_, 1) == 0;
  }
  // Closing a Unix socket leaves its name in the file system, so the name has to be unlinked as
  // well.
  ~Listener() {
    close(fd_);
    unlink(path_.c_str());
  }
  // A copy would close the same descriptor and unlink the same path a second time.
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool Bound() const { return bound_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

class WindowSystemSockets : public testing::Test {
 protected:
  // bind() does not create parent folders, so both must exist before a Listener is made. The X11
  // folder is shared with the rest of the system, and TearDown leaves it in place.
  void SetUp() override {
    std::filesystem::create_directories(runtime_);
    std::filesystem::create_directories("/tmp/.X11-unix");
  }
  void TearDown() override { std::filesystem::remove_all(runtime_); }

  // The process id in the name keeps test programs that run at the same time apart.
  const std::filesystem::path runtime_ = std::filesystem::temp_directory_path() /
                                         ("measdemo-window-system-" + std::to_string(getpid()));
  // A display number no real server uses.
  const std::string x_number_ = std::to_string(4000 + getpid() % 1000);
};

TEST_F(WindowSystemSockets, TheWindowSystemIsFoundByItsSocket) {
  const std::string x_display = std::string(":").append(x_number_);
  const std::string runtime = runtime_.string();
  const Listener x_server(std::string("/tmp/.X11-unix/X").append(x_number_));
  const Listener compositor(runtime + "/wayland-test");
  ASSERT_TRUE(x_server.Bound());
  ASSERT_TRUE(compositor.Bound());
  // The ranges 4000 to 4999 and 5000 to 5999 cannot meet: process 12345 listens as display 4345
  // and asks for 5345 as the absent one.
  const std::string nowhere_display =
      std::string(":").append(std::to_string(5000 + getpid() % 1000));
  const std::string socket_path = runtime + "/wayland-test";
  struct Case {
    const char* name;
    backends::TWindowEnvironment environment;
    const char* found;
  };
  // The environments hold bare pointers into the strings above, which therefore have to outlive
  // this table. Their order is X display, Wayland name, runtime folder.
  const Case cases[] = {
      {"nothing set", {}, nullptr},
      {"empty names", {"", "", ""}, nullptr},
      {"a local X server", {x_display.c_str(), nullptr, nullptr}, "x11"},
      {"X before Wayland", {x_display.c_str(), "wayland-test", runtime.c_str()}, "x11"},
      {"no X server of that number", {nowhere_display.c_str(), nullptr, nullptr}, nullptr},
      {"not a display name", {"plain", nullptr, nullptr}, nullptr},
      {"a local name that is no display name", {":0x", nullptr, nullptr}, nullptr},
      {"X on another host: only connecting could tell", {"otherhost:0", nullptr, nullptr}, "x11"},
      {"Wayland in the runtime folder", {nullptr, "wayland-test", runtime.c_str()}, "wayland"},
      {"Wayland by its path", {nullptr, socket_path.c_str(), nullptr}, "wayland"},
      {"Wayland, no runtime folder", {nullptr, "wayland-test", nullptr}, nullptr},
      {"Wayland, no such socket", {nullptr, "wayland-9", runtime.c_str()}, nullptr},
      {"no X, then Wayland", {nowhere_display.c_str(), "wayland-test", runtime.c_str()}, "wayland"},
      {"a file that is no socket", {nullptr, "plain-file", runtime.c_str()}, nullptr},
  };
  { std::ofstream(runtime + "/plain-file") << "x"; }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* found = ReachableWindowSystem(c.environment);
    // EXPECT_STREQ takes two null pointers as equal and a null against a text as different, so
    // nullptr can stand for "none found".
    EXPECT_STREQ(found, c.found);
  }
}

}  // namespace
