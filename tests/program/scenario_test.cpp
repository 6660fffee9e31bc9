// The scenario's own pieces: the window moves, the text lines, and the windows and colours the
// instruments end up with after a whole run on an in-memory screen.
#include "program/scenario.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "backends/headless/headless.h"
#include "graph/graph.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "program/startup.h"
#include "support/bit_cast.h"
#include "support/random.h"

namespace {

using instrum::TInstrument;
using instrum::TInstrumentWindow;

// Comparing representations makes a difference in the last bit fail, and tells -0.0 from 0.0,
// which compare equal as floats.
std::uint32_t Bits(float value) {
  return support::BitCast<std::uint32_t>(value);
}

TEST(WindowMoves, DropAndRaiseGiveTheStoredTopsOfTheWindowTable) {
  // The expected tops are written in hexadecimal because they depend on the rounding of each step.
  // A drop moves the window by about 1.25 heights: 0.12 * 1.25 = 0.15.
  constexpr float kHeight = 0x1.eb851ep-4f;  // 0.12 as stored
  struct TMove {
    const char* name;
    float top;
    void (*move)(TInstrumentWindow&);
    float expected;
  };
  // The second and fourth rows start from the results of the first and third. A raise does not
  // undo a drop exactly: from the top edge it ends slightly below zero, and from 0.5 at the float
  // just under 0.5. A change in the order or precision of the arithmetic would show here.
  const TMove moves[] = {
      {"drop from the top edge", 0.0f, program::DropWnd, 0x1.333332p-3f},
      {"raise back from there", 0x1.333332p-3f, program::RaiseWnd, -0x1.ae147ap-28f},
      {"drop from half the height", 0.5f, program::DropWnd, 0x1.4cccccp-1f},
      {"raise back from there", 0x1.4cccccp-1f, program::RaiseWnd, 0x1.fffffep-2f},
  };
  for (const TMove& m : moves) {
    SCOPED_TRACE(m.name);
    TInstrumentWindow Wnd{0.35f, m.top, 0.25f, kHeight};
    m.move(Wnd);
    // Only the top may move; the other three fields must come through bit for bit.
    EXPECT_EQ(Bits(Wnd.Top), Bits(m.expected));
    EXPECT_EQ(Bits(Wnd.Left), Bits(0.35f));
    EXPECT_EQ(Bits(Wnd.Width), Bits(0.25f));
    EXPECT_EQ(Bits(Wnd.Height), Bits(kHeight));
  }
}

TEST(ParameterLines, NameThenMeanAndSigmaWithFiveDecimals) {
  struct TCase {
    const char* name;
    std::vector<float> values;
    const char* mean;
    const char* sigma;
  };
  // In the second case the sum is 50 and the mean 5; the squared deviations add up to 32, so the
  // result is sqrt(32 / 10) = 1.78885. Dividing by 9, as for a sample, would give 1.88562.
  const TCase cases[] = {
      {"below one", std::vector<float>(10, 0.5f), "E = 0.50000", "S = 0.00000"},
      {"the population deviation", {2, 4, 4, 4, 5, 5, 7, 9, 5, 5}, "E = 5.00000", "S = 1.78885"},
      {"wider than the field", std::vector<float>(10, 123456.0f), "E = 123456.00000",
       "S = 0.00000"},
      {"rounded to zero", std::vector<float>(10, 0.000004f), "E = 0.00000", "S = 0.00000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto Obj = TInstrument::Init(static_cast<std::uint16_t>(c.values.size()),
                                       platform::Cp866FromUtf8("Вес"));
    // The loop below writes as many slots as there are values, so the instrument must really have
    // that many before it starts.
    ASSERT_EQ(Obj->GetMeasurementCount(), static_cast<std::int16_t>(c.values.size()));
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      Obj->SetMeasure(static_cast<std::uint16_t>(i + 1), c.values[i]);
    }
    const std::array<std::string, 3> lines = program::ParameterLines(*Obj);
    EXPECT_EQ(lines[0], platform::Cp866FromUtf8("Вес"));
    EXPECT_EQ(lines[1], c.mean);
    EXPECT_EQ(lines[2], c.sigma);
  }
}

