#pragma once
// The canvas part of the emulation picture, with QPainter on the picture's own memory: the
// pocket contour, the warning lines, the overload marks and the tool marker (on the window
// or in a clip frame). The window's observer of the emulation forwards its drawing here.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <span>
#include <string_view>

#include "platform/avi/dib.h"
#include "simulation/emulation.h"

namespace wb {

class EmulationPainter {
 public:
  // The font of the warnings: that of the geometry chart's title.
  explicit EmulationPainter(QFont font) : font_(std::move(font)) {}

  // The band for the message lines: the height of "!" in the font, plus 3 pixels.
  int LineHeight() const;

  // The picture as an image on the same memory: a top-down 24-bit bitmap (as the emulation
  // makes it); std::invalid_argument for any other.
  static QImage Wrap(avi::Dib& picture);

  // Every segment of the contour, white, penWidth pixels wide.
  void DrawContour(avi::Dib& picture, const PictureLayout& layout,
                   std::span<const ContourSegment> contour, int penWidth) const;
  // Red text on yellow, centred across the picture, its top at y.
  void DrawWarning(avi::Dib& picture, std::string_view text, int y) const;
  // Red discs filling (x, y) to (x + size − 1, y + size − 1).
  void PaintOverloadMarks(avi::Dib& picture, std::span<const PicturePoint> marks, int size) const;
  // The tool marker's circle with the pen and brush of its state, shifted by (dx, dy): on the
  // window's overlay or into a clip frame.
  static void DrawToolMarker(QPainter& painter, const ToolMarker& marker, int dx = 0, int dy = 0);

 private:
  QFont font_;
};

}  // namespace wb
