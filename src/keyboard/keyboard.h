// The tone module: a tone of given pitch and length on the speaker.
#pragma once

#include <cstdint>

namespace keyboard {

// Waits `ms` milliseconds through the BIOS wait service.
void Delay(std::uint16_t ms);

// Starts a square-wave tone of `hz` hertz (at least 19) and leaves it sounding.
void Sound(std::uint16_t hz);

// Sound(hz), a wait of (len mod 256) tenths of a second, then the speaker off.
void Play(std::uint16_t hz, std::uint16_t len);

}  // namespace keyboard
