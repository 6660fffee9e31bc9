/*
 * Joins each instrument's three lines, converted from code page 866 to UTF-8 and each ended with a
 * newline, into one text in drawing order.
 */
#include "program/report.h"

#include "platform/cp866.h"

namespace program {

std::string BlockText(const instrum::TInstrument& Obj) {
  std::string text;
  for (const std::string& line : ParameterLines(Obj)) text += platform::Utf8FromCp866(line) + '\n';
  return text;
}

std::string ReportText(const TInstruments& parts) {
  std::string text;
  for (const instrum::TInstrument* Obj : parts.InDrawingOrder()) text += BlockText(*Obj);
  return text;
}

}  // namespace program
