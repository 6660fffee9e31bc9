// The screen of one fixed clock reading against a committed reference, compared as decoded pixels
// so that a change of the PNG encoder passes and a change of the picture fails. On a mismatch the
// actual screen is written beside the reference with an -ACTUAL suffix, to be looked at or, when
// the change is intended, committed in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "helpers/png_read.h"
#include "helpers/run_program.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;

struct TGolden {
  const char* clock;
  const char* reference;  // under tests/program/golden
};

constexpr TGolden kGoldens[] = {
    {"12:34:56.78", "screen-12-34-56.78.png"},
};

std::filesystem::path GoldenFolder() {
  return std::filesystem::path(MEASDEMO_SOURCE_DIR) / "tests/program/golden";
}

// Where the first differing pixel is, as "(x, y): actual A, expected E", or "" when equal.
std::string FirstDifference(const graph::Surface& actual, const graph::Surface& expected) {
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      if (actual.At(x, y) == expected.At(x, y)) continue;
      std::ostringstream where;
      where << '(' << x << ", " << y << "): actual " << int{actual.At(x, y)} << ", expected "
            << int{expected.At(x, y)};
      return where.str();
    }
  }
  return {};
}

TEST(GoldenScreen, TheScreenOfAFixedClockEqualsItsReference) {
  for (const TGolden& golden : kGoldens) {
    SCOPED_TRACE(golden.clock);
    const std::filesystem::path reference = GoldenFolder() / golden.reference;
    ASSERT_TRUE(std::filesystem::exists(reference)) << "no reference screen " << reference;
    const TempFolder folder;
    const std::string shot = folder / "screen.png";
    ASSERT_EQ(
        RunProgram(MEASDEMO_BINARY, {"--screenshot", shot, "--clock", golden.clock}).exit_code, 0);
    const auto actual = testing_support::ReadPng(shot);
    const auto expected = testing_support::ReadPng(reference.string());
    ASSERT_TRUE(actual.has_value());
    ASSERT_TRUE(expected.has_value()) << "the reference " << reference << " does not decode";
    const std::string difference = FirstDifference(*actual, *expected);
    if (difference.empty()) continue;
    std::filesystem::path actual_copy = reference;
    actual_copy.replace_filename(reference.stem().string() + "-ACTUAL.png");
    std::filesystem::copy_file(shot, actual_copy,
                               std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << "the screen differs from " << reference << " first at " << difference
                  << "; the actual screen is in " << actual_copy;
  }
}

}  // namespace
