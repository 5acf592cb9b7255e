// The linked file browser controls on a small folder made for the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/vcl/file_lists.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder: files of the three pattern extensions in mixed case, two files
// without such an extension, a hidden file and a hidden folder, and a subfolder holding one file,
// plus the four controls linked together.
class FileLists : public ::testing::Test {
 protected:
  FileLists() {
    // The process id in the name keeps test processes that run at once from sharing, or deleting,
    // one folder.
    root = fs::temp_directory_path() / ("wb_file_lists_" + std::to_string(::getpid()));
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / ".hidden");
    for (const char* name : {"b.drl", "A.STP", "c.cls", "notes.txt", "noext", ".secret.drl"}) {
      std::ofstream(root / name) << "x";
    }
    std::ofstream(root / "sub" / "inner.cls") << "x";
    // The tests depend on these links: a folder chosen in dirs refills files, a filter choice
    // gives files its mask, and a drive choice moves dirs.
    dirs.SetFileList(&files);
    filter.SetFileList(&files);
    drive.SetDirList(&dirs);
    for (vcl::Control* c : std::initializer_list<vcl::Control*>{&files, &dirs, &filter, &drive}) {
      // Each event is logged as the control's name and event in firing order, so the tests clear
      // the log and then compare whole sequences.
      c->OnChange.Add([this](vcl::Component& s) { events.push_back(s.Name() + ".OnChange"); });
      c->OnClick.Add([this](vcl::Component& s) { events.push_back(s.Name() + ".OnClick"); });
    }
  }
  // Runs even after a failed assertion, so no folder is left behind.
  ~FileLists() override { fs::remove_all(root); }

  fs::path root;
  vcl::FileListBox files{"CNCFileList"};
  vcl::DirectoryListBox dirs{"CNCDirectoryList"};
  vcl::FilterComboBox filter{"CNCFilterCombo"};
  vcl::DriveComboBox drive{"CNCDriveCombo"};
  std::vector<std::string> events;
};

TEST_F(FileLists, FolderListDrivesTheFileListThroughTheMask) {
  filter.SetFilter(
      "Все поддерживаемые|*.drl;*.stp;*.cls|Файлы DRL|*.drl|Файлы STP|*.stp|Файлы CLSF|*.cls|"
      "Все файлы|*.*");
  // The "/sub/.." form checks that the folder is kept normalised, and that refilling files raises
  // no event of its own.
  dirs.SetDirectory(root.string() + "/sub/..");
  EXPECT_EQ(dirs.Directory(), root.string());
  // "*.stp" takes "A.STP", so the mask ignores case; ".secret.drl" is left out as hidden.
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"A.STP", "b.drl", "c.cls"}));
  EXPECT_EQ(events, (std::vector<std::string>{"CNCDirectoryList.OnChange"}));
  EXPECT_EQ(dirs.ItemPath(dirs.ItemIndex()), root.string());
  EXPECT_EQ(dirs.Items().back(), "sub") << "subfolders after the path, hidden ones left out";

  events.clear();
  // Index 4 is the fifth description-mask pair, "*.*", which also takes "noext".
  filter.UserSelect(4);
  EXPECT_EQ(files.Mask(), "*.*");
  EXPECT_EQ(files.Items(),
            (std::vector<std::string>{"A.STP", "b.drl", "c.cls", "noext", "notes.txt"}));
  filter.UserSelect(1);
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"b.drl"}));
  EXPECT_EQ(events,
            (std::vector<std::string>{"CNCFilterCombo.OnChange", "CNCFilterCombo.OnChange"}));

  events.clear();
  EXPECT_EQ(files.FileName(), "");
  files.UserSelect(0);
  EXPECT_EQ(files.FileName(), (root / "b.drl").string());
  EXPECT_EQ(events, (std::vector<std::string>{"CNCFileList.OnClick"}));
}

TEST_F(FileLists, DoubleClickOpensAFolderAndTheDriveGoesToTheRoot) {
  dirs.SetDirectory(root.string());
  events.clear();
  const auto& items = dirs.Items();
  // The position of "sub" is looked up, since the path entries above it depend on where the temp
  // folder lies.
  const int sub = static_cast<int>(std::find(items.begin(), items.end(), "sub") - items.begin());
  dirs.UserSelect(sub);
  EXPECT_EQ(dirs.Directory(), root.string()) << "a single click only selects";
  dirs.UserDoubleClick(sub);
  EXPECT_EQ(dirs.Directory(), (root / "sub").string());
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"inner.cls"}));
  EXPECT_EQ(dirs.Items().back(), "deeper");
  EXPECT_EQ(events,
            (std::vector<std::string>{"CNCDirectoryList.OnClick", "CNCDirectoryList.OnChange"}));

  dirs.SetDirectory((root / "missing").string());
  EXPECT_EQ(dirs.Directory(), (root / "sub").string()) << "a folder that is not there";

  drive.UserSelect(0);
  EXPECT_EQ(dirs.Directory(), "/");
  EXPECT_EQ(dirs.Items().front(), "/");
}

}  // namespace
