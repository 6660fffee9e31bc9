// Which window system is used: a Wayland socket counts only where a compositor answers on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "backends/window/fake_window_systems.h"
#include "backends/window/window_system.h"

namespace {

using testing_support::FakeServer;
using testing_support::TAnswer;

// Puts each kind of answer behind a real socket and names that socket in two ways, so the result
// has to follow from the answer, not from the socket's existence or from how it was found.
TEST(UsableWindowSystem, IsWaylandOnlyWhereACompositorAnswers) {
  const std::filesystem::path runtime =
      std::filesystem::temp_directory_path() / ("measdemo-usable-" + std::to_string(getpid()));
  std::filesystem::create_directories(runtime);
  const std::string folder = runtime.string();
  struct TCase {
    const char* name;
    TAnswer answer;
    const char* used;
  };
  const TCase cases[] = {
      {"a compositor", TAnswer::kWaylandSync, "wayland"},
      {"a socket that closes at once", TAnswer::kCloseAtOnce, nullptr},
      {"a socket that never answers", TAnswer::kSilence, nullptr},
      {"a socket that answers nonsense", TAnswer::kGarbage, nullptr},
      {"an X server's answer", TAnswer::kXSetupThenClose, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeServer compositor(folder + "/wayland-test", c.answer);
    // Without a listening socket, the cases that expect null would pass for the wrong reason.
    ASSERT_TRUE(compositor.Bound());
    EXPECT_STREQ(backends::UsableWindowSystem({nullptr, "wayland-test", folder.c_str()}), c.used);
    const std::string path = folder + "/wayland-test";
    // A full path needs no runtime folder. The server goes on accepting, so this second look meets
    // the same answer.
    EXPECT_STREQ(backends::UsableWindowSystem({nullptr, path.c_str(), nullptr}), c.used);
  }
  // No socket has this name, so there is nothing to connect to.
  EXPECT_STREQ(backends::UsableWindowSystem({nullptr, "wayland-gone", folder.c_str()}), nullptr);
  std::filesystem::remove_all(runtime);
}

}  // namespace
