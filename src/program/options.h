// The command line. With no options the program runs the demonstration exactly as it always did:
// in a window, with sound, waiting for a key. The options add files of what it shows and sounds,
// a fixed clock for the random source, and a run without a window.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "program/clock_reading.h"
#include "program/exit_code.h"
#include "support/random.h"

namespace program {

struct TOptions {
  std::string Screenshot;                    // PNG of the final screen; non-empty: a headless run
  std::string Wav;                           // WAV of the closing tone
  std::string Series;                        // CSV of the five measurement tables
  std::optional<support::TTimeOfDay> Clock;  // the reading every reseeding uses
  bool Mute = false;                         // no audio device
  bool Report = false;                       // the five text blocks on standard output
  bool NoWait = false;                       // no final key
  int Scale = 0;                             // window scale; 0: the largest that fits, up to 3
  // The explore mode: the screen stays open and changes with keys.
  bool Explore = false;
  std::string Keys;      // keys applied first, by name: "T I 2 L <Left> <Up>"
  bool English = false;  // labels in English

  bool Headless() const { return !Screenshot.empty(); }
};

// The file name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

// Parses and checks the whole command line: every option and value, and the options against
// each other (the output files themselves are checked by Outputs::Prepare). Gives the options to
// run with, or the exit code to end with at once: after --help or --version, written to `out`
// (a failed write gives one line on `err` and exit code 3; `out_closed`, standard output closed
// when the program started, gives one line and exit code 2, as for any output that goes there),
// or after a usage error (one line on `err`, exit code 2).
std::variant<TOptions, TExitCode> ParseCommandLine(int argc, const char* const* argv,
                                                   std::ostream& out, std::ostream& err,
                                                   bool out_closed = false);

// What --help prints: every option with its default, examples and the exit codes, in lines of
// at most kHelpWidth characters.
std::string HelpText();
inline constexpr std::size_t kHelpWidth = 79;

}  // namespace program
