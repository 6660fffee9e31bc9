// The speaker's hardware as the tone module sees it: channel 2 of the interval timer (ports 42h
// and 43h), the speaker gate in port 61h, and the BIOS wait service. A small model keeps the
// programmed divisor and whether the speaker sounds, and hands what sounds to an audio sink.
#pragma once

#include <chrono>
#include <cstdint>

namespace ports {

inline constexpr std::uint16_t kTimerChannel2 = 0x42;
inline constexpr std::uint16_t kTimerControl = 0x43;
inline constexpr std::uint16_t kSpeakerGate = 0x61;

void Out(std::uint16_t port, std::uint8_t value);
std::uint8_t In(std::uint16_t port);

// Sees every port access; tests record the sequence with it. nullptr: none.
using TPortObserver = void (*)(std::uint16_t port, std::uint8_t value, bool is_write);
void SetObserver(TPortObserver observer);

}  // namespace ports

namespace platform {

// The timer's input clock: the pitch that sounds is this divided by the divisor.
inline constexpr double kTimerClockHz = 1193182.0;

// Receives what the speaker does. Backends supply one: a real audio device, a WAV file, nothing.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // The speaker starts sounding (or changes pitch) at kTimerClockHz / divisor.
  virtual void ToneOn(std::uint16_t divisor) = 0;
  virtual void ToneOff() = 0;
  // Time passes in the wait service, with the speaker as last reported.
  virtual void Elapse(std::chrono::microseconds duration) = 0;
};

// nullptr: silent.
void SetAudioSink(AudioSink* sink);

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
