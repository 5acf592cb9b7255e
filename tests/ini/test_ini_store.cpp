#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/ini/ini_store.h"
#include "platform/text/ui_locale.h"
#include "tests/fifo_guard.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ini_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST(IniStoreText, RewriteKeepsCommentsUnknownLinesAndKeySpelling) {
  ini::IniStore store("unused.ini");
  store.SetText(
      "; written by hand\n"
      "[main]\n"
      "errorofapproximation = 0.5\n"
      "Unknown=keep me\n"
      "\n"
      "[Other]\n"
      "x=1\n");
  // Names match whatever their case.
  EXPECT_EQ(store.Find("Main", "ErrorOfApproximation"), "0.5");
  store.WriteString("MAIN", "ErrorOfApproximation", "0.1");
  store.WriteString("Main", "DynamicWindowSize", "2048");        // new: end of its section
  store.WriteString("CuttingParameters", "RapidFeed", "15000");  // new section at the end
  EXPECT_EQ(store.Text(),
            "; written by hand\n"
            "[main]\n"
            "errorofapproximation=0.1\n"
            "Unknown=keep me\n"
            "DynamicWindowSize=2048\n"
            "\n"
            "[Other]\n"
            "x=1\n"
            "\n"
            "[CuttingParameters]\n"
            "RapidFeed=15000\n");
}

TEST(IniStoreText, KeepsLineEndsAndByteOrderMark) {
  ini::IniStore store("unused.ini");
  store.SetText("\xEF\xBB\xBF[Main]\r\nA=1\r\n;c\r\n");
  EXPECT_EQ(store.Find("Main", "A"), "1");
  store.WriteInteger("Main", "B", -7);
  EXPECT_EQ(store.Text(), "\xEF\xBB\xBF[Main]\r\nA=1\r\n;c\r\nB=-7\r\n");
}

TEST(IniStoreText, KeysOutsideTheirSectionOrCommentedOutAreNotFound) {
  ini::IniStore store("unused.ini");
  store.SetText("A=0\n[Main]\n;A=1\n#A=2\n[Next]\nA=3\n");
  EXPECT_EQ(store.Find("Main", "A"), std::nullopt);
  EXPECT_EQ(store.Find("Next", "A"), "3");
  EXPECT_EQ(store.Find("Missing", "A"), std::nullopt);
}

TEST(IniStoreValues, IntegersAndBooleans) {
  struct Case {
    const char* text;
    int expected;  // default 42
  };
  const Case cases[] = {{"12", 12},         {"+3", 3},
                        {"-4", -4},         {"  7  ", 7},
                        {"abc", 42},        {"12abc", 42},
                        {"", 42},           {"1.5", 42},
                        {"2147483648", 42}, {"-2147483648", std::numeric_limits<int>::min()}};
  for (const Case& c : cases) {
    ini::IniStore store("unused.ini");
    store.SetText(std::string("[S]\nK=") + c.text + "\n");
    EXPECT_EQ(store.ReadInteger("S", "K", 42), c.expected) << c.text;
  }
  ini::IniStore store("unused.ini");
  store.SetText("[S]\nA=5\nB=0\nC=x\n");
  EXPECT_TRUE(store.ReadBool("S", "A", false));
  EXPECT_FALSE(store.ReadBool("S", "B", true));
  EXPECT_TRUE(store.ReadBool("S", "C", true));
  EXPECT_FALSE(store.ReadBool("S", "C", false));
  EXPECT_TRUE(store.ReadBool("S", "Missing", true));
}

TEST(IniStoreValues, RealsWrittenWithTheUiSeparatorAndReadWithEither) {
  for (const char separator : {',', '.'}) {
    text::ScopedDecimalSeparator scoped(separator);
    ini::IniStore store("unused.ini");
    store.SetText("[S]\nComma=0,25\nPoint=0.25\nBad=1.2.3\nEmpty=\nNan=NAN\nGrouped=1 000\n");
    EXPECT_EQ(store.ReadFloat("S", "Comma", 9), 0.25) << separator;
    EXPECT_EQ(store.ReadFloat("S", "Point", 9), 0.25) << separator;
    for (const char* key : {"Bad", "Empty", "Nan", "Grouped", "Missing"}) {
      EXPECT_EQ(store.ReadFloat("S", key, 9), 9) << key << " " << separator;
    }
    store.WriteFloat("S", "Third", 1.0 / 3.0);
    const std::string expected = std::string("0") + separator + "333333333333333";
    EXPECT_EQ(store.Find("S", "Third"), expected);
    store.WriteFloat("S", "NotANumber", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(store.ReadFloat("S", "NotANumber", 7), 7);  // comes back as the default
  }
}

TEST_F(TempDir, MissingFileLoadsEmptyAndSaveCreatesIt) {
  const fs::path path = dir_ / "a.ini";
  ini::IniStore store(path);
  EXPECT_TRUE(store.Load());
  EXPECT_EQ(store.Text(), "");
  store.WriteBool("Main", "NoSound", true);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(ReadFile(path), "[Main]\nNoSound=1\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.ini"});  // no temporary left behind
}

