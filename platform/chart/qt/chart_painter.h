#pragma once
// Paints a chart model with QPainter: into a widget, a QImage or any paint device.

#include <QImage>
#include <QPainter>
#include <vector>

#include "platform/chart/chart.h"
#include "platform/chart/layout.h"

namespace chart {

// Makes layouts computed without a measurer (ComputeLayout(chart)) measure with Qt's
// fonts. Needs a QGuiApplication; chart views call it.
void InstallQtTextMeasurer();

// The layout measured with Qt's fonts (what painting at this size will use).
ChartLayout LayoutChart(const Chart& chart, int width, int height);
inline ChartLayout LayoutChart(const Chart& chart) {
  return LayoutChart(chart, chart.Width(), chart.Height());
}

// The boxes the labels of a laid-out axis are painted in, measured with Qt's fonts.
std::vector<AxisLabelBox> AxisLabelBoxes(const ChartLayout& layout, const AxisLayout& axis);

// Paints the chart into the rectangle (0, 0, width, height) of the painter's device and
// returns the layout it used. An invisible chart paints only its background.
ChartLayout PaintChart(const Chart& chart, QPainter& painter, int width, int height);

// The chart drawn as on screen into a new image of its own size (or the size given); a null
// image when its pixels cannot be had.
QImage RenderChartImage(const Chart& chart, int width, int height,
                        QImage::Format format = QImage::Format_RGB32);
inline QImage RenderChartImage(const Chart& chart) {
  return RenderChartImage(chart, chart.Width(), chart.Height());
}

}  // namespace chart
