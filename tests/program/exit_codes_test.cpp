// The exit codes as the README documents them: its table has a row for every code the program
// ends with, in the same order, in the words that --help prints.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "program/exit_code.h"

namespace {

struct TRow {
  std::string code;
  std::string when;
};

// The cells of a table row "| a | b | c |", trimmed.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t at = 1;
  for (std::size_t bar = row.find('|', at); bar != std::string::npos; bar = row.find('|', at)) {
    std::string cell = row.substr(at, bar - at);
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    cells.push_back(cell);
    at = bar + 1;
  }
  return cells;
}

std::string WithoutBackticks(std::string text) {
  std::erase(text, '`');
  return text;
}

// The rows of the table under "## Exit codes" whose first cell is a number.
std::vector<TRow> ReadmeExitCodes() {
  std::ifstream readme(MEASDEMO_SOURCE_DIR "/README.md");
  std::vector<TRow> rows;
  bool in_section = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) in_section = line == "## Exit codes";
    if (!in_section || !line.starts_with("| ") || line.size() < 3 ||
        !std::isdigit(static_cast<unsigned char>(line[2]))) {
      continue;
    }
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() >= 2) rows.push_back({cells[0], WithoutBackticks(cells[1])});
  }
  return rows;
}

TEST(ExitCodes, TheReadmeTableSaysWhatTheHelpSays) {
  const std::vector<TRow> rows = ReadmeExitCodes();
  ASSERT_EQ(rows.size(), program::kExitCodeMeanings.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const program::TExitCodeMeaning& meaning = program::kExitCodeMeanings[i];
    SCOPED_TRACE(program::ToInt(meaning.Code));
    EXPECT_EQ(rows[i].code, std::to_string(program::ToInt(meaning.Code)));
    EXPECT_EQ(rows[i].when, meaning.When);
  }
}

}  // namespace
