// The window backend's pieces that need no window system: the window's size, where the screen
// goes in it and how it is drawn there, and the meaning of a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "backends/window/window_backend.h"
#include "backends/window/window_screen.h"
#include "graph/surface.h"

namespace {

using backends::window::MeaningOf;
using backends::window::TKeyMeaning;
using backends::window::TPlacement;

// A request of 0 leaves the choice to PlanWindow: the largest scale from 1 to 3 whose multiple of
// 640x480 fits the desktop. On 1920x1439 three times needs 1440 rows, one too many, so the plan is
// 1280x960. A scale that was asked for is kept even when it is too large, and only Fits tells: 4
// on 1920x1080 gives 2560x1920 and false.
TEST(WindowScale, LargestScaleUpToThreeThatFitsOrTheOneAsked) {
  struct Case {
    const char* name;
    int requested, width, height;
    int window_width, window_height;
    bool fits;
  };
  // A desktop of 0x0 stands for an unknown size, which limits nothing: 0 then gives scale 3, and 8
  // gives 5120x3840. With no scale asked, a desktop below 640x480 cuts each side by itself, so
  // 600x1000 gives 600x480 and still counts as fitting.
  const Case cases[] = {
      {"roomy desktop", 0, 3840, 2160, 1920, 1440, true},
      {"exactly three times", 0, 1920, 1440, 1920, 1440, true},
      {"one pixel short of three", 0, 1920, 1439, 1280, 960, true},
      {"full HD", 0, 1920, 1080, 1280, 960, true},
      {"width decides", 0, 1279, 2000, 640, 480, true},
      {"exactly the screen", 0, 640, 480, 640, 480, true},
      {"smaller than the screen: the window stays within it", 0, 320, 200, 320, 200, true},
      {"narrower than the screen", 0, 600, 1000, 600, 480, true},
      {"desktop unknown", 0, 0, 0, 1920, 1440, true},
      {"asked for one", 1, 3840, 2160, 640, 480, true},
      {"asked for exactly what fits", 2, 1280, 960, 1280, 960, true},
      {"asked for more than fits", 4, 1920, 1080, 2560, 1920, false},
      {"asked for one on a tiny desktop", 1, 320, 200, 640, 480, false},
      {"asked, desktop unknown", 8, 0, 0, 5120, 3840, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const backends::window::TWindowPlan plan =
        backends::window::PlanWindow(c.requested, c.width, c.height);
    EXPECT_EQ(plan.Width, c.window_width);
    EXPECT_EQ(plan.Height, c.window_height);
    EXPECT_EQ(plan.Fits, c.fits);
  }
}

TEST(WindowScale, TheScreenTakesTheLargestWholeScaleThatFitsCentred) {
  struct Case {
    const char* name;
    int width, height;
    TPlacement placement;
  };
  // The scale is the smaller of width / 640 and height / 480 in whole numbers, but at least 1, and
  // each margin is half of what remains. For 1000x700 that is scale 1 with 360 / 2 = 180 and 220 /
  // 2 = 110. For 2561x1923 the remainders 1 and 3 halve to 0 and 1. A window that is too small
  // gets negative margins: 600 - 640 = -40 gives -20.
  const Case cases[] = {
      {"exactly 1", 640, 480, {1, 0, 0}},
      {"exactly 2", 1280, 960, {2, 0, 0}},
      {"a resized window", 1000, 700, {1, 180, 110}},
      {"full screen, full HD", 1920, 1080, {2, 320, 60}},
      {"height decides", 2000, 1000, {2, 360, 20}},
      {"width decides", 1300, 2000, {2, 10, 520}},
      {"an odd margin: the extra pixel goes right and below", 641, 481, {1, 0, 0}},
      {"four times", 2561, 1923, {4, 0, 1}},
      {"smaller than the screen: its middle shows", 600, 400, {1, -20, -40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPlacement placement = backends::window::PlaceScreen(c.width, c.height);
    EXPECT_EQ(placement.Scale, c.placement.Scale);
    EXPECT_EQ(placement.Left, c.placement.Left);
    EXPECT_EQ(placement.Top, c.placement.Top);
  }
}

// A surface with a pattern that shows any misplaced pixel: every colour, and both corners.
graph::Surface Pattern() {
  graph::Surface surface;
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      // Both 7 and 3 are coprime to 16, so any sixteen neighbours in a row or column have sixteen
      // different colours, and a shift by one pixel shows at once.
      surface.Set(x, y, static_cast<std::uint8_t>((x * 7 + y * 3) % 16));
    }
  }
  return surface;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using TSdlSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The fill marks pixels that no drawing has reached. The result is null when SDL cannot create the
// surface, so the tests check it before use.
TSdlSurface Target(int width, int height, Uint32 format) {
  TSdlSurface target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 0, format));
  if (target) SDL_FillRect(target.get(), nullptr, SDL_MapRGB(target->format, 1, 2, 3));
  return target;
}

graph::TRgb RgbAt(const SDL_Surface& target, int x, int y) {
  // Rows are `pitch` bytes apart, which can be more than width times pixel size.
  const auto* pixel = static_cast<const std::uint8_t*>(target.pixels) + y * target.pitch +
                      x * target.format->BytesPerPixel;
  Uint32 value = 0;
  switch (target.format->BytesPerPixel) {
    case 1:
      value = *pixel;
      break;
    case 2: {
      Uint16 two = 0;
      std::memcpy(&two, pixel, sizeof two);
      value = two;
      break;
    }
    // RGB888 and BGR888 also land here: despite their names SDL stores them in four bytes, one of
    // them unused. The copy goes through memcpy because `pixel` is only a byte pointer.
    default:
      std::memcpy(&value, pixel, sizeof value);
  }
  graph::TRgb rgb{};
  SDL_GetRGB(value, target.format, &rgb.r, &rgb.g, &rgb.b);
  return rgb;
}

// The palette colour in the format's own precision, as the target can hold it.
graph::TRgb AsHeld(const SDL_PixelFormat& format, graph::TRgb rgb) {
  graph::TRgb held{};
  // Mapping to the format and back loses what the target loses. In RGB565 a red of 170 keeps its
  // top five bits, 21, so the exact palette value could not be read back.
  SDL_GetRGB(SDL_MapRGB(&format, rgb.r, rgb.g, rgb.b), &format, &held.r, &held.g, &held.b);
  return held;
}

// Works backwards from each target pixel to the screen pixel it should show, so gaps, shifts and
// paint in the margins are all caught.
TEST(WindowDrawing, EveryTargetPixelShowsItsScreenPixelAndNothingElseIsTouched) {
  struct Case {
    const char* name;
    int width, height;
    Uint32 format;
  };
  const Case cases[] = {
      {"1x, 32-bit", 640, 480, SDL_PIXELFORMAT_RGB888},
      {"2x, 32-bit ARGB", 1280, 960, SDL_PIXELFORMAT_ARGB8888},
      {"3x, 32-bit BGR", 1920, 1440, SDL_PIXELFORMAT_BGR888},
      {"centred 2x", 1400, 1000, SDL_PIXELFORMAT_RGB888},
      {"2x, 16-bit", 1290, 970, SDL_PIXELFORMAT_RGB565},
      {"cut off: smaller than the screen", 600, 400, SDL_PIXELFORMAT_RGB888},
  };
  const graph::Surface surface = Pattern();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSdlSurface target = Target(c.width, c.height, c.format);
    ASSERT_TRUE(target) << SDL_GetError();
    ASSERT_TRUE(backends::window::CanDraw(*target->format));
    const TPlacement at = backends::window::PlaceScreen(c.width, c.height);
    const SDL_Rect drawn =
        backends::window::DrawScaled(surface, backends::window::kWholeScreen, at, *target);
    // The fill is read back from a target of the same format because it is rounded too: RGB565
    // turns 1, 2, 3 into 0, 0, 0.
    const graph::TRgb untouched = RgbAt(*Target(1, 1, c.format), 0, 0);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const int sx = x - at.Left;
        const int sy = y - at.Top;
        // The signs must be tested before the division, which rounds towards zero: at scale 2, -1
        // / 2 is 0 and would pass a margin pixel off as column 0. For 1400x1000 the placement is
        // scale 2 at 60, 20, so target pixel 63, 25 gives 3, 5 and shows screen pixel 1, 2.
        const bool inside = sx >= 0 && sy >= 0 && sx < 640 * at.Scale && sy < 480 * at.Scale;
        const graph::TRgb expected =
            inside
                ? AsHeld(*target->format, graph::kPalette[surface.At(sx / at.Scale, sy / at.Scale)])
                : untouched;
        ASSERT_EQ(RgbAt(*target, x, y), expected) << "at " << x << ", " << y;
      }
    }
    // The returned rectangle is clipped to the target. At 600x400 the screen starts at -20, -40,
    // yet x is 0 and the size is 600x400.
    EXPECT_EQ(drawn.x, std::max(0, at.Left));
    EXPECT_EQ(drawn.w, std::min(c.width, 640 * at.Scale));
    EXPECT_EQ(drawn.h, std::min(c.height, 480 * at.Scale));
  }
}

