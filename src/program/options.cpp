#include "program/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <span>
#include <vector>

#include "files/quote.h"
#include "program/explore_keys.h"

namespace program {
namespace {

using files::Quoted;

constexpr std::string_view kProgramName = "measdemo";

// Checks an option's value and stores it; returns why the value is refused, empty if it is not.
using TStore = std::string (*)(TOptions& options, std::string_view value);

enum class TAction { kRun, kHelp, kVersion };

// One option. Exactly one of `flag`, `file` and `store` is set for an option of the run; none for
// --help and --version.
struct TOptionEntry {
  std::string_view name = {};
  std::string_view alias = {};       // a short form, if any
  std::string_view value_name = {};  // empty for a flag
  std::string_view help = {};        // what it does and its default, as prose
  bool TOptions::*flag = nullptr;
  // A file name, "-" for standard output. Given as the next argument, it must not look like an
  // option: "--screenshot --report" is a forgotten name, "--screenshot=--report" a file.
  std::string TOptions::*file = nullptr;
  TStore store = nullptr;
  TAction action = TAction::kRun;
};

std::string StoreClock(TOptions& options, std::string_view value) {
  options.Clock = ParseClock(value);
  if (options.Clock) return {};
  return "--clock expects a time of day as HH:MM:SS.cc, such as 12:34:56.78, not " + Quoted(value);
}

// Decimal digits only, without a leading zero: "03", "0x3" and " 3" are not 3.
std::optional<int> SmallWholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 2 || text[0] == '0') return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string StoreScale(TOptions& options, std::string_view value) {
  const std::optional<int> scale = SmallWholeNumber(value);
  if (scale && *scale >= kMinScale && *scale <= kMaxScale) {
    options.Scale = *scale;
    return {};
  }
  return "--scale expects a whole number from " + std::to_string(kMinScale) + " to " +
         std::to_string(kMaxScale) + ", not " + Quoted(value);
}

std::string StoreKeys(TOptions& options, std::string_view value) {
  std::string problem;
  if (!ParseKeyNames(value, problem)) return "--keys: " + problem;
  options.Keys = std::string(value);
  return {};
}

std::string StoreLanguage(TOptions& options, std::string_view value) {
  if (value != "ru" && value != "en") return "--lang expects ru or en, not " + Quoted(value);
  options.English = value == "en";
  return {};
}

// The options in the order --help lists them.
const std::array kOptions{
    TOptionEntry{.name = "--screenshot",
                 .value_name = "FILE.png",
                 .help = "Run without a window and save the final screen as an indexed PNG. "
                         "Default: the demonstration runs in a window and saves no PNG.",
                 .file = &TOptions::Screenshot},
    TOptionEntry{.name = "--wav",
                 .value_name = "FILE.wav",
                 .help = "Save the closing tone as it sounds, 8-bit mono at 44.1 kHz. "
                         "Default: no WAV file.",
                 .file = &TOptions::Wav},
    TOptionEntry{.name = "--series",
                 .value_name = "FILE.csv",
                 .help = "Save the five measurement series as a CSV table: a header with the "
                         "names, then one row per measurement. Default: no CSV file.",
                 .file = &TOptions::Series},
    TOptionEntry{.name = "--report",
                 .help = "Print each quantity's name, mean (E) and standard deviation (S) on "
                         "standard output, in UTF-8. Default: nothing is printed.",
                 .flag = &TOptions::Report},
    TOptionEntry{.name = "--clock",
                 .value_name = "HH:MM:SS.cc",
                 .help = "The time of day that seeds the random source; the same clock gives the "
                         "same run, byte for byte. Default: the time of day as each series "
                         "starts.",
                 .store = StoreClock},
    TOptionEntry{.name = "--no-wait",
                 .help = "End without waiting for a key. Default: wait for one key at the end; "
                         "without a window only when standard input is a terminal.",
                 .flag = &TOptions::NoWait},
    TOptionEntry{.name = "--mute",
                 .help = "Open no audio device. Default: the tone sounds.",
                 .flag = &TOptions::Mute},
    TOptionEntry{.name = "--scale",
                 .value_name = "K",
                 .help = "Window only: K window pixels per screen pixel, a whole number from 1 to "
                         "8. Default: the largest scale up to 3 that fits the desktop.",
                 .store = StoreScale},
    TOptionEntry{.name = "--explore",
                 .help = "Keep the screen open and change it with keys (H lists them; Esc or Q "
                         "ends). Default: the demonstration as it always ran.",
                 .flag = &TOptions::Explore},
    TOptionEntry{.name = "--keys",
                 .value_name = "KEYS",
                 .help = "With --explore: apply these keys first, such as \"T I 2 L <Left>\". "
                         "Default: none.",
                 .store = StoreKeys},
    TOptionEntry{.name = "--lang",
                 .value_name = "ru|en",
                 .help = "The language of the labels. Default: ru, as the demonstration.",
                 .store = StoreLanguage},
    TOptionEntry{.name = "--help",
                 .alias = "-h",
                 .help = "Print this help and end.",
                 .action = TAction::kHelp},
    TOptionEntry{
        .name = "--version", .help = "Print the version and end.", .action = TAction::kVersion},
};

constexpr std::string_view kExamples[] = {
    "measdemo --screenshot screen.png --no-wait",
    "measdemo --screenshot screen.png --wav tone.wav --no-wait",
    "measdemo --screenshot screen.png --series series.csv --clock 12:34:56.78",
    "measdemo --screenshot screen.png --report --no-wait",
    "measdemo --screenshot - --clock 12:34:56.78 --no-wait | sha256sum",
    "measdemo --explore --keys \"T I 2\" --screenshot theory.png --no-wait",
};

// The column in which the exit codes' meanings start, after the code.
constexpr std::size_t kExitCodeWidth = 5;

// `text` as lines of at most kHelpWidth characters, each starting with `indent` spaces.
std::string Wrapped(std::string_view text, std::size_t indent) {
  std::string lines;
  std::string line(indent, ' ');
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.size() > indent && line.size() + 1 + word.size() > kHelpWidth) {
      lines += line + '\n';
      line.assign(indent, ' ');
    }
    if (line.size() > indent) line += ' ';
    line += word;
  }
  return lines + line + '\n';
}

