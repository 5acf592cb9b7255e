#pragma once
// The window model: the top of a control tree, and the keeper of its keyboard focus.
//
// Focus rules the window code relies on:
// - When the focus moves to another control of the same window, OnExit fires for the
//   control left and then for every container it leaves, innermost first, up to (not
//   including) the container that holds both; then OnEnter for the containers entered,
//   outermost first, and for the new control. While the exit handlers run, the new control
//   already has the focus (Focused(), FocusedControl()), so a handler can tell where the user
//   went. A handler that moves the focus meanwhile (typically an OnExit that brings the user
//   back to a bad value) ends the move where it puts the focus.
// - A message box or the window losing activation is not a focus move: nothing fires.
// - Code that hides or disables the focused control, or a container of it, or shows another
//   page over it, takes the focus to the window itself: OnExit fires for the control and
//   every container up to the window, innermost first, nothing is entered, and no control
//   has the focus afterwards. The exit handlers already see the control hidden or disabled,
//   so they cannot bring the focus back to it. The Qt view follows the model here and
//   reports nothing of Qt's own focus shuffle.
// - A control that leaves the window or is destroyed loses the focus without events. When
//   that happens inside an exit or enter handler, the chain stops at that control (nothing
//   more fires for it or its containers) and the focus never points at a destroyed control:
//   a destroyed target leaves no control focused.

#include <functional>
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
  // Moves the focus (nullptr: to the window itself). False when the target cannot take it
  // (disabled, hidden, not in this window, not a focus-taking control), when a handler
  // brought the focus back to where it was, or when a handler destroyed the target.
  bool FocusControl(Control* target);

  WindowState State() const { return state_; }
  void SetState(WindowState state);

  // Closing asked for by the user (the window's close box) or by code: OnCloseQuery may
  // keep the window open by clearing canClose; otherwise OnClose runs. True when the
  // window may go (it is hidden, never destroyed, by the view).
  std::function<void(Component& sender, bool& canClose)> OnCloseQuery;
  NotifyEvent OnClose;
  bool Close();

  // Code made `control` unable to hold the focus (hidden, disabled, its page put away): when
  // the focus is inside it, the focus goes to the window with the exit chain.
  void DefocusControl(Control& control);
  // A control leaves the window or is destroyed: the focus forgets it without events.
  void ForgetControl(Control& control);

 private:
  Control* focused_ = nullptr;
  bool moving_ = false;
  bool redirected_ = false;
  Control* redirect_ = nullptr;
  // What a move in progress holds on to; ForgetControl clears what goes away.
  Control* requested_ = nullptr;  // the control the move was asked for
  Control* left_ = nullptr;       // the control the move started from
  Control* exiting_ = nullptr;    // the control whose exit handlers run
  Control* common_ = nullptr;     // the container that holds both ends (the window at most)
  WindowState state_ = WindowState::kNormal;
};

}  // namespace vcl
