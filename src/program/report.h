// The report: the five text blocks that the screen shows, as plain UTF-8 text.
#pragma once

#include <string>

#include "program/scenario.h"

namespace program {

// One instrument's text block as the screen shows it: three UTF-8 lines.
std::string BlockText(const instrum::TInstrument& Obj);

// The five text blocks as the screen shows them, three UTF-8 lines each, in drawing order.
std::string ReportText(const TInstruments& parts);

}  // namespace program
