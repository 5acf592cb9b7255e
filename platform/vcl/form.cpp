#include "platform/vcl/form.h"

#include <vector>

namespace vcl {
namespace {

// Compares addresses only: `ancestor` may be a control that went away.
bool IsWithin(const Control* ancestor, const Control* control) {
  for (const Control* c = control; c != nullptr; c = c->Parent()) {
    if (c == ancestor) return true;
  }
  return false;
}

}  // namespace

Form::Form(std::string name) : Control(std::move(name)) {}

bool Form::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(*this, canClose);
  if (!canClose) return false;
  OnClose(*this);
  return true;
}

bool Form::FocusControl(Control* target) {
  if (target != nullptr &&
      (!Contains(target) || !target->TakesFocus() || !target->Usable() || target == this)) {
    return false;
  }
  if (moving_) {
    // A handler of the move in progress sends the focus elsewhere.
    redirected_ = true;
    redirect_ = target;
    return true;
  }
  if (target == focused_) return true;

  // The lowest container of `from` (itself included) that holds `to`; the window for none.
  const auto commonContainer = [this](Control* from, Control* to) -> Control* {
    for (Control* c = from; c != nullptr && c != this; c = c->Parent()) {
      if (to != nullptr && c->Contains(to)) return c;
    }
    return this;
  };

  moving_ = true;
  requested_ = target;
  left_ = focused_;
  exiting_ = left_;
  common_ = commonContainer(left_, target);
  // The control that receives the focus has it already while the exit handlers of what is
  // left run (a handler can tell where the user went).
  focused_ = target;
  bool broughtBack = false;
  while (exiting_ != nullptr && exiting_ != common_) {
    Control* const c = exiting_;
    c->OnExit(*c);
    if (exiting_ == c) c->Leaving();
    if (redirected_) {
      redirected_ = false;
      focused_ = redirect_;
      if (focused_ != nullptr && focused_ == left_) {
        broughtBack = true;
        break;
      }
      if (exiting_ == c) common_ = commonContainer(c->Parent(), focused_);
    }
    if (exiting_ != c) break;  // it went away: the chain ends with it
    exiting_ = c->Parent();
  }
  if (!broughtBack) {
    // OnEnter from just below the common container down to the control that has the focus.
    std::vector<Control*> entered;
    for (Control* e = focused_; e != nullptr && e != common_ && e != this; e = e->Parent()) {
      entered.push_back(e);
    }
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
      if (!IsWithin(*it, focused_)) break;  // it or the focused control went away
      (*it)->OnEnter(**it);
    }
  }
  const bool reached = requested_ == target && !broughtBack;
  moving_ = false;
  requested_ = left_ = exiting_ = common_ = nullptr;
  // Brought back: the focus stays; the view must show it there again.
  Notify(Change::kFocus);
  if (broughtBack) return false;
  if (redirected_) {
    redirected_ = false;
    return FocusControl(redirect_);
  }
  return reached;
}

void Form::SetState(WindowState state) {
  if (state == state_) return;
  state_ = state;
  Notify(Change::kBounds);
}

void Form::DefocusControl(Control& control) {
  if (focused_ != nullptr && control.Contains(focused_)) FocusControl(nullptr);
}

void Form::ForgetControl(Control& control) {
  const auto forget = [&control](Control*& watched) {
    if (watched != nullptr && control.Contains(watched)) watched = nullptr;
  };
  if (focused_ != nullptr && control.Contains(focused_)) {
    focused_ = nullptr;
    // A move whose target went away takes the focus to the window.
    if (moving_)
      common_ = this;
    else
      Notify(Change::kFocus);
  }
  forget(redirect_);
  forget(requested_);
  forget(left_);
  forget(exiting_);
  forget(common_);
}

}  // namespace vcl
