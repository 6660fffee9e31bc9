// What the demonstration leaves besides its screen: the five measurement tables as CSV, and the
// files and standard output that the options ask for.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_file.h"
#include "files/wav.h"
#include "graph/surface.h"
#include "program/options.h"
#include "program/report.h"
#include "program/scenario.h"

namespace program {

// A header with the five names (UTF-8), then one row per slot with each instrument's measurement,
// printed so that it reads back as the same float; an instrument with fewer slots leaves its
// cell empty.
std::string SeriesCsv(const TInstruments& parts);

// Opens /dev/null on whichever of standard input, output and error the program was started
// without, so that no file it opens later takes their place. Gives whether standard output was
// among them.
bool OccupyClosedStandardStreams();

// The places of the program's companion files, relative to the folder of its executable: the
// window module, and the program's other build (the twin of the statically linked program, or
// that program seen from its twin); empty for none.
using TCompanionPlaces = std::array<std::string_view, 2>;

// What a run leaves for its outputs.
struct TRunResults {
  const TInstruments& Parts;
  const graph::Surface& Screen;  // as the run left it
  const files::WavRecorder& Recording;
  const std::string* Report = nullptr;  // the report's text; nullptr: ReportText(Parts)
};

// The outputs of one run: prepared before it, written after it, all or none.
class Outputs {
 public:
  // Checks every output that `options` name and creates the files' temporary files (OutputFile).
  // Refused too: one file named twice (also as two names of one file, or as the file that
  // standard output goes to), the program's own executable and its companion files (under any
  // name, found through /proc or else the name the program was started by), a closed standard
  // output, and a PNG or WAV file to a terminal. Returns the first problem, naming its option;
  // empty if none.
  std::string Prepare(const TOptions& options, bool standard_output_closed,
                      const TCompanionPlaces& companions);

  // Writes every file's body into its temporary file, then standard output; then, holding the
  // locks of the files' folders (FolderLocks) and every asynchronous signal, puts the files in
  // place, and removes the temporary files that killed runs left in those folders. An interrupt
  // that comes before that ends the program (EndInterrupted) with no file put in place. Returns
  // the first error, empty on success.
  std::string Write(const TRunResults& results) const;

  struct TOutputEntry;

 private:
  struct TFile {
    const TOutputEntry* entry;
    std::unique_ptr<files::OutputFile> file;
  };

  std::string CheckFiles(bool uses_standard_output, const TCompanionPlaces& companions) const;
  std::string PutInPlace() const;
  std::string WriteStandardOutput(const TRunResults& results) const;

  std::vector<TFile> files_;
  const TOutputEntry* standard_output_ = nullptr;
};

}  // namespace program
