/*
 * Keeps the control tree, the property setters and the docking layout of the base model. Each
 * setter compares, stores and then calls Notify, so the view mirrors only real changes. Parent and
 * child links are kept on both sides and are cut on destruction, since the tree owns nothing. A
 * change to size, visibility or alignment makes the parent run Realign. Hiding or disabling ends
 * with GiveUpFocus, which hands the focus to the form.
 */
#include "platform/vcl/control.h"

#include <algorithm>

#include "platform/vcl/form.h"

namespace vcl {

Control::Control(std::string name) : Component(std::move(name)) {}

Control::~Control() {
  // The view is unhooked first. The form is found while parent_ still leads to it. Children are
  // orphaned, not destroyed.
  if (view_ != nullptr) view_->ModelDestroyed(*this);
  if (Form* form = ParentForm()) form->ForgetControl(*this);
  if (parent_ != nullptr) std::erase(parent_->children_, this);
  for (Control* child : children_) child->parent_ = nullptr;
}

void Control::SetParent(Control* parent) {
  if (parent == this) return;
  if (parent_ != nullptr) {
    // The form must forget the control before the link is cut, because ParentForm walks up through
    // parent_.
    if (Form* form = ParentForm()) form->ForgetControl(*this);
    std::erase(parent_->children_, this);
    parent_->Notify(Change::kChildren);
  }
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->children_.push_back(this);
    parent_->Notify(Change::kChildren);
    // Only aligned controls affect the parent's layout.
    if (align_ != Align::kNone) parent_->Realign();
  }
}

bool Control::Contains(const Control* other) const {
  // The walk starts at other itself, so a control contains itself.
  for (const Control* c = other; c != nullptr; c = c->parent_) {
    if (c == this) return true;
  }
  return false;
}

Form* Control::ParentForm() {
  Control* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  // Only a root that is a form counts.
  return root->AsForm();
}

void Control::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(Change::kCaption);
}

void Control::SetHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  Notify(Change::kHint);
}

void Control::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Notify(Change::kColor);
}

void Control::SetFontColor(TColor color) {
  if (color == fontColor_) return;
  fontColor_ = color;
  Notify(Change::kFontColor);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(Change::kEnabled);
  // This goes last because exit handlers run by the form may destroy this control.
  if (!enabled) GiveUpFocus();
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Change::kVisible);
  if (parent_ != nullptr && align_ != Align::kNone) parent_->Realign();
  if (!visible) GiveUpFocus();
}

void Control::GiveUpFocus() {
  // Last in its caller: an exit handler may destroy this control.
  if (Form* form = ParentForm()) form->DefocusControl(*this);
}

bool Control::Showing() const {
  if (!visible_) return false;
  if (parent_ == nullptr) return true;
  // A parent such as a page control can hide a visible child, and so can any hidden ancestor.
  return parent_->ShowsChild(*this) && parent_->Showing();
}

bool Control::Usable() const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return Showing();
}

bool Control::Focused() const {
  Form* form = const_cast<Control*>(this)->ParentForm();
  return form != nullptr && form->FocusedControl() == this;
}

bool Control::SetFocus() {
  Form* form = ParentForm();
  return form != nullptr && form->FocusControl(this);
}

void Control::SetBounds(int left, int top, int width, int height) {
  // Negative sizes become zero. A pure move notifies kBounds but skips OnResize and child layout.
  width = std::max(width, 0);
  height = std::max(height, 0);
  const Rect bounds{left, top, width, height};
  if (bounds == bounds_) return;
  const bool sizeChanged = width != bounds_.width || height != bounds_.height;
  bounds_ = bounds;
  Notify(Change::kBounds);
  if (sizeChanged) SizeChanged();
  // When Realign's own SetBounds calls land here, the realigning_ flag makes this nested Realign
  // return at once.
  if (parent_ != nullptr && align_ != Align::kNone) parent_->Realign();
}

int Control::ClientWidth() const {
  // Insets larger than the bounds give zero, never a negative size.
  return std::max(bounds_.width - insets_.left - insets_.right, 0);
}

