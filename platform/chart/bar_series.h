#pragma once
// Vertical bars: bar i stands at X = i from 0 to its value, with an optional label (the
// horizontal axis shows the labels) and an optional mark above it; a bar may hold the
// series' no-data value instead. Where a bar stands across its slot is PlaceBar's
// (layout.h) to say.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chart/series.h"

namespace chart {

enum class MarkStyle { Value, Label };

// How bar series of one chart share a slot: side by side (each active sharing series gets
// an equal part of the slot, in series order) or each on the whole slot.
enum class MultiBar { None, Side };

struct BarMarks {
  bool visible = true;
  MarkStyle style = MarkStyle::Value;
  std::string valueFormat = "#,##0.###";  // FormatFloat pattern of value marks
  Brush background{Color::Rgb(0xFFFFE1), false};
  Font font;
  bool arrowVisible = true;
  int arrowLength = 8;  // pixels from the bar's end to the mark; negative: inside the bar
};

class BarSeries : public Series {
 public:
  BarSeries();

  void Add(double value, std::string_view label = {});
  void Clear() override;
  std::size_t Count() const override { return values_.size(); }
  double Value(std::size_t i) const { return values_[i]; }
  const std::string& Label(std::size_t i) const { return labels_[i]; }

  // A value that stands for "nothing computed": a bar holding it keeps its slot, its label
  // and its mark (the mark's format names it), but draws no bar and gives the value axis no
  // range, so it never reads as a figure. None by default.
  void SetNoDataValue(std::optional<double> value);
  const std::optional<double>& NoDataValue() const { return noData_; }
  bool HasData(std::size_t i) const { return !noData_ || values_[i] != *noData_; }

  // Width of a bar in percent of the space per bar, and its shift in percent of its width.
  int BarWidthPercent() const { return widthPercent_; }
  void SetBarWidthPercent(int percent);
  int OffsetPercent() const { return offsetPercent_; }
  void SetOffsetPercent(int percent);
  MultiBar GetMultiBar() const { return multiBar_; }
  void SetMultiBar(MultiBar multiBar);

  const BarMarks& Marks() const { return marks_; }
  BarMarks& Marks();

  bool HasFill() const override { return true; }
  Color OutlineColor() const override { return outline_; }
  void SetOutlineColor(Color color) override;

  SeriesExtent Extent() const override;

 private:
  std::vector<double> values_;
  std::vector<std::string> labels_;
  std::optional<double> noData_;
  int widthPercent_ = 70;
  int offsetPercent_ = 0;
  MultiBar multiBar_ = MultiBar::Side;
  BarMarks marks_;
  Color outline_ = colors::kBlack;
};

}  // namespace chart
