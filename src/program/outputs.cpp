#include "program/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cp866.h"
#include "platform/graph.h"

namespace program {
namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t written = write(fd, contents.data() + done, contents.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// The permissions an ordinary new file gets: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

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

}  // namespace

std::string ReportText(const TInstruments& parts) {
  std::string text;
  for (const instrum::TInstrument* Obj : parts.InDrawingOrder()) {
    for (const std::string& line : ParameterLines(*Obj)) {
      text += platform::Utf8FromCp866(line) + '\n';
    }
  }
  return text;
}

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

std::string WriteFileAtomically(const std::string& path, const std::string& contents) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return SystemError("cannot create a temporary file for", path);
  std::string error;
  if (!WriteAll(fd, contents)) error = SystemError("cannot write", temporary);
  if (error.empty() && fchmod(fd, NewFileMode()) != 0) error = SystemError("cannot set", temporary);
  if (close(fd) != 0 && error.empty()) error = SystemError("cannot write", temporary);
  if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = SystemError("cannot rename the temporary file to", path);
  }
  if (!error.empty()) unlink(temporary.c_str());
  return error;
}

std::string WriteOutputs(const TOptions& options, const TInstruments& parts,
                         const platform::WavRecorder& recording) {
  std::string error;
  if (!options.Screenshot.empty()) error = platform::WritePng(graph::Screen(), options.Screenshot);
  if (error.empty() && !options.Wav.empty()) error = recording.Save(options.Wav);
  if (error.empty() && !options.Series.empty()) {
    error = WriteFileAtomically(options.Series, SeriesCsv(parts));
  }
  if (error.empty() && options.Report) {
    const std::string report = ReportText(parts);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
  }
  return error;
}

}  // namespace program