void AppendIndented(std::string& text, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) text.append("  ").append(line).append("\n");
}

bool LooksLikeOption(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-';
}

const TOptionEntry* FindOption(std::string_view name) {
  for (const TOptionEntry& entry : kOptions) {
    if (name == entry.name || (!entry.alias.empty() && name == entry.alias)) return &entry;
  }
  return nullptr;
}

// Where the command line has got to, and what it has given so far.
struct TParse {
  TOptions options;
  std::array<bool, kOptions.size()> given{};
  TAction action = TAction::kRun;
};

// Checks and stores the value of a value option; returns a usage error, empty if none.
std::string StoreValue(const TOptionEntry& entry, std::string_view value, bool given_with_equals,
                       TOptions& options) {
  if (entry.file == nullptr) return entry.store(options, value);
  const std::string name(entry.name);
  if (value.empty()) return name + " needs a file name";
  if (!given_with_equals && LooksLikeOption(value)) {
    return name + " needs a file name, and " + Quoted(value) +
           " is an option; for a file of that name write " +
           Quoted(name + "=" + std::string(value));
  }
  options.*entry.file = std::string(value);
  return {};
}

std::string UnexpectedArgumentProblem(std::string_view argument) {
  if (!LooksLikeOption(argument) || argument == "--") {
    return "unexpected argument " + Quoted(argument) + "; --help lists the options";
  }
  return "unknown option " + Quoted(argument.substr(0, argument.find('='))) +
         "; --help lists the options";
}

