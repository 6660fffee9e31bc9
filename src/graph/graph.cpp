#include "graph/graph.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace graph {

// The driver is part of the program; its bytes only identify it to RegisterDriver.
const unsigned char EgaVgaDriver[] = "measdemo EGA/VGA 640x480x16";

namespace {

constexpr int kMaxX = graph::kScreenWidth - 1;
constexpr int kMaxY = graph::kScreenHeight - 1;

struct TDrawingState {
  std::uint8_t color = White;
  std::uint16_t fillPattern = SolidFill;
  std::uint8_t fillColor = White;
  int x = 0;
  int y = 0;
};

Display* gDisplay = nullptr;
graph::Surface* gScreen = nullptr;
std::int16_t gResult = grNoInitGraph;
TDrawingState gState;

// A 16-colour screen keeps the low four bits of a colour number.
std::uint8_t ColourIndex(std::uint16_t color) {
  return static_cast<std::uint8_t>(color & 0x0F);
}

// Fills the rectangle between two corners given in any order, clipped to the screen.
void FillClipped(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  const int left = std::max(std::min(x0, x1), 0);
  const int right = std::min(std::max(x0, x1), kMaxX);
  const int top = std::max(std::min(y0, y1), 0);
  const int bottom = std::min(std::max(y0, y1), kMaxY);
  if (left <= right && top <= bottom) gScreen->Fill(left, top, right, bottom, colour);
}

// Distance along the minor axis after `step` steps along the major one: step * minor / major
// rounded to nearest, halves away from the start. Only slanted lines come here, so that major > 0
// (horizontal and vertical ones are filled as rectangles).
long long MinorOffset(long long step, long long minor, long long major) {
  // With 0 <= step <= major and 0 <= minor <= major, all below 2^32 (extents of int coordinates),
  // the product fits 64 unsigned bits; for product = q * major + r the rounded quotient
  // (2 * product + major) / (2 * major) is q, plus one where 2 * r >= major.
  const std::uint64_t product =
      static_cast<std::uint64_t>(step) * static_cast<std::uint64_t>(minor);
  const auto divisor = static_cast<std::uint64_t>(major);
  const std::uint64_t q = product / divisor;
  const std::uint64_t r = product % divisor;
  return static_cast<long long>(q + (2 * r >= divisor ? 1u : 0u));
}

// One pixel per step along the axis of the larger extent, both end points included. The line
// is always walked from its lower end on that axis, so both directions give the same pixels;
// only the steps that land on the screen are visited, so any coordinates cost at most one
// screen width.
void DrawLine(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  // A horizontal or vertical line is the rectangle between its ends, as the walk below gives it.
  if (x0 == x1 || y0 == y1) {
    FillClipped(x0, y0, x1, y1, colour);
    return;
  }
  const bool xMajor =
      std::abs(static_cast<long long>(x1) - x0) >= std::abs(static_cast<long long>(y1) - y0);
  if (xMajor ? x1 < x0 : y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const long long major0 = xMajor ? x0 : y0;
  const long long minor0 = xMajor ? y0 : x0;
  const long long major = (xMajor ? static_cast<long long>(x1) : y1) - major0;
  const long long minorDelta = (xMajor ? static_cast<long long>(y1) : x1) - minor0;
  const long long minorSign = minorDelta < 0 ? -1 : 1;
  const long long majorLimit = xMajor ? kMaxX : kMaxY;
  const long long first = std::max(0LL, -major0);
  const long long last = std::min(major, majorLimit - major0);
  for (long long step = first; step <= last; ++step) {
    const long long m = major0 + step;
    const long long n = minor0 + minorSign * MinorOffset(step, std::abs(minorDelta), major);
    if (n < 0 || n > (xMajor ? kMaxY : kMaxX)) continue;
    gScreen->Set(static_cast<int>(xMajor ? m : n), static_cast<int>(xMajor ? n : m), colour);
  }
}

}  // namespace

void SetDisplay(Display* display) {
  gDisplay = display;
}

std::int16_t RegisterDriver(const void* driver) {
  return driver == EgaVgaDriver ? VGA : grInvalidDriver;
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view /*path*/) {
  if (driver != VGA) {
    gResult = grInvalidDriver;
    return;
  }
  if (mode != VGAHi) {
    gResult = grInvalidMode;
    return;
  }
  graph::Surface* screen = gDisplay != nullptr ? gDisplay->OpenScreen() : nullptr;
  if (screen == nullptr) {
    gResult = grNotDetected;
    return;
  }
  gScreen = screen;
  gScreen->Clear(Black);
  gState = TDrawingState{};
  gResult = grOk;
}

std::int16_t GraphResult() {
  return gResult;
}

void CloseGraph() {
  gScreen = nullptr;
}

bool GraphActive() {
  return gScreen != nullptr;
}

graph::Surface& Screen() {
  if (gScreen == nullptr) std::abort();
  return *gScreen;
}

std::uint16_t GetMaxX() {
  return kMaxX;
}

std::uint16_t GetMaxY() {
  return kMaxY;
}

void SetFillStyle(std::uint16_t pattern, std::uint16_t color) {
  gState.fillPattern = pattern;
  gState.fillColor = ColourIndex(color);
}

void Bar(int left, int top, int right, int bottom) {
  if (!GraphActive()) return;
  // Only the empty pattern differs from solid on this screen: it fills with the background.
  const std::uint8_t colour = gState.fillPattern == 0 ? std::uint8_t{Black} : gState.fillColor;
  FillClipped(left, top, right, bottom, colour);
}

void SetColor(std::uint16_t color) {
  gState.color = ColourIndex(color);
}

void Rectangle(int left, int top, int right, int bottom) {
  if (!GraphActive()) return;
  FillClipped(left, top, right, top, gState.color);
  FillClipped(left, bottom, right, bottom, gState.color);
  FillClipped(left, top, left, bottom, gState.color);
  FillClipped(right, top, right, bottom, gState.color);
}

void MoveTo(int x, int y) {
  gState.x = x;
  gState.y = y;
}

void LineTo(int x, int y) {
  if (!GraphActive()) return;
  DrawLine(gState.x, gState.y, x, y, gState.color);
  gState.x = x;
  gState.y = y;
}

}  // namespace graph
