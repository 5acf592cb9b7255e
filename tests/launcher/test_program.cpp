#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The program and its library alone in a fresh folder, as a user unpacks them.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("wb_program_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(LAUNCHER_PATH, dir_ / "SynavorStandalone");
    fs::copy_file(CAVITORD_PATH, dir_ / "libCavitord.so");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in its folder without a display; the exit code (124 when it had to be
  // ended: a hang).
  int Run(const std::string& arguments) {
    const std::string command = "cd '" + dir_.string() +
                                "' && timeout -k 5 300 env -u DISPLAY -u WAYLAND_DISPLAY "
                                "-u QT_QPA_PLATFORM ./SynavorStandalone " +
                                arguments + " > out.txt 2>&1";
    const int status = std::system(command.c_str());
    output_ = ReadText(dir_ / "out.txt");
    fs::remove(dir_ / "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }

  fs::path dir_;
  std::string output_;
};

TEST_F(Program, ScreenshotWithoutDisplayLeavesThePictureAndTheSettings) {
  ASSERT_EQ(Run("--screenshot shot.png"), 0) << output_;
  EXPECT_EQ(Files(), (std::set<std::string>{"SynavorStandalone", "libCavitord.so", "shot.png",
                                            "SynavorStandalone.ini"}));
  const std::string png = ReadText(dir_ / "shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) |
           (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint8_t(png[at + 3]);
  };
  EXPECT_GE(be32(16), 600u);  // the whole workbench window, not the launcher's small one
  EXPECT_GE(be32(20), 400u);

  const std::string ini = ReadText(dir_ / "SynavorStandalone.ini");
  int keys = 0;
  std::istringstream lines(ini);
  for (std::string line; std::getline(lines, line);) keys += line.find('=') != std::string::npos;
  EXPECT_EQ(keys, 70);
  EXPECT_NE(ini.find("\nErrorOfApproximation=0.1\n"), std::string::npos) << ini;

  // A second run reads the file it wrote and leaves it as it was.
  ASSERT_EQ(Run("--screenshot shot.png"), 0) << output_;
  EXPECT_EQ(ReadText(dir_ / "SynavorStandalone.ini"), ini);
}

TEST_F(Program, WithoutDisplayOrScreenshotItSaysWhy) {
  EXPECT_EQ(Run(""), 2);
  EXPECT_NE(output_.find("no display"), std::string::npos) << output_;
  EXPECT_EQ(Run("--screenshot"), 2);
  EXPECT_NE(output_.find("--screenshot needs a file name"), std::string::npos) << output_;
}

TEST_F(Program, AnUnwritablePictureFailsTheRun) {
  EXPECT_EQ(Run("--screenshot no/such/folder/shot.png"), 1);
  EXPECT_NE(output_.find("cannot write"), std::string::npos) << output_;
  EXPECT_TRUE(fs::exists(dir_ / "SynavorStandalone.ini"));  // closed as usual all the same
}

TEST_F(Program, AResultsFileNamedOnTheCommandLineIsShown) {
  fs::copy_file(fs::path(EXAMPLES_DIR) / "three-pockets.syp", dir_ / "three-pockets.syp");
  ASSERT_EQ(Run("--screenshot shot.png three-pockets.syp"), 0) << output_;
  // Read without a question: no box had to be closed, and the window took the file's name.
  EXPECT_EQ(output_.find("closed a"), std::string::npos) << output_;
  EXPECT_NE(output_.find("three-pockets.syp»"), std::string::npos) << output_;
  EXPECT_TRUE(fs::exists(dir_ / "shot.png"));
  EXPECT_TRUE(fs::exists(dir_ / "SynavorStandalone.ini"));
}

// Every error box of a screenshot run is closed, named on the error output, and fails the
// run (status 1); the run goes on to its picture and its close all the same. A pipe or a
// device is refused at once, without waiting for a writer, as results file (the open box)
// and as settings file (read as missing at start; the box at close says it was not written).
TEST_F(Program, AnErrorBoxFailsTheScreenshotRun) {
  const std::string notWritten =
      "closed an error box: Ошибка!\nНевозможно записать файл настроек «";
  const struct {
    const char* name;
    std::string arguments;
    std::function<void(const fs::path&)> before;
    std::string said;
  } cases[] = {
      {"corrupt results file", "bad.syp",
       [](const fs::path& dir) { std::ofstream(dir / "bad.syp") << "not a results file"; },
       "closed an error box: Ошибка!\nНевозможно загрузить результаты расчета из файла "
       "«bad.syp».\nФайл имеет неверный формат."},
      {"truncated results file", "cut.syp",
       [](const fs::path& dir) {
         const std::string whole = ReadText(fs::path(EXAMPLES_DIR) / "three-pockets.syp");
         std::ofstream(dir / "cut.syp", std::ios::binary) << whole.substr(0, whole.size() / 2);
       },
       "closed an error box: Ошибка!\nНевозможно загрузить результаты расчета из файла "
       "«cut.syp».\nОшибка чтения файла."},
      {"missing results file", "missing.syp", [](const fs::path&) {},
       "closed an error box: Ошибка!\nНевозможно открыть файл «missing.syp»."},
      {"pipe as results file", "pipe.syp",
       [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "pipe.syp").c_str(), 0600), 0); },
       "closed an error box: Ошибка!\nНевозможно открыть файл «pipe.syp»."},
      {"device as results file", "/dev/zero", [](const fs::path&) {},
       "closed an error box: Ошибка!\nНевозможно открыть файл «/dev/zero»."},
      {"folder as settings file", "",
       [](const fs::path& dir) { fs::create_directory(dir / "SynavorStandalone.ini"); },
       notWritten},
      {"pipe as settings file", "",
       [](const fs::path& dir) {
         ASSERT_EQ(::mkfifo((dir / "SynavorStandalone.ini").c_str(), 0600), 0);
       },
       notWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before(dir_);
    const fs::path ini = dir_ / "SynavorStandalone.ini";
    const fs::file_type iniBefore = fs::symlink_status(ini).type();
    EXPECT_EQ(Run("--screenshot shot.png " + c.arguments), 1) << output_;
    EXPECT_NE(output_.find(c.said), std::string::npos) << output_;
    EXPECT_NE(output_.find("SynavorStandalone: the run failed"), std::string::npos) << output_;
    EXPECT_TRUE(fs::exists(dir_ / "shot.png"));
    // Written at close; a folder or a pipe in its place stays as it was.
    EXPECT_EQ(fs::symlink_status(ini).type(),
              iniBefore == fs::file_type::not_found ? fs::file_type::regular : iniBefore);
    // Each case on a fresh folder: the program and its library alone.
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename();
      if (name != "SynavorStandalone" && name != "libCavitord.so") fs::remove_all(e.path());
    }
  }
}

}  // namespace