// What getopt_long gives for kOptions[i]: kLongOptionBase + i, beyond every character.
constexpr int kLongOptionBase = 0x100;

// The table as getopt_long takes it, ended by an empty entry. The short form -h is the one
// character of its option string.
std::array<option, kOptions.size() + 1> LongOptions() {
  std::array<option, kOptions.size() + 1> options{};
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    // The names are literals: what follows "--" ends with their terminating zero.
    options[i] = {kOptions[i].name.data() + 2,
                  kOptions[i].value_name.empty() ? no_argument : required_argument, nullptr,
                  kLongOptionBase + static_cast<int>(i)};
  }
  return options;
}
constexpr char kShortOptions[] = "+:h";  // "+": stop at the first argument that is no option

// The option that getopt_long's `which` names (-h's character, or kLongOptionBase and an index);
// nullptr for none.
const TOptionEntry* OptionFound(int which) {
  if (which == 'h') return FindOption("-h");
  if (which < kLongOptionBase) return nullptr;
  return &kOptions[static_cast<std::size_t>(which - kLongOptionBase)];
}

// Takes `entry`, found by getopt_long in `argument` with `value` (nullptr: none given). getopt
// takes an abbreviation and -hx as an option; the name as written must be the option's own.
// Returns a usage error, empty if none.
std::string Take(const TOptionEntry& entry, std::string_view argument, const char* value,
                 TParse& parse) {
  const std::string_view name = argument.substr(0, argument.find('='));
  if (name != entry.name && name != entry.alias) return UnexpectedArgumentProblem(argument);
  const std::string long_name(entry.name);
  bool& given = parse.given[static_cast<std::size_t>(&entry - kOptions.data())];
  if (given) return long_name + " was given twice";
  given = true;
  const bool with_equals = name.size() < argument.size();
  if (entry.value_name.empty()) {
    if (with_equals) return long_name + " takes no value";
    if (entry.flag != nullptr) parse.options.*entry.flag = true;
    parse.action = entry.action;
    return {};
  }
  if (value == nullptr) return long_name + " needs a value: " + std::string(entry.value_name);
  return StoreValue(entry, value, with_equals, parse.options);
}

