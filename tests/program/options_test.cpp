// The command line's own checks: the clock format and the output paths.
#include "program/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "helpers/run_program.h"

namespace {

TEST(ParseClock, AcceptsExactlyHoursMinutesSecondsAndHundredths) {
  struct TCase {
    const char* text;
    std::optional<support::TTimeOfDay> expected;
  };
  // The accepted cases include the smallest and the largest time; 24, 60 and 60 are each one past
  // the end of their field. The rest break the form: a missing or extra digit, a wrong separator,
  // letters. "+1:34:56.78" has the right length, but its sign stands where a digit must be, which
  // a general number reader could let through.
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
    // A rejected text has no fields to compare; the line above has already checked that the
    // rejection was expected.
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
  // 0 stands for no --scale given. It cannot be mistaken for a given value, as the option takes
  // only 1 to 8.
  EXPECT_EQ(options.Scale, 0);
  EXPECT_EQ(out.str() + err.str(), "");
}

}  // namespace

namespace {

// The options in one line, with only what differs from no options at all.
std::string Described(const program::TOptions& options) {
  // The order is fixed here and does not follow the command line: "--series - --screenshot a.png"
  // comes out as " screenshot a.png series -". Each part starts with a space, so the expected
  // texts do too. Explore and Keys are left out, so a case that sets them would not show it.
  std::string text;
  if (!options.Screenshot.empty()) text += " screenshot " + options.Screenshot;
  if (!options.Wav.empty()) text += " wav " + options.Wav;
  if (!options.Series.empty()) text += " series " + options.Series;
  if (options.Clock) {
    // Numbers are written without leading zeros, so 00:00:00.00 reads 0:0:0.0.
    text += " clock " + std::to_string(options.Clock->Hours) + ":" +
            std::to_string(options.Clock->Minutes) + ":" + std::to_string(options.Clock->Seconds) +
            "." + std::to_string(options.Clock->Hundredths);
  }
  if (options.Mute) text += " mute";
  if (options.Report) text += " report";
  if (options.NoWait) text += " no-wait";
  if (options.Scale != 0) text += " scale " + std::to_string(options.Scale);
  return text;
}

TEST(ParseCommandLine, StoresEachValueAsGiven) {
  struct TCase {
    std::vector<const char*> args;
    const char* options;
  };
  // The first '=' ends the option's name and later ones belong to the value, so
  // "--screenshot=a=b.png" gives "a=b.png". A value after '=' may look like an option, as
  // "--report" does in the first case, and must then not switch that option on.
  const TCase cases[] = {
      {{"--screenshot=--report"}, " screenshot --report"},
      {{"--screenshot", "-"}, " screenshot -"},
      {{"--series", "-", "--screenshot", "a.png"}, " screenshot a.png series -"},
      {{"--wav", "a b.wav", "--mute"}, " wav a b.wav mute"},
      {{"--screenshot", "x=y.png"}, " screenshot x=y.png"},
      {{"--screenshot=a=b.png"}, " screenshot a=b.png"},
      {{"--scale", "8"}, " scale 8"},
      {{"--scale=1", "--no-wait"}, " no-wait scale 1"},
      {{"--report", "--clock", "12:34:56.78"}, " clock 12:34:56.78 report"},
      {{"--clock=00:00:00.00"}, " clock 0:0:0.0"},
  };
  for (const TCase& c : cases) {
    std::vector<const char*> argv{"measdemo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.options);
    std::ostringstream out, err;
    const auto parsed =
        program::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    ASSERT_TRUE(std::holds_alternative<program::TOptions>(parsed)) << err.str();
    EXPECT_EQ(Described(std::get<program::TOptions>(parsed)), c.options);
    EXPECT_EQ(out.str() + err.str(), "");
  }
}

TEST(ParseCommandLine, AnEmptyArgumentListIsNoOptions) {
  // With a count of 0 there is not even a program name, and argv[0] is the null that ends the
  // list, so the parser must not read it as text.
  const char* argv[] = {nullptr};
  std::ostringstream out, err;
  const auto parsed = program::ParseCommandLine(0, argv, out, err);
  ASSERT_TRUE(std::holds_alternative<program::TOptions>(parsed));
  EXPECT_FALSE(std::get<program::TOptions>(parsed).Headless());
}

}  // namespace

namespace {

// The result holds either the options of a run that may go on or the code with which the program
// ends at once; the two texts are what the parser wrote on the way.
struct TParsed {
  std::variant<program::TOptions, program::TExitCode> result;
  std::string out;
  std::string err;
};

// The program's name is put in front, so args holds only what a user types after it. The texts are
// copied out of the streams before these go.
TParsed Parsed(const std::vector<const char*>& args) {
  std::vector<const char*> argv{"measdemo"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream out, err;
  auto result = program::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  return {std::move(result), out.str(), err.str()};
}

// Each argument is read in turn and the first fault is the one named, whatever follows it; a
// value is told apart from an option by where it stands and by '='.
TEST(ParseCommandLine, NamesTheFirstFaultInTheCommandLine) {
  struct TCase {
    std::vector<const char*> args;
    const char* error;
  };
  // Several cases differ only in order, to show that the earlier fault wins: "--colour" before
  // "--scale abc" names --colour, and after it names --scale. A repeated option is reported before
  // its value is looked at, as "--no-wait=1" shows. "--keys= T" names T, while "--keys=" alone
  // names the lack of --explore, so that rule is applied only after the arguments have been read.
  const TCase cases[] = {
      {{"--colour", "--scale", "abc"}, "unknown option '--colour'; --help lists the options"},
      {{"--colour=red", "--mute"}, "unknown option '--colour'; --help lists the options"},
      {{"--scale", "abc", "--colour"}, "--scale expects a whole number from 1 to 8, not 'abc'"},
      {{"--scale", "abc", "now"}, "--scale expects a whole number from 1 to 8, not 'abc'"},
      {{"now", "--scale", "abc"}, "unexpected argument 'now'; --help lists the options"},
      {{"--mute", "--", "--colour"}, "unexpected argument '--'; --help lists the options"},
      {{"--mute", "-"}, "unexpected argument '-'; --help lists the options"},
      {{"-5"}, "unknown option '-5'; --help lists the options"},
      {{"-hx"}, "unknown option '-hx'; --help lists the options"},
      {{"-h=x"}, "--help takes no value"},
      {{"--mute="}, "--mute takes no value"},
      {{"--mute=true"}, "--mute takes no value"},
      {{"--series", "a.csv", "--series"}, "--series was given twice"},
      {{"--no-wait", "--no-wait=1"}, "--no-wait was given twice"},
      {{"--series", "--series"},
       "--series needs a file name, and '--series' is an option; for a file of that name write "
       "'--series=--series'"},
      {{"--screenshot", "--screenshot=a.png"},
       "--screenshot needs a file name, and '--screenshot=a.png' is an option; for a file of that "
       "name write '--screenshot=--screenshot=a.png'"},
      {{"--screenshot"}, "--screenshot needs a value: FILE.png"},
      {{"--screenshot="}, "--screenshot needs a file name"},
      {{"--screenshot=", "a.png"}, "--screenshot needs a file name"},
      {{"--scale=", "3"}, "--scale expects a whole number from 1 to 8, not ''"},
      {{"--keys=", "T"}, "unexpected argument 'T'; --help lists the options"},
      {{"--keys="}, "--keys works only with --explore"},
      {{"--clock", "--report"},
       "--clock expects a time of day as HH:MM:SS.cc, such as 12:34:56.78, not '--report'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.error);
    const TParsed parsed = Parsed(c.args);
    ASSERT_TRUE(std::holds_alternative<program::TExitCode>(parsed.result));
    EXPECT_EQ(std::get<program::TExitCode>(parsed.result), program::TExitCode::kUsage);
    // The whole text is compared, so a second message after the first fault would fail the case.
    EXPECT_EQ(parsed.err, std::string("measdemo: ") + c.error + "\n");
    EXPECT_EQ(parsed.out, "");
  }
}

// --help and --version end the reading: what follows them is not looked at.
TEST(ParseCommandLine, HelpAndVersionEndTheCommandLine) {
  struct TCase {
    std::vector<const char*> args;
    bool help;
  };
  // "--keys T --version" succeeds although --keys needs --explore: ending the reading also skips
  // the checks between options. In "--version --help" the first of the two decides what is
  // printed.
  const TCase cases[] = {
      {{"--help", "--colour"}, true},         {{"-h", "--scale", "abc"}, true},
      {{"--mute", "--help", "--help"}, true}, {{"--version", "--help"}, false},
      {{"--keys", "T", "--version"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.front());
    const TParsed parsed = Parsed(c.args);
    ASSERT_TRUE(std::holds_alternative<program::TExitCode>(parsed.result)) << parsed.err;
    EXPECT_EQ(std::get<program::TExitCode>(parsed.result), program::TExitCode::kOk);
    if (c.help) {
      EXPECT_EQ(parsed.out, program::HelpText());
    } else {
      // The first line end must also be the last character, which makes the output exactly one
      // line. Empty output already fails at starts_with.
      EXPECT_TRUE(parsed.out.starts_with("measdemo ") &&
                  parsed.out.find('\n') == parsed.out.size() - 1)
          << parsed.out;
    }
    EXPECT_EQ(parsed.err, "");
  }
}

// An empty value given with '=' is the value, and the next argument is read on its own.
TEST(ParseCommandLine, AnEmptyValueWithEqualsLeavesTheNextArgument) {
  // If an empty value made the parser take the next argument instead, Keys would be "--explore"
  // and Explore would stay false. The case also shows that --keys may stand before the --explore
  // it needs.
  const TParsed parsed = Parsed({"--keys=", "--explore"});
  ASSERT_TRUE(std::holds_alternative<program::TOptions>(parsed.result)) << parsed.err;
  const auto& options = std::get<program::TOptions>(parsed.result);
  EXPECT_TRUE(options.Explore);
  EXPECT_EQ(options.Keys, "");
}

}  // namespace
