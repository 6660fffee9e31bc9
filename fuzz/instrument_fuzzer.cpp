// Drives one instrument through a sequence of operations read from the input bytes and checks the
// instrument's invariants after every operation; a breach prints what broke and traps.
//
// Layout of an input: the largest free block the table may take, the requested count, the length
// of the name, then operations until the bytes run out. Each operation is one byte choosing it,
// followed by its arguments: floats as raw 32-bit patterns (or, for a low selector byte, a value
// from a short list of telling ones), indices near 0, near the count or raw, colours as raw 16-bit
// numbers, laws as raw bytes. Missing bytes read as zero.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "graph/graph.h"
#include "graph/surface.h"
#include "instrum/instrum.h"
#include "support/heap.h"
#include "support/random.h"

namespace {

using instrum::PInstrument;
using instrum::TInstrument;
using instrum::TInstrumentWindow;
using instrum::TInstrumFloat;

void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  __builtin_trap();
}

bool SameBits(TInstrumFloat a, TInstrumFloat b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Reads the input from the front; past its end every read gives zero. Its readers are kept out of
// line so that their branches count once for coverage, not once per operation that reads a value.
class TByteReader {
 public:
  TByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return pos_ >= size_; }

  std::uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }

  [[gnu::noinline]] std::uint16_t Word() {
    const auto low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }

  [[gnu::noinline]] std::uint32_t DoubleWord() {
    const std::uint32_t low = Word();
    return low | static_cast<std::uint32_t>(Word()) << 16;
  }

  // Any float: mostly a raw bit pattern (NaNs, infinities, denormals, huge and negative values
  // alike); a selector byte below the size of the list picks one of the values that the
  // demonstration uses or that sit on a boundary of some rule.
  [[gnu::noinline]] TInstrumFloat Float() {
    static constexpr std::array kTelling{
        0.0f,
        -0.0f,
        1.0f,
        -1.0f,
        0.5f,
        2.0f,
        10.0f,
        20.0f,
        40.0f,
        360.0f,
        560.0f,
        1000.0f,
        2000.0f,
        20000.0f,
        10000.0f + 1023.0f / 1024.0f,
        0.25f,
        0.12f,
        0.15f,
        0.3f,
        1.5f,
        1e-30f,
        1e30f,
        16777216.0f,
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
    };
    const std::uint8_t selector = Byte();
    if (selector < kTelling.size()) return kTelling[selector];
    return std::bit_cast<TInstrumFloat>(DoubleWord());
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The largest free block that the table allocation is told about.
std::size_t gLargestFreeBlock = std::numeric_limits<std::size_t>::max();
std::size_t FuzzedLargestFreeBlock() {
  return gLargestFreeBlock;
}

std::size_t ReadLargestFreeBlock(TByteReader& in) {
  static constexpr std::array<std::size_t, 11> kTelling{
      std::numeric_limits<std::size_t>::max(), 0, 3, 4, 7, 8, 1000, 8000, 65519, 65520, 65521};
  const std::uint8_t selector = in.Byte();
  if (selector < kTelling.size()) return kTelling[selector];
  return in.DoubleWord();
}

// A byte for the small requests (0, the ones multiplied by ten, plain small counts); the top
// selector values read any 16-bit count.
std::uint16_t ReadRequestedCount(TByteReader& in) {
  const std::uint8_t selector = in.Byte();
  if (selector < 0xF0) return selector;
  return in.Word();
}

// Indices cluster where the rules change: near 0 and near the count; the rest are raw.
[[gnu::noinline]] std::uint16_t ReadIndex(TByteReader& in, std::uint16_t count) {
  const std::uint8_t selector = in.Byte();
  if (selector < 0x80) return selector & 0x03;
  if (selector < 0xC0) return static_cast<std::uint16_t>(count - 1 + (selector & 0x03));
  return in.Word();
}

std::uint16_t ExpectedCount(std::uint16_t requested, std::size_t largestFreeBlock) {
  std::size_t n = requested;
  if (n == 0) n = 100;
  if (n < 10) n *= 10;
  n = std::min<std::size_t>(n, TInstrument::MaxCount);
  n = std::min(n, std::min(largestFreeBlock, TInstrument::MaxBlock) / sizeof(TInstrumFloat));
  return static_cast<std::uint16_t>(n);
}

// Densities for the user law: a flat one, one that is negative left of 0, and a hostile one that
// answers NaN, infinities, negatives and huge values depending on the bits of x.
TInstrumFloat FlatDensity(TInstrumFloat) {
  return 1.0f;
}
TInstrumFloat RampDensity(TInstrumFloat x) {
  return x;
}
TInstrumFloat HostileDensity(TInstrumFloat x) {
  static constexpr std::array kAnswers{
      std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      -1.0f,
      std::numeric_limits<float>::max(),
      -std::numeric_limits<float>::denorm_min(),
      1e-30f,
      65536.0f,
  };
  return kAnswers[std::bit_cast<std::uint32_t>(x) % kAnswers.size()];
}

instrum::TUserDistributeFunction ReadUserFunction(TByteReader& in) {
  static constexpr std::array<instrum::TUserDistributeFunction, 4> kChoices{
      nullptr, FlatDensity, RampDensity, HostileDensity};
  return kChoices[in.Byte() % kChoices.size()];
}

TInstrumentWindow ReadWindow(TByteReader& in) {
  TInstrumentWindow w{};
  w.Left = in.Float();
  w.Top = in.Float();
  w.Width = in.Float();
  w.Height = in.Float();
  return w;
}

// Everything of an instrument but its table, bit for bit.
struct TState {
  instrum::TDistributeFunctionType law;
  std::uint16_t settings;
  std::array<std::uint32_t, 8> floats;
  instrum::TUserDistributeFunction user;
  std::array<std::uint16_t, 3> colours;
  std::string name;
  bool operator==(const TState&) const = default;
};

TState StateOf(const TInstrument& inst) {
  const TInstrumentWindow& w = inst.Window();
  return TState{
      inst.DistributeFunctionType(),
      inst.Settings(),
      {std::bit_cast<std::uint32_t>(inst.ParameterA()),
       std::bit_cast<std::uint32_t>(inst.ParameterB()),
       std::bit_cast<std::uint32_t>(inst.BoundMin()), std::bit_cast<std::uint32_t>(inst.BoundMax()),
       std::bit_cast<std::uint32_t>(w.Left), std::bit_cast<std::uint32_t>(w.Top),
       std::bit_cast<std::uint32_t>(w.Width), std::bit_cast<std::uint32_t>(w.Height)},
      inst.UserFunction(),
      {inst.GraphColor(), inst.BorderColor(), inst.BackColor()},
      inst.Name,
  };
}

std::vector<std::uint32_t> TableOf(const TInstrument& inst, std::uint16_t count) {
  std::vector<std::uint32_t> table(count);
  for (std::uint16_t i = 1; i <= count; ++i) {
    table[i - 1u] = std::bit_cast<std::uint32_t>(inst.GetMeasure(i));
  }
  return table;
}

// The window rule for one axis holds when applying it again would change nothing: both values
// in [0, 1] under the rule's own comparisons (so a NaN, which no comparison moves, passes), and
// the extended sum at most 1 unless the extent already is the shortened 1 - start, whose
// rounding to single may leave the sum a hair above 1.
bool AxisWithinRule(TInstrumFloat start, TInstrumFloat extent) {
  const bool inRange = !(start < 0.0f) && !(start > 1.0f) && !(extent < 0.0f) && !(extent > 1.0f);
  const bool fits = !(static_cast<long double>(start) + extent > 1.0L) ||
                    SameBits(extent, static_cast<TInstrumFloat>(1.0L - start));
  return inRange && fits;
}

// Every pixel outside the frame (both edges belong to it) still has the colour `blank`.
bool BlankOutside(const graph::Surface& screen, const TInstrument::TFrame& frame,
                  std::uint8_t blank) {
  constexpr auto kWidth = static_cast<std::size_t>(graph::kScreenWidth);
  std::array<std::uint8_t, kWidth> blankRow;
  blankRow.fill(blank);
  const auto same = [&](std::span<const std::uint8_t> pixels) {
    return std::memcmp(pixels.data(), blankRow.data(), pixels.size()) == 0;
  };
  const std::size_t left = std::min<std::size_t>(frame.L, kWidth);
  // One past the frame's right edge; a frame whose right edge lies left of its left one has no
  // inside at all.
  const std::size_t right = std::max(left, std::min<std::size_t>(frame.R + std::size_t{1}, kWidth));
  for (std::size_t y = 0; y < static_cast<std::size_t>(graph::kScreenHeight); ++y) {
    const std::span<const std::uint8_t> row = screen.Pixels().subspan(y * kWidth, kWidth);
    const bool frameRow = y >= frame.T && y <= frame.B;
    if (!frameRow) {
      if (!same(row)) return false;
    } else if (!same(row.first(left)) || !same(row.subspan(right))) {
      return false;
    }
  }
  return true;
}

class TFuzzRun {
 public:
  explicit TFuzzRun(TByteReader& in) : in_(in) {}

  void Run() {
    gLargestFreeBlock = ReadLargestFreeBlock(in_);
    const std::uint16_t requested = ReadRequestedCount(in_);
    const std::string name(in_.Byte() + 1u, 'x');
    support::RandSeed = 0;
    inst_ = TInstrument::Init(requested, name);
    count_ = ExpectedCount(requested, gLargestFreeBlock);
    Require(inst_->Name.size() <= TInstrument::MaxNameLength, "the name is at most 255 bytes");
    CheckInvariants();
    while (!in_.Empty()) {
      DoOneOperation();
      CheckInvariants();
    }
  }

 private:
  // A plot paints its whole window pixel by pixel and reads the whole table once per half pixel
  // of the window's width in each pass, by far the dearest work an input can ask for. To keep
  // every run fast, an input gets one plot, and only if its count times window width stays within
  // kPlotWork; both extremes, the largest table in a narrow window and a small table across the
  // whole screen, remain within reach. One plot per input loses nothing: a plot changes nothing
  // that a later operation reads (checked below), and each starts from a freshly cleared screen.
  static constexpr int kMaxPlots = 1;
  static constexpr std::uint32_t kPlotWork = 40000;

  enum TOperation : std::uint8_t {
    opSetLaw,
    opGaussCenter,
    opGaussSigma,
    opHarmonicCenter,
    opHarmonicDeflection,
    opRelayLightSpeed,
    opMaxwellLightSpeed,
    opSmoothLeft,
    opSmoothRight,
    opUserFunction,
    opMinValue,
    opMaxValue,
    opRange,
    opSeries,
    opSetMeasure,
    opGetMeasure,
    opFillTable,
    opGraphColor,
    opBorderColor,
    opWindow,
    opShowLaw,
    opShowFunction,
    opStatistics,
    opDensity,
    opCount,
  };

  using TFloatSetter = void (TInstrument::*)(TInstrumFloat);

  // The operations that hand one float to a setter, with their setters.
  static TFloatSetter FloatSetterOf(std::uint8_t op) {
    static constexpr std::array<std::pair<TOperation, TFloatSetter>, 10> kFloatSetters{{
        {opGaussCenter, &TInstrument::SetGaussCenterValue},
        {opGaussSigma, &TInstrument::SetGaussSigma},
        {opHarmonicCenter, &TInstrument::SetHarmonicCenterValue},
        {opHarmonicDeflection, &TInstrument::SetHarmonicDeflection},
        {opRelayLightSpeed, &TInstrument::SetRelayLightSpeed},
        {opMaxwellLightSpeed, &TInstrument::SetMaxwellLightSpeed},
        {opSmoothLeft, &TInstrument::SetSmoothLeftSide},
        {opSmoothRight, &TInstrument::SetSmoothRightSide},
        {opMinValue, &TInstrument::SetMinValue},
        {opMaxValue, &TInstrument::SetMaxValue},
    }};
    for (const auto& [setterOp, setter] : kFloatSetters) {
      if (setterOp == op) return setter;
    }
    return nullptr;
  }

  void DoOneOperation() {
    TInstrument& inst = *inst_;
    const auto op = static_cast<std::uint8_t>(in_.Byte() % opCount);
    if (const TFloatSetter setter = FloatSetterOf(op)) {
      (inst.*setter)(in_.Float());
      return;
    }
    switch (op) {
      case opSetLaw:
        inst.SetDistributeFunctionType(static_cast<instrum::TDistributeFunctionType>(in_.Byte()));
        break;
      case opUserFunction:
        inst.SetUserFunction(ReadUserFunction(in_));
        break;
      case opRange:
        ReadOnly([&] { QueryRange(); });
        break;
      case opSeries:
        Series();
        break;
      case opSetMeasure:
        SetMeasure();
        break;
      case opGetMeasure:
        GetMeasure();
        break;
      case opFillTable:
        FillTable();
        break;
      case opGraphColor:
        inst.SetGraphColor(in_.Word());
        graphColorSet_ = true;
        break;
      case opBorderColor:
        inst.SetBorderColor(in_.Word());
        break;
      case opWindow:
        inst.SetInstrumentWindow(ReadWindow(in_));
        break;
      case opShowLaw:
        Plot([&] { inst.ShowDistributeLaw(); });
        break;
      case opShowFunction:
        Plot([&] { inst.ShowDistributeFunction(); });
        break;
      case opStatistics:
        ReadOnly([&] { Statistics(); });
        break;
      case opDensity:
        ReadOnly([&] { static_cast<void>(inst.AnyFunc(in_.Float())); });
        break;
    }
  }

  void QueryRange() {
    static_cast<void>(inst_->GetMinValue());
    static_cast<void>(inst_->GetMaxValue());
    static_cast<void>(inst_->AllParametersInstalled());
  }

  void Statistics() {
    static_cast<void>(inst_->GetE());
    static_cast<void>(inst_->GetSigma());
  }

  // A generation writes the table and the random state and nothing else.
  void Series() {
    const TState before = StateOf(*inst_);
    tableWritten_ = true;
    inst_->DoMeasurementsSeries();
    Require(StateOf(*inst_) == before, "a series changes only the table");
  }

  void SetMeasure() {
    const std::uint16_t index = ReadIndex(in_, count_);
    const TInstrumFloat value = in_.Float();
    const TInstrumFloat old = inst_->GetMeasure(index);
    tableWritten_ = true;
    const TInstrumFloat result = inst_->SetMeasure(index, value);
    const bool stored = index >= 1 && index <= count_ && value >= 0.0f;
    Require(SameBits(result, stored ? value : -1.0f), "SetMeasure answers the value or -1");
    Require(SameBits(inst_->GetMeasure(index), stored ? value : old),
            "SetMeasure stores exactly the accepted values");
  }

  void GetMeasure() {
    const std::uint16_t index = ReadIndex(in_, count_);
    const TInstrumFloat value = inst_->GetMeasure(index);
    if (index < 1 || index > count_) {
      Require(SameBits(value, -1.0f), "GetMeasure outside the table is -1");
    }
  }

  // Writes first + k * step (single precision, k counted from 0) to every entry: tables of equal
  // values, of a tiny spread against their size, or of a ramp that the plots must step through.
  void FillTable() {
    const TInstrumFloat first = in_.Float();
    const TInstrumFloat step = in_.Float();
    tableWritten_ = true;
    for (std::uint16_t i = 1; i <= count_; ++i) {
      inst_->SetMeasure(i, first + static_cast<TInstrumFloat>(i - 1) * step);
    }
  }

  template <typename F>
  void ReadOnly(F&& operation) {
    const TState before = StateOf(*inst_);
    const std::vector<std::uint32_t> table = TableOf(*inst_, count_);
    operation();
    Require(StateOf(*inst_) == before, "a query changes nothing");
    Require(TableOf(*inst_, count_) == table, "a query leaves the table as it was");
  }

  // A plot changes nothing in the instrument and no pixel outside the window's frame. The screen
  // is first filled with a colour that the plot cannot draw in, so every pixel it sets shows.
  template <typename F>
  void Plot(F&& plot) {
    const TInstrument::TFrame frame = inst_->Frame();
    const std::uint32_t widthPixels = std::max(frame.L, frame.R) - frame.L + 1u;
    if (plots_ == kMaxPlots || count_ * widthPixels > kPlotWork) return;
    ++plots_;
    const std::uint8_t blank = UnusedColour();
    graph::Screen().Clear(blank);
    ReadOnly(plot);
    Require(BlankOutside(graph::Screen(), frame, blank), "a plot stays in its frame");
  }

  std::uint8_t UnusedColour() const {
    std::uint8_t c = 0;
    while (c == inst_->GraphColor() || c == inst_->BorderColor() || c == inst_->BackColor()) ++c;
    return c;
  }

  // The table is scanned only after the operations that write it; the others are checked to
  // leave it as it was, or cannot reach it.
  void CheckInvariants() {
    const TInstrument& inst = *inst_;
    Require(inst.GetMeasurementCount() == count_, "the count is the one Init gave");
    for (std::uint16_t i = 1; tableWritten_ && i <= count_; ++i) {
      Require(inst.GetMeasure(i) >= 0.0f, "no stored value is negative or NaN");
    }
    tableWritten_ = false;
    for (const std::uint16_t outside : {std::uint16_t{0}, static_cast<std::uint16_t>(count_ + 1u),
                                        std::numeric_limits<std::uint16_t>::max()}) {
      Require(SameBits(inst.GetMeasure(outside), -1.0f), "GetMeasure outside the table is -1");
    }
    Require((inst.Settings() & ~0x03FFu) == 0, "only flag bits 0 to 9 are ever set");
    Require(inst.DistributeFunctionType() <= instrum::dftUser, "the law is one of the seven");
    const TInstrumentWindow& w = inst.Window();
    Require(AxisWithinRule(w.Left, w.Width), "the window's horizontal extent obeys the rule");
    Require(AxisWithinRule(w.Top, w.Height), "the window's vertical extent obeys the rule");
    Require(inst.GraphColor() <= 15 && inst.BorderColor() <= 15, "colours are 0 to 15");
    Require(inst.BackColor() == 0, "the background stays 0");
    Require(!graphColorSet_ || inst.GraphColor() != inst.BackColor(),
            "a set graph colour differs from the background");
  }

  TByteReader& in_;
  PInstrument inst_;
  std::uint16_t count_ = 0;
  int plots_ = 0;
  bool tableWritten_ = true;
  bool graphColorSet_ = false;
};

support::TTimeOfDay FixedClock() {
  return {12, 34, 56, 78};
}

graph::MemoryDisplay gDisplay;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  support::SetClockSource(FixedClock);
  support::SetLargestFreeBlockSource(FuzzedLargestFreeBlock);
  graph::SetDisplay(&gDisplay);
  std::int16_t driver = graph::RegisterDriver(graph::EgaVgaDriver);
  std::int16_t mode = graph::VGAHi;
  graph::InitGraph(driver, mode, "");
  Require(graph::GraphResult() == graph::grOk, "graphics start on the memory display");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TByteReader in(data, size);
  TFuzzRun(in).Run();
  return 0;
}
