#pragma once
// Controls of the workbench window that the control kit has no model for: the emulation
// picture, the tool outline over it, the file dialogs that keep their settings between
// uses, and a chart with the control that holds its place.

#include <functional>
#include <optional>
#include <string>

#include "platform/chart/chart.h"
#include "platform/vcl/components.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/control.h"
#include "platform/vcl/ports.h"

namespace wb {

// A control whose look the view paints itself; the listener hears of every change of it.
class PaintedControl : public vcl::Control {
 public:
  using vcl::Control::Control;
  void SetLookListener(std::function<void()> listener) { listener_ = std::move(listener); }

 protected:
  void LookChanged() {
    Notify(vcl::Change::kValue);
    if (listener_) listener_();
  }

 private:
  std::function<void()> listener_;
};

// A picture shown in a control (the emulation raster).
class ImageControl : public PaintedControl {
 public:
  explicit ImageControl(std::string name) : PaintedControl(std::move(name)) {}
  const char* ClassName() const override { return "TImage"; }

  const vcl::Bitmap& Picture() const { return picture_; }
  void SetPicture(vcl::Bitmap picture);
  // Centred in the control and scaled to fit without distortion.
  bool Center() const { return center_; }
  void SetCenter(bool center) {
    center_ = center;
    LookChanged();
  }
  bool Proportional() const { return proportional_; }
  void SetProportional(bool proportional) {
    proportional_ = proportional;
    LookChanged();
  }
  // Counts every change of the picture (the view repaints on it).
  unsigned Revision() const { return revision_; }

 private:
  vcl::Bitmap picture_;
  bool center_ = true;
  bool proportional_ = true;
  unsigned revision_ = 0;
};

enum class ShapeKind { kRectangle, kCircle };

// How a shape is filled: not at all, solid, or with a diagonal-cross hatch.
enum class BrushStyle { kClear, kSolid, kDiagCross };

struct ShapeBrush {
  BrushStyle style = BrushStyle::kClear;
  vcl::TColor color = vcl::clWhite;
  bool operator==(const ShapeBrush&) const = default;
};

// A shape drawn over other controls (the tool marker): its pen and its fill.
class ShapeControl : public PaintedControl {
 public:
  explicit ShapeControl(std::string name) : PaintedControl(std::move(name)) {}
  const char* ClassName() const override { return "TShape"; }

  ShapeKind Shape() const { return shape_; }
  void SetShape(ShapeKind shape);
  vcl::TColor PenColor() const { return penColor_; }
  void SetPenColor(vcl::TColor color);
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int width);
  const ShapeBrush& Brush() const { return brush_; }
  void SetBrush(ShapeBrush brush);
  // Pen colour and brush together: the view repaints once, never with half the change.
  void SetLook(vcl::TColor pen, ShapeBrush brush);

 private:
  ShapeKind shape_ = ShapeKind::kRectangle;
  ShapeBrush brush_;
  vcl::TColor penColor_ = vcl::clBlack;
  int penWidth_ = 1;
};

// An open or save dialog: its settings stay with the window; Execute asks the port.
class FileDialog : public vcl::Component {
 public:
  FileDialog(std::string name, bool save) : vcl::Component(std::move(name)), save_(save) {}
  const char* ClassName() const override { return save_ ? "TSaveDialog" : "TOpenDialog"; }

  bool IsSave() const { return save_; }
  vcl::FileDialogRequest request;
  // The chosen file goes into request.fileName (and the filter index); false when cancelled.
  bool Execute(vcl::FileDialogPort& port);

 private:
  bool save_;
};

// A chart and the control that holds its place on the window.
struct ChartHost {
  explicit ChartHost(std::string name) : chart(name), host(name + "Host") {}
  chart::Chart chart;
  vcl::Panel host;
  // A mouse button pressed or released over the chart, in the chart's pixels (the view
  // raises them; empty: nobody listens).
  std::function<void(int x, int y)> OnMouseDown;
  std::function<void(int x, int y)> OnMouseUp;
};

}  // namespace wb
