// The report and series texts, and the atomic file write the CSV relies on.
#include "program/outputs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "helpers/run_program.h"
#include "helpers/write_output_file.h"
#include "platform/cp866.h"

namespace {

using instrum::TInstrument;

// The pooled instrument gets 11 slots and the others 10, so the series has a last row in which
// only one column holds a value.
program::TInstruments SmallInstruments() {
  program::TInstruments parts{
      TInstrument::Init(10, platform::Cp866FromUtf8("Диаметр 1")),
      TInstrument::Init(10, platform::Cp866FromUtf8("Диаметр 2")),
      TInstrument::Init(11, platform::Cp866FromUtf8("Сумма диаметров")),
      TInstrument::Init(10, platform::Cp866FromUtf8("Толщина")),
      TInstrument::Init(10, platform::Cp866FromUtf8("Вес")),
  };
  // These are handed out in drawing order, not in the order of construction above: 1e-7 goes to
  // the thickness and 16777215 to the pooled diameters.
  const float values[] = {0.1f, 3.4028235e38f, 1e-7f, 16777215.0f, 2.5f};
  std::uint16_t i = 0;
  for (const TInstrument* Obj : parts.InDrawingOrder()) {
    // The list gives const pointers, but the instruments belong to the local, non-const parts.
    // Slots count from 1, and the nine or ten others stay untouched.
    const_cast<TInstrument*>(Obj)->SetMeasure(1, values[i++]);
  }
  return parts;
}

TEST(SeriesCsv, NamesThenOneRowPerSlotThatReadsBackAsTheSameFloats) {
  const program::TInstruments parts = SmallInstruments();
  const std::string csv = program::SeriesCsv(parts);
  std::string expected =
      "Диаметр 1,Диаметр 2,Толщина,Сумма диаметров,Вес\n"
      "0.100000001,3.40282347e+38,1.00000001e-07,16777215,2.5\n";
  // Slots that were never set must read as 0, not as empty cells.
  for (int slot = 2; slot <= 10; ++slot) expected += "0,0,0,0,0\n";
  // Only the pooled diameters have an eleventh slot.
  expected += ",,,0,\n";
  EXPECT_EQ(csv, expected);
  EXPECT_EQ(std::strtof("0.100000001", nullptr), 0.1f);
  EXPECT_EQ(std::strtof("1.00000001e-07", nullptr), 1e-7f);
}

TEST(ReportText, ThreeLinesPerInstrumentInDrawingOrder) {
  const program::TInstruments parts = SmallInstruments();
  const std::string report = program::ReportText(parts);
  // One 0.1 among ten slots: the mean is 0.1 / 10 = 0.01, and the deviation is sqrt(0.01 / 10 -
  // 0.0001) = 0.03.
  EXPECT_EQ(report.substr(0, report.find("Диаметр 2")), "Диаметр 1\nE = 0.01000\nS = 0.03000\n");
  EXPECT_NE(report.find("Вес\nE = 0.25000\nS = 0.75000\n"), std::string::npos) << report;
  EXPECT_LT(report.find("Толщина"), report.find("Сумма диаметров"));
}

TEST(OutputFileWrite, ReplacesTheFileWholeOrLeavesNothing) {
  using testing_support::Text;
  using testing_support::WriteOutputFile;
  const testing_support::TempFolder folder;
  EXPECT_EQ(WriteOutputFile(folder / "a.csv", Text("first")), "");
  EXPECT_EQ(WriteOutputFile(folder / "a.csv", Text("second")), "");
  EXPECT_EQ(testing_support::ReadFileBytes(folder / "a.csv"), "second");
  // An empty result means success and any other text is an error. A folder that does not exist is
  // an error and is not created.
  EXPECT_NE(WriteOutputFile(folder / "missing/a.csv", Text("x")), "");
  // The listing also shows that neither the replacement nor the failed write left a temporary file
  // behind.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.csv"});
}

}  // namespace
