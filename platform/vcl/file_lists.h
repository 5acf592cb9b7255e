#pragma once
// The file browser controls: drive box, folder list, file list and filter box, linked as
// the window code expects: the drive box drives the folder list, the folder list and the filter
// box drive the file list. Paths are file-system bytes.
//
// Rules: a user's click on a file fires the file list's OnClick; opening a folder (in code
// or by the user's double click) fires the folder list's OnChange; a user's choice in the
// filter box or the drive box fires its OnChange after the linked list followed.

#include <string>
#include <vector>

#include "platform/vcl/lists.h"

namespace vcl {

class FileListBox : public ListBox {
 public:
  explicit FileListBox(std::string name) : ListBox(std::move(name)) {}
  const char* ClassName() const override { return "TFileListBox"; }

  const std::string& Directory() const { return directory_; }
  // Shows the files of a folder, read at once; nothing is selected afterwards.
  void SetDirectory(std::string directory);
  // Patterns separated by ";" ("*.drl;*.stp;*.cls") with "*" and "?"; letters match in
  // either case and "*.*" matches every name.
  const std::string& Mask() const { return mask_; }
  void SetMask(std::string mask);
  // Reads the folder again: its visible regular files that match the mask, by name.
  void Update();
  // The selected file with its folder; "" when none is selected.
  std::string FileName() const;

 private:
  std::string directory_;
  std::string mask_ = "*.*";
};

class DirectoryListBox : public ListBox {
 public:
  explicit DirectoryListBox(std::string name) : ListBox(std::move(name)) {}
  const char* ClassName() const override { return "TDirectoryListBox"; }

  const std::string& Directory() const { return directory_; }
  // Opens a folder: the list shows the folders of its path from the root, the folder itself
  // selected, then its visible subfolders by name. The linked file list follows, then
  // OnChange fires (when the folder changed). A folder that cannot be read stays closed.
  void SetDirectory(std::string directory);
  void SetFileList(FileListBox* list);
  // The folder an item stands for.
  std::string ItemPath(int index) const;
  // A double click opens the item's folder.
  void UserDoubleClick(int index) override;

 private:
  std::string directory_;
  std::vector<std::string> paths_;  // one per item
  FileListBox* fileList_ = nullptr;
};

class FilterComboBox : public ComboBox {
 public:
  explicit FilterComboBox(std::string name) : ComboBox(std::move(name)) {}
  const char* ClassName() const override { return "TFilterComboBox"; }

  // Pairs of "description|mask" ("Файлы DRL|*.drl|Все файлы|*.*"): the descriptions are
  // the items, the first one selected.
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string filter);
  // The mask of the selected item ("*.*" when none).
  std::string Mask() const;
  // The file list takes the mask now and after every choice.
  void SetFileList(FileListBox* list);

 protected:
  void ItemChosen() override;

 private:
  std::string filter_;
  std::vector<std::string> masks_;
  FileListBox* fileList_ = nullptr;
};

// The roots of the file system: "/" here.
class DriveComboBox : public ComboBox {
 public:
  explicit DriveComboBox(std::string name);
  const char* ClassName() const override { return "TDriveComboBox"; }
  // The folder list opens the chosen root.
  void SetDirList(DirectoryListBox* list) { dirList_ = list; }

 protected:
  void ItemChosen() override;

 private:
  DirectoryListBox* dirList_ = nullptr;
};

}  // namespace vcl
