#include "program/outputs.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/png.h"
#include "files/quote.h"
#include "files/signals_held.h"
#include "platform/cp866.h"
#include "program/interrupt.h"

namespace program {
namespace {

std::string Cell(const instrum::TInstrument& Obj, std::uint16_t slot) {
  if (slot > Obj.GetMeasurementCount()) return {};
  char text[32];
  const int size =
      std::snprintf(text, sizeof text, "%.9g", static_cast<double>(Obj.GetMeasure(slot)));
  return std::string(text, static_cast<std::size_t>(size));
}

template <typename Field>
std::string CsvRow(const TInstruments& parts, Field field) {
  std::string row;
  const char* separator = "";
  for (const instrum::TInstrument* Obj : parts.InDrawingOrder()) {
    row += separator;
    row += field(*Obj);
    separator = ",";
  }
  return row + '\n';
}

int LongestSeries(const TInstruments& parts) {
  int longest = 0;
  for (const instrum::TInstrument* Obj : parts.InDrawingOrder()) {
    longest = std::max(longest, int{Obj->GetMeasurementCount()});
  }
  return longest;
}

std::string WriteText(std::FILE* file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file);
  return {};
}

std::string Named(std::string_view option, const std::string& problem) {
  return std::string(option) + ": " + problem;
}

// A file that no output may replace: the program's executable, or one of its companion files.
struct TOwnFile {
  files::TFileId id;
  bool itself;
};

// The running executable's path: /proc's link to it, or where /proc is not mounted the name that
// the program was started by (its folder never changes), with links resolved; empty when neither
// is known.
std::filesystem::path ExecutablePath() {
  std::error_code failure;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (!failure) return path;
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started == nullptr) return {};
  path = std::filesystem::canonical(started, failure);
  return failure ? std::filesystem::path() : path;
}

// The program's executable, by /proc and by its path, and its companion files, as far as they
// exist.
std::vector<TOwnFile> OwnFiles(const TCompanionPlaces& companions) {
  std::vector<TOwnFile> own;
  const auto add = [&own](const std::filesystem::path& path, bool itself) {
    if (const std::optional<files::TFileId> id = files::FileAt(path.c_str())) {
      own.push_back({*id, itself});
    }
  };
  add("/proc/self/exe", true);
  const std::filesystem::path executable = ExecutablePath();
  if (executable.empty()) return own;
  add(executable, true);
  for (const std::string_view companion : companions) {
    if (!companion.empty()) add((executable.parent_path() / companion).lexically_normal(), false);
  }
  return own;
}

// The refusal of `file` if it is one of `own`; empty if not. Without the program's own identity
// no existing file may be replaced: it could be the program.
std::string OwnFileProblem(const files::OutputFile& file, const std::vector<TOwnFile>& own) {
  for (const TOwnFile& own_file : own) {
    if (!file.Is(own_file.id)) continue;
    return files::Quoted(file.path()) +
           (own_file.itself ? " is this program itself" : " is one of this program's own files");
  }
  const bool itself_known = std::ranges::any_of(own, &TOwnFile::itself);
  if (!itself_known && file.Exists()) {
    return "cannot tell whether " + files::Quoted(file.path()) +
           " is this program itself: /proc is not mounted, and the program was started by no "
           "name that leads to it";
  }
  return {};
}

}  // namespace

std::string SeriesCsv(const TInstruments& parts) {
  std::string csv = CsvRow(
      parts, [](const instrum::TInstrument& Obj) { return platform::Utf8FromCp866(Obj.Name); });
  const int rows = LongestSeries(parts);
  for (int slot = 1; slot <= rows; ++slot) {
    csv += CsvRow(parts, [slot](const instrum::TInstrument& Obj) {
      return Cell(Obj, static_cast<std::uint16_t>(slot));
    });
  }
  return csv;
}

bool OccupyClosedStandardStreams() {
  bool output_closed = false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor: this very one.
    if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) == fd) {
      output_closed = output_closed || fd == STDOUT_FILENO;
    }
  }
  return output_closed;
}

// One kind of output: the option that asks for it, where its file name is, how its body is
// written, what a message calls it, and whether it is binary data that would garble a terminal.
struct Outputs::TOutputEntry {
  std::string_view option;
  std::string TOptions::*path;  // nullptr: always standard output
  std::string (*write)(const TRunResults& results, std::FILE* file);  // an error text, or empty
  std::string_view what;
  bool binary;
};

