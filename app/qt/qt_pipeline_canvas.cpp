/*
 * Implements the pipeline's canvas on Qt. Text, contour and overload marks go to a single
 * EmulationPainter that holds the chart title's font. The tool marker is drawn onto a 32-bit clip
 * canvas, and chart layouts and clip pictures come from the chart renderer. Callers reach the
 * class only as a PipelineCanvas, through MakeQtPipelineCanvas.
 */
#include "app/qt/qt_pipeline_canvas.h"

#include <QPainter>

#include "app/qt/chart_clip_picture.h"
#include "app/qt/emulation_painter.h"
#include "platform/chart/qt/chart_painter.h"

namespace wb {
namespace {

class QtPipelineCanvas : public PipelineCanvas {
 public:
  explicit QtPipelineCanvas(const QFont& font) : painter_(font) {}

  int LineHeight() const override { return painter_.LineHeight(); }
  void DrawContour(avi::Dib& picture, const PictureLayout& layout,
                   std::span<const ContourSegment> contour, int penWidth) override {
    painter_.DrawContour(picture, layout, contour, penWidth);
  }
  void DrawWarning(avi::Dib& picture, std::string_view text, int y) override {
    painter_.DrawWarning(picture, text, y);
  }
  void PaintOverloadMarks(avi::Dib& picture, std::span<const PicturePoint> marks,
                          int size) override {
    painter_.PaintOverloadMarks(picture, marks, size);
  }
  void DrawToolMarker(avi::Dib& canvas, const ToolMarker& marker, int dx, int dy) override {
    // A clip canvas is 32-bit, not the 24-bit emulation picture, so it is wrapped by
    // WrapClipCanvas, which throws for any other format.
    QImage image = WrapClipCanvas(canvas);
    QPainter painter(&image);
    EmulationPainter::DrawToolMarker(painter, marker, dx, dy);
  }
  chart::ChartLayout LayoutOf(const chart::Chart& chart) override {
    return chart::LayoutChart(chart);
  }
  std::unique_ptr<ClipPicture> PictureOf(const chart::Chart& chart) override {
    // The picture keeps a reference to the chart, so the chart must outlive it.
    return std::make_unique<ChartClipPicture>(chart);
  }

 private:
  EmulationPainter painter_;
};

}  // namespace

std::unique_ptr<PipelineCanvas> MakeQtPipelineCanvas(const QFont& font) {
  return std::make_unique<QtPipelineCanvas>(font);
}

}  // namespace wb
