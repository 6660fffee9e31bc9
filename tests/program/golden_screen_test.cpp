// The screens of fixed clock readings against committed references, compared as decoded pixels
// so that a change of the PNG encoder passes and a change of the picture fails: the
// demonstration's, and one of each view of the explore mode. On a mismatch the actual screen is
// written beside the reference with an -ACTUAL suffix, to be looked at. A reference that is
// missing fails, so that every reference is committed on purpose.
//
// To replace the references where a change of the screens is intended, run
//   MEASDEMO_UPDATE_GOLDEN=1 ctest --preset release -R GoldenScreen
// which writes every screen that differs (or has no reference) in place of its reference; look
// at each one written before committing it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/png_read.h"
#include "helpers/run_program.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;

constexpr const char* kUpdateVariable = "MEASDEMO_UPDATE_GOLDEN";

struct TGolden {
  const char* reference;  // under tests/program/golden
  std::vector<std::string> options;
};

// Each view is named by its reference, in test names and messages.
void PrintTo(const TGolden& golden, std::ostream* out) {
  *out << golden.reference;
}

// The explore mode at a clock reading, after keys.
std::vector<std::string> Explore(const char* clock, const char* keys,
                                 std::vector<std::string> more = {}) {
  std::vector<std::string> options{"--explore", "--mute", "--clock", clock, "--keys", keys};
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

constexpr const char* kClock = "12:34:56.78";

const std::vector<TGolden> kGoldens{
    {"screen-12-34-56.78.png", {"--clock", kClock}},
    {"explore-theory.png", Explore(kClock, "T")},
    {"explore-axes.png", Explore(kClock, "A")},
    {"explore-independent.png", Explore(kClock, "T I")},
    {"explore-help.png", Explore(kClock, "H")},
    {"explore-english.png", Explore(kClock, "T", {"--lang", "en"})},
    {"explore-n100.png", Explore(kClock, "T A <Down> <Down> <Down> <Down>")},
    {"explore-n16000.png", Explore(kClock, "T A <Up> <Up> <Up>")},
    {"explore-01-02-03.04.png", Explore("01:02:03.04", "")},
};

std::filesystem::path GoldenFolder() {
  return std::filesystem::path(MEASDEMO_SOURCE_DIR) / "tests/program/golden";
}

bool Updating() {
  const char* update = std::getenv(kUpdateVariable);
  return update != nullptr && std::string(update) == "1";
}

// Where the first differing pixel is, as "(x, y): actual A, expected E", and how many differ;
// "" when the screens are equal.
std::string Differences(const graph::Surface& actual, const graph::Surface& expected) {
  std::ostringstream first;
  int count = 0;
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      if (actual.At(x, y) == expected.At(x, y)) continue;
      if (count++ == 0) {
        first << '(' << x << ", " << y << "): actual " << int{actual.At(x, y)} << ", expected "
              << int{expected.At(x, y)};
      }
    }
  }
  if (count == 0) return {};
  return first.str() + " (" + std::to_string(count) + " pixels differ)";
}

std::string HowToUpdate() {
  return std::string("If the change is intended, look at the actual screen, then run ") +
         kUpdateVariable + "=1 ctest --preset release -R GoldenScreen and commit the reference.";
}

class GoldenScreen : public testing::TestWithParam<TGolden> {};

TEST_P(GoldenScreen, EqualsItsReference) {
  const TGolden& golden = GetParam();
  const std::filesystem::path reference = GoldenFolder() / golden.reference;
  std::filesystem::path actual_copy = reference;
  actual_copy.replace_filename(reference.stem().string() + "-ACTUAL.png");
  const TempFolder folder;
  const std::string shot = folder / "screen.png";
  std::vector<std::string> args{"--screenshot", shot};
  args.insert(args.end(), golden.options.begin(), golden.options.end());
  const testing_support::TRun run = RunProgram(MEASDEMO_BINARY, args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto actual = testing_support::ReadPng(shot);
  ASSERT_TRUE(actual.has_value());
  const bool exists = std::filesystem::exists(reference);
  const auto expected =
      exists ? testing_support::ReadPng(reference.string()) : std::optional<graph::Surface>{};
  const std::string difference = !exists    ? "there is no reference"
                                 : expected ? Differences(*actual, *expected)
                                            : "the reference does not decode";
  if (difference.empty()) {
    std::filesystem::remove(actual_copy);
    return;
  }
  if (Updating()) {
    std::filesystem::copy_file(shot, reference, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(actual_copy);
    std::printf("wrote %s (%s): look at it before committing it\n", reference.c_str(),
                difference.c_str());
    return;
  }
  std::filesystem::copy_file(shot, actual_copy, std::filesystem::copy_options::overwrite_existing);
  ADD_FAILURE() << "the screen of measdemo " << testing::PrintToString(golden.options)
                << " does not match " << reference << ": " << difference
                << "; the actual screen is in " << actual_copy << ". " << HowToUpdate();
}

std::string ViewName(const testing::TestParamInfo<TGolden>& info) {
  std::string name = std::filesystem::path(info.param.reference).stem().string();
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Views, GoldenScreen, testing::ValuesIn(kGoldens), ViewName);

}  // namespace
