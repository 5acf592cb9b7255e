/*
 * Setters of the painted controls store a value and call LookChanged, which notifies the control
 * and then its look listener. The shape setters skip both when nothing changes, while SetPicture
 * always bumps the revision. Execute copies the dialog's answer into request and leaves request
 * untouched when the dialog is cancelled.
 */
#include "app/controls/window_controls.h"

namespace wb {

void ImageControl::SetPicture(vcl::Bitmap picture) {
  picture_ = std::move(picture);
  ++revision_;
  LookChanged();
}

void ShapeControl::SetShape(ShapeKind shape) {
  if (shape == shape_) return;
  shape_ = shape;
  LookChanged();
}

void ShapeControl::SetPenColor(vcl::TColor color) {
  if (color == penColor_) return;
  penColor_ = color;
  LookChanged();
}

void ShapeControl::SetPenWidth(int width) {
  if (width == penWidth_) return;
  penWidth_ = width;
  LookChanged();
}

void ShapeControl::SetBrush(ShapeBrush brush) {
  if (brush == brush_) return;
  brush_ = brush;
  LookChanged();
}

void ShapeControl::SetLook(vcl::TColor pen, ShapeBrush brush) {
  if (pen == penColor_ && brush == brush_) return;
  penColor_ = pen;
  brush_ = brush;
  LookChanged();
}

bool FileDialog::Execute(vcl::FileDialogPort& port) {
  const std::optional<vcl::FileDialogResult> result =
      save_ ? port.SaveFile(request) : port.OpenFile(request);
  if (!result) return false;
  request.fileName = result->fileName;
  request.filterIndex = result->filterIndex;
  return true;
}

}  // namespace wb
