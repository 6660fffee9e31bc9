#include "program/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <span>
#include <vector>

#include "platform/quote.h"
#include "program/explore_keys.h"

namespace program {
namespace {

using platform::Quoted;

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

constexpr std::string_view kExitCodes[] = {
    "0    the demonstration ran to its end: a key was pressed or the window closed",
    "1    no window can be opened here (try --screenshot)",
    "2    a bad command line or an output that cannot be created; nothing ran",
    "3    an output could not be written",
    "4    the window's display went away",
    "5    out of memory",
    "200  floating-point division by zero in the program's own arithmetic",
    "205  floating-point overflow in the program's own arithmetic",
    "207  floating-point invalid operation in the program's own arithmetic",
    "255  Ctrl-C, SIGTERM or SIGHUP",
};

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

// A command line refused in our own words; CLI11 passes it out of app.parse unchanged.
class TUsageError : public CLI::ParseError {
 public:
  explicit TUsageError(const std::string& message)
      : CLI::ParseError("TUsageError", message, CLI::ExitCodes::ValidationError) {}
};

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

// The command line as CLI11 parses it. CLI11 splits the arguments into options and values, finds
// each option by its name, takes a value given with '=' or as the next argument, records the
// order of the options and sets aside what it does not know. Each option's callback runs as soon
// as CLI11 has taken it, so that the first fault in the command line is the one reported; the
// callbacks add what CLI11 cannot say: whether a value came with '=', our checks of each value,
// and the wording of every error.
class TCommandLine {
 public:
  TCommandLine(std::span<const char* const> arguments, TParse& parse)
      : arguments_(arguments.begin(), arguments.end()),
        pending_(arguments_.rbegin(), arguments_.rend()),
        parse_(parse) {
    app_.set_help_flag();
    // Stop at the first argument that is no option: everything after it is left unread.
    app_.prefix_command();
    for (const TOptionEntry& entry : kOptions) AddOption(entry);
  }

  // Returns a usage error, empty if none.
  std::string Parse() {
    try {
      app_.parse(pending_);
    } catch (const CLI::Success&) {
      return {};
    } catch (const TUsageError& error) {
      return error.what();
    } catch (const CLI::ArgumentMismatch&) {
      // The last argument is a value option, and CLI11 found no value for it.
      if (std::string problem = EarlierProblem(); !problem.empty()) return problem;
      if (std::string problem = TakeLastValue(); !problem.empty()) return problem;
    }
    return EarlierProblem();
  }

 private:
  void AddOption(const TOptionEntry& entry) {
    const std::string names = entry.alias.empty()
                                  ? std::string(entry.name)
                                  : std::string(entry.alias) + "," + std::string(entry.name);
    CLI::Option* option = app_.add_option(
        names,
        [this, &entry](const CLI::results_t& results) {
          Take(entry, results);
          return true;
        },
        std::string(entry.help));
    option->trigger_on_parse();
    if (entry.value_name.empty()) {
      option->expected(0);
    } else {
      option->type_name(std::string(entry.value_name));
    }
    options_.push_back(option);
  }

  // An argument CLI11 set aside before the option it has just taken: the first fault.
  std::string EarlierProblem() const {
    const std::vector<std::string> unread = app_.remaining();
    return unread.empty() ? std::string() : UnexpectedArgumentProblem(unread.front());
  }

  // The arguments CLI11 has taken so far, the last one first.
  std::string_view Taken(std::size_t back) const {
    return arguments_[arguments_.size() - pending_.size() - 1 - back];
  }

  static std::size_t Index(const TOptionEntry& entry) {
    return static_cast<std::size_t>(&entry - kOptions.data());
  }

  // How many times CLI11 has taken `entry`: it lists every option taken, in the order given.
  std::ptrdiff_t TimesTaken(const TOptionEntry& entry) const {
    const std::vector<CLI::Option*>& order = app_.parse_order();
    return std::count(order.begin(), order.end(), options_[Index(entry)]);
  }

  // `taken_before`: how many times `entry` was taken before this one. Returns a usage error, empty
  // if none.
  std::string Record(const TOptionEntry& entry, std::ptrdiff_t taken_before) {
    if (taken_before > 0) return std::string(entry.name) + " was given twice";
    parse_.given[Index(entry)] = true;
    return {};
  }