int Control::ClientHeight() const {
  return std::max(bounds_.height - insets_.top - insets_.bottom, 0);
}

Rect Control::ClientRect() const {
  return {insets_.left, insets_.top, ClientWidth(), ClientHeight()};
}

void Control::SetClientInsets(int left, int top, int right, int bottom) {
  const Insets insets{left, top, right, bottom};
  if (insets == insets_) return;
  const int oldWidth = ClientWidth();
  const int oldHeight = ClientHeight();
  insets_ = insets;
  // Insets that shift the client area without resizing it trigger no OnResize and no relayout.
  if (ClientWidth() != oldWidth || ClientHeight() != oldHeight) SizeChanged();
}

// Example: bounds 200 wide, left inset 2, reported client width 181 gives a right inset of 200 - 2
// - 181 = 17.
void Control::ViewClientSizeChanged(int clientWidth, int clientHeight) {
  // Whatever the view takes beyond the client area counts as border on the right and the
  // bottom (scroll bars), beside the left and top insets already known.
  SetClientInsets(insets_.left, insets_.top, bounds_.width - insets_.left - clientWidth,
                  bounds_.height - insets_.top - clientHeight);
}

void Control::SetAlign(Align align) {
  if (align == align_) return;
  align_ = align;
  if (parent_ != nullptr) parent_->Realign();
}

void Control::Notify(Change change) {
  if (view_ != nullptr) view_->ModelChanged(*this, change);
}

void Control::SizeChanged() {
  // OnResize runs before the children are docked again, so it sees the old child layout.
  OnResize(*this);
  Realign();
}

void Control::Realign() {
  if (realigning_) return;
  realigning_ = true;
  const Rect area = ClientRect();
  int left = area.left;
  int top = area.top;
  int right = area.left + area.width;
  int bottom = area.top + area.height;
  // Hidden children are left out, take no room and keep their bounds.
  auto collect = [this](Align align) {
    std::vector<Control*> list;
    for (Control* c : children_) {
      if (c->align_ == align && c->visible_) list.push_back(c);
    }
    return list;
  };
  std::vector<Control*> list = collect(Align::kTop);
  // The current position sets the stacking order, and stable_sort keeps child order for ties.
  // Example: top panels 40 and 20 high land at 0 and 40, leaving top = 60.
  std::stable_sort(list.begin(), list.end(),
                   [](const Control* a, const Control* b) { return a->Top() < b->Top(); });
  for (Control* c : list) {
    c->SetBounds(left, top, right - left, c->Height());
    top += c->Height();
  }
  list = collect(Align::kBottom);
  // The control with the lowest bottom edge docks first, against the bottom.
  std::stable_sort(list.begin(), list.end(), [](const Control* a, const Control* b) {
    return a->Top() + a->Height() > b->Top() + b->Height();
  });
  for (Control* c : list) {
    c->SetBounds(left, bottom - c->Height(), right - left, c->Height());
    bottom -= c->Height();
  }
  list = collect(Align::kLeft);
  std::stable_sort(list.begin(), list.end(),
                   [](const Control* a, const Control* b) { return a->Left() < b->Left(); });
  for (Control* c : list) {
    // Side controls get only the height left between the top and bottom bands, or zero if the
    // bands overlap.
    c->SetBounds(left, top, c->Width(), std::max(bottom - top, 0));
    left += c->Width();
  }
  list = collect(Align::kRight);
  std::stable_sort(list.begin(), list.end(), [](const Control* a, const Control* b) {
    return a->Left() + a->Width() > b->Left() + b->Width();
  });
  for (Control* c : list) {
    c->SetBounds(right - c->Width(), top, c->Width(), std::max(bottom - top, 0));
    right -= c->Width();
  }
  for (Control* c : collect(Align::kClient)) {
    // Every client-aligned child gets the same remaining rectangle, so several would overlap.
    c->SetBounds(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
  }
  realigning_ = false;
}

}  // namespace vcl
