/*
 * Implements the two controls here that do more than hold state. A splitter drag resizes the
 * visible sibling with the same alignment whose edge meets the bar, never below the minimum size.
 * A progress bar keeps its position clamped inside its range.
 */
#include "platform/vcl/containers.h"

#include <algorithm>

namespace vcl {

void Splitter::UserDrag(int delta) {
  Control* parent = Parent();
  // An unaligned or client-filling splitter has no side to resize.
  if (parent == nullptr || delta == 0 || GetAlign() == Align::kNone ||
      GetAlign() == Align::kClient) {
    return;
  }
  // The neighbour: the control of the same alignment that touches the splitter's near side.
  Control* neighbour = nullptr;
  for (Control* c : parent->Children()) {
    if (c == this || c->GetAlign() != GetAlign() || !c->Visible()) continue;
    // Contact must be exact to the pixel, and the last match in child order wins.
    const bool touches = (GetAlign() == Align::kLeft && c->Left() + c->Width() == Left()) ||
                         (GetAlign() == Align::kRight && c->Left() == Left() + Width()) ||
                         (GetAlign() == Align::kTop && c->Top() + c->Height() == Top()) ||
                         (GetAlign() == Align::kBottom && c->Top() == Top() + Height());
    if (touches) neighbour = c;
  }
  if (neighbour == nullptr) return;
  switch (GetAlign()) {
    case Align::kLeft:
      // Example: width 120, delta -100, minimum 30 gives 30. SetWidth makes the parent lay out its
      // aligned children again.
      neighbour->SetWidth(std::max(neighbour->Width() + delta, minSize_));
      break;
    case Align::kRight:
      // For right or bottom splitters the neighbour lies past the bar, so a positive delta shrinks
      // it.
      neighbour->SetWidth(std::max(neighbour->Width() - delta, minSize_));
      break;
    case Align::kTop:
      neighbour->SetHeight(std::max(neighbour->Height() + delta, minSize_));
      break;
    case Align::kBottom:
      neighbour->SetHeight(std::max(neighbour->Height() - delta, minSize_));
      break;
    default:
      break;
  }
}

void ProgressBar::SetRange(int min, int max) {
  if (max < min) max = min;
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  Notify(Change::kRange);
  // Re-applying the stored position clamps it into the new range. Example: position 80, then
  // SetRange(0, 50), gives 50.
  SetPosition(position_);
}

void ProgressBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  Notify(Change::kPosition);
}

}  // namespace vcl
