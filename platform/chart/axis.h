#pragma once
// One axis of a chart: range (automatic or manual), orientation, look and labels.

#include <cstdint>
#include <string>

#include "platform/chart/style.h"

namespace chart {

class Chart;

enum class AxisKind { Left, Right, Top, Bottom, Depth, DepthTop, Custom };

// What the labels of an axis show: values, or the point labels of a series drawn on it
// (Auto: point labels when such a series has any, else values).
enum class AxisLabelStyle { Auto, Value, Text, None };

struct AxisTitle {
  std::string caption;
  Font font;
  bool visible = true;
};

struct AxisTicks {
  Color color = colors::kBlack;
  int length = 4;  // pixels, outwards
  bool visible = true;
};

class Axis {
 public:
  AxisKind Kind() const { return kind_; }
  bool Horizontal() const { return horizontal_; }
  bool IsDepth() const { return kind_ == AxisKind::Depth || kind_ == AxisKind::DepthTop; }
  bool IsCustom() const { return kind_ == AxisKind::Custom; }
  Chart* ParentChart() const { return chart_; }

  // Automatic: the range follows the data of the active series on the axis.
  bool Automatic() const { return automatic_; }
  void SetAutomatic(bool automatic);
  // A manual range (makes the axis manual). A reversed pair is swapped.
  void SetMinMax(double min, double max);
  // The range in use: the manual one, or the one the last layout computed from the data.
  double Minimum() const { return min_; }
  double Maximum() const { return max_; }

  bool Inverted() const { return inverted_; }
  void SetInverted(bool inverted);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Look (the non-const accessors count as a change of the chart).
  const AxisTitle& Title() const { return title_; }
  AxisTitle& Title();
  const Pen& AxisPen() const { return axisPen_; }
  Pen& AxisPen();
  const Pen& GridPen() const { return gridPen_; }
  Pen& GridPen();
  const AxisTicks& Ticks() const { return ticks_; }
  AxisTicks& Ticks();
  const AxisTicks& InnerTicks() const { return innerTicks_; }
  AxisTicks& InnerTicks();
  const AxisTicks& MinorTicks() const { return minorTicks_; }
  AxisTicks& MinorTicks();
  int MinorTickCount() const { return minorTickCount_; }
  void SetMinorTickCount(int count);

  // Labels: FormatFloat pattern of value labels, font, visibility, style.
  const std::string& LabelFormat() const { return labelFormat_; }
  void SetLabelFormat(std::string format);
  const Font& LabelFont() const { return labelFont_; }
  Font& LabelFont();
  bool LabelsVisible() const { return labelsVisible_; }
  void SetLabelsVisible(bool visible);
  AxisLabelStyle LabelStyle() const { return labelStyle_; }
  void SetLabelStyle(AxisLabelStyle style);
  // Desired step between value labels; 0 chooses one from the axis length.
  double Increment() const { return increment_; }
  void SetIncrement(double increment);

  // Where the axis lies: from StartPosition to EndPosition percent of the plot's length
  // along it, and (custom axes) PositionPercent of the plot's other side away from the
  // bottom edge (horizontal axes) or the left edge (vertical axes).
  double StartPosition() const { return startPosition_; }
  double EndPosition() const { return endPosition_; }
  double PositionPercent() const { return positionPercent_; }
  void SetStartPosition(double percent);
  void SetEndPosition(double percent);
  void SetPositionPercent(double percent);

  std::int64_t Tag() const { return tag_; }
  void SetTag(std::int64_t tag) { tag_ = tag; }

  // Copies every setting of another axis (range, flags, look, labels, positions), not
  // its kind, orientation or chart.
  void Assign(const Axis& other);

  // Used by the layout to store the range it computed for an automatic axis.
  void SetComputedRange(double min, double max) const;

 private:
  friend class Chart;
  Axis(Chart* chart, AxisKind kind, bool horizontal);
  void Changed() const;

  Chart* chart_;
  AxisKind kind_;
  bool horizontal_;
  bool automatic_ = true;
  mutable double min_ = 0;
  mutable double max_ = 0;
  bool inverted_ = false;
  bool visible_ = true;
  AxisTitle title_;
  Pen axisPen_;
  Pen gridPen_{colors::kGray, 1, PenStyle::Dot, true, false};
  AxisTicks ticks_;
  AxisTicks innerTicks_{colors::kBlack, 2, false};
  AxisTicks minorTicks_{colors::kBlack, 2, false};
  int minorTickCount_ = 3;
  std::string labelFormat_ = "#,##0.###";
  Font labelFont_;
  bool labelsVisible_ = true;
  AxisLabelStyle labelStyle_ = AxisLabelStyle::Auto;
  double increment_ = 0;
  double startPosition_ = 0;
  double endPosition_ = 100;
  double positionPercent_ = 0;
  std::int64_t tag_ = 0;
};

}  // namespace chart
