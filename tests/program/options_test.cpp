// The command line's own checks: the clock format and the output paths.
#include "program/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/program/run_program.h"

namespace {

TEST(ParseClock, AcceptsExactlyHoursMinutesSecondsAndHundredths) {
  struct TCase {
    const char* text;
    std::optional<support::TTimeOfDay> expected;
  };
  const TCase cases[] = {
      {"12:34:56.78", support::TTimeOfDay{12, 34, 56, 78}},
      {"00:00:00.00", support::TTimeOfDay{0, 0, 0, 0}},
      {"23:59:59.99", support::TTimeOfDay{23, 59, 59, 99}},
      {"24:00:00.00", std::nullopt},
      {"12:60:00.00", std::nullopt},
      {"12:00:60.00", std::nullopt},
      {"1:02:03.04", std::nullopt},
      {"12:34:56", std::nullopt},
      {"12:34:56.789", std::nullopt},
      {"12.34.56.78", std::nullopt},
      {"12:34:56,78", std::nullopt},
      {"+1:34:56.78", std::nullopt},
      {"ab:cd:ef.gh", std::nullopt},
      {"", std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<support::TTimeOfDay> got = program::ParseClock(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->Hours, c.expected->Hours);
    EXPECT_EQ(got->Minutes, c.expected->Minutes);
    EXPECT_EQ(got->Seconds, c.expected->Seconds);
    EXPECT_EQ(got->Hundredths, c.expected->Hundredths);
  }
}

TEST(ParseCommandLine, NoOptionsMeansTheWindowWithSoundAndTheFinalKey) {
  const char* argv[] = {"measdemo"};
  std::ostringstream out, err;
  const auto parsed = program::ParseCommandLine(1, argv, out, err);
  ASSERT_TRUE(std::holds_alternative<program::TOptions>(parsed));
  const auto& options = std::get<program::TOptions>(parsed);
  EXPECT_FALSE(options.Headless());
  EXPECT_FALSE(options.Mute);
  EXPECT_FALSE(options.NoWait);
  EXPECT_FALSE(options.Report);
  EXPECT_FALSE(options.Clock.has_value());
  EXPECT_EQ(options.Scale, 0);
  EXPECT_EQ(out.str() + err.str(), "");
}

}  // namespace
