#include "program/explore_text.h"

#include <cstdio>

#include "program/scenario.h"

namespace program {
namespace {

const std::array<const char*, 5> kEnglishNames{"Diameter 1", "Diameter 2", "Pooled diameters",
                                               "Thickness", "Weight"};

const std::vector<std::string> kEnglishHelp{
    "Keys",
    "H, F1        this help, on and off",
    "Space        new series from the next clock reading",
    "T            theory: the law's curves, (law E, S), D",
    "I            stratified series or independent draws",
    "1, 2, 3      select diameter 1, diameter 2, thickness",
    "L            next law for the selected quantity",
    "Left, Right  its spread -10%, +10%",
    "Down, Up     N for every quantity, 100 to 16000",
    "A            axes: values and counts",
    "E            English or Russian",
    "Esc, Q       end",
    "D: the largest gap between the series' and the law's",
    "   distribution functions (Kolmogorov distance)",
};

const std::vector<std::string> kRussianHelp{
    "Клавиши",
    "H, F1        эта справка, вкл. и выкл.",
    "Пробел       новые серии от следующего отсчёта часов",
    "T            теория: кривые закона, (E, S закона), D",
    "I            серия по интервалам или независимая",
    "1, 2, 3      выбор: диаметр 1, диаметр 2, толщина",
    "L            следующий закон выбранной величины",
    "Влево, вправо  её разброс -10%, +10%",
    "Вниз, вверх  N всех величин, от 100 до 16000",
    "A            оси: значения и числа",
    "E            английский или русский",
    "Esc, Q       выход",
    "D: наибольшее расхождение функций распределения",
    "   серии и закона (расстояние Колмогорова)",
};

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
  const bool independent = state.Sampling == TSampling::kIndependent;
  std::string line =
      state.English ? "H:help T I 1-3 L </> v/^ A E Q" : "H:справка T I 1-3 L </> v/^ A E Q";
  line += "  " + ClockText(state.Clock) + "  ";
  if (state.English) {
    line += independent ? "independent" : "stratified";
  } else {
    line += independent ? "независимая" : "по интервалам";
  }
  line += "  N=" + std::to_string(state.Count()) + "  [" + std::to_string(state.Selected + 1) + "]";
  return line;
}

const std::vector<std::string>& HelpLines(bool english) {
  return english ? kEnglishHelp : kRussianHelp;
}

}  // namespace program
