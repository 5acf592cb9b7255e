#pragma once
// The legend's part of a layout: its items (the series, or the palette of a chart that
// shows one colour grid alone), their places and the room the legend takes from the
// chart. Internal to the layout.

#include <vector>

#include "platform/chart/layout.h"

namespace chart {

class ColorGridSeries;
struct Palette;

class LegendLayouter {
 public:
  LegendLayouter(const Chart& chart, ChartLayout& layout, const TextMeasurer& measurer);

  // Lays out the legend inside `inner` and takes its room (with the margin) out of it.
  void Place(Rect& inner);

 private:
  void CollectItems();
  void CollectPaletteItems(const ColorGridSeries& grid);
  void CollectSeriesItems(const std::vector<int>& listed);
  int ItemHeight() const;
  int ItemWidth(const LegendItem& item) const;
  int TitleWidth() const;
  int TitleHeight() const;
  // The legend lists `keep` (at least 2) of a palette's entries, spread evenly over them,
  // the first and the last among them, so that the scale still spans every value.
  void ThinPalette(const std::vector<LegendItem>& all, std::size_t keep);
  // Item rectangles relative to the legend's corner; the legend's size.
  void ArrangeInColumn(std::vector<Rect>& rects, int& w, int& h) const;
  void ArrangeInRows(int maxWidth, std::vector<Rect>& rects, int& w, int& h) const;
  // The legend's rectangle on its side of `inner`, which loses that room.
  Rect Dock(Rect& inner, int w, int h) const;
  void PlaceItems(const Rect& legend, const std::vector<Rect>& rects);

  const Chart& chart_;
  const Legend& legend_;
  ChartLayout& layout_;
  const TextMeasurer& measurer_;
};

// The decimals that show a palette step with at most two significant digits (fewer when
// the step needs fewer), so that every entry of a palette legend prints alike.
int PaletteLabelDecimals(double step);

}  // namespace chart
