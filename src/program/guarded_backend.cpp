/*
 * Forwards presenting, key input, screen opening and sound to the wrapped backend, each inside a
 * TrapScope that first reports a fault still pending from the program's own arithmetic and finally
 * restores the detection it found.
 */
#include "program/guarded_backend.h"

#include "program/faults.h"

namespace program {

// Members initialise in declaration order, so inner_ must stay declared before display_ and
// audio_, which are built from it; the parameter is already moved from by then.
GuardedBackend::GuardedBackend(std::unique_ptr<devices::Backend> inner,
                               devices::AudioSink* recording)
    : inner_(std::move(inner)), display_(inner_->display()), audio_(inner_->audio(), recording) {}

void GuardedBackend::Present() {
  const TrapScope off(TTraps::kOff);
  inner_->Present();
}

devices::TKeyResult GuardedBackend::WaitForKey() {
  const TrapScope off(TTraps::kOff);
  return inner_->WaitForKey();
}

devices::TKeyPress GuardedBackend::ReadKey() {
  const TrapScope off(TTraps::kOff);
  return inner_->ReadKey();
}

graph::Surface* GuardedBackend::Display::OpenScreen() {
  const TrapScope off(TTraps::kOff);
  opened_ = inner_.OpenScreen();
  return opened_;
}

template <typename Event>
void GuardedBackend::Audio::Both(Event event) {
  // One scope spans both sinks, so the recording runs undetected too.
  const TrapScope off(TTraps::kOff);
  if (device_ != nullptr) event(*device_);
  if (recording_ != nullptr) event(*recording_);
}

void GuardedBackend::Audio::ToneOn(std::uint16_t divisor) {
  Both([divisor](devices::AudioSink& sink) { sink.ToneOn(divisor); });
}

void GuardedBackend::Audio::ToneOff() {
  Both([](devices::AudioSink& sink) { sink.ToneOff(); });
}

void GuardedBackend::Audio::Elapse(std::chrono::microseconds duration) {
  Both([duration](devices::AudioSink& sink) { sink.Elapse(duration); });
}

}  // namespace program
