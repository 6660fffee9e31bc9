// Stand-ins for a window system that misbehaves: a listening socket where a Wayland compositor or
// an X server would be, answering each connection as told, from a thread of the test.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

enum class TAnswer {
  kCloseAtOnce,      // accept the connection and close it before reading anything
  kSilence,          // accept, read, and say nothing until the end of the test
  kGarbage,          // accept, read, and send bytes that mean nothing
  kWaylandSync,      // a compositor's answer to a display sync request: the callback's done event
  kXSetupThenClose,  // an X server's reply to the connection set-up, then the end of it
};

// Serves every connection to a Unix socket at `path` with `answer` until it goes.
class FakeServer {
 public:
  FakeServer(std::string path, TAnswer answer) : path_(std::move(path)), answer_(answer) {
    unlink(path_.c_str());
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    bound_ = bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             listen(listener_, 8) == 0;
    if (bound_) thread_ = std::thread([this] { Serve(); });
  }
  ~FakeServer() {
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    for (const int fd : kept_) close(fd);
    close(listener_);
    if (bound_) unlink(path_.c_str());
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;
  bool Bound() const { return bound_; }

 private:
  void Serve() {
    for (int client; (client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      if (answer_ != TAnswer::kCloseAtOnce) Answer(client);
      if (answer_ == TAnswer::kSilence) {
        kept_.push_back(client);
      } else {
        close(client);
      }
    }
  }

  void Answer(int client) const {
    std::array<char, 256> request{};
    if (read(client, request.data(), request.size()) <= 0) return;
    const std::vector<std::uint8_t> reply = Reply();
    if (!reply.empty()) send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  std::vector<std::uint8_t> Reply() const {
    switch (answer_) {
      case TAnswer::kGarbage:
        return std::vector<std::uint8_t>(64, 0x07);
      case TAnswer::kWaylandSync:
        return Words({2, 12u << 16, 1});
      case TAnswer::kXSetupThenClose:
        return XSetupReply();
      default:
        return {};
    }
  }

  // 32-bit words in the machine's byte order.
  static std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
  }

  // A successful connection set-up of the X protocol, least significant byte first (as Xlib asks
  // on this machine): one screen of 1024x768 at depth 24 with one TrueColor visual.
  static std::vector<std::uint8_t> XSetupReply() {
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
      for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(1, 1), put(0, 1), put(11, 2), put(0, 2), put(29, 2);       // success, 11.0, 29 words follow
    put(1, 4), put(0x00200000, 4), put(0x001FFFFF, 4), put(0, 4);  // release, resource ids
    put(4, 2), put(0xFFFF, 2), put(1, 1), put(1, 1);  // vendor length, request length, 1 screen
    put(0, 1), put(0, 1), put(32, 1), put(32, 1), put(8, 1), put(255, 1), put(0, 4);
    put(0x656B6166, 4);                                                   // "fake"
    put(24, 1), put(32, 1), put(32, 1), put(0, 1), put(0, 4);             // one pixmap format
    put(0x100, 4), put(0x20, 4), put(0xFFFFFF, 4), put(0, 4), put(0, 4);  // root, colours
    put(1024, 2), put(768, 2), put(270, 2), put(203, 2), put(1, 2), put(1, 2);
    put(0x21, 4), put(0, 1), put(0, 1), put(24, 1), put(1, 1);  // root visual, depth, 1 depth
    put(24, 1), put(0, 1), put(1, 2), put(0, 4);                // depth 24, one visual
    put(0x21, 4), put(4, 1), put(8, 1), put(256, 2);            // TrueColor
    put(0xFF0000, 4), put(0xFF00, 4), put(0xFF, 4), put(0, 4);
    return bytes;
  }

  std::string path_;
  TAnswer answer_;
  int listener_ = -1;
  bool bound_ = false;
  std::thread thread_;
  std::vector<int> kept_;  // with kSilence: connections left open
};

}  // namespace testing_support
