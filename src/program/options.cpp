#include "program/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "program/explore_keys.h"

namespace program {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramName = "measdemo";

// One output file option: its name on the command line and where its value goes.
struct TOutputOption {
  const char* name;
  std::string* path;
  CLI::Option* option;
};

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A new file in `folder` can be created: tried for real, as a permission check alone would not
// tell (read-only file systems, pseudo file systems, a privileged user).
bool FolderTakesNewFiles(const fs::path& folder) {
  std::string probe = (folder / ".measdemo-probe-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

std::string SameFileProblem(const std::array<TOutputOption, 3>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (outputs[i].path->empty() || outputs[j].path->empty()) continue;
      std::error_code ignored;
      if (fs::weakly_canonical(*outputs[i].path, ignored) ==
          fs::weakly_canonical(*outputs[j].path, ignored)) {
        return std::string(outputs[i].name) + " and " + outputs[j].name + " name the same file";
      }
    }
  }
  return {};
}

// The checks that CLI11 does not make: empty names, output folders, one file named twice.
std::string OutputsProblem(const std::array<TOutputOption, 3>& outputs) {
  for (const TOutputOption& output : outputs) {
    if (output.option->count() == 0) continue;
    const std::string problem = OutputPathProblem(*output.path);
    if (!problem.empty()) return std::string(output.name) + ": " + problem;
  }
  return SameFileProblem(outputs);
}

// The explore mode's options; --keys and --lang need --explore.
void AddExploreOptions(CLI::App& app, TOptions& options) {
  CLI::Option* explore =
      app.add_flag("--explore", options.Explore, "Keep the screen open and change it with keys");
  app.add_option("--keys", options.Keys,
                 "Keys applied first in explore mode, e.g. \"T I 2 L <Left>\"")
      ->type_name("KEYS")
      ->needs(explore)
      ->check(CLI::Validator(
          [](const std::string& text) {
            std::string problem;
            return ParseKeyNames(text, problem) ? std::string{} : problem;
          },
          "", "keys"));
  app.add_option_function<std::string>(
         "--lang", [&options](const std::string& lang) { options.English = lang == "en"; },
         "Labels in explore mode: ru (the default) or en")
      ->type_name("ru|en")
      ->needs(explore)
      ->check(CLI::Validator(
          [](const std::string& lang) {
            return lang == "ru" || lang == "en" ? std::string{}
                                                : "'" + lang + "' is not a language: ru or en";
          },
          "", "lang"));
}

void AddOptions(CLI::App& app, TOptions& options, std::string& clock,
                std::array<TOutputOption, 3>& outputs) {
  outputs = {{{"--screenshot", &options.Screenshot, nullptr},
              {"--wav", &options.Wav, nullptr},
              {"--series", &options.Series, nullptr}}};
  outputs[0].option = app.add_option(outputs[0].name, options.Screenshot,
                                     "Run without a window and save the final screen as a PNG");
  outputs[1].option = app.add_option(outputs[1].name, options.Wav,
                                     "Save the closing tone as a WAV file, as it sounds");
  outputs[2].option = app.add_option(outputs[2].name, options.Series,
                                     "Save the five measurement series as a CSV table");
  outputs[0].option->type_name("FILE.png");
  outputs[1].option->type_name("FILE.wav");
  outputs[2].option->type_name("FILE.csv");
  app.add_option("--clock", clock, "The time of day that seeds the random source")
      ->type_name("HH:MM:SS.cc")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return ParseClock(text) ? std::string{}
                                    : "'" + text + "' is not a time of day HH:MM:SS.cc";
          },
          "", "clock"));
  app.add_option("--scale", options.Scale, "Window pixels per screen pixel (window only)")
      ->type_name("K")
      ->check(CLI::Range(kMinScale, kMaxScale))
      ->excludes(outputs[0].option);
  app.add_flag("--mute", options.Mute, "Use no audio device");
  app.add_flag("--report", options.Report,
               "Print the five names with their means and standard deviations");
  app.add_flag("--no-wait", options.NoWait, "End without waiting for a key");
  AddExploreOptions(app, options);
  for (CLI::Option* option : app.get_options()) {
    option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
  app.set_version_flag("--version", std::string(kProgramName) + " " + MEASDEMO_VERSION);
}

}  // namespace

std::string OutputPathProblem(const std::string& path) {
  if (path.empty()) return "the file name is empty";
  const fs::path file(path);
  if (!file.has_filename()) return "'" + path + "' names a folder, not a file";
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code failure;
  if (!fs::is_directory(folder, failure))
    return "the folder '" + folder.string() + "' does not exist";
  if (fs::is_directory(file, failure)) return "'" + path + "' is a folder";
  // The file is written beside its target and renamed over it, which would replace a device,
  // a pipe or a socket rather than write into it.
  const fs::file_status existing = fs::status(file, failure);
  if (fs::exists(existing) && !fs::is_regular_file(existing)) {
    return "'" + path + "' exists and is not a regular file";
  }
  if (!FolderTakesNewFiles(folder)) {
    return "cannot write into the folder '" + folder.string() + "': " + std::strerror(errno);
  }
  return {};
}

std::variant<TOptions, TExitCode> ParseCommandLine(int argc, const char* const* argv,
                                                   std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Statistics of measurement: five simulated series of 2,000 measurements, each shown as "
      "its distribution function and its histogram.",
      std::string(kProgramName)};
  TOptions options;
  std::string clock;
  std::array<TOutputOption, 3> outputs{};
  AddOptions(app, options, clock, outputs);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& success) {
    app.exit(success, out, err);
    return TExitCode::kOk;
  } catch (const CLI::ParseError& error) {
    err << kProgramName << ": " << OneLine(error.what()) << '\n';
    return TExitCode::kUsage;
  }
  if (const std::string problem = OutputsProblem(outputs); !problem.empty()) {
    err << kProgramName << ": " << problem << '\n';
    return TExitCode::kUsage;
  }
  if (!clock.empty()) options.Clock = ParseClock(clock);
  return options;
}

}  // namespace program
