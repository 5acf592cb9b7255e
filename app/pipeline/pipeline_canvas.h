#pragma once
// What the pipeline needs a painter for: the texts, contour and marks of the emulation
// picture, the tool marker in clip frames, and charts drawn as on screen for clip frames.
// The window supplies a Qt one; without one the picture gets the plain contour and marks,
// and only the emulation picture can be recorded.

#include <memory>
#include <span>
#include <string_view>

#include "app/clips/avi_clip.h"
#include "platform/chart/chart.h"
#include "platform/chart/layout.h"
#include "simulation/emulation.h"

namespace wb {

class PipelineCanvas {
 public:
  virtual ~PipelineCanvas() = default;

  // The band for the picture's message lines: the height of "!" in the font, plus 3.
  virtual int LineHeight() const = 0;
  virtual void DrawContour(avi::Dib& picture, const PictureLayout& layout,
                           std::span<const ContourSegment> contour, int penWidth) = 0;
  virtual void DrawWarning(avi::Dib& picture, std::string_view text, int y) = 0;
  virtual void PaintOverloadMarks(avi::Dib& picture, std::span<const PicturePoint> marks,
                                  int size) = 0;
  // The tool marker over a composed clip frame (32 bits, rows top-down), shifted by (dx, dy).
  virtual void DrawToolMarker(avi::Dib& canvas, const ToolMarker& marker, int dx, int dy) = 0;

  // The chart's layout at its own size, and a picture of it taken anew for every frame.
  virtual chart::ChartLayout LayoutOf(const chart::Chart& chart) = 0;
  virtual std::unique_ptr<ClipPicture> PictureOf(const chart::Chart& chart) = 0;
};

}  // namespace wb
