// Saves that meet a file fault: a full disk (a file-size limit), a folder that cannot be
// written, a folder in the way of the file's name, a name longer than the file system takes. The
// window shows the box of the fault, and the file that was there before stays as it was, byte for
// byte: the results file of the Save key and the settings file written when the window goes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../window/window_rig.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "model/tables.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using vcl::ModalResult;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One pocket with its operations, one of them with a motion stream too big for a small disk.
void HandOverPocket(TForm1& f, WindowAreas& areas) {
  f.UnitsFactor = 1.0;
  THostPocketData h{};
  h.Kind = 1;
  h.FeatureTag = 7;
  h.Area = 4000;
  h.Depth = 10;
  TPocketData* pocket = areas.Pockets.AddPocketToTree(h);
  const double square[] = {0, 0, 0, 80, 0, 0, 80, 50, 0, 0, 50, 0, 0, 0, 0};
  areas.Pockets.AddFloorCurvePoints(square, 5, areas.Pockets.SeriesOfHandle(h.GeometrySeries));
  vcl::TreeNode* node = areas.Pockets.FindPocketNode(pocket);
  for (int row = 0; row < kOperationCount; ++row) {
    auto op = NewOperation(pocket, row);
    const int moves = row == 0 ? 20000 : 4;
    ResetResultStream(*op->MotionStream, moves * kMotionRecordSize);
    std::uint32_t x = 1;
    for (int i = 0; i < moves; ++i) {
      x = x * 1664525u + 1013904223u;  // moves that do not pack away
      WriteLineMotion(*op, 600, static_cast<float>(x % 8000) / 100, static_cast<float>(i % 50),
                      -static_cast<float>(x % 7));
    }
    op->Status = 3;
    areas.Pockets.AppendOperationNode(*node, std::string(OperationTable[row].Name), std::move(op));
  }
  f.ResultsSaved = false;
}

struct Fault {
  const char* name;
  // Applied in the child that saves; returns false when it cannot be applied.
  std::function<bool(const fs::path& folder)> apply;
  // The box of the results file's save (the name of the file follows the quote).
  std::string resultsBox;
};

// A disk that holds only `bytes` of a file, as a file-size limit has it.
std::function<bool(const fs::path&)> DiskHolding(rlim_t bytes) {
  return [bytes](const fs::path&) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
}

// Root writes into any folder; the child that saves gives up root for that.
bool DropRoot() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0;
}

class WindowFileFaults : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("wb_reliability_" + std::to_string(getpid()) + "_" + GetParam().name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::permissions(folder_, fs::perms::all);  // the child may not be root
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_P(WindowFileFaults, OldFilesStayAndTheBoxNamesTheFault) {
  const Fault& fault = GetParam();
  const fs::path results = folder_ / "results.syp";
  const fs::path module = folder_ / "libCavitor.so";
  const fs::path settings = folder_ / "libCavitor.ini";
  if (std::string(fault.name) == "folder_in_the_way") {
    fs::create_directories(results / "inside");
    fs::create_directories(settings / "inside");
  } else {
    std::ofstream(results, std::ios::binary) << "SYPZ old results";
    std::ofstream(settings, std::ios::binary) << "[Main]\r\nold=1\r\n";
    fs::permissions(results, fs::perms::all);
    fs::permissions(settings, fs::perms::all);
  }
  const std::string resultsBefore = fs::is_regular_file(results) ? Slurp(results) : "";
  const std::string settingsBefore = fs::is_regular_file(settings) ? Slurp(settings) : "";

  // The save runs in a child: the fault (a limit, another user) must not reach this process.
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_IGN);
        WindowRig rig(false);
        TForm1& f = rig.form;
        WindowAreas& areas = rig.areas;
        f.HostModulePath = module.string();
        f.FormCreate(f);
        HandOverPocket(f, areas);
        if (!fault.apply(folder_)) _exit(2);
        rig.ui.ExpectSaveDialog(results.string());
        rig.ui.ExpectBox(fault.resultsBox + results.string() +
                             (fault.resultsBox.find("сохранить") != std::string::npos
                                  ? "».\nОшибка записи файла."
                                  : "»"),
                         ModalResult::kOk);
        f.SaveKey.Click();
        rig.ui.ExpectBox("Ошибка!\nНевозможно записать файл настроек «" + settings.string() + "».",
                         ModalResult::kOk);
        areas.FormDestroy();
        const bool ok = rig.ui.AllExpectationsUsed() && !::testing::Test::HasFailure();
        if (!ok) std::fprintf(stderr, "boxes shown: %zu\n", rig.ui.Boxes().size());
        std::fflush(stderr);
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");

  if (fs::is_directory(results)) {
    EXPECT_TRUE(fs::is_directory(results / "inside"));
    EXPECT_TRUE(fs::is_directory(settings / "inside"));
  } else {
    EXPECT_EQ(Slurp(results), resultsBefore);
    EXPECT_EQ(Slurp(settings), settingsBefore);
  }
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

const std::string kCannotSave = "Ошибка!\nНевозможно сохранить результаты расчета в файл «";
const std::string kCannotCreate = "Ошибка!\nНевозможно создать файл «";

// A results file name longer than the file system takes: the box says so (not a failed
// write), and nothing is left in the folder.
TEST(WindowFileNames, ANameTooLongIsNamedAsTheCause) {
  const fs::path folder = fs::temp_directory_path() / ("wb_long_name_" + std::to_string(getpid()));
  struct Remove {
    fs::path path;
    ~Remove() { fs::remove_all(path); }
  } remove{folder};
  fs::create_directories(folder);
  const fs::path results = folder / (std::string(300, 'r') + ".syp");
  WindowRig rig(false);
  rig.form.FormCreate(rig.form);
  HandOverPocket(rig.form, rig.areas);
  rig.ui.ExpectSaveDialog(results.string());
  rig.ui.ExpectBox(kCannotCreate + results.string() + "»\nСлишком длинное имя файла.",
                   ModalResult::kOk);
  rig.form.SaveKey.Click();
  EXPECT_TRUE(rig.ui.AllExpectationsUsed());
  EXPECT_FALSE(rig.form.ResultsSaved);
  EXPECT_TRUE(fs::is_empty(folder));
  rig.areas.FormDestroy();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowFileFaults,
    ::testing::Values(
        Fault{"full_disk", DiskHolding(64), kCannotSave},
        // Not even the file's first bytes fit: still a write that failed, not a
        // file that could not be made.
        Fault{"full_disk_from_the_first_byte", DiskHolding(1), kCannotSave},
        // Neither the folder nor its files are the user's to write (a file the
        // user may write there is written in place).
        Fault{"read_only_folder",
              [](const fs::path& folder) {
                for (const char* name : {"results.syp", "libCavitor.ini"}) {
                  fs::permissions(folder / name, fs::perms::owner_read | fs::perms::group_read |
                                                     fs::perms::others_read);
                }
                fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
                return DropRoot();
              },
              kCannotCreate},
        Fault{"folder_in_the_way", [](const fs::path&) { return true; }, kCannotCreate}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb
