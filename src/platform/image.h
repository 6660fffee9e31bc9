// Files of what the program shows and sounds: the screen as an indexed PNG with the standard
// palette, the tone as a WAV file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/surface.h"
#include "platform/ports.h"

namespace platform {

// Writes the surface as an indexed PNG with kPalette. Returns an error text, empty on success;
// a failed write leaves no file behind and any earlier file at `path` as it was.
std::string WritePng(const graph::Surface& surface, const std::string& path);

// The same PNG written to an open stream; a failed write shows in the stream's error flag.
std::string WritePngBody(const graph::Surface& surface, std::FILE* file);

// Writes `contents` as the whole file at `path`, in the same way: a temporary file in the same
// folder renamed into place once complete. Returns an error text, empty on success.
std::string WriteWholeFile(const std::string& path, std::string_view contents);

// Reads a 640x480 PNG, indexed or not; colours not in kPalette, or another size, give nullopt.
// Transparency is dropped over black.
std::optional<graph::Surface> ReadPng(const std::string& path);

// Records what the speaker sounds as 8-bit mono samples: a square wave of kTimerClockHz /
// divisor while it sounds, silence while it does not.
class WavRecorder final : public devices::AudioSink {
 public:
  static constexpr int kSampleRate = 44100;
  void ToneOn(std::uint16_t divisor) override;
  void ToneOff() override;
  void Elapse(std::chrono::microseconds duration) override;
  const std::vector<std::uint8_t>& samples() const { return samples_; }
  // Returns an error text, empty on success.
  std::string Save(const std::string& path) const;
  // The WAV file written to an open stream; a failed write shows in the stream's error flag.
  std::string WriteBody(std::FILE* file) const;

 private:
  std::vector<std::uint8_t> samples_;
  std::uint16_t divisor_ = 0;
  bool on_ = false;
  double phase_ = 0.0;                   // position in the current cycle, 0 to 1
  std::chrono::microseconds elapsed_{};  // total time recorded
};

}  // namespace platform
