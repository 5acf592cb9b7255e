#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// What is saved is read again: a file at the bound that the program writes more keys into
// keeps its comments and unknown keys only while the whole stays within the bound; past it
// the file holds what the program wrote, in the file's own line ends, and loads again.
TEST_F(TempDir, WhatIsSavedStaysWithinTheBound) {
  const auto fileOf = [](std::uintmax_t size, std::string_view eol) {
    std::string text = "; kept by hand" + std::string(eol) + "[Main]" + std::string(eol) + "A=5" +
                       std::string(eol) + "Unknown=u" + std::string(eol) + "[Other]" +
                       std::string(eol) + "Z=9" + std::string(eol);
    const std::string tail = std::string(eol);
    text += ';';
    text.append(size - text.size() - tail.size(), 'x');
    text += tail;
    return text;
  };
  const struct {
    const char* what;
    std::uintmax_t size;
    std::string_view eol;
    bool kept;  // the comment and unknown keys are still there
  } cases[] = {
      {"small file", 4096, "\n", true},
      {"one key's room below the bound", ini::IniStore::kMaxFileBytes - 64, "\n", true},
      {"at the bound", ini::IniStore::kMaxFileBytes, "\n", false},
      {"at the bound, CR LF", ini::IniStore::kMaxFileBytes, "\r\n", false},
  };
  const fs::path path = dir_ / "a.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, fileOf(c.size, c.eol));
    ini::IniStore store(path.string());
    ASSERT_TRUE(store.Load());
    store.WriteInteger("Main", "A", 6);
    store.WriteInteger("Main", "B", 7);
    store.WriteString("Cutting", "C", "long value of a new section");
    ASSERT_TRUE(store.Save());
    EXPECT_LE(fs::file_size(path), ini::IniStore::kMaxFileBytes);

    ini::IniStore again(path.string());
    ASSERT_TRUE(again.Load()) << std::strerror(errno);
    EXPECT_EQ(again.ReadInteger("Main", "A", 0), 6);
    EXPECT_EQ(again.ReadInteger("Main", "B", 0), 7);
    EXPECT_EQ(again.ReadString("Cutting", "C", ""), "long value of a new section");
    EXPECT_EQ(again.Find("Main", "Unknown").has_value(), c.kept);
    EXPECT_EQ(again.Find("Other", "Z").has_value(), c.kept);
    if (!c.kept) {
      const std::string eol(c.eol);
      EXPECT_EQ(ReadFile(path), "[Main]" + eol + "A=6" + eol + "B=7" + eol + eol + "[Cutting]" +
                                    eol + "C=long value of a new section" + eol);
    }
  }
}

// Only a file that is there and cannot be read is one to leave as it is: the user's
// settings may be in it. A missing file, a pipe and a file past the bound are no settings
// file. Unreadable files are read by another user than root, in a child.
TEST_F(TempDir, AFileThatCannotBeReadIsToBeKept) {
  fs::permissions(dir_, fs::perms::all);
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    int error;  // of the load; 0 when it succeeds
    bool keep;
  } cases[] = {
      {"missing", [](const fs::path&) {}, 0, false},
      {"readable", [](const fs::path& p) { WriteFile(p, "[Main]\nA=1\n"); }, 0, false},
      {"write-only",
       [](const fs::path& p) {
         WriteFile(p, "[Main]\nA=1\n");
         fs::permissions(p, fs::perms::owner_write);
       },
       EACCES, true},
      {"no permissions at all",
       [](const fs::path& p) {
         WriteFile(p, "[Main]\nA=1\n");
         fs::permissions(p, fs::perms::none);
       },
       EACCES, true},
      {"pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0666); }, EINVAL, false},
      {"past the bound",
       [](const fs::path& p) {
         WriteFile(p, std::string(ini::IniStore::kMaxFileBytes + 1, ';'));
         fs::permissions(p, fs::perms::all);
       },
       EFBIG, false},
  };
  const fs::path path = dir_ / "a.ini";
  const bool open = [&] {
    for (fs::path p = dir_; !p.empty() && p != p.root_path(); p = p.parent_path()) {
      struct stat st {};
      if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    }
    return true;
  }();
  if (::geteuid() == 0 && !open) GTEST_SKIP() << "the temporary folder is closed to others";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(path);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
      ini::IniStore store(path.string());
      errno = 0;
      const bool loaded = store.Load();
      if (loaded != (c.error == 0)) ::_exit(1);
      if (!loaded && errno != c.error) ::_exit(2);
      ::_exit(store.KeepsUnreadFile() == c.keep ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    fs::remove(path);
  }
}

}  // namespace
