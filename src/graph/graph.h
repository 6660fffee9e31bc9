// The graphics library: one 640x480, 16-colour screen with the drawing operations the instrument
// plots use. Coordinates are absolute screen pixels, (0, 0) at the top left; everything drawn is
// clipped to the screen. The library never knows which backend shows the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "graph/display.h"
#include "graph/surface.h"

namespace graph {

inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;
inline constexpr std::int16_t grOk = 0;
inline constexpr std::int16_t grNoInitGraph = -1;
inline constexpr std::int16_t grNotDetected = -2;
inline constexpr std::int16_t grInvalidDriver = -4;
inline constexpr std::int16_t grInvalidMode = -10;

inline constexpr std::uint16_t SolidFill = 1;

enum : std::uint16_t {
  Black = 0,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGray,
  DarkGray,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

// Chooses the display that InitGraph opens; nullptr leaves none, so InitGraph fails.
void SetDisplay(Display* display);

// The EGA/VGA driver, linked into the program.
extern const unsigned char EgaVgaDriver[];

// Registers a driver image from memory; returns its driver number (VGA), or grInvalidDriver.
std::int16_t RegisterDriver(const void* driver);

// Enters 640x480x16 on the display: driver VGA (9), mode VGAHi (2). On success the screen is
// cleared to colour 0 and the drawing state is the default (colour 15, solid fill in colour 15,
// current position (0, 0)). On failure nothing changes and GraphResult tells why.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);

// The result of the last InitGraph: grOk or a negative error code.
std::int16_t GraphResult();

// Leaves graphics mode: no screen until the next InitGraph. Tests use it between cases.
void CloseGraph();

// Whether InitGraph succeeded and CloseGraph has not been called since.
bool GraphActive();

// The screen opened by InitGraph; only while GraphActive().
graph::Surface& Screen();

std::uint16_t GetMaxX();  // 639
std::uint16_t GetMaxY();  // 479

void SetFillStyle(std::uint16_t pattern, std::uint16_t color);
// Fills the rectangle, both corners included, without an outline.
void Bar(int left, int top, int right, int bottom);
void SetColor(std::uint16_t color);
// One-pixel outline on the rectangle's edge pixels, in the current colour.
void Rectangle(int left, int top, int right, int bottom);
void MoveTo(int x, int y);
// A line from the current position to (x, y), both end points included; (x, y) becomes current.
void LineTo(int x, int y);

}  // namespace graph
