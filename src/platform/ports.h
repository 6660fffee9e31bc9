// The speaker's hardware as the tone module sees it: channel 2 of the interval timer (ports 42h
// and 43h), the speaker gate in port 61h, and the BIOS wait service. A small model keeps the
// programmed divisor and whether the speaker sounds, and hands what sounds to an audio sink.
#pragma once

#include <chrono>
#include <cstdint>

#include "devices/devices.h"

namespace ports {

inline constexpr std::uint16_t kTimerChannel2 = 0x42;
inline constexpr std::uint16_t kTimerControl = 0x43;
inline constexpr std::uint16_t kSpeakerGate = 0x61;
// Port 61h bits 0 (timer 2 gate) and 1 (speaker data): the speaker sounds when both are set.
inline constexpr std::uint8_t kSpeakerGateAndData = 0x03;

void Out(std::uint16_t port, std::uint8_t value);
std::uint8_t In(std::uint16_t port);

// Sees every port access; tests record the sequence with it. nullptr: none.
using TPortObserver = void (*)(std::uint16_t port, std::uint8_t value, bool is_write);
void SetObserver(TPortObserver observer);

}  // namespace ports

namespace platform {

// The timer's input clock: the pitch that sounds is this divided by the divisor.
inline constexpr double kTimerClockHz = 1193182.0;
// What a programmed count of 0 counts: the timer's whole 16-bit range.
inline constexpr double kTimerFullCount = 65536.0;

// The pitch in Hz that a programmed divisor sounds.
inline constexpr double ToneHz(std::uint16_t divisor) {
  return kTimerClockHz / (divisor == 0 ? kTimerFullCount : divisor);
}

// nullptr: silent.
void SetAudioSink(devices::AudioSink* sink);

struct TSpeakerState {
  std::uint16_t Divisor;  // last count programmed into channel 2 (0 means 65536)
  std::uint8_t Port61;    // the gate/data byte as last written
  bool Sounding;          // bits 0 and 1 of port 61h both set, and a count programmed
};
TSpeakerState Speaker();

// Back to power-on: divisor 0, port 61h reading 0, silent. Tests use it between cases.
void ResetSpeaker(std::uint8_t port61 = 0);

}  // namespace platform

namespace bios {

// Interrupt 15h, function 86h: waits CX:DX microseconds.
void Wait(std::uint16_t cx, std::uint16_t dx);

// Where the wait's time goes. The default sleeps the thread; tests replace it so they never sleep.
using TSleeper = void (*)(std::chrono::microseconds);
void SetSleeper(TSleeper sleeper);

}  // namespace bios
