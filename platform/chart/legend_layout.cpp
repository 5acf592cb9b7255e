/*
 * Builds the legend part of a ChartLayout. Place drives it: CollectItems fills layout_.legendItems
 * and legendStyle with either one item per listed series or the palette entries of a lone colour
 * grid; an Arrange pass sizes the items relative to the legend's corner; Dock cuts the legend's
 * room out of the caller's inner rectangle; PlaceItems moves the items there and drops any that
 * fall below it. Palette legends too tall for the room are thinned by a binary search over the
 * entry count before docking.
 */
#include "platform/chart/legend_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/chart/color_grid_series.h"
#include "platform/text/format.h"

namespace chart {
namespace {

// Padding in pixels before and after item text, between check box, symbol and text, and between a
// top or bottom legend and the rest.
constexpr int kGap = 4;
constexpr int kSymbolWidth = 18;
constexpr int kCheckBoxSize = 11;

}  // namespace

// most is the decimal count that keeps two significant digits; the loop returns the first count at
// which the step, scaled by 10 per decimal, is whole within 1e-9 of itself. Step 0.25 gives most
// 2, and neither 0.25 nor 2.5 is whole, so 2; step 0.5 gives 1; step 5 gives 0; step 12 gives most
// 0 and skips the loop. Zero, negative, NaN and infinite steps give 0.
int PaletteLabelDecimals(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 0;
  const int most = std::clamp(1 - static_cast<int>(std::floor(std::log10(step))), 0, 15);
  double scaled = step;
  for (int d = 0; d < most; ++d, scaled *= 10) {
    if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-9 * scaled) return d;
  }
  return most;
}

LegendLayouter::LegendLayouter(const Chart& chart, ChartLayout& layout,
                               const TextMeasurer& measurer)
    : chart_(chart), legend_(chart.GetLegend()), layout_(layout), measurer_(measurer) {}

void LegendLayouter::Place(Rect& inner) {
  // Recorded before either early return, so it is set even when the legend is hidden or empty.
  layout_.legendHorizMargin = legend_.horizMargin;
  if (!legend_.visible) return;
  CollectItems();
  // No items (a lone colour grid without values, say) leaves layout_.legend empty and inner
  // unchanged.
  if (layout_.legendItems.empty()) return;
  const bool column =
      legend_.alignment == LegendAlignment::Left || legend_.alignment == LegendAlignment::Right;
  // Rows wrap at this width and the docked width is capped by it; the rows get at least 1, so a
  // zero-width room still places items, one per row.
  const int maxWidth = std::max(inner.w - 2 * legend_.horizMargin, 0);
  std::vector<Rect> rects;
  int w = 0, h = 0;
  auto arrange = [&] {
    rects.clear();
    if (column) {
      ArrangeInColumn(rects, w, h);
    } else {
      ArrangeInRows(std::max(maxWidth, 1), rects, w, h);
    }
  };
  arrange();
  const int room = std::max(inner.h, 0);
  if (layout_.legendStyle == LegendStyle::Palette && h > room) {
    // The most entries that fit, found by halving: the height grows with the count.
    const std::vector<LegendItem> all = layout_.legendItems;
    // fits holds a count taken to fit (2 is assumed), over one that does not; each round tries
    // their midpoint. With 20 entries and room for 7: 11 over, 6 fits, 8 over, 7 fits, stop at 7.
    std::size_t fits = 2, over = all.size();
    while (over - fits > 1) {
      const std::size_t keep = (fits + over) / 2;
      ThinPalette(all, keep);
      arrange();
      (h <= room ? fits : over) = keep;
    }
    // The last trial may have been a count that did not fit, so the kept count is laid out again
    // to make rects match.
    ThinPalette(all, fits);
    arrange();
  }
  // The size is clamped to the room; items still sticking out below are removed by PlaceItems.
  const Rect r = Dock(inner, std::min(w, maxWidth), std::min(h, room));
  layout_.legend = r;
  PlaceItems(r, rects);
}

