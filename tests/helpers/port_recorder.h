// Records every access to the speaker's ports, in order, through the ports' observer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ports.h"

struct TPortAccess {
  std::uint16_t port;
  std::uint8_t value;
  bool is_write;
  bool operator==(const TPortAccess&) const = default;
};

// The accesses seen since the last Start; one recording at a time, as the observer is global.
class PortRecorder {
 public:
  static void Start() {
    Accesses().clear();
    ports::SetObserver(Record);
  }
  static void Stop() { ports::SetObserver(nullptr); }
  static std::vector<TPortAccess>& Accesses() {
    static std::vector<TPortAccess> accesses;
    return accesses;
  }

 private:
  static void Record(std::uint16_t port, std::uint8_t value, bool is_write) {
    Accesses().push_back({port, value, is_write});
  }
};