// The arguments are column first, then row, both counted from zero: (41, 23) must give row 24 and
// column 42. The second call uses unequal numbers so that swapped arguments would fail.
TEST(GotoXY, PutsTheCursorOneRowAndOneColumnFurther) {
  program::GotoXY(0, 0);
  EXPECT_EQ(video::GetCursorPosition(video::GetActivePage()).Row, 1);
  EXPECT_EQ(video::GetCursorPosition(video::GetActivePage()).Column, 1);
  program::GotoXY(41, 23);
  EXPECT_EQ(video::GetCursorPosition(video::GetActivePage()).Row, 24);
  EXPECT_EQ(video::GetCursorPosition(video::GetActivePage()).Column, 42);
}

// A fixed reading makes the random series repeatable, which the replays below depend on.
support::TTimeOfDay TestClock() {
  return {12, 34, 56, 78};
}

class WholeScenario : public ::testing::Test {
 protected:
  // The clock and the display must be in place before the startup and the run that use them. If
  // the startup fails, the assertion leaves SetUp and the test body is skipped, but TearDown still
  // runs.
  void SetUp() override {
    support::SetClockSource(TestClock);
    graph::SetDisplay(&backend_.display());
    console::Reset();
    ASSERT_TRUE(program::VgaStartup());
    parts_ = program::RunScenario(backend_);
  }
  // The graphics are closed while the display is still set. The display belongs to backend_, which
  // is destroyed after this, so the global pointer to it must be cleared here.
  void TearDown() override {
    graph::CloseGraph();
    graph::SetDisplay(nullptr);
    support::SetClockSource(nullptr);
  }

  // Generates the thickness series again from the same clock and checks it against the run's:
  // RandSeed is then where the scenario's picks began.
  void RepeatThicknessSeries() {
    const auto thickness = TInstrument::Init(program::Measures, "");
    thickness->SetDistributeFunctionType(instrum::dftGauss);
    thickness->SetGaussCenterValue(10.0f);
    thickness->SetGaussSigma(2.0f);
    thickness->SetMinValue(0.0f);
    thickness->SetMaxValue(150.0f);
    // The law, its parameters and the limits must equal the scenario's, or the values drawn would
    // differ. The series has to start its random stream from the clock for this repeat to work,
    // whatever RandSeed held before.
    thickness->DoMeasurementsSeries();
    for (std::uint16_t i = 1; i <= program::Measures; ++i) {
      // A fatal assertion returns from this helper only, so callers wrap the call in
      // ASSERT_NO_FATAL_FAILURE to stop as well.
      ASSERT_EQ(Bits(thickness->GetMeasure(i)), Bits(parts_.Thickness->GetMeasure(i)));
    }
  }

  // Declared before backend_, which is constructed with it: members are initialised in order of
  // declaration. It stays 0, so no run is interrupted.
  volatile std::sig_atomic_t no_interrupt_ = 0;
  backends::HeadlessBackend backend_{no_interrupt_};
  program::TInstruments parts_;
};

TEST_F(WholeScenario, EachInstrumentKeepsItsLowerWindowAndColours) {
  struct TExpected {
    const char* name;
    const TInstrument* Obj;
    float left, top, width;
    TInstrument::TFrame frame;
    std::uint16_t graph_color;
  };
  // The tops are the two dropped ones of the window move test. The frames are pixels on a 640 by
  // 480 screen: a left of 0.35 * 639 = 223.65 is cut to 223, a width of 0.25 * 639 = 159.75
  // becomes 160, and the right edge is 223 + 160 = 383.
  const TExpected expected[] = {
      {"first diameter",
       parts_.Diameter1.get(),
       0.0f,
       0x1.333332p-3f,
       0.25f,
       {0, 71, 160, 128},
       graph::Green},
      {"second diameter",
       parts_.Diameter2.get(),
       0.35f,
       0x1.333332p-3f,
       0.25f,
       {223, 71, 383, 128},
       graph::Green},
      {"thickness",
       parts_.Thickness.get(),
       0.7f,
       0x1.333332p-3f,
       0.25f,
       {447, 71, 607, 128},
       graph::Blue},
      {"pooled diameters",
       parts_.TwoDiametersSum.get(),
       0.0f,
       0x1.4cccccp-1f,
       0.4f,
       {0, 311, 256, 368},
       graph::LightGreen},
      {"weight",
       parts_.Weight.get(),
       0.5f,
       0x1.4cccccp-1f,
       0.4f,
       {319, 311, 575, 368},
       graph::Cyan},
  };
  for (const TExpected& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(Bits(e.Obj->Window().Left), Bits(e.left));
    EXPECT_EQ(Bits(e.Obj->Window().Top), Bits(e.top));
    EXPECT_EQ(Bits(e.Obj->Window().Width), Bits(e.width));
    EXPECT_EQ(Bits(e.Obj->Window().Height), Bits(0.12f));
    const TInstrument::TFrame frame = e.Obj->Frame();
    EXPECT_EQ(frame.L, e.frame.L);
    EXPECT_EQ(frame.T, e.frame.T);
    EXPECT_EQ(frame.R, e.frame.R);
    EXPECT_EQ(frame.B, e.frame.B);
    EXPECT_EQ(e.Obj->GraphColor(), e.graph_color);
    EXPECT_EQ(e.Obj->BorderColor(), graph::Yellow);
    EXPECT_EQ(e.Obj->GetMeasurementCount(), program::Measures);
  }
}

