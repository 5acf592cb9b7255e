#pragma once
// The emulation picture: the box of the pocket scaled into the picture under a band for
// message lines, the tool's footprint painted cell by cell in blues that brighten with
// depth, and the places of overload marks. Texts, the contour and the marks' discs need a
// canvas and are drawn by the window glue; plain versions of the last two are here for
// tools without one.

#include <cstdint>
#include <span>
#include <vector>

#include "model/contour.h"
#include "platform/avi/dib.h"
#include "platform/avi/quick_pixels.h"
#include "platform/bgr_color.h"
#include "simulation/raster.h"

namespace wb {

struct PicturePoint {
  std::int32_t X = 0, Y = 0;
  friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

// Where the box lies on a picture of Width × Height pixels.
struct PictureLayout {
  std::int32_t Width = 0, Height = 0, LineHeight = 0;
  double Scale = 0;                             // s, pixels per mm
  double OffX = 0;                              // offXd
  double OffY = 0;                              // offYd
  std::int32_t X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;  // the box (X1 may be Width, Y1 Height)
  std::int64_t ToolDiameter = 0;                // nDd

  // s = Min(W / spanX, (H − lineH) / spanY), the box centred across the width and in the
  // height below the band, y upwards. The scale may come out 0 or not finite: the caller
  // checks it.
  static PictureLayout Make(std::int32_t width, std::int32_t height, std::int32_t lineHeight,
                            const RasterGeometry& box, double toolD);
  bool ScaleValid() const;
  // (Round(x s + offXd), Round(offYd − y s)).
  PicturePoint ToPixel(double x, double y) const;
  // The picture place of a raster cell.
  PicturePoint CellPlace(const RasterGeometry& raster, const Cell& cell) const;

  // The box cut to the picture, bounds included; empty when Right < Left or Bottom < Top.
  struct Box {
    std::int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;
  };
  Box PictureBox() const;
};

// The blue of a height level: (255 − Round(0.75 h)) in the blue channel.
bgr::Color LevelColor(int level);

// Paints footprints onto the picture. The picture is 24 bits per pixel.
class EmulationPicture {
 public:
  EmulationPicture(avi::Dib& picture, const PictureLayout& layout, std::int32_t toolCells);

  // The tool's square round the step's cell, as the raster holds it now, stretched to the
  // display disc at the place: picture rows grow downwards, raster rows upwards. With next,
  // the place of the footprint painted right after this one (nothing reading the picture in
  // between), the pixels that footprint paints over are left out.
  void PaintFootprint(const HeightRaster& raster, const Cell& step, PicturePoint place,
                      const PicturePoint* next = nullptr);
  // The top-left corner of the marker (and of an overload mark) at the place.
  PicturePoint MarkerCorner(PicturePoint place) const;

  // Overload marks: a run of steps at one place keeps one mark.
  void AddMark(PicturePoint corner);
  std::span<const PicturePoint> Marks() const { return marks_; }

 private:
  // Columns aFirst..aLast of the footprint's picture row y from the raster row (null: off
  // the raster, white).
  void PaintFootprintRun(const std::uint8_t* row, std::int32_t y, std::int32_t cornerX,
                         std::int32_t aFirst, std::int32_t aLast);

  avi::Dib& picture_;
  avi::TQuickPixels pixels_;
  PictureLayout layout_;
  std::int32_t toolCells_;                // nD
  ToolStencil display_;                   // DisplayDisc
  std::vector<std::int32_t> source_;      // display column or row → tool column or row
  std::vector<std::int64_t> columns_;     // per footprint: raster column start, or -1
  std::array<std::uint32_t, 256> blues_;  // of each level: bytes B, G, R, 0 in memory order
  std::vector<PicturePoint> marks_;
};

// Plain drawing for pictures without a canvas: a line with a square pen of the given
// width, and a filled ellipse in the rectangle (bounds included).
void DrawPlainLine(avi::Dib& picture, PicturePoint from, PicturePoint to, bgr::Color color,
                   int width);
void FillPlainEllipse(avi::Dib& picture, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom, bgr::Color color);

}  // namespace wb
