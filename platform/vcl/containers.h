#pragma once
// Passive controls and containers: label, panel, group box, scroll box, splitter, bevel,
// progress bar. They raise no events of their own beyond the common ones (OnResize,
// OnEnter/OnExit of containers).

#include <string>

#include "platform/vcl/control.h"

namespace vcl {

enum class TextAlign { kLeftJustify, kRightJustify, kCenter };

class Label : public Control {
 public:
  explicit Label(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TLabel"; }
  // Where the caption stands in the label's width.
  TextAlign Alignment() const { return alignment_; }
  void SetAlignment(TextAlign alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Notify(Change::kCaption);
  }

 private:
  TextAlign alignment_ = TextAlign::kLeftJustify;
};

class Panel : public Control {
 public:
  explicit Panel(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TPanel"; }
};

class GroupBox : public Control {
 public:
  explicit GroupBox(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TGroupBox"; }
};

class ScrollBox : public Control {
 public:
  explicit ScrollBox(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TScrollBox"; }
};

// A bar that the user drags to resize the aligned control before it.
class Splitter : public Control {
 public:
  explicit Splitter(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TSplitter"; }
  // The user dragged the bar by `delta` pixels: the neighbour aligned on the same side
  // (left of a left-aligned splitter, above a top-aligned one...) grows by it, not below
  // `MinSize`.
  void UserDrag(int delta);
  int MinSize() const { return minSize_; }
  void SetMinSize(int size) { minSize_ = size; }

 private:
  int minSize_ = 30;
};

class Bevel : public Control {
 public:
  explicit Bevel(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TBevel"; }
};

class ProgressBar : public Control {
 public:
  explicit ProgressBar(std::string name) : Control(std::move(name)) {}
  const char* ClassName() const override { return "TProgressBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  // Clamped into the range.
  void SetPosition(int position);

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

}  // namespace vcl