TEST_F(WholeScenario, DerivedInstrumentsGetNoLawAndEverySlotFilled) {
  for (const TInstrument* Obj : {parts_.TwoDiametersSum.get(), parts_.Weight.get()}) {
    SCOPED_TRACE(platform::Utf8FromCp866(Obj->Name));
    EXPECT_EQ(Obj->DistributeFunctionType(), instrum::dftUnknown);
    EXPECT_EQ(Obj->Settings(), 0);
    int zeros = 0;
    // An unfilled slot reads 0, so any value not above zero counts as a miss. Counting them gives
    // one failure instead of one per slot.
    for (std::uint16_t i = 1; i <= program::Measures; ++i) zeros += Obj->GetMeasure(i) <= 0.0f;
    EXPECT_EQ(zeros, 0);
  }
}

TEST_F(WholeScenario, ThePicksContinueTheStreamLeftByTheThicknessSeries) {
  // Saved first, because repeating the thickness series overwrites RandSeed.
  const std::uint32_t after_run = support::RandSeed;
  // The thickness series, generated again from the same clock, then 2,000 picks for the pooled
  // diameters and 4,000 for the weight.
  ASSERT_NO_FATAL_FAILURE(RepeatThicknessSeries());
  // One draw per pooled slot and two per weight slot. An extra or missing draw anywhere in the run
  // would leave a different seed.
  support::SkipDraws(6000);
  EXPECT_EQ(support::RandSeed, after_run);
}

TEST_F(WholeScenario, TheFirstPicksOfBothDerivedQuantitiesReplayFromTheStream) {
  constexpr std::uint16_t kSlots = 16;
  ASSERT_NO_FATAL_FAILURE(RepeatThicknessSeries());
  // Pooled diameters: an odd slot picks one of the first diameter's measurements 1 to 1999, the
  // even slot after it one of the second diameter's 1 to 2000.
  for (std::uint16_t i = 1; i <= kSlots; i = static_cast<std::uint16_t>(i + 2)) {
    SCOPED_TRACE(testing::Message() << "pooled slot " << i);
    // The two picks are separate statements because their order matters: each advances the same
    // stream. RandomBelow(1999) gives 0 to 1998, hence the added 1 for slots that count from 1.
    const auto first = static_cast<std::uint16_t>(1 + support::RandomBelow(1999));
    const auto second = static_cast<std::uint16_t>(1 + support::RandomBelow(2000));
    EXPECT_EQ(Bits(parts_.TwoDiametersSum->GetMeasure(i)),
              Bits(parts_.Diameter1->GetMeasure(first)));
    EXPECT_EQ(Bits(parts_.TwoDiametersSum->GetMeasure(static_cast<std::uint16_t>(i + 1))),
              Bits(parts_.Diameter2->GetMeasure(second)));
  }
  // Passes over the picks of the pooled slots not checked above, 2000 - 16 = 1984 of them, to
  // reach the first weight pick.
  support::SkipDraws(program::Measures - kSlots);
  // Weight: a pooled diameter 1 to 2000 times a thickness 1 to 2000, in that order.
  for (std::uint16_t i = 1; i <= kSlots; ++i) {
    SCOPED_TRACE(testing::Message() << "weight slot " << i);
    const auto pooled = static_cast<std::uint16_t>(1 + support::RandomBelow(2000));
    const auto thickness = static_cast<std::uint16_t>(1 + support::RandomBelow(2000));
    // The product of two floats needs at most 48 significant bits, so it is exact here and is
    // rounded once, by the cast to float below.
    const long double product =
        static_cast<long double>(parts_.TwoDiametersSum->GetMeasure(pooled)) *
        parts_.Thickness->GetMeasure(thickness);
    EXPECT_EQ(Bits(parts_.Weight->GetMeasure(i)), Bits(static_cast<float>(product)));
  }
}

}  // namespace
