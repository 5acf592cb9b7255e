#pragma once
// One widget that mirrors one control model. The model is the truth: the mirror writes it
// into the widget (signals blocked) when it changes, and passes the user's input back
// through the model's User... methods, then shows the model's state again (the model may
// have refused or changed the input).

#include <QIcon>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "platform/qtview/qt_palette.h"
#include "platform/vcl/components.h"
#include "platform/vcl/control.h"

namespace qtview {

class FormView;

class Mirror : public vcl::ControlView {
 public:
  Mirror(FormView& view, vcl::Control& model, QWidget* widget);
  ~Mirror() override;
  Mirror(const Mirror&) = delete;
  Mirror& operator=(const Mirror&) = delete;

  vcl::Control* Model() const { return model_; }
  QWidget* Widget() const { return widget_; }
  // Where the widgets of the model's children go.
  virtual QWidget* ChildHost() const { return widget_; }

  void ModelChanged(vcl::Control& control, vcl::Change change) override;
  void ModelDestroyed(vcl::Control& control) override;

  // Shows every property of the model.
  void SyncAll();
  // Shows the model's colours again (the window's font colour changed).
  void SyncColors() { Sync(vcl::Change::kColor); }
  // A child's widget moved or changed size (scroll boxes fit their content to it).
  virtual void ChildGeometryChanged() {}
  // Whether the model's child shows now (page controls show one page).
  virtual bool ChildVisible(const vcl::Control& /*child*/) const { return true; }

 protected:
  virtual void Sync(vcl::Change change);
  virtual ColorRole Role() const { return ColorRole::kBackground; }
  virtual void SyncCaption() {}
  virtual void SyncBounds();
  void SyncVisible();

  FormView& view_;
  vcl::Control* model_;
  QPointer<QWidget> widget_;
};

// A list or spin edit that takes the wheel only while it has the focus: turned over one that
// the user is not working in, the wheel scrolls the page under it and changes no value. Nor
// does the wheel give it the focus.
template <class W>
class FocusedWheel : public W {
 public:
  explicit FocusedWheel(QWidget* parent) : W(parent) { this->setFocusPolicy(Qt::StrongFocus); }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (!this->hasFocus()) {
      event->ignore();  // on to the parent: the scroll box scrolls
      return;
    }
    W::wheelEvent(event);
  }
};

// A picture of an image list as an icon (an empty icon for no list or an index outside it).
QIcon ImageListIcon(const vcl::ImageList* images, int index);

// Makes the mirror of a model (the widget is created under `parent`).
std::unique_ptr<Mirror> CreateMirror(FormView& view, vcl::Control& model, QWidget* parent);

}  // namespace qtview