namespace {

std::string WriteScreenshot(const TRunResults& results, std::FILE* file) {
  return files::WritePngBody(results.Screen, file);
}

std::string WriteTone(const TRunResults& results, std::FILE* file) {
  return results.Recording.WriteBody(file);
}

std::string WriteSeries(const TRunResults& results, std::FILE* file) {
  return WriteText(file, SeriesCsv(results.Parts));
}

std::string WriteReport(const TRunResults& results, std::FILE* file) {
  return WriteText(file, results.Report != nullptr ? *results.Report : ReportText(results.Parts));
}

constexpr Outputs::TOutputEntry kFileOutputs[] = {
    {"--screenshot", &TOptions::Screenshot, WriteScreenshot, "the screenshot", true},
    {"--wav", &TOptions::Wav, WriteTone, "the tone", true},
    {"--series", &TOptions::Series, WriteSeries, "the series", false},
};
constexpr Outputs::TOutputEntry kReport{"--report", nullptr, WriteReport, "the report", false};

// The body of `entry`'s output, for an output file.
files::TBodyWriter BodyOf(const Outputs::TOutputEntry& entry, const TRunResults& results) {
  return [&entry, &results](std::FILE* file) { return entry.write(results, file); };
}

}  // namespace

std::string Outputs::Prepare(const TOptions& options, bool standard_output_closed,
                             const TCompanionPlaces& companions) {
  if (options.Report) standard_output_ = &kReport;
  for (const TOutputEntry& entry : kFileOutputs) {
    const std::string& path = options.*entry.path;
    if (path.empty()) continue;
    if (path == kStandardOutput) {
      standard_output_ = &entry;
      continue;
    }
    files_.push_back({&entry, std::make_unique<files::OutputFile>(path)});
    if (const std::string problem = files_.back().file->Check(); !problem.empty()) {
      return Named(entry.option, problem);
    }
  }
  if (standard_output_ != nullptr && standard_output_closed) {
    return Named(standard_output_->option, "standard output is closed");
  }
  if (standard_output_ != nullptr && standard_output_->binary && isatty(STDOUT_FILENO) == 1) {
    return Named(standard_output_->option, "standard output is a terminal, which " +
                                               std::string(standard_output_->what) +
                                               " would garble");
  }
  if (std::string problem = CheckFiles(standard_output_ != nullptr, companions); !problem.empty()) {
    return problem;
  }
  for (const TFile& output : files_) {
    if (const std::string problem = output.file->Create(); !problem.empty()) {
      return Named(output.entry->option, problem);
    }
  }
  return {};
}

std::string Outputs::CheckFiles(bool uses_standard_output,
                                const TCompanionPlaces& companions) const {
  const std::vector<TOwnFile> own = files_.empty() ? std::vector<TOwnFile>() : OwnFiles(companions);
  const std::optional<files::TFileId> standard_output =
      uses_standard_output ? files::RegularFileOpenAt(STDOUT_FILENO) : std::nullopt;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const TFile& output = files_[i];
    if (const std::string problem = OwnFileProblem(*output.file, own); !problem.empty()) {
      return Named(output.entry->option, problem);
    }
    if (standard_output && output.file->Is(*standard_output)) {
      return Named(output.entry->option,
                   files::Quoted(output.file->path()) + " is where standard output goes");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (output.file->SameFileAs(*files_[j].file)) {
        return std::string(files_[j].entry->option) + " and " + std::string(output.entry->option) +
               " name the same file";
      }
    }
  }
  return {};
}

std::string Outputs::Write(const TRunResults& results) const {
  for (const TFile& output : files_) {
    const std::string error = output.file->Write(BodyOf(*output.entry, results));
    if (!error.empty()) return error;
  }
  EndIfInterrupted();
  if (standard_output_ != nullptr) {
    if (const std::string error = WriteStandardOutput(results); !error.empty()) {
      EndIfInterrupted();
      return error;
    }
  }
  std::vector<const files::OutputFile*> files;
  for (const TFile& output : files_) files.push_back(output.file.get());
  {
    // Signals are held only once the locks are taken, so that an interrupt ends the wait.
    const files::FolderLocks locks(files, EndIfInterrupted);
    if (const std::string error = PutInPlace(); !error.empty()) return error;
  }
  for (const files::OutputFile* file : files::OneFilePerFolder(files)) {
    file->RemoveAbandonedTemporaryFiles();
  }
  return {};
}

std::string Outputs::PutInPlace() const {
  const files::AsyncSignalsHeld held;
  EndIfInterrupted();
  for (const TFile& output : files_) {
    if (const std::string error = output.file->Commit(); !error.empty()) return error;
  }
  return {};
}

// A failed write, a closed pipe (EPIPE, as SIGPIPE is caught) or a full disk, is an output
// failure like any other.
std::string Outputs::WriteStandardOutput(const TRunResults& results) const {
  errno = 0;
  std::string error = standard_output_->write(results, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    error = "cannot write " + std::string(standard_output_->what) +
            " to standard output: " + std::strerror(errno);
  }
  return error;
}

}  // namespace program