// Every argument in turn, as getopt_long reads them, up to the first fault, --help or --version.
// Returns a usage error, empty if none.
std::string ReadArguments(int argc, const char* const* argv, TParse& parse) {
  static const std::array<option, kOptions.size() + 1> long_options = LongOptions();
  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh start
  // With "+" getopt only reads argv, never reorders it.
  char* const* arguments = const_cast<char* const*>(argv);
  for (int at = 1; parse.action == TAction::kRun; at = optind) {
    const int found = getopt_long(argc, arguments, kShortOptions, long_options.data(), nullptr);
    // No more options at `at`: the end, an argument that is none, or "--", which getopt skips.
    if (found == -1) return at < argc ? UnexpectedArgumentProblem(argv[at]) : std::string();
    // '?': no such option (optopt 0, or the character), or a flag with a value (optopt its own);
    // ':': a value option at the end without its value.
    const int which = found == '?' || found == ':' ? optopt : found;
    const TOptionEntry* entry = OptionFound(which);
    if (entry == nullptr) return UnexpectedArgumentProblem(argv[at]);
    const char* value = found == '?' || found == ':' ? nullptr : optarg;
    if (std::string problem = Take(*entry, argv[at], value, parse); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

// Which of the file options name standard output.
std::vector<std::string_view> StandardOutputOptions(const TOptions& options) {
  std::vector<std::string_view> names;
  for (const TOptionEntry& entry : kOptions) {
    if (entry.file != nullptr && options.*entry.file == kStandardOutput)
      names.push_back(entry.name);
  }
  return names;
}

bool Given(const TParse& parse, std::string_view name) {
  return parse.given[static_cast<std::size_t>(FindOption(name) - kOptions.data())];
}

// The options that cannot go together, or not without another.
std::string CombinationProblem(const TParse& parse) {
  const TOptions& options = parse.options;
  if (Given(parse, "--keys") && !options.Explore) return "--keys works only with --explore";
  if (options.Scale != 0 && options.Headless()) {
    return "--scale sets the size of the window, and --screenshot runs without one";
  }
  const std::vector<std::string_view> to_standard_output = StandardOutputOptions(options);
  if (to_standard_output.size() > 1) {
    return "only one output can go to standard output, and " + std::string(to_standard_output[0]) +
           " and " + std::string(to_standard_output[1]) + " both name '-'";
  }
  if (!to_standard_output.empty() && options.Report) {
    return "--report prints on standard output, so " + std::string(to_standard_output[0]) +
           " cannot name '-' as well";
  }
  return {};
}

// Every argument in turn, then the options against each other; returns a usage error, empty if
// none.
std::string Parse(int argc, const char* const* argv, TParse& parse) {
  if (std::string error = ReadArguments(argc, argv, parse); !error.empty()) return error;
  return parse.action == TAction::kRun ? CombinationProblem(parse) : std::string();
}

// Writes the text of `action` (--help or --version); a closed standard output, a full disk or a
// closed pipe is reported like any other output that goes there.
TExitCode Print(TAction action, const std::string& text, bool out_closed, std::ostream& out,
                std::ostream& err) {
  if (out_closed) {
    const auto named = std::ranges::find(kOptions, action, &TOptionEntry::action);
    err << kProgramName << ": " << named->name << ": standard output is closed\n";
    return TExitCode::kUsage;
  }
  errno = 0;
  out << text << std::flush;
  if (out) return TExitCode::kOk;
  const int error = errno;
  err << kProgramName << ": cannot write to standard output"
      << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return TExitCode::kOutputFailed;
}

}  // namespace

std::string HelpText() {
  std::string text = "Usage: measdemo [OPTION]...\n\n";
  text += Wrapped(
      "A teaching demonstration on the statistics of measurement: 2,000 simulated measurements "
      "of each of five quantities of one part, shown as distribution functions and histograms "
      "on a 640x480, 16-colour screen.",
      0);
  text += "\n";
  text += Wrapped(
      "With no options it opens a window, draws the five quantities, sounds a 2,000 Hz tone "
      "and waits for one key.",
      0);
  text += "\nOptions:\n";
  for (const TOptionEntry& entry : kOptions) {
    text += "  ";
    if (!entry.alias.empty()) text.append(entry.alias).append(", ");
    text.append(entry.name);
    if (!entry.value_name.empty()) text.append(" ").append(entry.value_name);
    text += '\n' + Wrapped(entry.help, 6);
  }
  text += '\n';
  text += Wrapped(
      "A FILE of - writes that output to standard output; only one output may go there, and not "
      "together with --report.",
      0);
  text += "\nExamples:\n";
  AppendIndented(text, kExamples);
  text += "\nExit codes:\n";
  for (const TExitCodeMeaning& meaning : kExitCodeMeanings) {
    std::string code = std::to_string(ToInt(meaning.Code));
    code.resize(kExitCodeWidth, ' ');
    text.append("  ").append(code).append(meaning.When).append("\n");
  }
  return text;
}

std::variant<TOptions, TExitCode> ParseCommandLine(int argc, const char* const* argv,
                                                   std::ostream& out, std::ostream& err,
                                                   bool out_closed) {
  TParse parse;
  if (const std::string error = Parse(argc, argv, parse); !error.empty()) {
    err << kProgramName << ": " << error << '\n';
    return TExitCode::kUsage;
  }
  switch (parse.action) {
    case TAction::kHelp:
      return Print(parse.action, HelpText(), out_closed, out, err);
    case TAction::kVersion:
      return Print(parse.action, std::string(kProgramName) + " " + MEASDEMO_VERSION + "\n",
                   out_closed, out, err);
    case TAction::kRun:
      break;
  }
  return parse.options;
}

}  // namespace program
