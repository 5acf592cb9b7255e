/*
 * Binds a control model to its widget and turns the model's change notices into widget updates.
 * The view is told that any focus Qt moves meanwhile is not the user's. Sync handles the
 * properties that every control kind shares; subclasses override Sync or its hooks and fall back
 * to it. Once the model is destroyed, model_ is null and Sync does nothing.
 */
#include "platform/qtview/mirror.h"

#include <QImage>
#include <QPixmap>

#include "platform/qtview/form_view.h"

namespace qtview {

QIcon ImageListIcon(const vcl::ImageList* images, int index) {
  if (images == nullptr || index < 0 || index >= images->Count()) return {};
  const vcl::Bitmap& b = images->Image(index);
  QImage image(b.width, b.height, QImage::Format_ARGB32);
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      // Pixels are read row by row: at width 16, pixel (3, 2) is argb[35]. Pixels beyond the end
      // of argb come out as 0, which is fully transparent.
      const std::size_t at = static_cast<std::size_t>(y) * b.width + x;
      image.setPixel(x, y, at < b.argb.size() ? b.argb[at] : 0);
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

Mirror::Mirror(FormView& view, vcl::Control& model, QWidget* widget)
    : view_(view), model_(&model), widget_(widget) {
  model.SetView(this);
  widget->setObjectName(QString::fromStdString(model.Name()));
}

// Clears the model's view only while it still points at this mirror, and not at all once model_ is
// null.
Mirror::~Mirror() {
  if (model_ != nullptr && model_->View() == this) model_->SetView(nullptr);
}

void Mirror::ModelChanged(vcl::Control& /*control*/, vcl::Change change) {
  if (widget_ != nullptr) view_.FollowModel([&] { Sync(change); });
}

void Mirror::ModelDestroyed(vcl::Control& control) {
  // Forgets the model while the widget is still known. Hiding the widget inside FollowModel keeps
  // Qt's resulting focus move from reaching the model.
  view_.ForgetModel(control, widget_.data());
  model_ = nullptr;
  if (widget_ != nullptr) view_.FollowModel([&] { widget_->hide(); });
}

void Mirror::SyncAll() {
  for (vcl::Change change :
       {vcl::Change::kCaption, vcl::Change::kText, vcl::Change::kHint, vcl::Change::kEnabled,
        vcl::Change::kColor, vcl::Change::kBounds, vcl::Change::kReadOnly, vcl::Change::kItems,
        vcl::Change::kItemIndex, vcl::Change::kChecked, vcl::Change::kDown, vcl::Change::kRange,
        vcl::Change::kValue, vcl::Change::kPosition, vcl::Change::kNodes, vcl::Change::kSelection,
        vcl::Change::kActivePage, vcl::Change::kVisible}) {
    Sync(change);
  }
}

void Mirror::Sync(vcl::Change change) {
  // Nothing is shown after the model or the widget is gone.
  if (model_ == nullptr || widget_ == nullptr) return;
  switch (change) {
    case vcl::Change::kCaption:
      SyncCaption();
      break;
    case vcl::Change::kHint:
      widget_->setToolTip(QString::fromStdString(model_->Hint()));
      break;
    case vcl::Change::kEnabled:
      widget_->setEnabled(model_->Enabled());
      break;
    case vcl::Change::kVisible:
      SyncVisible();
      break;
    case vcl::Change::kColor:
    case vcl::Change::kFontColor:
      ApplyColors(*widget_, model_->Color(), model_->FontColor(), Role(), view_.BasePalette());
      break;
    case vcl::Change::kBounds:
      SyncBounds();
      break;
    case vcl::Change::kChildren:
      view_.BuildMissingChildren(*model_);
      break;
    default:
      break;
  }
}

void Mirror::SyncBounds() {
  widget_->setGeometry(model_->Left(), model_->Top(), model_->Width(), model_->Height());
  view_.PlaceEmbedded(*model_);
  if (Mirror* parent = view_.MirrorOf(model_->Parent())) parent->ChildGeometryChanged();
}

void Mirror::SyncVisible() {
  Mirror* parent = view_.MirrorOf(model_->Parent());
  // A control whose parent has no mirror follows only its own Visible.
  const bool shown = model_->Visible() && (parent == nullptr || parent->ChildVisible(*model_));
  widget_->setVisible(shown);
}

}  // namespace qtview
