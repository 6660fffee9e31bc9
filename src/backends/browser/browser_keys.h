// The explore mode's keys as the page hears them: by a keyboard event's `code`, which names the
// key's place on the keyboard, as the window's keys go by their scan codes; a Cyrillic layout
// gives the same letters.
#pragma once

#include <string_view>

#include "devices/devices.h"

namespace backends::browser {

// KeyA to KeyZ and Digit0 to Digit9 as the letters and digits, Space, Escape, the four arrows
// and F1; kNoKey for any other.
devices::TKeyCode CodeOfKey(std::string_view code);

}  // namespace backends::browser
