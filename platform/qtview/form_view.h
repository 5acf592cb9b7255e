#pragma once
// The Qt window of a form model: builds one mirrored widget per control of the model's
// tree, keeps them in step, turns the user's focus moves into the model's focus moves, and
// makes the model's timers tick.
//
// Focus: only a focus change inside the window to a mirrored control that takes focus is
// passed on. A message box, a dialog or the window losing activation is not a focus move
// of the model, so it fires no OnExit. Nor is the focus Qt moves by itself while the view
// follows a change of the model (a widget hidden, disabled or destroyed): the model decides
// where the focus goes, and the view shows it there.

#include <QFont>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/vcl/components.h"
#include "platform/vcl/form.h"

class QTimer;

namespace qtview {

class Mirror;

class FormView : public vcl::TimerDriver {
 public:
  explicit FormView(vcl::Form& form);
  ~FormView() override;
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  QWidget* Window() const { return window_; }
  // The system colours of the models: the application's palette, with the window's font
  // colour for the texts of the window text colour.
  const QPalette& BasePalette() const { return base_; }
  // The window's face and font colour, for every control that keeps the window's font.
  void SetWindowFont(const QFont& font, const QColor& textColor);
  vcl::Form& Form() const { return form_; }
  QWidget* WidgetOf(const vcl::Control& control) const;
  Mirror* MirrorOf(const vcl::Control* control) const;

  // Places a widget made elsewhere (a chart) over a control's client area; it follows the
  // control's size and visibility. The view does not take ownership beyond Qt's parenting.
  void Embed(vcl::Control& host, QWidget* widget);
  // Makes a timer model tick with a Qt timer.
  void DriveTimer(vcl::Timer& timer);
  void TimerChanged(vcl::Timer& timer) override;

  // Builds the widgets of the model's children that have none yet.
  void BuildMissingChildren(vcl::Control& parent);
  // Puts the Qt focus where the model has it (after the model refused a move); on the window
  // itself when no control has it.
  void ShowModelFocus();
  // Follows a change of the model: Qt's own focus moves meanwhile are not the user's.
  template <class F>
  void FollowModel(F&& sync) {
    ++following_;
    sync();
    --following_;
  }
  // A model went away: its widget is no longer its mirror.
  void ForgetModel(const vcl::Control& control, const QWidget* widget);
  // Host widgets of embedded widgets follow their control here.
  void PlaceEmbedded(const vcl::Control& host);

 private:
  void Build(vcl::Control& control, QWidget* parentWidget);
  void OnFocusChanged(QWidget* old, QWidget* now);
  vcl::Control* ControlAt(QWidget* widget) const;

  vcl::Form& form_;
  QPalette base_;
  QPointer<QWidget> window_;
  std::vector<std::unique_ptr<Mirror>> mirrors_;
  std::unordered_map<const vcl::Control*, Mirror*> mirrorOf_;
  std::unordered_map<const QWidget*, vcl::Control*> controlOf_;
  std::unordered_multimap<const vcl::Control*, QPointer<QWidget>> embedded_;
  std::unordered_map<vcl::Timer*, QPointer<QTimer>> timers_;
  QMetaObject::Connection focusConnection_;
  bool showingFocus_ = false;
  int following_ = 0;
};

}  // namespace qtview
