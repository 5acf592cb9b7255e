/*
 * Builds and keeps a Qt widget tree that mirrors a vcl::Form's control tree, and carries focus,
 * close requests, popup menus and timers between the two. Build makes one Mirror per control,
 * depth first, and records the pair both ways: mirrorOf_ finds a control's mirror, and controlOf_
 * finds a widget's control. Focus runs in both directions. OnFocusChanged passes Qt's focus
 * changes to the model. When the model keeps the focus elsewhere, ShowModelFocus moves Qt's focus
 * back to match. The destructor disconnects and detaches before it deletes the window and only
 * then drops the mirrors.
 */
#include "platform/qtview/form_view.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include "platform/qtview/mirror.h"
#include "platform/vcl/components.h"

namespace qtview {
namespace {

// The window's close box (or close() in code) asks the model first: a refused close keeps
// the window; an accepted one hides it.
class CloseFilter : public QObject {
 public:
  CloseFilter(vcl::Form& form, QObject* parent) : QObject(parent), form_(form) {}

 protected:
  // Returning true after ignoring the event consumes a refused close, so Qt keeps the window. An
  // accepted close falls through to Qt's default handling.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && !form_.Close()) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  vcl::Form& form_;
};

}  // namespace

FormView::FormView(vcl::Form& form) : form_(form), base_(QApplication::palette()) {
  Build(form, nullptr);
  // The filter is parented to the window, so it is deleted with it.
  window_->installEventFilter(new CloseFilter(form, window_.data()));
  // The handle is kept because the lambda captures this: the destructor disconnects it before
  // anything else goes.
  focusConnection_ =
      QObject::connect(qApp, &QApplication::focusChanged, window_.data(),
                       [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
}

FormView::~FormView() {
  QObject::disconnect(focusConnection_);
  // Clearing the driver keeps the model's timers from calling back into a view that is being
  // destroyed.
  for (auto& [timer, qtimer] : timers_) {
    timer->SetDriver(nullptr);
    delete qtimer.data();
  }
  // The widgets go first (Qt parenting), then the mirrors that point at them.
  delete window_.data();
  mirrors_.clear();
}

void FormView::SetWindowFont(const QFont& font, const QColor& textColor) {
  window_->setFont(font);
  // Only the Active and Inactive groups get the text colour; Disabled keeps the application
  // palette's colour.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      base_.setColor(group, role, textColor);
    }
  }
  FollowModel([&] {
    for (const auto& mirror : mirrors_) mirror->SyncColors();
  });
}

QWidget* FormView::WidgetOf(const vcl::Control& control) const {
  const Mirror* mirror = MirrorOf(&control);
  return mirror != nullptr ? mirror->Widget() : nullptr;
}

Mirror* FormView::MirrorOf(const vcl::Control* control) const {
  const auto it = mirrorOf_.find(control);
  return it == mirrorOf_.end() ? nullptr : it->second;
}

void FormView::Build(vcl::Control& control, QWidget* parentWidget) {
  std::unique_ptr<Mirror> mirror = CreateMirror(*this, control, parentWidget);
  Mirror* m = mirror.get();
  QWidget* widget = m->Widget();
  // Only the constructor's first call, for the form itself, sets window_. Every later widget is a
  // descendant of it.
  if (window_ == nullptr) window_ = widget;
  mirrorOf_[&control] = m;
  controlOf_[widget] = &control;
  mirrors_.push_back(std::move(mirror));

  // The model's popup menu, when it opens by itself.
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(
      widget, &QWidget::customContextMenuRequested, widget, [&control, widget](const QPoint& at) {
        // The menu is rebuilt from the model's visible items on each request, so changes to the
        // model's menu show at the next opening.
        vcl::PopupMenu* menu = control.GetPopupMenu();
        if (menu == nullptr || !menu->AutoPopup()) return;
        QMenu qmenu;
        for (vcl::MenuItem* item : menu->Items()) {
          if (!item->Visible()) continue;
          QAction* action = qmenu.addAction(ImageListIcon(menu->Images(), item->ImageIndex()),
                                            QString::fromStdString(item->Caption()));
          action->setEnabled(item->Enabled());
          QObject::connect(action, &QAction::triggered, action, [item] { item->UserClick(); });
        }
        qmenu.exec(widget->mapToGlobal(at));
      });

  // Children are built after their parent is registered, inside its ChildHost. SyncAll runs only
  // once the whole subtree exists.
  for (vcl::Control* child : control.Children()) Build(*child, m->ChildHost());
  m->SyncAll();
}

void FormView::BuildMissingChildren(vcl::Control& parent) {
  Mirror* m = MirrorOf(&parent);
  if (m == nullptr) return;
  for (vcl::Control* child : parent.Children()) {
    // Controls that already have a mirror are skipped, so repeated calls build nothing twice.
    if (MirrorOf(child) == nullptr) Build(*child, m->ChildHost());
  }
}

void FormView::Embed(vcl::Control& host, QWidget* widget) {
  Mirror* m = MirrorOf(&host);
  if (m == nullptr || widget == nullptr) return;
  widget->setParent(m->ChildHost());
  embedded_.emplace(&host, widget);
  PlaceEmbedded(host);
  widget->show();
}

void FormView::PlaceEmbedded(const vcl::Control& host) {
  // embedded_ can hold several widgets for one host, and each one is fitted to the host's client
  // rectangle.
  const auto [begin, end] = embedded_.equal_range(&host);
  for (auto it = begin; it != end; ++it) {
    if (it->second == nullptr) continue;
    const vcl::Rect r = host.ClientRect();
    it->second->setGeometry(r.left, r.top, r.width, r.height);
  }
}

void FormView::DriveTimer(vcl::Timer& timer) {
  // A timer gets at most one QTimer, and a second call does nothing.
  if (timers_.count(&timer) != 0) return;
  auto* qtimer = new QTimer(window_);
  QObject::connect(qtimer, &QTimer::timeout, qtimer, [&timer] { timer.Tick(); });
  timers_[&timer] = qtimer;
  timer.SetDriver(this);
  TimerChanged(timer);
}

void FormView::TimerChanged(vcl::Timer& timer) {
  const auto it = timers_.find(&timer);
  if (it == timers_.end() || it->second == nullptr) return;
  // Stopping first makes a changed interval restart its count. A disabled timer, or one with
  // interval 0, stays stopped.
  it->second->stop();
  if (timer.Enabled() && timer.Interval() > 0) it->second->start(timer.Interval());
}

vcl::Control* FormView::ControlAt(QWidget* widget) const {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const auto it = controlOf_.find(w);
    if (it != controlOf_.end()) return it->second;
    // The walk stops at the first window boundary, so a widget inside another top-level window
    // never maps to a control of this form.
    if (w->isWindow()) break;
  }
  return nullptr;
}

