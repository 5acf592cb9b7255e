#pragma once
// Small helpers that place the window's controls the way a form designer would: a control
// at a rectangle of its parent, a control docked to a side, and rows of caption, field and
// unit inside a group.

#include <algorithm>
#include <initializer_list>
#include <string>

#include "platform/vcl/vcl.h"

namespace wb::layout {

inline constexpr int kRow = 26;       // pitch of the rows in a group
inline constexpr int kFieldH = 22;    // edits, spin edits, combo boxes
inline constexpr int kCheckH = 20;    // check and radio buttons
inline constexpr int kLabelDy = 4;    // a label's offset from its row's top
inline constexpr int kGroupTop = 20;  // first row below a group's title
inline constexpr int kPad = 8;

// A group follows its column down to a minimum width (the box scrolls below it).
inline int ColumnWidth(const vcl::Control& box, int minimum) {
  return box.ClientWidth() > minimum ? box.ClientWidth() : minimum;
}

inline void Put(vcl::Control& control, vcl::Control& parent, int left, int top, int width,
                int height) {
  control.SetParent(&parent);
  control.SetBounds(left, top, width, height);
}

// Docks a control to a side of its parent, inside the controls docked to that side before
// it; `extent` is the width (left, right) or the height (top, bottom) it keeps.
inline void Dock(vcl::Control& control, vcl::Control& parent, vcl::Align align, int extent = 0) {
  // Docked controls line up by position: start beyond (inside) those already there.
  int inner = align == vcl::Align::kBottom || align == vcl::Align::kRight ? 100000 : -100000;
  for (const vcl::Control* c : parent.Children()) {
    if (c->GetAlign() != align) continue;
    if (align == vcl::Align::kTop) inner = std::max(inner, c->Top() + c->Height());
    if (align == vcl::Align::kBottom) inner = std::min(inner, c->Top() - extent);
    if (align == vcl::Align::kLeft) inner = std::max(inner, c->Left() + c->Width());
    if (align == vcl::Align::kRight) inner = std::min(inner, c->Left() - extent);
  }
  control.SetParent(&parent);
  if (align == vcl::Align::kLeft || align == vcl::Align::kRight) {
    control.SetBounds(inner, 0, extent, 0);
  } else if (align == vcl::Align::kTop || align == vcl::Align::kBottom) {
    control.SetBounds(0, inner, 0, extent);
  }
  control.SetAlign(align);
}

// A page of two columns: the left panel takes half of what the splitter leaves.
inline void SplitInHalves(const vcl::Control& page, const vcl::Control& splitter,
                          vcl::Control& leftPanel) {
  leftPanel.SetWidth((page.ClientWidth() - splitter.Width()) / 2);
}

// The left column of such a page: a bevel around a scroll box, both following the panel.
inline void FitLeftColumn(const vcl::Control& panel, vcl::Control& bevel, vcl::Control& box) {
  const int w = panel.ClientWidth();
  const int h = panel.ClientHeight();
  bevel.SetBounds(0, 2, w - 3, h - 4);
  box.SetBounds(4, 4, w - 12, h - 10);
}

// A resize rule of a group of controls: the control whose resize runs it, and the rule.
template <class Group>
struct ResizeRule {
  vcl::Control& control;
  void (Group::*rule)(vcl::Component&);
};

// Hooks each rule onto its control's resize.
template <class Group>
void HookResizes(Group& group, std::initializer_list<ResizeRule<Group>> rules) {
  for (const ResizeRule<Group>& r : rules) {
    r.control.OnResize.Add([&group, h = r.rule](vcl::Component& s) { (group.*h)(s); });
  }
}

inline void Titled(vcl::Control& control, std::string caption, std::string hint = {}) {
  control.SetCaption(std::move(caption));
  if (!hint.empty()) control.SetHint(std::move(hint));
}

// Rows top-down inside a parent: captions at `captionLeft`, fields at `fieldLeft`, units right
// after the field.
class Rows {
 public:
  Rows(vcl::Control& parent, int top, int fieldLeft, int fieldWidth, int captionLeft = kPad)
      : parent_(parent),
        top_(top),
        fieldLeft_(fieldLeft),
        fieldWidth_(fieldWidth),
        captionLeft_(captionLeft) {}

  int Top() const { return top_; }
  void Skip(int pixels) { top_ += pixels; }

  // Caption, field and unit on one row; `unitWidth` 0 leaves the unit out.
  Rows& Field(vcl::Label* caption, std::string text, vcl::Control& field,
              vcl::Label* unit = nullptr, std::string unitText = {}, int unitWidth = 70) {
    if (caption != nullptr) {
      Put(*caption, parent_, captionLeft_, top_ + kLabelDy, fieldLeft_ - captionLeft_ - 4, 16);
      caption->SetCaption(std::move(text));
    }
    Put(field, parent_, fieldLeft_, top_, fieldWidth_, kFieldH);
    if (unit != nullptr) {
      Put(*unit, parent_, fieldLeft_ + fieldWidth_ + 4, top_ + kLabelDy, unitWidth, 16);
      unit->SetCaption(std::move(unitText));
    }
    top_ += kRow;
    return *this;
  }

  // A control across the row from `left`.
  Rows& Line(vcl::Control& control, int left, int width, int height = kCheckH) {
    Put(control, parent_, left, top_ + (kRow - height) / 2 - 1, width, height);
    top_ += kRow;
    return *this;
  }

 private:
  vcl::Control& parent_;
  int top_;
  int fieldLeft_;
  int fieldWidth_;
  int captionLeft_;
};

}  // namespace wb::layout
