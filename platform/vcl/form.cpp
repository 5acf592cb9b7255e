#include "platform/vcl/form.h"

#include <vector>

namespace vcl {

Form::Form(std::string name) : Control(std::move(name)) {}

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

  moving_ = true;
  Control* const left = focused_;
  // The control that receives the focus has it already while the exit handlers of what is
  // left run (a handler can tell where the user went).
  focused_ = target;
  Control* c = left;
  while (c != nullptr && c != this && !c->Contains(target)) {
    c->OnExit(*c);
    c->Leaving();
    if (redirected_) {
      redirected_ = false;
      target = redirect_;
      focused_ = target;
      if (target == left) {
        // Brought back: the focus stays; the view must show it there again.
        moving_ = false;
        Notify(Change::kFocus);
        return false;
      }
    }
    c = c->Parent();
  }
  focused_ = target;
  // OnEnter from just below the common container down to the new control.
  std::vector<Control*> entered;
  for (Control* e = target; e != nullptr && e != c && e != this; e = e->Parent()) {
    entered.push_back(e);
  }
  for (auto it = entered.rbegin(); it != entered.rend(); ++it) (*it)->OnEnter(**it);
  moving_ = false;
  Notify(Change::kFocus);
  if (redirected_) {
    redirected_ = false;
    return FocusControl(redirect_);
  }
  return true;
}

void Form::SetState(WindowState state) {
  if (state == state_) return;
  state_ = state;
  Notify(Change::kBounds);
}

void Form::ForgetControl(Control& control) {
  if (focused_ != nullptr && control.Contains(focused_)) {
    focused_ = nullptr;
    Notify(Change::kFocus);
  }
  if (redirect_ != nullptr && control.Contains(redirect_)) redirect_ = nullptr;
}

}  // namespace vcl
