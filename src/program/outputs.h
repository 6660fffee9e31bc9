// What the demonstration leaves besides its screen: the text blocks as plain text, the five
// measurement tables as CSV, and the files the options ask for.
#pragma once

#include <string>

#include "platform/image.h"
#include "program/options.h"
#include "program/report.h"
#include "program/scenario.h"

namespace program {

// A header with the five names (UTF-8), then one row per slot with each instrument's measurement,
// printed so that it reads back as the same float; an instrument with fewer slots leaves its
// cell empty.
std::string SeriesCsv(const TInstruments& parts);

// Writes the files the options name and prints the report if asked: ReportText(parts), or
// `report` when one is given. Returns the first error text, empty on success.
std::string WriteOutputs(const TOptions& options, const TInstruments& parts,
                         const platform::WavRecorder& recording,
                         const std::string* report = nullptr);

}  // namespace program
