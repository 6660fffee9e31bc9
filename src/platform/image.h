// Files of what the program shows and sounds: the screen as an indexed PNG with the standard
// palette, the tone as a WAV file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "graph/surface.h"
#include "platform/ports.h"
#include "platform/square_wave.h"

namespace platform {

// The surface as an indexed PNG with kPalette, 4 bits per pixel; the same surface always gives
// the same bytes.
std::string EncodePng(const graph::Surface& surface);

// The same PNG written to an open stream; a failed write shows in the stream's error flag.
std::string WritePngBody(const graph::Surface& surface, std::FILE* file);

// Reads a 640x480 PNG, indexed or not; colours not in kPalette, or another size, give nullopt.
// Transparency is dropped over black.
std::optional<graph::Surface> ReadPng(const std::string& path);

// Records what the speaker sounds as 8-bit mono samples of the speaker's one wave model
// (square_wave.h): exactly what the sound card plays.
class WavRecorder final : public devices::AudioSink {
 public:
  static constexpr int kSampleRate = kSpeakerSampleRate;
  void ToneOn(std::uint16_t divisor) override { wave_.Start(divisor); }
  void ToneOff() override { wave_.Stop(); }
  void Elapse(std::chrono::microseconds duration) override {
    wave_.Advance(duration, kUnsigned8, samples_);
  }
  const std::vector<std::uint8_t>& samples() const { return samples_; }
  // The WAV file written to an open stream; a failed write shows in the stream's error flag.
  std::string WriteBody(std::FILE* file) const;

 private:
  SquareWave wave_{kSampleRate};
  std::vector<std::uint8_t> samples_;
};

}  // namespace platform
