/*
 * Implements the file-selection controls on top of std::filesystem. A directory list shows a
 * folder's path parts followed by its subfolders. A file list shows the folder's files that match
 * a mask with ';' between patterns. A filter combo turns "description|mask|..." into choices, and
 * a drive combo offers the root. They are chained through raw pointers: drive combo to directory
 * list, directory list to file list, filter combo to file list. The directory list and the filter
 * combo push their current value when a file list is attached.
 */
#include "platform/vcl/file_lists.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vcl {
namespace {

namespace fs = std::filesystem;

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  // Bytes are compared after tolower, so "apple" sorts before "Banana".
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  std::size_t start = 0;
  // The <= also visits an empty last piece: "*.txt;" tries "*.txt" and then an empty pattern,
  // which is skipped.
  while (start <= mask.size()) {
    std::size_t end = mask.find(';', start);
    if (end == std::string::npos) end = mask.size();
    std::string pattern = mask.substr(start, end - start);
    // Turning "*.*" into "*" lets dotless names like "Makefile" match.
    if (pattern == "*.*") pattern = "*";
    // Case is ignored, so "*.TXT" matches "a.txt".
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The visible entries of a folder that are directories (or regular files), by name.
std::vector<std::string> ListFolder(const std::string& folder, bool directories) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error opening or advancing ends the listing quietly with what was gathered so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Names starting with a dot count as hidden.
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // Entries whose type cannot be read are skipped.
    const bool wanted = directories ? it->is_directory(typeError) : it->is_regular_file(typeError);
    if (wanted && !typeError) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

// An absolute folder path without "." and ".." parts or a trailing separator.
std::string CleanFolder(const std::string& directory) {
  std::error_code ec;
  fs::path path = fs::absolute(fs::path(directory), ec);
  // An empty result means the path could not be made absolute.
  if (ec) return {};
  path = path.lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

// ---- FileListBox -------------------------------------------------------------------------------

void FileListBox::SetDirectory(std::string directory) {
  // With no equality check, setting the same folder reads it again from disk.
  directory_ = std::move(directory);
  Update();
}

void FileListBox::SetMask(std::string mask) {
  if (mask == mask_) return;
  mask_ = std::move(mask);
  Update();
}

void FileListBox::Update() {
  std::vector<std::string> files;
  // An empty directory gives an empty list, not the working folder.
  if (!directory_.empty()) {
    for (std::string& name : ListFolder(directory_, false)) {
      if (MatchesMask(name, mask_)) files.push_back(std::move(name));
    }
  }
  SetItems(std::move(files));
}

std::string FileListBox::FileName() const {
  if (ItemIndex() < 0) return {};
  // The file name is the folder joined with the selected file name.
  return (fs::path(directory_) / SelectedText()).string();
}

// ---- DirectoryListBox --------------------------------------------------------------------------

void DirectoryListBox::SetDirectory(std::string directory) {
  const std::string folder = CleanFolder(directory);
  std::error_code ec;
  // A path that is not an existing folder leaves everything as it was.
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  std::vector<std::string> items;
  std::vector<std::string> paths;
  fs::path walked;
  // Each prefix becomes an item: "/usr/lib" gives "/", "usr", "lib" with paths "/", "/usr",
  // "/usr/lib", and "lib" is selected.
  for (const fs::path& part : fs::path(folder)) {
    walked /= part;
    items.push_back(part.string());
    paths.push_back(walked.string());
  }
  const int current = static_cast<int>(items.size()) - 1;
  // Subfolder items follow the path items, and paths_ keeps each full path at the same index.
  for (const std::string& name : ListFolder(folder, true)) {
    items.push_back(name);
    paths.push_back((fs::path(folder) / name).string());
  }
  paths_ = std::move(paths);
  SetItems(std::move(items));
  SetItemIndex(current);
  // The items are rebuilt on every call, but the file list and OnChange hear only of a different
  // folder.
  if (folder == directory_) return;
  directory_ = folder;
  if (fileList_ != nullptr) fileList_->SetDirectory(directory_);
  OnChange(*this);
}

void DirectoryListBox::SetFileList(FileListBox* list) {
  fileList_ = list;
  if (fileList_ != nullptr && !directory_.empty()) fileList_->SetDirectory(directory_);
}

std::string DirectoryListBox::ItemPath(int index) const {
  if (index < 0 || index >= static_cast<int>(paths_.size())) return {};
  return paths_[static_cast<std::size_t>(index)];
}

void DirectoryListBox::UserDoubleClick(int index) {
  if (!Usable() || index < 0 || index >= Count()) return;
  // A path item moves up to that folder, and a subfolder item moves into it.
  SetDirectory(ItemPath(index));
  OnDblClick(*this);
}

// ---- FilterComboBox ----------------------------------------------------------------------------

void FilterComboBox::SetFilter(std::string filter) {
  filter_ = std::move(filter);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= keeps an empty last part. Parts pair as description then mask, and an odd last part is
  // dropped: "Text|*.txt|All" yields one choice.
  while (start <= filter_.size()) {
    std::size_t end = filter_.find('|', start);
    if (end == std::string::npos) end = filter_.size();
    parts.push_back(filter_.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> descriptions;
  masks_.clear();
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    descriptions.push_back(parts[i]);
    masks_.push_back(parts[i + 1]);
  }
  SetItems(std::move(descriptions));
  SetItemIndex(0);
  if (fileList_ != nullptr) fileList_->SetMask(Mask());
}

std::string FilterComboBox::Mask() const {
  const int index = ItemIndex();
  // With no valid choice every file is shown.
  if (index < 0 || index >= static_cast<int>(masks_.size())) return "*.*";
  return masks_[static_cast<std::size_t>(index)];
}

void FilterComboBox::SetFileList(FileListBox* list) {
  fileList_ = list;
  if (fileList_ != nullptr) fileList_->SetMask(Mask());
}

void FilterComboBox::ItemChosen() {
  if (fileList_ != nullptr) fileList_->SetMask(Mask());
}

// ---- DriveComboBox -----------------------------------------------------------------------------

DriveComboBox::DriveComboBox(std::string name) : ComboBox(std::move(name)) {
  SetItems({"/"});
  SetItemIndex(0);
}

void DriveComboBox::ItemChosen() {
  // The chosen entry goes to the directory list, which cleans and lists it.
  if (dirList_ != nullptr && ItemIndex() >= 0) dirList_->SetDirectory(SelectedText());
}

}  // namespace vcl
