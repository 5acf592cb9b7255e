/*
 * Implements the text controls. An edit holds one string and a selection counted in UTF-8
 * characters, and a memo stores lines split at any line break. A spin edit reads its integer from
 * the edit text. Setters in code fire OnChange only on a real change. The User entry points first
 * reject read-only or unusable controls, then use the same setters. The spin edit stores no value
 * of its own: Value parses and clamps the text each time, and SetValue writes it back as text.
 */
#include "platform/vcl/edits.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace vcl {

// ---- Edit ------------------------------------------------------------------------------------

Edit::Edit(std::string name) : Control(std::move(name)) { SetColor(clWindow); }

namespace {

// Characters (UTF-8 code points) of a text.
int CharacterCount(std::string_view text) {
  int n = 0;
  for (const char c : text) {
    // Only bytes other than 10xxxxxx continuation bytes are counted, so a two-byte "é" counts as
    // one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

void Edit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // The selection is reset before Notify, so the view never gets an old selection beyond the new
  // text.
  selStart_ = 0;
  selLength_ = 0;
  Notify(Change::kText);
  // Subclasses react in TextChanged before the OnChange handlers run.
  TextChanged();
  OnChange(*this);
}

void Edit::UserSetText(std::string text) {
  if (readOnly_ || !Usable()) return;
  SetText(std::move(text));
}

void Edit::SetSelection(int start, int length) {
  const int count = CharacterCount(text_);
  start = std::clamp(start, 0, count);
  // Example: in 5 characters, SetSelection(3, 10) gives start 3 and length 2.
  length = std::clamp(length, 0, count - start);
  selStart_ = start;
  selLength_ = length;
  Notify(Change::kSelection);
}

void Edit::SelectAll() { SetSelection(0, CharacterCount(text_)); }

void Edit::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  Notify(Change::kReadOnly);
}

// ---- Memo ------------------------------------------------------------------------------------

namespace {

void SplitLines(std::string_view text, std::vector<std::string>& out) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out.emplace_back(text.substr(start, i - start));
      // CR LF is one break. A trailing break still adds a final empty line: "a\n" gives "a" and
      // "".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  out.emplace_back(text.substr(start));
}

}  // namespace

Memo::Memo(std::string name) : Control(std::move(name)) { SetColor(clWindow); }

void Memo::AddLine(std::string_view text) {
  SplitLines(text, lines_);
  Changed();
}

void Memo::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  Changed();
}

std::string Memo::Text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += lines_[i];
  }
  return out;
}

void Memo::SetText(std::string_view text) {
  std::vector<std::string> lines;
  // An empty text gives no lines rather than one empty line, so SetText("") matches Clear.
  if (!text.empty()) SplitLines(text, lines);
  // Texts that differ only in break style (CR LF or LF) give equal lists, so no OnChange fires.
  if (lines == lines_) return;
  lines_ = std::move(lines);
  Changed();
}

void Memo::UserSetText(std::string_view text) {
  if (readOnly_ || !Usable()) return;
  SetText(text);
}

void Memo::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  Notify(Change::kReadOnly);
}

void Memo::Changed() {
  Notify(Change::kText);
  OnChange(*this);
}

// ---- SpinEdit --------------------------------------------------------------------------------

SpinEdit::SpinEdit(std::string name) : Edit(std::move(name)) { Edit::SetText("0"); }

void SpinEdit::Leaving() {
  // A typed number outside the range is put back into it when the control is left, after
  // its OnExit; a text that is no number stays as typed.
  const std::string& text = Text();
  long long typed = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), typed);
  // Only a text that from_chars parses completely is rewritten. Example: "150" with range 0..100
  // becomes "100" and fires OnChange.
  if (r.ec == std::errc() && r.ptr == text.data() + text.size()) SetValue(Value());
}

void SpinEdit::SetRange(int min, int max) {
  // SetRange(10, 1) means 1..10.
  if (max < min) std::swap(min, max);
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  Notify(Change::kRange);
  // A number outside the new range is put into it as a value set in code (OnChange); a
  // text that is no number stays as it is.
  if (const std::optional<long long> typed = TextNumber(); typed && *typed != Value()) {
    // The text is rewritten only when the typed number lies outside the range, where the clamped
    // Value differs from it.
    SetValue(Value());
  }
}

int SpinEdit::CheckValue(int value) const {
  // Equal bounds, including the default 0..0, mean no limit.
  if (max_ == min_) return value;
  return std::clamp(value, min_, max_);
}

std::optional<long long> SpinEdit::TextNumber() const {
  const std::string& text = Text();
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && *(end - 1) == ' ') --end;
  // from_chars rejects a leading '+', so it is skipped here; a '-' is left for from_chars.
  if (begin < end && *begin == '+') ++begin;
  long long value = 0;
  const auto result = std::from_chars(begin, end, value);
  // Empty text, trailing junk such as "12a", or overflow beyond long long gives no number.
  if (begin == end || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

int SpinEdit::Value() const {
  const std::optional<long long> typed = TextNumber();
  // With the default range, a non-number reads as 0.
  if (!typed) return min_;
  // Numbers beyond int become INT_MIN or INT_MAX instead of wrapping.
  return CheckValue(static_cast<int>(std::clamp<long long>(*typed, INT_MIN, INT_MAX)));
}

void SpinEdit::SetValue(int value) { SetText(std::to_string(CheckValue(value))); }

void SpinEdit::UserStep(int direction) {
  if (ReadOnly() || !Usable()) return;
  // Adding in long long keeps Value near INT_MAX plus the increment from overflowing before the
  // clamp.
  const long long next =
      static_cast<long long>(Value()) + static_cast<long long>(direction) * increment_;
  SetValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

}  // namespace vcl
