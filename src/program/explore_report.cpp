/*
 * Writes a computed view as lines of text, one quantity after another in drawing order. The
 * instrument supplies the block's lines, the experiment's setup the law, and the view's figures
 * the other numbers, all matched by one index.
 */
#include "program/explore_report.h"

#include <utility>

#include "program/explore_text.h"
#include "program/report.h"

namespace program {
namespace {

// The law of the quantity drawn `block`-th.
std::string LawLine(const TExploreView& view, std::size_t block) {
  const std::array<theory::TLaw, kBasicQuantities>& basic = view.Experiment.Laws;
  const std::string pooled = "mixture(" + LawText(basic[0]) + ", " + LawText(basic[1]) + ")";
  // Blocks 0 to 2 are the basic quantities; block 3 pools the first two, and block 4 multiplies
  // that pool by the third.
  switch (block) {
    case 3:
      return pooled;
    case 4:
      return "product(" + pooled + ", " + LawText(basic[2]) + ")";
    default:
      return LawText(basic[block]);
  }
}

}  // namespace

std::string ExploreReport(TExploreView& view) {
  std::string text;
  const std::array<const instrum::TInstrument*, 5> order =
      std::as_const(view.Parts).InDrawingOrder();
  // Works the figures out if the view holds none yet and stores them there, so the view cannot be
  // const.
  const std::array<TFigures, 5>& figures = FiguresOf(view);
  for (std::size_t b = 0; b < order.size(); ++b) {
    const TFigures& f = figures[b];
    text += BlockText(*order[b]);
    text += "law = " + LawLine(view, b) + '\n';
    text += "law E = " + Significant(f.LawMean, kLawDigits) + '\n';
    text += "law S = " + Significant(f.LawSigma, kLawDigits) + '\n';
    text += "s = " + Fixed(f.SampleSigma, 5) + '\n';
    text += "u = " + Uncertainty(f.StandardError) + '\n';
    text += "D = " + Fixed(f.Gap.Distance, 5) + '\n';
    text += "D crit = " + Significant(f.CriticalDistance, kCriticalDigits) + '\n';
  }
  return text;
}

}  // namespace program
