// A model of the speaker hardware. The timer's control port accepts a control word for channel 2
// (bits 7-6 = 10); its access field (bits 5-4) says which count bytes follow on port 42h: the low
// byte (01), the high byte (10), or the low then the high byte (11). Mode and BCD bits are kept
// out of the model: the speaker is taken to sound a square wave at the programmed count. Control
// words for other channels and counter latches (access 00) leave channel 2 alone. Of the ports,
// only 61h reads back (its last written value); the others read as an open bus, FFh.
#include "platform/ports.h"

#include <thread>

namespace {

enum class TCountAccess : std::uint8_t { kNone, kLow, kHigh, kLowThenHigh };

struct TChannel2 {
  TCountAccess Access = TCountAccess::kNone;
  bool AwaitingHigh = false;  // low byte of a low-then-high pair written, high byte next
  bool CountLoaded = false;   // a whole count has been written since power-on
  std::uint16_t Count = 0;
};

constexpr std::uint8_t kOpenBus = 0xFF;

TChannel2 channel2;
std::uint8_t port61 = 0;
bool sounding = false;
std::uint16_t sounding_count = 0;
devices::AudioSink* sink = nullptr;
ports::TPortObserver observer = nullptr;
bios::TSleeper sleeper = nullptr;

void Notify(std::uint16_t port, std::uint8_t value, bool is_write) {
  if (observer != nullptr) observer(port, value, is_write);
}

// Tells the sink when the speaker starts, stops, or changes pitch while it sounds.
void UpdateSpeaker() {
  const bool now =
      channel2.CountLoaded && (port61 & ports::kSpeakerGateAndData) == ports::kSpeakerGateAndData;
  const bool changed = now != sounding || (now && channel2.Count != sounding_count);
  sounding = now;
  sounding_count = channel2.Count;
  if (!changed || sink == nullptr) return;
  if (now) {
    sink->ToneOn(sounding_count);
  } else {
    sink->ToneOff();
  }
}

void WriteControl(std::uint8_t value) {
  constexpr unsigned kSelectChannel2 = 0x2;
  if ((value >> 6) != kSelectChannel2) return;
  const auto access = static_cast<TCountAccess>((value >> 4) & 0x3);
  if (access == TCountAccess::kNone) return;
  channel2.Access = access;
  channel2.AwaitingHigh = false;
}

void LoadCount(std::uint16_t count) {
  channel2.Count = count;
  channel2.CountLoaded = true;
  UpdateSpeaker();
}

void WriteCountByte(std::uint8_t value) {
  const auto low = static_cast<std::uint16_t>(channel2.Count & 0x00FF);
  const auto high = static_cast<std::uint16_t>(channel2.Count & 0xFF00);
  switch (channel2.Access) {
    case TCountAccess::kNone:
      return;
    case TCountAccess::kLow:
      LoadCount(value);
      return;
    case TCountAccess::kHigh:
      LoadCount(static_cast<std::uint16_t>(value << 8));
      return;
    case TCountAccess::kLowThenHigh:
      if (channel2.AwaitingHigh) {
        LoadCount(static_cast<std::uint16_t>((value << 8) | low));
      } else {
        channel2.Count = static_cast<std::uint16_t>(high | value);
      }
      channel2.AwaitingHigh = !channel2.AwaitingHigh;
      return;
  }
}

void SleepFor(std::chrono::microseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace

namespace ports {

void Out(std::uint16_t port, std::uint8_t value) {
  Notify(port, value, true);
  if (port == kTimerControl) {
    WriteControl(value);
  } else if (port == kTimerChannel2) {
    WriteCountByte(value);
  } else if (port == kSpeakerGate) {
    port61 = value;
    UpdateSpeaker();
  }
}

std::uint8_t In(std::uint16_t port) {
  const std::uint8_t value = port == kSpeakerGate ? port61 : kOpenBus;
  Notify(port, value, false);
  return value;
}

void SetObserver(TPortObserver new_observer) {
  observer = new_observer;
}

}  // namespace ports

namespace platform {

// A sink set while the speaker sounds hears the tone from now on.
void SetAudioSink(devices::AudioSink* new_sink) {
  sink = new_sink;
  if (sounding && sink != nullptr) sink->ToneOn(sounding_count);
}

TSpeakerState Speaker() {
  return TSpeakerState{channel2.Count, port61, sounding};
}

void ResetSpeaker(std::uint8_t initial_port61) {
  if (sounding && sink != nullptr) sink->ToneOff();
  channel2 = TChannel2{};
  port61 = initial_port61;
  sounding = false;
}

}  // namespace platform

namespace bios {

void Wait(std::uint16_t cx, std::uint16_t dx) {
  const std::chrono::microseconds duration((std::uint32_t{cx} << 16) | dx);
  if (sink != nullptr) sink->Elapse(duration);
  (sleeper != nullptr ? sleeper : SleepFor)(duration);
}

void SetSleeper(TSleeper new_sleeper) {
  sleeper = new_sleeper;
}

}  // namespace bios
