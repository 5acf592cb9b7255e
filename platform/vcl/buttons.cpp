/*
 * Holds the click and state rules of the buttons. User clicks act only when Usable. Setters return
 * early when nothing changes and call Notify before any OnClick. Radio buttons exclude each other
 * through a shared group list or, without a group, through the group-less radio buttons of the
 * same parent.
 */
#include "platform/vcl/buttons.h"

#include <algorithm>

namespace vcl {

void Button::UserClick() {
  if (Usable()) OnClick(*this);
}

void SpeedButton::SetDown(bool down) {
  if (down == down_) return;
  down_ = down;
  Notify(Change::kDown);
}

void SpeedButton::UserClick() {
  if (!Usable()) return;
  // The toggle flips before OnClick, so the handler already sees the new Down.
  if (toggle_) SetDown(!down_);
  OnClick(*this);
}

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Notify(Change::kChecked);
  OnClick(*this);
}

void CheckBox::UserClick() {
  if (Usable()) SetChecked(!checked_);
}

RadioButtonGroup::~RadioButtonGroup() {
  // Clears each member's back pointer, so a button that outlives the group never erases itself
  // from a destroyed list.
  for (RadioButton* b : buttons_) b->group_ = nullptr;
}

RadioButton* RadioButtonGroup::Checked() const {
  for (RadioButton* b : buttons_) {
    if (b->Checked()) return b;
  }
  return nullptr;
}

RadioButton::~RadioButton() { SetGroup(nullptr); }

void RadioButton::SetGroup(RadioButtonGroup* group) {
  if (group == group_) return;
  if (group_ != nullptr) std::erase(group_->buttons_, this);
  group_ = group;
  if (group_ != nullptr) group_->buttons_.push_back(this);
}

std::vector<RadioButton*> RadioButton::Siblings() const {
  std::vector<RadioButton*> list;
  if (group_ != nullptr) {
    for (RadioButton* b : group_->buttons_) {
      if (b != this) list.push_back(b);
    }
  } else if (Parent() != nullptr) {
    for (Control* c : Parent()->Children()) {
      auto* b = dynamic_cast<RadioButton*>(c);
      if (b != nullptr && b != this && b->group_ == nullptr) list.push_back(b);
    }
  }
  return list;
}

void RadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Notify(Change::kChecked);
  if (!checked) return;
  for (RadioButton* b : Siblings()) {
    // Siblings are cleared directly rather than through SetChecked, so they fire no OnClick and
    // cause no further unchecking.
    if (b->checked_) {
      b->checked_ = false;
      b->Notify(Change::kChecked);
    }
  }
  OnClick(*this);
}

void RadioButton::UserClick() {
  if (Usable()) SetChecked(true);
}

}  // namespace vcl
