#pragma once
// A settings file in INI form, kept as its lines so that a rewrite changes only the values
// written: comments, blank lines, unknown sections and keys stay where they were, new keys go
// to the end of their section, new sections to the end of the file. Section and key names
// are matched without regard to ASCII case. Values are bytes; nothing is re-encoded.
//
// Saving writes the whole text to a new file in the same folder and renames it over the old
// one, so a failed save leaves the old file as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/replacement_file.h"

namespace ini {

class IniStore {
 public:
  // An empty store that will be saved to `path`.
  explicit IniStore(std::string path);

  // A settings file is a few KB; anything past this is not one.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 20;

  // Reads the file. A missing or unreadable file leaves the store empty (every key takes its
  // default); false (errno set) only when the file exists and could not be read. A pipe, a
  // device or a folder is refused at once as unreadable (EINVAL), never waited on; a file
  // larger than kMaxFileBytes is refused before it is read (EFBIG). Saving a store that was
  // refused writes only what was put into it.
  bool Load();
  // After a Load that found a file it could not read (one its user may not read, or whose
  // read failed): the file holds settings no one has seen, so it is to be left as it is, not
  // written over. Not so for a file refused for what it is (not a regular file, or past the
  // bound): that is no settings file.
  bool KeepsUnreadFile() const { return keepsUnreadFile_; }
  // Replaces the content with `text` (tests, and files read elsewhere).
  void SetText(std::string_view text);
  // The text Save would write. What was written into the store always is; the rest of the
  // file (comments, unknown keys and sections) only while the whole stays within
  // kMaxFileBytes, so that what is saved is read again.
  std::string Text() const;
  const std::string& Path() const { return path_; }

  // ---- Reading ---------------------------------------------------------------------------------
  // The value of the first matching key, blanks around it removed; nullopt when missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Decimal text with an optional sign that fits 32 bits; anything else gives the default.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  // Read as an integer: any value but 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // A number with the UI decimal separator or the other one of "." and ","; anything else
  // (an empty text, the text of a value that was not a number) gives the default.
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

  // ---- Writing (in memory until Save) --------------------------------------------------------
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // The general form with 15 significant digits and the UI decimal separator.
  void WriteFloat(std::string_view section, std::string_view key, double value);

  // Writes the file; a failure (the step and its cause) leaves the old file untouched.
  files::SaveResult Save() const;

 private:
  // Index of the header line of `section` (-1 for the lines before the first header),
  // or nullopt.
  std::optional<int> FindSection(std::string_view section) const;
  // End (exclusive) of the section whose header is at `header`.
  int SectionEnd(int header) const;
  std::optional<int> FindKey(int header, std::string_view key) const;

  // Marks `line` (and the header of its section) as written by the program.
  void MarkWritten(int line, std::optional<int> header);
  std::string TextOf(bool writtenOnly) const;

  std::string path_;
  std::vector<std::string> lines_;
  std::vector<bool> written_;  // by line: put there by the program, not only read
  bool keepsUnreadFile_ = false;
  bool crlf_ = false;
  bool bom_ = false;
};

// Splits an INI line into key and value ("key = value"); nullopt for headers, comments,
// blank lines and lines without "=".
std::optional<std::pair<std::string_view, std::string_view>> SplitKeyLine(std::string_view line);

}  // namespace ini
