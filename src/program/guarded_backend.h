// The chosen backend as the program uses it. Every call into it runs with floating-point traps
// off (window systems and audio drivers raise those exceptions routinely), and the speaker goes
// both to the backend's audio device, if it has one, and to a recording, if one is wanted.
#pragma once

#include <memory>

#include "devices/devices.h"

namespace program {

class GuardedBackend final : public devices::Backend {
 public:
  // `recording`: nullptr for none; otherwise it must outlive this object.
  GuardedBackend(std::unique_ptr<devices::Backend> inner, devices::AudioSink* recording);

  graph::Display& display() override { return display_; }
  devices::AudioSink* audio() override { return &audio_; }
  void Present() override;
  devices::TKeyResult WaitForKey() override;
  devices::TKeyPress ReadKey() override;

  // The screen that the display gave the graphics library, on which the run drew; nullptr while
  // none was given.
  const graph::Surface* screen() const { return display_.opened(); }

 private:
  class Display final : public graph::Display {
   public:
    explicit Display(graph::Display& inner) : inner_(inner) {}
    graph::Surface* OpenScreen() override;
    const graph::Surface* opened() const { return opened_; }

   private:
    graph::Display& inner_;
    graph::Surface* opened_ = nullptr;
  };

  // Hands every event to both sinks; either may be missing.
  class Audio final : public devices::AudioSink {
   public:
    Audio(devices::AudioSink* device, devices::AudioSink* recording)
        : device_(device), recording_(recording) {}
    void ToneOn(std::uint16_t divisor) override;
    void ToneOff() override;
    void Elapse(std::chrono::microseconds duration) override;

   private:
    template <typename Event>
    void Both(Event event);

    devices::AudioSink* device_;
    devices::AudioSink* recording_;
  };

  std::unique_ptr<devices::Backend> inner_;
  Display display_;
  Audio audio_;
};

}  // namespace program
