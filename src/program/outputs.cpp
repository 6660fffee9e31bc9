#include "program/outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

std::string Outputs::Prepare(const TOptions& options, bool standard_output_closed) {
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
  if (std::string problem = CheckFiles(standard_output_ != nullptr); !problem.empty()) {
    return problem;
  }
  for (const TFile& output : files_) {
    if (const std::string problem = output.file->Create(); !problem.empty()) {
      return Named(output.entry->option, problem);
    }
  }
  return {};
}

std::string Outputs::CheckFiles(bool uses_standard_output) const {
  const std::optional<files::TFileId> program = files::FileAt("/proc/self/exe");
  const std::optional<files::TFileId> standard_output =
      uses_standard_output ? files::RegularFileOpenAt(STDOUT_FILENO) : std::nullopt;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const TFile& output = files_[i];
    if (program && output.file->Is(*program)) {
      return Named(output.entry->option,
                   files::Quoted(output.file->path()) + " is this program itself");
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