TEST_F(TempDir, SaveReplacesTheFileKeepingModeAndLink) {
  const fs::path real = dir_ / "real.ini";
  const fs::path link = dir_ / "link.ini";
  WriteFile(real, "[Main]\nA=1\n");
  chmod(real.c_str(), 0640);
  fs::create_symlink(real, link);
  ini::IniStore store(link);
  ASSERT_TRUE(store.Load());
  store.WriteInteger("Main", "A", 2);
  ASSERT_TRUE(store.Save());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(real), "[Main]\nA=2\n");
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TempDir, FailedSaveLeavesTheOldFileAndNoTemporary) {
  const fs::path path = dir_ / "a.ini";
  const std::string old = "; mine\n[Main]\nA=1\n";
  WriteFile(path, old);
  ini::IniStore store(path);
  ASSERT_TRUE(store.Load());
  store.WriteString("Main", "Big", std::string(64 * 1024, 'x'));

  // Root writes into read-only folders, so the disk is made "full" with a file-size limit.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const files::SaveResult written = store.Save();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(written.error, EFBIG);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.ini"});
}

TEST_F(TempDir, SaveIntoAMissingFolderFails) {
  ini::IniStore store(dir_ / "no" / "a.ini");
  store.WriteInteger("Main", "A", 1);
  EXPECT_EQ(store.Save().error, ENOENT);
}

// A pipe in the settings file's place is neither waited on for a writer when read (it reads as
// an unreadable file: every key takes its default) nor for a reader when written.
TEST_F(TempDir, APipeIsRefusedAtOnceBothWays) {
  const wbtest::FifoGuard fifo(dir_ / "a.ini");
  ASSERT_TRUE(fifo.Made());
  ini::IniStore store(fifo.Path().string());
  store.SetText("[Main]\nA=5\n");
  bool loaded = true;
  int loadError = 0;
  EXPECT_TRUE(wbtest::ReturnsPromptly(fifo, [&] {
    loaded = store.Load();
    loadError = errno;
  }));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(loadError, EINVAL);
  EXPECT_EQ(store.ReadInteger("Main", "A", 7), 7);

  store.WriteInteger("Main", "A", 1);
  files::SaveResult saved;
  EXPECT_TRUE(wbtest::ReturnsPromptly(fifo, [&] { saved = store.Save(); }));
  EXPECT_EQ(saved.step, files::SaveResult::kNotCreated);
  EXPECT_EQ(saved.error, EINVAL);
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.ini"});
}

// A name longer than the file system takes fails before anything is written, and says so.
TEST_F(TempDir, ANameTooLongIsRefusedAsSuch) {
  ini::IniStore store((dir_ / (std::string(300, 'n') + ".ini")).string());
  store.WriteInteger("Main", "A", 1);
  EXPECT_EQ(store.Save().error, ENAMETOOLONG);
  EXPECT_TRUE(Entries().empty());
}

// A file up to the bound is a settings file; one byte more and it is refused before it is
// read (its keys too), as an unreadable file: every key takes its default, and a save writes
// only what was put into the store.
TEST_F(TempDir, AFileLargerThanTheBoundIsRefusedUnread) {
  const std::string keys = "[Main]\nA=5\n";
  const auto padded = [&](std::uintmax_t size) {
    return keys + std::string(size - keys.size() - 1, ';') + "\n";
  };
  const fs::path path = dir_ / "a.ini";
  {
    WriteFile(path, padded(ini::IniStore::kMaxFileBytes));
    ini::IniStore store(path.string());
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(store.ReadInteger("Main", "A", 7), 5);
  }
  {
    WriteFile(path, padded(ini::IniStore::kMaxFileBytes + 1));
    ini::IniStore store(path.string());
    store.SetText("[Main]\nA=6\n");
    EXPECT_FALSE(store.Load());
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(store.ReadInteger("Main", "A", 7), 7);
    EXPECT_EQ(store.Text(), "");
    store.WriteInteger("Main", "B", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(ReadFile(path) == "[Main]\nB=1\n");  // not the megabyte, were it kept
  }
}

}  // namespace
