#include "program/outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "graph/graph.h"
#include "platform/cp866.h"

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

// The report on standard output; a full disk or a closed pipe is an output failure like any other.
std::string WriteReport(const std::string& report) {
  const bool written = std::fwrite(report.data(), 1, report.size(), stdout) == report.size();
  if (written && std::fflush(stdout) == 0) return {};
  return std::string("cannot write the report to standard output: ") + std::strerror(errno);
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

std::string WriteOutputs(const TOptions& options, const TInstruments& parts,
                         const platform::WavRecorder& recording, const std::string* report) {
  std::string error;
  if (!options.Screenshot.empty()) error = platform::WritePng(graph::Screen(), options.Screenshot);
  if (error.empty() && !options.Wav.empty()) error = recording.Save(options.Wav);
  if (error.empty() && !options.Series.empty()) {
    error = platform::WriteWholeFile(options.Series, SeriesCsv(parts));
  }
  if (error.empty() && options.Report) {
    error = WriteReport(report != nullptr ? *report : ReportText(parts));
  }
  return error;
}

}  // namespace program