TEST(WindowDrawing, OnlyTheChangedPartIsDrawnAgain) {
  const graph::Surface before = Pattern();
  graph::Surface now = before;
  // Flipping the lowest bit always changes the colour and keeps it within 0 to 15.
  now.Set(100, 50, static_cast<std::uint8_t>(before.At(100, 50) ^ 1));
  now.Set(300, 70, static_cast<std::uint8_t>(before.At(300, 70) ^ 1));
  // One box has to cover both changed pixels, ends included: 300 - 100 + 1 = 201 wide and 70 - 50
  // + 1 = 21 high.
  const SDL_Rect area = backends::window::ChangedArea(now, before);
  EXPECT_EQ(area.x, 100);
  EXPECT_EQ(area.y, 50);
  EXPECT_EQ(area.w, 201);
  EXPECT_EQ(area.h, 21);
  // Zero width is how an unchanged screen is reported.
  EXPECT_EQ(backends::window::ChangedArea(now, now).w, 0);
  const SDL_Rect everything = backends::window::ChangedArea(now, graph::Surface{});
  EXPECT_EQ(everything.w, 640);
  EXPECT_EQ(everything.h, 480);

  const TSdlSurface target = Target(1400, 1000, SDL_PIXELFORMAT_RGB888);
  ASSERT_TRUE(target);
  const TPlacement at = backends::window::PlaceScreen(1400, 1000);
  const SDL_Rect drawn = backends::window::DrawScaled(now, area, at, *target);
  // The area is in screen pixels and the result in target pixels, so at scale 2 offsets and sizes
  // double: 100 becomes 200 and 201 becomes 402.
  EXPECT_EQ(drawn.x, at.Left + 200);
  EXPECT_EQ(drawn.y, at.Top + 100);
  EXPECT_EQ(drawn.w, 402);
  EXPECT_EQ(drawn.h, 42);
  // Offset 201, 101 is the last pixel of the 2x2 block for screen pixel 100, 50. Offset 199
  // belongs to column 99, outside the area, and must keep the fill. With eight bits a channel the
  // colours compare exactly, without AsHeld.
  EXPECT_EQ(RgbAt(*target, at.Left + 201, at.Top + 101), graph::kPalette[now.At(100, 50)]);
  EXPECT_EQ(RgbAt(*target, at.Left + 199, at.Top + 101), (graph::TRgb{1, 2, 3})) << "outside";
}