void FormView::OnFocusChanged(QWidget* /*old*/, QWidget* now) {
  // showingFocus_ drops the focus change that ShowModelFocus itself causes.
  if (showingFocus_ || following_ > 0 || now == nullptr || now->window() != window_) return;
  // Qt giving the focus back after a box that a handler of the model's move showed: the
  // move places the focus itself when it ends.
  if (form_.FocusMoving()) return;
  vcl::Control* control = ControlAt(now);
  if (control == nullptr || !control->TakesFocus()) return;
  if (form_.FocusedControl() == control) return;
  // The second check catches a FocusControl that succeeded while a handler moved the focus on
  // elsewhere.
  if (!form_.FocusControl(control) || form_.FocusedControl() != control) {
    // The model kept the focus elsewhere (a handler brought the user back): show it there,
    // once Qt has finished this focus change.
    QTimer::singleShot(0, window_, [this] { ShowModelFocus(); });
  }
}

void FormView::ForgetModel(const vcl::Control& control, const QWidget* widget) {
  mirrorOf_.erase(&control);
  if (widget != nullptr) controlOf_.erase(widget);
  embedded_.erase(&control);
}

void FormView::ShowModelFocus() {
  vcl::Control* focused = form_.FocusedControl();
  // With no focused control, the window itself takes the focus.
  QWidget* widget = focused != nullptr ? WidgetOf(*focused) : window_.data();
  if (widget == nullptr || widget->hasFocus()) return;
  showingFocus_ = true;
  widget->setFocus(Qt::OtherFocusReason);
  showingFocus_ = false;
}

}  // namespace qtview
