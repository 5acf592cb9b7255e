/*
 * Every setter of an axis reports to its chart through Changed, which raises the chart's revision.
 * The non-const accessors for title, pens, ticks and font also report, before handing out a
 * reference the caller may edit through. SetComputedRange is the only writer that stays silent, so
 * the layout can store an automatic range through a const axis without marking the chart changed.
 */
#include "platform/chart/axis.h"

#include <utility>

#include "platform/chart/chart.h"

namespace chart {

Axis::Axis(Chart* chart, AxisKind kind, bool horizontal)
    : chart_(chart), kind_(kind), horizontal_(horizontal) {}

// An axis with no chart reports nothing.
void Axis::Changed() const {
  if (chart_) chart_->Changed();
}

void Axis::SetAutomatic(bool automatic) {
  automatic_ = automatic;
  Changed();
}

void Axis::SetMinMax(double min, double max) {
  // A reversed pair such as (10, 2) is stored as 2..10. Setting a range always makes the axis
  // manual.
  if (max < min) std::swap(min, max);
  automatic_ = false;
  min_ = min;
  max_ = max;
  Changed();
}

void Axis::SetInverted(bool inverted) {
  inverted_ = inverted;
  Changed();
}

void Axis::SetVisible(bool visible) {
  visible_ = visible;
  // Only showing an axis can move the depth axis to the top. Hiding one leaves that choice as it
  // was.
  if (visible && chart_) chart_->AxisShown(*this);
  Changed();
}

AxisTitle& Axis::Title() {
  Changed();
  return title_;
}

Pen& Axis::AxisPen() {
  Changed();
  return axisPen_;
}

Pen& Axis::GridPen() {
  Changed();
  return gridPen_;
}

AxisTicks& Axis::Ticks() {
  Changed();
  return ticks_;
}

AxisTicks& Axis::InnerTicks() {
  Changed();
  return innerTicks_;
}

AxisTicks& Axis::MinorTicks() {
  Changed();
  return minorTicks_;
}

void Axis::SetMinorTickCount(int count) {
  minorTickCount_ = count < 0 ? 0 : count;
  Changed();
}

void Axis::SetLabelFormat(std::string format) {
  labelFormat_ = std::move(format);
  Changed();
}

Font& Axis::LabelFont() {
  Changed();
  return labelFont_;
}

void Axis::SetLabelsVisible(bool visible) {
  labelsVisible_ = visible;
  Changed();
}

void Axis::SetLabelStyle(AxisLabelStyle style) {
  labelStyle_ = style;
  Changed();
}

void Axis::SetIncrement(double increment) {
  // Zero, negative and NaN increments all become 0, which asks for an automatic step.
  increment_ = increment > 0 ? increment : 0;
  Changed();
}

void Axis::SetStartPosition(double percent) {
  startPosition_ = percent;
  Changed();
}

void Axis::SetEndPosition(double percent) {
  endPosition_ = percent;
  Changed();
}

void Axis::SetPositionPercent(double percent) {
  positionPercent_ = percent;
  Changed();
}

void Axis::Assign(const Axis& other) {
  // Self-assignment returns early and raises no change.
  if (&other == this) return;
  automatic_ = other.automatic_;
  min_ = other.min_;
  max_ = other.max_;
  inverted_ = other.inverted_;
  visible_ = other.visible_;
  title_ = other.title_;
  axisPen_ = other.axisPen_;
  gridPen_ = other.gridPen_;
  ticks_ = other.ticks_;
  innerTicks_ = other.innerTicks_;
  minorTicks_ = other.minorTicks_;
  minorTickCount_ = other.minorTickCount_;
  labelFormat_ = other.labelFormat_;
  labelFont_ = other.labelFont_;
  labelsVisible_ = other.labelsVisible_;
  labelStyle_ = other.labelStyle_;
  increment_ = other.increment_;
  startPosition_ = other.startPosition_;
  endPosition_ = other.endPosition_;
  positionPercent_ = other.positionPercent_;
  tag_ = other.tag_;
  Changed();
}

void Axis::SetComputedRange(double min, double max) const {
  min_ = min;
  max_ = max;
}

}  // namespace chart