// `sym` is what the layout makes of the key and `scancode` its place on the keyboard; they are set
// apart so that a case can make them disagree.
SDL_KeyboardEvent Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                      Uint8 repeat = 0) {
  SDL_KeyboardEvent key{};
  key.type = SDL_KEYDOWN;
  key.state = SDL_PRESSED;
  key.repeat = repeat;
  key.keysym.sym = sym;
  key.keysym.scancode = scancode;
  key.keysym.mod = mod;
  return key;
}

TEST(WindowKeys, CtrlCInterruptsF11AndAltEnterToggleModifiersAloneAndRepeatsAreNoKey) {
  struct Case {
    const char* name;
    SDL_KeyboardEvent key;
    TKeyMeaning meaning;
  };
  // The Cyrillic case has a `sym` other than SDLK_c, so Ctrl+C has to be recognised by the
  // scancode there. A modifier pressed alone already carries its own bit in `mod` and must still
  // mean nothing. Repeats are dropped for F11 too, or holding it would keep switching full screen
  // on and off.
  const Case cases[] = {
      {"space", Key(SDLK_SPACE, SDL_SCANCODE_SPACE), TKeyMeaning::kKey},
      {"c", Key(SDLK_c, SDL_SCANCODE_C), TKeyMeaning::kKey},
      {"shift c", Key(SDLK_c, SDL_SCANCODE_C, KMOD_LSHIFT), TKeyMeaning::kKey},
      {"ctrl x", Key(SDLK_x, SDL_SCANCODE_X, KMOD_LCTRL), TKeyMeaning::kKey},
      {"escape", Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), TKeyMeaning::kKey},
      {"left ctrl c", Key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), TKeyMeaning::kInterrupt},
      {"right ctrl c", Key(SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL), TKeyMeaning::kInterrupt},
      {"ctrl c, Cyrillic layout", Key(0x0441, SDL_SCANCODE_C, KMOD_LCTRL), TKeyMeaning::kInterrupt},
      {"ctrl alone, before its c", Key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL),
       TKeyMeaning::kNone},
      {"shift alone", Key(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT), TKeyMeaning::kNone},
      {"alt alone", Key(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), TKeyMeaning::kNone},
      {"caps lock", Key(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK), TKeyMeaning::kNone},
      {"a key held since before", Key(SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, 1),
       TKeyMeaning::kNone},
      {"enter", Key(SDLK_RETURN, SDL_SCANCODE_RETURN), TKeyMeaning::kKey},
      {"f11", Key(SDLK_F11, SDL_SCANCODE_F11), TKeyMeaning::kToggleFullScreen},
      {"alt enter", Key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
       TKeyMeaning::kToggleFullScreen},
      {"right alt, keypad enter", Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT),
       TKeyMeaning::kToggleFullScreen},
      {"f11 held", Key(SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, 1), TKeyMeaning::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeaningOf(c.key), c.meaning);
  }
}

}  // namespace