  void Take(const TOptionEntry& entry, const CLI::results_t& results) {
    std::string problem = EarlierProblem();
    if (problem.empty()) problem = Record(entry, TimesTaken(entry) - 1);
    if (problem.empty())
      problem = entry.value_name.empty() ? TakeFlag(entry) : TakeValue(entry, results);
    if (!problem.empty()) throw TUsageError(problem);
    if (parse_.action != TAction::kRun) throw CLI::Success();
  }

  // CLI11 takes "--mute=yes" as a flag with a value, and "-hx" as -h and -x.
  std::string TakeFlag(const TOptionEntry& entry) {
    const std::string_view argument = Taken(0);
    if (argument != entry.name && argument != entry.alias) {
      if (FindOption(argument.substr(0, argument.find('='))) != &entry) {
        return UnexpectedArgumentProblem(argument);
      }
      return std::string(entry.name) + " takes no value";
    }
    if (entry.flag != nullptr) parse_.options.*entry.flag = true;
    parse_.action = entry.action;
    return {};
  }

  // CLI11 gives the value alone; whether it came with '=' is in the arguments it has taken.
  std::string TakeValue(const TOptionEntry& entry, const CLI::results_t& results) {
    const std::string& value = results.front();
    const std::string with_equals = std::string(entry.name) + "=";
    if (Taken(0) == with_equals + value) return StoreValue(entry, value, true, parse_.options);
    if (Taken(1) == with_equals) {
      // "--keys=" has an empty value; CLI11 took the next argument for it, to be read on its own.
      pending_.push_back(value);
      return StoreValue(entry, "", true, parse_.options);
    }
    return StoreValue(entry, value, false, parse_.options);
  }

  // CLI11 found no value for the last argument, as for "--screenshot" or "--keys=" at the end.
  std::string TakeLastValue() {
    const std::string_view argument = arguments_.back();
    const std::size_t equals = argument.find('=');
    const TOptionEntry* found = FindOption(argument.substr(0, equals));
    if (found == nullptr) return UnexpectedArgumentProblem(argument);
    const TOptionEntry& entry = *found;
    if (std::string problem = Record(entry, TimesTaken(entry)); !problem.empty()) return problem;
    if (equals == std::string_view::npos) {
      return std::string(entry.name) + " needs a value: " + std::string(entry.value_name);
    }
    return StoreValue(entry, "", true, parse_.options);
  }

  const std::vector<std::string> arguments_;
  std::vector<std::string> pending_;  // what CLI11 has still to read, the last argument first
  TParse& parse_;
  CLI::App app_;
  std::vector<CLI::Option*> options_;  // in the order of kOptions
};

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

// Every argument in turn; returns a usage error, empty if none.
std::string Parse(std::span<const char* const> arguments, TParse& parse) {
  if (std::string error = TCommandLine(arguments, parse).Parse(); !error.empty()) return error;
  return parse.action == TAction::kRun ? CombinationProblem(parse) : std::string();
}

// Writes --help's or --version's text; a full disk or a closed pipe is reported like any other
// output that cannot be written.
TExitCode Print(const std::string& text, std::ostream& out, std::ostream& err) {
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
  AppendIndented(text, kExitCodes);
  return text;
}

std::variant<TOptions, TExitCode> ParseCommandLine(int argc, const char* const* argv,
                                                   std::ostream& out, std::ostream& err) {
  TParse parse;
  // A program started with an empty argument list (argc 0) has no arguments either.
  const std::span<const char* const> arguments(argc > 1 ? argv + 1 : argv,
                                               argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  if (const std::string error = Parse(arguments, parse); !error.empty()) {
    err << kProgramName << ": " << error << '\n';
    return TExitCode::kUsage;
  }
  switch (parse.action) {
    case TAction::kHelp:
      return Print(HelpText(), out, err);
    case TAction::kVersion:
      return Print(std::string(kProgramName) + " " + MEASDEMO_VERSION + "\n", out, err);
    case TAction::kRun:
      break;
  }
  return parse.options;
}

}  // namespace program
