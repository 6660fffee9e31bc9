/*
 * Drives the speaker from timer channel 2: Play starts the tone through Sound, blocks in Delay,
 * then clears the speaker's gate bits.
 */
#include "keyboard/keyboard.h"

#include <cstdint>

#include "platform/ports.h"

namespace keyboard {
namespace {

constexpr std::uint16_t kLowestHz = 19;  // 1,193,000 / 19 = 62,789 still fits 16 bits
constexpr std::uint32_t kDividend = 1193000;
constexpr std::uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3

}  // namespace

void Delay(std::uint16_t ms) {
  // Needs 32 bits: 1000 ms is 1,000,000 us, passed as high word 15 and low word 16,960.
  const std::uint32_t us = std::uint32_t{ms} * 1000u;
  bios::Wait(static_cast<std::uint16_t>(us >> 16), static_cast<std::uint16_t>(us & 0xFFFFu));
}

void Sound(std::uint16_t hz) {
  // Raising low pitches also keeps 0 from dividing by zero; 18 Hz would give 66,277, beyond 16
  // bits.
  const std::uint32_t pitch = hz < kLowestHz ? kLowestHz : hz;
  const auto divisor = static_cast<std::uint16_t>(kDividend / pitch);
  ports::Out(ports::kTimerControl, kChannel2SquareWave);
  // For 440 Hz the divisor is 2711, sent as 0x97 and then 0x0A.
  ports::Out(ports::kTimerChannel2, static_cast<std::uint8_t>(divisor & 0xFFu));
  ports::Out(ports::kTimerChannel2, static_cast<std::uint8_t>(divisor >> 8));
  ports::Out(ports::kSpeakerGate, static_cast<std::uint8_t>(ports::In(ports::kSpeakerGate) |
                                                            ports::kSpeakerGateAndData));
}

void Play(std::uint16_t hz, std::uint16_t len) {
  Sound(hz);
  const auto tenths = static_cast<std::uint8_t>(len & 0xFFu);
  // At most 25,500 ms, which fits 16 bits; a len of 256 waits 0 ms.
  Delay(static_cast<std::uint16_t>(tenths * 100u));
  ports::Out(ports::kSpeakerGate, static_cast<std::uint8_t>(ports::In(ports::kSpeakerGate) &
                                                            ~ports::kSpeakerGateAndData));
}

}  // namespace keyboard
