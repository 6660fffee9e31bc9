/*
 * Checks the PC speaker as programs drive it, by writes to the timer and gate ports, and compares
 * the events that reach an audio sink and the state in platform::Speaker(). Speaker, sink and
 * sleeper are shared by the whole process, so the fixture sets them before each test and puts them
 * back after it. Port reads, the access observer and the path of a wait to sink and sleeper are
 * covered too.
 */
#include "platform/ports.h"

#include <gtest/gtest.h>

#include "helpers/port_recorder.h"

#include <string>
#include <vector>

namespace {

// Writes down what the speaker does, one event per entry: "on 596", "off", "elapse 300".
class EventSink final : public devices::AudioSink {
 public:
  void ToneOn(std::uint16_t divisor) override { events.push_back("on " + std::to_string(divisor)); }
  void ToneOff() override { events.push_back("off"); }
  void Elapse(std::chrono::microseconds duration) override {
    events.push_back("elapse " + std::to_string(duration.count()));
  }
  std::vector<std::string> events;
};

// RecordSleep is a plain function without access to the fixture, so its record lives outside it
// and SetUp empties it. As it only notes the duration, a wait of 300 ms costs the test no time.
std::vector<std::chrono::microseconds> slept;
void RecordSleep(std::chrono::microseconds duration) {
  slept.push_back(duration);
}

class SpeakerPorts : public testing::Test {
 protected:
  void SetUp() override {
    // In 4Ch the two low bits, gate and data, are clear, so each test begins in silence.
    platform::ResetSpeaker(0x4C);
    platform::SetAudioSink(&sink_);
    bios::SetSleeper(RecordSleep);
    slept.clear();
  }
  void TearDown() override {
    // sink_ is destroyed with the fixture, so the pointer to it has to be withdrawn here.
    platform::SetAudioSink(nullptr);
    platform::ResetSpeaker();
    bios::SetSleeper(nullptr);
  }
  static void LoadCount(std::uint16_t count) {
    // B6h is 10 11 011 0 in binary: channel 2, low byte then high byte, mode 3, binary count. A
    // count of 596 (0254h) is then written as 54h and 02h.
    ports::Out(ports::kTimerControl, 0xB6);
    ports::Out(ports::kTimerChannel2, static_cast<std::uint8_t>(count & 0xFF));
    ports::Out(ports::kTimerChannel2, static_cast<std::uint8_t>(count >> 8));
  }
  EventSink sink_;
};

TEST_F(SpeakerPorts, SoundsWhileGateAndDataAreSetAndACountIsLoaded) {
  ports::Out(ports::kSpeakerGate, 0x4F);  // no count yet: silent
  EXPECT_FALSE(platform::Speaker().Sounding);
  LoadCount(596);
  EXPECT_TRUE(platform::Speaker().Sounding);
  LoadCount(1000);                        // a new pitch while sounding
  ports::Out(ports::kSpeakerGate, 0x4F);  // the same gate again: no news
  ports::Out(ports::kSpeakerGate, 0x4D);  // data bit off
  ports::Out(ports::kSpeakerGate, 0x4E);  // gate bit off
  // The count of 1000 outlives the silence, so setting both bits again sounds it without a reload.
  // Clearing the gate bit while already silent gave no second "off".
  ports::Out(ports::kSpeakerGate, 0x4F);
  EXPECT_EQ(sink_.events, (std::vector<std::string>{"on 596", "on 1000", "off", "on 1000"}));
  EXPECT_EQ(platform::Speaker().Divisor, 1000);
  EXPECT_EQ(ports::In(ports::kSpeakerGate), 0x4F);
}

TEST_F(SpeakerPorts, OnlyChannel2ControlWordsSelectHowTheCountIsWritten) {
  LoadCount(0x1234);
  ports::Out(ports::kTimerControl, 0x36);  // channel 0: not ours
  ports::Out(ports::kTimerChannel2, 0x56);
  ports::Out(ports::kTimerChannel2, 0x78);
  EXPECT_EQ(platform::Speaker().Divisor, 0x7856);  // still low then high

  ports::Out(ports::kTimerControl, 0x80);  // channel 2 latch: access unchanged
  ports::Out(ports::kTimerChannel2, 0x9A);
  ports::Out(ports::kTimerChannel2, 0xBC);
  EXPECT_EQ(platform::Speaker().Divisor, 0xBC9A);

  ports::Out(ports::kTimerControl, 0x96);  // low byte only
  ports::Out(ports::kTimerChannel2, 0x11);
  EXPECT_EQ(platform::Speaker().Divisor, 0x0011);
  // A one-byte access clears the other byte: the result is 2200h, not 2211h.
  ports::Out(ports::kTimerControl, 0xA6);  // high byte only
  ports::Out(ports::kTimerChannel2, 0x22);
  EXPECT_EQ(platform::Speaker().Divisor, 0x2200);
}

TEST_F(SpeakerPorts, OnlyPort61ReadsBack) {
  EXPECT_EQ(ports::In(ports::kSpeakerGate), 0x4C);
  EXPECT_EQ(ports::In(ports::kTimerChannel2), 0xFF);
  EXPECT_EQ(ports::In(ports::kTimerControl), 0xFF);
}

TEST_F(SpeakerPorts, TheObserverSeesEveryAccess) {
  PortRecorder::Start();
  ports::Out(0x80, 0x01);
  ports::In(ports::kSpeakerGate);
  PortRecorder::Stop();
  // This read comes after Stop and must be missing from the list.
  ports::In(ports::kSpeakerGate);
  EXPECT_EQ(PortRecorder::Accesses(),
            (std::vector<TPortAccess>{{0x80, 0x01, true}, {0x61, 0x4C, false}}));
}

TEST_F(SpeakerPorts, WaitGivesItsTimeToTheSinkAndThenTheSleeper) {
  // The two words form one 32-bit number of microseconds, high word first: 4 * 65536 + 37856 =
  // 300,000.
  bios::Wait(0x0004, 0x93E0);
  EXPECT_EQ(sink_.events, std::vector<std::string>{"elapse 300000"});
  EXPECT_EQ(slept, std::vector<std::chrono::microseconds>{std::chrono::microseconds(300000)});
}

TEST_F(SpeakerPorts, ASinkSetWhileSoundingHearsTheToneAndResetSilencesIt) {
  ports::Out(ports::kSpeakerGate, 0x4F);
  LoadCount(596);
  EventSink late;
  // The tone began before this sink was attached, so attaching it has to report "on 596" at once.
  platform::SetAudioSink(&late);
  platform::ResetSpeaker(0x4F);
  EXPECT_EQ(late.events, (std::vector<std::string>{"on 596", "off"}));
  EXPECT_FALSE(platform::Speaker().Sounding);  // a reset forgets the count
  EXPECT_EQ(platform::Speaker().Divisor, 0);
}

}  // namespace