void LegendLayouter::CollectItems() {
  std::vector<int> listed;
  for (std::size_t i = 0; i < chart_.SeriesCount(); ++i) {
    if (chart_.ListsInLegend(chart_.SeriesAt(i))) listed.push_back(static_cast<int>(i));
  }
  // Only a colour grid that is the sole listed series switches to palette style, and then it never
  // falls back to a series item, even with no valid range.
  if (listed.size() == 1 && chart_.SeriesAt(listed[0]).Kind() == SeriesKind::ColorGrid) {
    // A grid alone is told by its palette; without values yet it has no scale to show.
    const auto& grid = static_cast<const ColorGridSeries&>(chart_.SeriesAt(listed[0]));
    if (grid.ValueRange().valid) CollectPaletteItems(grid);
    return;
  }
  CollectSeriesItems(listed);
}

void LegendLayouter::CollectPaletteItems(const ColorGridSeries& grid) {
  layout_.legendStyle = LegendStyle::Palette;
  const Palette p = grid.MakePalette();
  const std::string pattern = [&p] {
    const int decimals = PaletteLabelDecimals(p.step);
    return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0')
                        : std::string("0");
  }();
  // Highest entry first, so the top of the legend shows the largest values; each label is the
  // entry's upper bound, e.g. min 0, step 0.5, i 3 gives 2 formatted with "0.0".
  for (int i = static_cast<int>(p.colors.size()) - 1; i >= 0; --i) {
    LegendItem item;
    item.index = i;
    item.text = text::FormatFloat(pattern, p.min + (i + 1) * p.step);
    // The handler gets the palette index and may rewrite the text.
    if (chart_.OnGetLegendText) chart_.OnGetLegendText(LegendStyle::Palette, i, item.text);
    item.symbolColor = p.colors[static_cast<std::size_t>(i)];
    item.textColor = legend_.font.color;
    layout_.legendItems.push_back(std::move(item));
  }
}

void LegendLayouter::CollectSeriesItems(const std::vector<int>& listed) {
  layout_.legendStyle = LegendStyle::Series;
  for (int i : listed) {
    const Series& s = chart_.SeriesAt(static_cast<std::size_t>(i));
    LegendItem item;
    item.index = i;
    item.text = chart_.SeriesText(static_cast<std::size_t>(i));
    // Filled series show their fill as a box, unfilled ones a line in their outline colour.
    item.symbolColor = s.HasFill() ? s.SeriesColor() : s.OutlineColor();
    item.textColor = legend_.fontSeriesColor ? item.symbolColor : legend_.font.color;
    item.lineSymbol = !s.HasFill();
    item.checked = s.Active();
    layout_.legendItems.push_back(std::move(item));
  }
}

int LegendLayouter::ItemHeight() const {
  // At least the check box height plus 2, whether check boxes are shown or not.
  return std::max(measurer_.LineHeight(legend_.font), kCheckBoxSize) + 2;
}

int LegendLayouter::ItemWidth(const LegendItem& item) const {
  // With check boxes and symbols both on, lead is 15 + 22 = 37, so the item is 45 plus its text.
  const int lead = (legend_.checkBoxes ? kCheckBoxSize + kGap : 0) +
                   (legend_.colorSymbols ? kSymbolWidth + kGap : 0);
  return kGap + lead + measurer_.TextWidth(legend_.font, item.text) + kGap;
}

int LegendLayouter::TitleWidth() const {
  int w = 0;
  for (const auto& line : legend_.titleLines)
    w = std::max(w, measurer_.TextWidth(legend_.font, line));
  return w;
}

int LegendLayouter::TitleHeight() const {
  return static_cast<int>(legend_.titleLines.size()) * measurer_.LineHeight(legend_.font);
}

void LegendLayouter::ThinPalette(const std::vector<LegendItem>& all, std::size_t keep) {
  const std::size_t n = all.size();
  auto& items = layout_.legendItems;
  items.clear();
  for (std::size_t k = 0; k < keep; ++k) {
    // Index k*(n-1)/(keep-1), rounded, so k=0 is the first entry and k=keep-1 the last; n=10,
    // keep=4 picks 0, 3, 6, 9.
    items.push_back(all[static_cast<std::size_t>(std::llround(
        static_cast<double>(k) * static_cast<double>(n - 1) / static_cast<double>(keep - 1)))]);
  }
}

