// Whole-file writes: the target changes only when all of the new content is on disk, the
// temporary name fits any target name, and temporaries of killed saves go at the next save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/replacement_file.h"
#include "tests/fifo_guard.h"
#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The test's own folder, removed with what is left in it when the test ends.
testutil::ScratchDir Scratch(const std::string& name) {
  return testutil::ScratchDir("wb-replace-" + name);
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Replace(const fs::path& path, const std::string& text) {
  return files::ReplaceFileContent(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A process id that no process has: a child that has ended and been reaped.
pid_t GonePid() {
  const pid_t child = ::fork();
  if (child == 0) _exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(ReplacementFile, FailedWriteUnderAFileSizeLimitKeepsTheOldFile) {
  const testutil::ScratchDir dir = Scratch("limit");
  const fs::path target = dir / "program.drl";
  Put(target, "old program\r\n");
  for (const auto start :
       {files::ReplacementFile::Start::kEmpty, files::ReplacementFile::Start::kCopyOfTarget}) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 4096;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      auto file = files::ReplacementFile::Create(target, start);
      const bool refused = file && !file->Write(std::string(10000, 'x')) && errno == EFBIG;
      file.reset();  // a failed save goes the usual way: its temporary file is removed
      _exit(refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Slurp(target), "old program\r\n");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"program.drl"});
  }
}

TEST(ReplacementFile, CopyOfTargetAppendsAndKeepsPermissions) {
  const testutil::ScratchDir dir = Scratch("append");
  const fs::path target = dir / "a.drl";
  Put(target, "F200.0000\r\n");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  auto file = files::ReplacementFile::Create(target, files::ReplacementFile::Start::kCopyOfTarget);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("X0 Y0 Z0\r\n"));
  EXPECT_EQ(Slurp(target), "F200.0000\r\n");  // untouched until committed
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(Slurp(target), "F200.0000\r\nX0 Y0 Z0\r\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A missing target starts empty.
  auto fresh =
      files::ReplacementFile::Create(dir / "b.drl", files::ReplacementFile::Start::kCopyOfTarget);
  ASSERT_TRUE(fresh && fresh->Write("X1\r\n") && fresh->Commit());
  EXPECT_EQ(Slurp(dir / "b.drl"), "X1\r\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.drl", "b.drl"}));
}

TEST(ReplacementFile, UncommittedWriteLeavesNothing) {
  const testutil::ScratchDir dir = Scratch("drop");
  Put(dir / "keep.syp", "old");
  {
    auto file = files::ReplacementFile::Create(dir / "keep.syp");
    ASSERT_TRUE(file && file->Write("new"));
  }
  EXPECT_EQ(Slurp(dir / "keep.syp"), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"keep.syp"});
}

TEST(ReplacementFile, NamesUpToTheLimitCanBeSaved) {
  const testutil::ScratchDir dir = Scratch("long");
  // ASCII names of every length near the limit, and one of two-byte letters cut mid-way.
  std::vector<std::string> names;
  for (std::size_t length : {5u, 200u, 240u, 241u, 250u, 255u}) {
    names.push_back(std::string(length - 4, 'a') + ".syp");
  }
  std::string cyrillic;
  while (cyrillic.size() < 250) cyrillic += "ж";
  names.push_back(cyrillic + ".syp");  // 254 bytes
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    const std::string temporary = files::TemporaryNameFor(name, 4194304, 4294967295u);
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_EQ(temporary.front(), '.');
    // A cut name is not cut inside a letter.
    const std::string head = temporary.substr(1, temporary.find('~') - 1);
    EXPECT_EQ(name.compare(0, head.size(), head), 0);
    if (head.size() < name.size()) {
      EXPECT_NE(static_cast<unsigned char>(name[head.size()]) & 0xC0, 0x80);
    }
    Put(dir / name, "old");
    EXPECT_TRUE(Replace(dir / name, "new"));
    EXPECT_EQ(Slurp(dir / name), "new");
  }
  // Two long names that differ only after the cut get different temporary names.
  const std::string a = std::string(250, 'a') + "1.syp";
  const std::string b = std::string(250, 'a') + "2.syp";
  EXPECT_NE(files::TemporaryNameFor(a, 1, 0), files::TemporaryNameFor(b, 1, 0));
  EXPECT_EQ(Names(dir).size(), names.size());
}

TEST(ReplacementFile, KilledSaveLeavesATemporaryThatTheNextSaveRemoves) {
  const testutil::ScratchDir dir = Scratch("killed");
  const fs::path target = dir / "results.syp";
  Put(target, "old");
  const pid_t child = ::fork();
  if (child == 0) {
    auto file = files::ReplacementFile::Create(target);
    if (file) file->Write(std::string(1 << 16, 'x'));
    ::raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string left = files::TemporaryNameFor("results.syp", child, 0);
  ASSERT_EQ(Names(dir).size(), 2u);
  EXPECT_EQ(Slurp(target), "old");

  EXPECT_TRUE(Replace(target, "new"));
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"results.syp"});
}

