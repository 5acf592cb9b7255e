#pragma once
// Text entry controls: edit, memo, spin edit.
//
// Event rules the window code relies on: setting an edit's text, in code or by typing, fires
// OnChange only when the text really changes. A spin edit is an edit holding an integer:
// setting its value in code writes the value clamped into the range as text (OnChange when
// the text changes); the text the user types stays as typed until the control is left,
// then, after its OnExit, it is put back into the range.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/control.h"

namespace vcl {

class Edit : public Control {
 public:
  explicit Edit(std::string name);
  const char* ClassName() const override { return "TEdit"; }
  bool TakesFocus() const override { return true; }

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  // Typing, from the view. The same rule as SetText; ignored when read-only.
  void UserSetText(std::string text);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // The selected part of the text, in characters; setting the text leaves nothing selected.
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  void SetSelection(int start, int length);
  // Selects the whole text (an edit that brings the user back to a bad value does this).
  void SelectAll();

 protected:
  // Called after the text changed, before OnChange.
  virtual void TextChanged() {}

 private:
  std::string text_;
  bool readOnly_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
};

// Multi-line text kept as a list of lines.
class Memo : public Control {
 public:
  explicit Memo(std::string name);
  const char* ClassName() const override { return "TMemo"; }
  bool TakesFocus() const override { return true; }

  const std::vector<std::string>& Lines() const { return lines_; }
  // Appends a text; line breaks in it (CR LF, LF or CR) start new lines.
  void AddLine(std::string_view text);
  void Clear();
  // All lines joined with "\n".
  std::string Text() const;
  void SetText(std::string_view text);
  void UserSetText(std::string_view text);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

 private:
  void Changed();

  std::vector<std::string> lines_;
  bool readOnly_ = false;
};

class SpinEdit : public Edit {
 public:
  explicit SpinEdit(std::string name);
  const char* ClassName() const override { return "TSpinEdit"; }

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  // The range; with min = max the value has no limits. A number outside the new range is
  // put into it as a value set in code (OnChange when the text changes).
  void SetRange(int min, int max);
  int Increment() const { return increment_; }
  void SetIncrement(int increment) { increment_ = increment; }

  // The text as an integer, clamped into the range; the minimum when the text is not one.
  int Value() const;
  // Writes the value, clamped, as text (OnChange when the text changes).
  void SetValue(int value);
  // The arrow keys or buttons: one increment up (+1) or down (-1).
  void UserStep(int direction);

  // Clamps an integer into the range.
  int CheckValue(int value) const;

 protected:
  void Leaving() override;

 private:
  // The text as a whole number (blanks and a "+" allowed), or nothing.
  std::optional<long long> TextNumber() const;

  int min_ = 0;
  int max_ = 0;
  int increment_ = 1;
};

}  // namespace vcl
