/*
 * Value types whose defaults give a visible, solid black pen one pixel wide, a filled white brush
 * and an 8-point black font; each defaulted operator== compares every field, so two styles that
 * differ in any one field are unequal.
 */
#pragma once
// Pens, brushes and fonts of the chart model.

#include <string>

#include "platform/chart/color.h"

namespace chart {

enum class PenStyle { Solid, Dash, Dot, DashDot };

struct Pen {
  Color color = colors::kBlack;
  int width = 1;
  PenStyle style = PenStyle::Solid;
  bool visible = true;
  bool roundEnds = false;

  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
  Color color = colors::kWhite;
  bool clear = false;  // an empty fill

  friend bool operator==(const Brush&, const Brush&) = default;
};

struct Font {
  std::string family = "DejaVu Sans";
  int size = 8;  // points
  bool bold = false;
  bool italic = false;
  Color color = colors::kBlack;

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace chart
