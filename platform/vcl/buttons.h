#pragma once
// Buttons and switches.
//
// Event rules the window code relies on:
// - button: a click fires OnClick; Click() in code does the same.
// - speed button: takes no focus (clicking it fires no OnExit anywhere). A toggle speed
//   button stays down until clicked again; setting it down in code fires nothing.
// - check box: any change of Checked, in code or by the user, fires OnClick.
// - radio button: becoming checked, in code or by the user, fires its OnClick; the sibling
//   that unchecks fires nothing; setting the state it already has fires nothing.

#include <string>
#include <vector>

#include "platform/vcl/control.h"

namespace vcl {

class Button : public Control {
 public:
  explicit Button(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TButton"; }
  bool TakesFocus() const override { return true; }
  // A click in code: fires OnClick.
  void Click() { OnClick(*this); }
  // The user's click (the view focuses the button first): fires OnClick when usable.
  void UserClick();
};

class SpeedButton : public Control {
 public:
  explicit SpeedButton(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TSpeedButton"; }

  bool Toggle() const { return toggle_; }
  void SetToggle(bool toggle) { toggle_ = toggle; }
  bool Down() const { return down_; }
  // Fires nothing.
  void SetDown(bool down);
  void Click() { OnClick(*this); }
  // The user's click: a toggle button flips Down, then OnClick fires.
  void UserClick();

 private:
  bool toggle_ = false;
  bool down_ = false;
};

class CheckBox : public Control {
 public:
  explicit CheckBox(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TCheckBox"; }
  bool TakesFocus() const override { return true; }

  bool Checked() const { return checked_; }
  // Fires OnClick when the state changes.
  void SetChecked(bool checked);
  void UserClick();

 private:
  bool checked_ = false;
};

class RadioButton;

// The radio buttons that exclude each other. Radio buttons without a group exclude the
// other group-less radio buttons of the same parent, as the window code expects.
class RadioButtonGroup {
 public:
  RadioButtonGroup() = default;
  RadioButtonGroup(const RadioButtonGroup&) = delete;
  RadioButtonGroup& operator=(const RadioButtonGroup&) = delete;
  ~RadioButtonGroup();

  const std::vector<RadioButton*>& Buttons() const { return buttons_; }
  // The checked button, or nullptr.
  RadioButton* Checked() const;

 private:
  friend class RadioButton;
  std::vector<RadioButton*> buttons_;
};

class RadioButton : public Control {
 public:
  explicit RadioButton(std::string name) : Control(std::move(name)) {}
  ~RadioButton() override;
  const char* ClassName() const override { return "TRadioButton"; }
  bool TakesFocus() const override { return true; }

  void SetGroup(RadioButtonGroup* group);
  RadioButtonGroup* Group() const { return group_; }

  bool Checked() const { return checked_; }
  // Becoming checked unchecks the others of the group (silently) and fires OnClick;
  // unchecking fires nothing.
  void SetChecked(bool checked);
  void UserClick();

 private:
  friend class RadioButtonGroup;
  std::vector<RadioButton*> Siblings() const;

  RadioButtonGroup* group_ = nullptr;
  bool checked_ = false;
};

}  // namespace vcl