void LegendLayouter::ArrangeInColumn(std::vector<Rect>& rects, int& w, int& h) const {
  // Every item takes the widest item's width, no less than the title plus a gap each side.
  int itemW = TitleWidth() + 2 * kGap;
  for (const auto& item : layout_.legendItems) itemW = std::max(itemW, ItemWidth(item));
  const int lh = ItemHeight();
  // Items start under the title lines, half a gap below the top.
  int y = kGap / 2 + TitleHeight();
  for (std::size_t i = 0; i < layout_.legendItems.size(); ++i, y += lh) {
    rects.push_back({0, y, itemW, lh});
  }
  w = itemW;
  h = y + kGap / 2;
}

void LegendLayouter::ArrangeInRows(int maxWidth, std::vector<Rect>& rects, int& w, int& h) const {
  const int lh = ItemHeight();
  int x = 0, y = kGap / 2 + TitleHeight(), rowW = 0;
  for (const auto& item : layout_.legendItems) {
    const int iw = ItemWidth(item);
    // Wraps only a row that already holds an item, so an item wider than maxWidth gets a row to
    // itself.
    if (x > 0 && x + iw > maxWidth) {
      x = 0;
      y += lh;
    }
    rects.push_back({x, y, iw, lh});
    x += iw;
    rowW = std::max(rowW, x);
  }
  w = std::max(rowW, TitleWidth() + 2 * kGap);
  h = y + lh + kGap / 2;
}

Rect LegendLayouter::Dock(Rect& inner, int w, int h) const {
  const int margin = legend_.horizMargin;
  Rect r{0, 0, w, h};
  switch (legend_.alignment) {
    case LegendAlignment::Right:
      // One margin on each side of the legend: inner x 0, w 400, margin 10, legend 80 wide gives
      // r.x 310 and inner.w 300.
      r.x = inner.Right() - margin - w;
      r.y = inner.y;
      inner.w = r.x - margin - inner.x;
      break;
    case LegendAlignment::Left:
      r.x = inner.x + margin;
      r.y = inner.y;
      inner.w -= r.Right() + margin - inner.x;
      inner.x = r.Right() + margin;
      break;
    case LegendAlignment::Bottom:
      // Top and bottom legends are centred across inner and keep kGap, not the margin, from the
      // rest.
      r.x = inner.x + (inner.w - w) / 2;
      r.y = inner.Bottom() - h;
      inner.h = r.y - kGap - inner.y;
      break;
    case LegendAlignment::Top:
      r.x = inner.x + (inner.w - w) / 2;
      r.y = inner.y;
      inner.h -= h + kGap;
      inner.y = r.Bottom() + kGap;
      break;
  }
  return r;
}

void LegendLayouter::PlaceItems(const Rect& r, const std::vector<Rect>& rects) {
  for (std::size_t i = 0; i < layout_.legendItems.size(); ++i) {
    LegendItem& item = layout_.legendItems[i];
    item.rect = {r.x + rects[i].x, r.y + rects[i].y, rects[i].w, rects[i].h};
    int x = item.rect.x + kGap;
    const int cy = item.rect.y + item.rect.h / 2;
    // Palette entries never get a check box, only series items do.
    if (legend_.checkBoxes && layout_.legendStyle == LegendStyle::Series) {
      item.checkBox = {x, cy - kCheckBoxSize / 2, kCheckBoxSize, kCheckBoxSize};
      x += kCheckBoxSize + kGap;
    }
    // An 18 by 9 symbol centred on the item's middle row.
    if (legend_.colorSymbols) item.symbol = {x, cy - 4, kSymbolWidth, 9};
  }
  // Series items beyond the room the legend got are left out (the first ones stay), so
  // that nothing is drawn or clicked outside it.
  std::erase_if(layout_.legendItems,
                [&r](const LegendItem& item) { return item.rect.Bottom() > r.Bottom(); });
}

}  // namespace chart
