/*
 * Supplies the wording of the explore mode in both languages and the formats of its numbers. Every
 * formatted measurement or parameter ends in Fixed: Significant and Uncertainty first find the
 * decimal exponent after rounding and derive the number of decimals from it, and Shortest trims
 * what Significant returns for LawText. StatusLine puts the state together from these names, notes
 * and the clock text.
 */
#include "program/explore_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program/scenario.h"

namespace program {
namespace {

using enum instrum::TDistributeFunctionType;

// The steps and limits quoted here repeat kSpreadStep and the ends of kExploreCounts, and must
// follow them. The Russian text is one line longer, so whoever lays out the overlay has to go by
// the vector's size.
const std::vector<std::string> kEnglishHelp{
    "Keys",
    "H, F1        this help, on and off",
    "Space        new series from the next clock reading",
    "T            theory: the laws' curves and numbers",
    "I            stratified series or independent draws",
    "1, 2, 3      select diameter 1, diameter 2, thickness",
    "L            next law for the selected quantity",
    "Left, Right  its spread -10%, +10%",
    "Down, Up     N for every quantity, 100 to 16000",
    "A            axes: values and counts",
    "E            English or Russian",
    "Esc, Q       end",
    "With T: (E), (S) the law's own mean and deviation; s is S with n - 1, u = s/√N.",
    "D: the largest gap between the series' and the law's distribution",
    "functions (Kolmogorov distance), marked on the upper plot; (D) is its",
    "5 % critical value for N independent draws. A stratified series is not",
    "N independent draws: its counts are fixed, so its D tells how well they",
    "follow the law, not chance, and the critical value does not apply to it.",
};

const std::vector<std::string> kRussianHelp{
    "Клавиши",
    "H, F1          эта справка, вкл. и выкл.",
    "Пробел         новые серии от следующего отсчёта часов",
    "T              теория: кривые и числа законов",
    "I              серия по интервалам или независимая",
    "1, 2, 3        выбор: диаметр 1, диаметр 2, толщина",
    "L              следующий закон выбранной величины",
    "Влево, вправо  её разброс -10%, +10%",
    "Вниз, вверх    N всех величин, от 100 до 16000",
    "A              оси: значения и числа",
    "E              английский или русский",
    "Esc, Q         выход",
    "С T: (E), (S) среднее и отклонение закона; s - это S с n - 1, u = s/√N.",
    "D: наибольшее расхождение функций распределения серии и закона",
    "(расстояние Колмогорова), отмечено на верхнем графике; (D) - его",
    "5 %-ное критическое значение для N независимых значений. Серия по",
    "интервалам - не N независимых значений: числа в интервалах заданы, её D",
    "говорит, как они следуют закону, а не о случае, и критическое значение",
    "к ней не относится.",
};

// Indexed by the value of the law's type, so the names must stay in the order of the enumeration,
// with the empty one for type 0. LawName lowers any larger type to dftUser, so the last index it
// uses is that of dftUser.
constexpr std::array<const char*, 7> kEnglishLaws{"",        "normal",  "Rayleigh",  "Maxwell",
                                                  "arcsine", "uniform", "triangular"};
constexpr std::array<const char*, 7> kRussianLaws{
    "", "нормальный", "Рэлея", "Максвелла", "арксинус", "равномерный", "треугольный"};

// The 0.001 in the text for a narrow spread repeats kNarrowestSpread of the state's rules. Where
// there is no note the result is an empty text, not null, so it can be appended as it is.
const char* NoteText(TNote note, bool english) {
  switch (note) {
    case TNote::kSpreadKept:
      return english ? "one parameter: spread kept" : "один параметр: разброс сохранён";
    case TNote::kBelowZero:
      return english ? "refused: over 0.1 % of values below 0"
                     : "отказ: более 0,1 % значений ниже 0";
    case TNote::kTooNarrow:
      return english ? "refused: spread below 0.001 of centre"
                     : "отказ: разброс меньше 0,001 центра";
    case TNote::kTooWide:
      return english ? "refused: spread above the centre" : "отказ: разброс больше центра";
    case TNote::kNone:
      break;
  }
  return "";
}

// The decimal exponent of `value` once rounded to `digits` significant digits.
int RoundedExponent(double value, int digits) {
  char text[48];
  // The conversion rounds before it writes the exponent: 9.996 to three digits becomes "1.00e+01"
  // and yields 1, where the floor of its logarithm would yield 0 and the number would get a
  // decimal too many.
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  const char* e = std::strchr(text, 'e');
  // Infinity and NaN are written without an exponent and count as 0.
  return e != nullptr ? std::atoi(e + 1) : 0;
}

// Up to `digits` significant digits, without trailing zeros.
std::string Shortest(double value, int digits) {
  std::string text = Significant(value, digits);
  // Without a decimal point the zeros at the end belong to the number: "100000" must stay whole.
  // With one, "560.000" is cut to "560." and then loses the point as well.
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

const std::array<const char*, 5>& QuantityNames(bool english) {
  return english ? kEnglishNames : kDemonstrationNames;
}

std::string ClockText(support::TTimeOfDay t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.Hours, t.Minutes, t.Seconds,
                t.Hundredths);
  return text;
}

std::string StatusLine(const TExploreState& state) {
  const bool english = state.English;
  std::string line = english ? "H:help  " : "H:справка  ";
  // A note takes the place of the clock, the sampling scheme and N; the theory switch and the
  // selected law follow in either case.
  if (state.Note != TNote::kNone) {
    line += NoteText(state.Note, english);
  } else {
    const bool independent = state.Sampling == TSampling::kIndependent;
    line += ClockText(state.Clock) + "  ";
    if (english) {
      line += independent ? "independent" : "stratified";
    } else {
      line += independent ? "независимая" : "по интервалам";
    }
    line += "  N=" + std::to_string(state.Count());
  }
  if (english) {
    line += state.Theory ? "  theory on" : "  theory off";
  } else {
    line += state.Theory ? "  теория вкл." : "  теория выкл.";
  }
  // Selected counts from 0, the keys that set it from 1.
  line += "  " + std::to_string(state.Selected + 1) + ": " +
          LawName(TLawKind::kBasic, state.Basic[state.Selected].Type, english);
  return line;
}

const std::vector<std::string>& HelpLines(bool english) {
  return english ? kEnglishHelp : kRussianHelp;
}

// The type matters for a basic law only; for a mixture or a product it is ignored, and callers may
// pass dftUnknown.
std::string LawName(TLawKind kind, instrum::TDistributeFunctionType type, bool english) {
  switch (kind) {
    case TLawKind::kMixture:
      return english ? "mixture" : "смесь";
    case TLawKind::kProduct:
      return english ? "product" : "произведение";
    case TLawKind::kBasic:
      break;
  }
  const auto at = static_cast<std::size_t>(std::min<int>(type, dftUser));
  return english ? kEnglishLaws[at] : kRussianLaws[at];
}

std::string LawText(const theory::TLaw& law) {
  constexpr int kDigits = 6;
  const std::string name = LawName(TLawKind::kBasic, law.Type, true);
  const auto pair = [&](double first, double second) {
    return name + "(" + Shortest(first, kDigits) + ", " + Shortest(second, kDigits) + ")";
  };
  // A uniform law holds its two ends in A and B, already in order. The other two-parameter laws
  // hold the width in A and the centre in B, so the pair is turned round: A = 20 and B = 560 give
  // "normal(560, 20)".
  switch (law.Type) {
    case dftRelay:
    case dftMaxwell:
      return name + "(" + Shortest(law.A, kDigits) + ")";
    case dftSmooth:
      return pair(law.A, law.B);
    default:
      return pair(law.B, law.A);
  }
}

// A text of more than 79 characters is cut off to fit the buffer.
std::string Fixed(double value, int decimals) {
  char text[80];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Significant(double value, int digits) {
  const int exponent = value == 0.0 ? 0 : RoundedExponent(value, digits);
  // For 28.2843 to six digits the exponent is 1, which leaves 6 - 1 - 1 = 4 decimals; for 0.01 it
  // is -2, which gives 7. A number with more whole digits than asked for keeps them all, since the
  // decimals stop at 0.
  return Fixed(value, std::max(0, digits - 1 - exponent));
}

std::string Uncertainty(double value) {
  constexpr int kDigits = 2;
  constexpr int kMostDecimals = 5;
  const int exponent = value == 0.0 ? 0 : RoundedExponent(value, kDigits);
  // From 100 up, two digits no longer reach the units, so the value itself is rounded: 123.4 has
  // exponent 2 and unit 10, and is written "120". The exponent is that of the rounded value, so
  // 99.6 comes here too and gives "100".
  if (exponent >= kDigits) {
    const double unit = std::pow(10.0, exponent - kDigits + 1);
    return Fixed(std::round(value / unit) * unit, 0);
  }
  // 0.0123 gets three decimals, "0.012"; a value as small as 0.0000012 would need seven, is held
  // to five and reads "0.00000".
  return Fixed(value, std::clamp(kDigits - 1 - exponent, 0, kMostDecimals));
}

}  // namespace program
