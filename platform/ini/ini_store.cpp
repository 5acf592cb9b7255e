#include "platform/ini/ini_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/fs/bounded_read.h"
#include "platform/fs/replacement_file.h"
#include "platform/text/format.h"

namespace ini {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "[name]" gives name.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

bool IsBlank(std::string_view line) { return Trim(line).empty(); }

}  // namespace

std::optional<std::pair<std::string_view, std::string_view>> SplitKeyLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' ||
      trimmed.front() == '[') {
    return std::nullopt;
  }
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1))};
}

IniStore::IniStore(std::string path) : path_(std::move(path)) {}

bool IniStore::Load() {
  // Only a regular file: a pipe in its place would hold the program before its window opens.
  std::string content;
  keepsUnreadFile_ = false;
  if (!files::ReadBoundedFile(path_, kMaxFileBytes, content)) {
    const int error = errno;
    SetText({});
    // Missing is fine; present but unreadable, too large or not a regular file is not.
    if (error == ENOENT || error == ENOTDIR) return true;
    // Only a file that is there: a name too long or a folder closed to the user hides none.
    struct stat st {};
    keepsUnreadFile_ = error != EINVAL && error != EFBIG && ::stat(path_.c_str(), &st) == 0;
    errno = error != 0 ? error : EIO;
    return false;
  }
  SetText(content);
  return true;
}

void IniStore::SetText(std::string_view text) {
  lines_.clear();
  written_.clear();
  bom_ = text.starts_with(kBom);
  if (bom_) text.remove_prefix(kBom.size());
  const std::size_t firstBreak = text.find('\n');
  // A text of one line that ends in CR is taken as cut after its CR: written back, it gets
  // the LF that makes it a CR LF file.
  crlf_ = firstBreak == std::string_view::npos ? text.ends_with('\r')
                                               : firstBreak > 0 && text[firstBreak - 1] == '\r';
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only the file's own line end is taken off: a stray CR in a file of LF lines stays, so
    // that writing the text back changes no line that was not written.
    if (crlf_ && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    written_.push_back(false);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string IniStore::TextOf(bool writtenOnly) const {
  std::string out;
  if (bom_) out.append(kBom);
  const std::string_view eol = crlf_ ? "\r\n" : "\n";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (writtenOnly && !written_[i]) continue;
    out.append(lines_[i]);
    out.append(eol);
  }
  return out;
}

std::string IniStore::Text() const {
  std::string out = TextOf(false);
  // A file past the bound would not be read again: what the program wrote goes first.
  if (out.size() > kMaxFileBytes) out = TextOf(true);
  return out;
}

void IniStore::MarkWritten(int line, std::optional<int> header) {
  written_[static_cast<std::size_t>(line)] = true;
  if (header && *header >= 0) written_[static_cast<std::size_t>(*header)] = true;
}

std::optional<int> IniStore::FindSection(std::string_view section) const {
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    const auto name = SectionName(lines_[i]);
    if (name && SameName(*name, section)) return i;
  }
  return std::nullopt;
}

int IniStore::SectionEnd(int header) const {
  int i = header + 1;
  while (i < static_cast<int>(lines_.size()) && !SectionName(lines_[i])) ++i;
  return i;
}

std::optional<int> IniStore::FindKey(int header, std::string_view key) const {
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    const auto kv = SplitKeyLine(lines_[i]);
    if (kv && SameName(kv->first, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniStore::Find(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const auto line = FindKey(*header, key);
  if (!line) return std::nullopt;
  return std::string(SplitKeyLine(lines_[*line])->second);
}

std::string IniStore::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  auto value = Find(section, key);
  return value ? *value : std::string(defaultValue);
}

int IniStore::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const auto value = Find(section, key);
  if (!value || value->empty()) return defaultValue;
  std::string_view digits = *value;
  if (digits.front() == '+') digits.remove_prefix(1);
  int result = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return defaultValue;
  return result;
}

bool IniStore::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniStore::ReadFloat(std::string_view section, std::string_view key,
                           double defaultValue) const {
  const auto value = Find(section, key);
  if (!value) return defaultValue;
  const char own = text::UiLocale::DecimalSeparator();
  if (auto number = text::ParseFloat(*value, own)) return *number;
  // A file written under the other separator keeps its values.
  const char other = own == ',' ? '.' : ',';
  if (auto number = text::ParseFloat(*value, other)) return *number;
  return defaultValue;
}

void IniStore::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=" + std::string(value);
  auto header = FindSection(section);
  if (!header) {
    if (!lines_.empty() && !IsBlank(lines_.back())) {
      lines_.emplace_back();
      written_.push_back(true);
    }
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(line));
    written_.insert(written_.end(), 2, true);
    return;
  }
  if (const auto existing = FindKey(*header, key)) {
    // Keeps the spelling of the key as the file has it.
    const std::string oldKey(SplitKeyLine(lines_[*existing])->first);
    lines_[*existing] = oldKey + "=" + std::string(value);
    MarkWritten(*existing, header);
    return;
  }
  // After the section's last line that is not blank, so a blank line before the next
  // section stays between them.
  int at = SectionEnd(*header);
  while (at - 1 > *header && IsBlank(lines_[at - 1])) --at;
  lines_.insert(lines_.begin() + at, std::move(line));
  written_.insert(written_.begin() + at, false);
  MarkWritten(at, header);
}

void IniStore::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniStore::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, text::FloatToStr(value));
}

files::SaveResult IniStore::Save() const {
  const std::string content = Text();
  return files::SaveFile(path_, content);
}

}  // namespace ini
