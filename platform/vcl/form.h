#pragma once
// The window model: the top of a control tree, and the keeper of its keyboard focus.
//
// Focus rule the window code relies on: when the focus moves to another control of the same
// window, OnExit fires for the control left and then for every container it leaves,
// innermost first, up to (not including) the container that holds both; then OnEnter for
// the containers entered, outermost first, and for the new control. While the exit
// handlers run, the new control already has the focus (Focused(), FocusedControl()), so a
// handler can tell where the user went. A handler that moves the focus meanwhile
// (typically an OnExit that brings the user back to a bad value) ends the move where it
// puts the focus. A message box or the window losing activation is not a focus move:
// nothing fires.

#include <string>

#include "platform/vcl/control.h"

namespace vcl {

enum class WindowState { kNormal, kMinimized, kMaximized };

class Form : public Control {
 public:
  explicit Form(std::string name);
  const char* ClassName() const override { return "TForm"; }
  Form* AsForm() override { return this; }

  Control* FocusedControl() const { return focused_; }
  // A focus move is under way (its exit or enter handlers are running).
  bool FocusMoving() const { return moving_; }
  // Moves the focus (nullptr: no control has it). False when the target cannot take it
  // (disabled, hidden, not in this window, not a focus-taking control) or when a handler
  // brought the focus back to where it was.
  bool FocusControl(Control* target);

  WindowState State() const { return state_; }
  void SetState(WindowState state);

  // A control leaves the window or is destroyed: the focus forgets it without events.
  void ForgetControl(Control& control);

 private:
  Control* focused_ = nullptr;
  bool moving_ = false;
  bool redirected_ = false;
  Control* redirect_ = nullptr;
  WindowState state_ = WindowState::kNormal;
};

}  // namespace vcl