TEST(ReplacementFile, OnlyStaleTemporariesOfTheSameTargetGo) {
  const testutil::ScratchDir dir = Scratch("stale");
  const fs::path target = dir / "a.syp";
  const pid_t gone = GonePid();
  const std::string goneName = files::TemporaryNameFor("a.syp", gone, 7);
  const std::string legacyName = ".a.syp." + std::to_string(gone) + ".3.0.tmp";
  const std::string liveName = files::TemporaryNameFor("a.syp", ::getppid(), 1);
  const std::string ownName = files::TemporaryNameFor("a.syp", ::getpid(), 99999);
  const std::string lockedName = files::TemporaryNameFor("a.syp", gone, 8);
  const std::string otherTarget = files::TemporaryNameFor("b.syp", gone, 1);
  const std::vector<std::string> notOurs = {".a.syp.tmp", "a.syp.1.2.tmp",
                                            ".a.syp." + std::to_string(gone) + ".x.tmp"};
  for (const std::string& n : {goneName, legacyName, liveName, ownName, lockedName, otherTarget})
    Put(dir / n, "partial");
  for (const std::string& n : notOurs) Put(dir / n, "user's");
  // A writer elsewhere (another machine on a shared folder) holds the lock of its file; a
  // lock belongs to one open of the file, so this one stops the check's own open.
  const int held = ::open((dir / lockedName).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(files::RemoveStaleTemporaries(target), 2);
  ::close(held);
  std::vector<std::string> expected = {liveName, ownName, lockedName, otherTarget};
  expected.insert(expected.end(), notOurs.begin(), notOurs.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir), expected);
}

// What cannot take the new content is refused at once, before anything is written: a folder,
// a device, a pipe (read by someone or not), a file its user may not write (another user
// than root: for root no mode bit stops a write).
TEST(ReplacementFile, TargetsThatAreNotWritableFilesAreRefusedAtOnce) {
  const testutil::ScratchDir dir = Scratch("kinds");
  fs::create_directory(dir / "inside.syp");
  errno = 0;
  EXPECT_FALSE(files::ReplacementFile::Create(dir / "inside.syp"));
  EXPECT_EQ(errno, EISDIR);
  for (const char* device : {"/dev/null", "/dev/full"}) {
    errno = 0;
    EXPECT_FALSE(Replace(device, "bytes")) << device;
    EXPECT_EQ(errno, EINVAL) << device;
    EXPECT_TRUE(fs::is_character_file(device));
  }
  const wbtest::FifoGuard fifo(dir / "pipe.png");
  ASSERT_TRUE(fifo.Made());
  const int reader = ::open(fifo.Path().c_str(), O_RDONLY | O_NONBLOCK);  // someone reads it
  ASSERT_GE(reader, 0);
  errno = 0;
  EXPECT_FALSE(files::ReplacementFile::Create(fifo.Path()));
  EXPECT_EQ(errno, EINVAL);
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo.Path()));

  // A symbolic link to a device is refused as the device.
  fs::create_symlink("/dev/null", dir / "null.txt");
  EXPECT_FALSE(Replace(dir / "null.txt", "bytes"));
  // A symbolic link stays one; the file it points to is replaced.
  Put(dir / "real.ini", "old");
  fs::create_symlink("real.ini", dir / "link.ini");
  EXPECT_TRUE(Replace(dir / "link.ini", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
  EXPECT_EQ(Slurp(dir / "real.ini"), "new");
}

TEST(ReplacementFile, AReadOnlyFileInAWritableFolderStaysAsItWas) {
  const testutil::ScratchDir dir = Scratch("read-only");
  fs::permissions(dir.Path(), fs::perms::all);  // the folder is anyone's to write
  const fs::path target = dir / "results.syp";
  Put(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Root may write any file: the save runs as another user.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    errno = 0;
    const bool refused = !Replace(target, "new") && errno == EACCES;
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"results.syp"});
}

// Beyond a file-size limit a write fails and says so; the process is not ended by the signal
// the limit sends, which it has not asked to ignore.
TEST(ReplacementFile, AFileSizeLimitFailsTheWriteWithoutEndingTheProcess) {
  const testutil::ScratchDir dir = Scratch("signal");
  const fs::path target = dir / "shot.png";
  Put(target, "old");
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<std::uint8_t> picture(1000, 'x');
    const files::SaveResult result = files::SaveFile(target, picture);
    _exit(result.step == files::SaveResult::kNotWritten && result.error == EFBIG ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"shot.png"});
}

}  // namespace
