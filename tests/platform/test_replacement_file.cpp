// Whole-file writes: the target changes only when all of the new content is on disk, the
// temporary name fits any target name, temporaries of killed saves go at the next save, every
// step answers with what happened, a replaced file keeps its owner, and a file in a folder its
// user may not write is written in place, whole or not at all.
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
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/replacement_file.h"
#include "tests/fifo_guard.h"
#include "tests/platform/fs_faults.h"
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

files::SaveResult Replace(const fs::path& path, const std::string& text) {
  return files::SaveFile(path, text);
}

// How a file was written: its bytes, owner and which file it is.
struct Stat {
  explicit Stat(const fs::path& path) { ::stat(path.c_str(), &st); }
  struct stat st {};
};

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
      auto file = files::ReplacementFile::Create(target, start).file;
      const files::SaveResult written =
          file ? file->Write(std::string(10000, 'x')) : files::SaveResult{};
      file.reset();  // a failed save goes the usual way: its temporary file is removed
      _exit(written.step == files::SaveResult::kNotWritten && written.error == EFBIG ? 0 : 1);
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
  auto file =
      files::ReplacementFile::Create(target, files::ReplacementFile::Start::kCopyOfTarget).file;
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("X0 Y0 Z0\r\n"));
  EXPECT_EQ(Slurp(target), "F200.0000\r\n");  // untouched until committed
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(Slurp(target), "F200.0000\r\nX0 Y0 Z0\r\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A missing target starts empty.
  auto fresh =
      files::ReplacementFile::Create(dir / "b.drl", files::ReplacementFile::Start::kCopyOfTarget)
          .file;
  ASSERT_TRUE(fresh && fresh->Write("X1\r\n") && fresh->Commit());
  EXPECT_EQ(Slurp(dir / "b.drl"), "X1\r\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.drl", "b.drl"}));
}

TEST(ReplacementFile, UncommittedWriteLeavesNothing) {
  const testutil::ScratchDir dir = Scratch("drop");
  Put(dir / "keep.syp", "old");
  {
    auto file = files::ReplacementFile::Create(dir / "keep.syp").file;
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
    auto file = files::ReplacementFile::Create(target).file;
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
  const auto created = files::ReplacementFile::Create(dir / "inside.syp");
  EXPECT_FALSE(created.file);
  EXPECT_EQ(created.result.step, files::SaveResult::kNotCreated);
  EXPECT_EQ(created.result.error, EISDIR);
  for (const char* device : {"/dev/null", "/dev/full"}) {
    const files::SaveResult saved = Replace(device, "bytes");
    EXPECT_EQ(saved.step, files::SaveResult::kNotCreated) << device;
    EXPECT_EQ(saved.error, EINVAL) << device;
    EXPECT_TRUE(fs::is_character_file(device));
  }
  const wbtest::FifoGuard fifo(dir / "pipe.png");
  ASSERT_TRUE(fifo.Made());
  const int reader = ::open(fifo.Path().c_str(), O_RDONLY | O_NONBLOCK);  // someone reads it
  ASSERT_GE(reader, 0);
  EXPECT_EQ(files::ReplacementFile::Create(fifo.Path()).result.error, EINVAL);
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
    const files::SaveResult saved = Replace(target, "new");
    _exit(saved.step == files::SaveResult::kNotCreated && saved.error == EACCES ? 0 : 1);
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

// Every step answers with the step that failed and its cause; nothing is left in errno for
// the caller to find.
TEST(ReplacementFile, EachStepAnswersWithItsCause) {
  const testutil::ScratchDir dir = Scratch("answers");
  const fs::path target = dir / "program.drl";
  const fsfaults::Disarm disarm;
  using Step = files::SaveResult::Step;
  using Start = files::ReplacementFile::Start;
  struct Case {
    const char* name;
    Start start;
    std::function<void()> plant;
    Step step;
    int error;
  };
  const Case cases[] = {
      {"full disk making the temporary file", Start::kEmpty, [] { fsfaults::createError = ENOSPC; },
       Step::kNotCreated, ENOSPC},
      {"full disk making it to append", Start::kCopyOfTarget,
       [] { fsfaults::createError = ENOSPC; }, Step::kNotCreated, ENOSPC},
      {"old content unreadable", Start::kCopyOfTarget,
       [&] { fsfaults::unreadable = target.string(); }, Step::kNotRead, EACCES},
      {"missing folder", Start::kEmpty, [] {}, Step::kNotCreated, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path where = std::string(c.name) == "missing folder" ? dir / "no" / "a.drl" : target;
    Put(target, "old program\r\n");
    c.plant();
    errno = 0;
    const auto created = files::ReplacementFile::Create(where, c.start);
    fsfaults::createError = 0;
    fsfaults::unreadable.clear();
    EXPECT_FALSE(created.file);
    EXPECT_EQ(created.result.step, c.step);
    EXPECT_EQ(created.result.error, c.error);
    EXPECT_EQ(Slurp(target), "old program\r\n");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"program.drl"});
  }
  // A write and a commit answer too.
  auto [file, created] = files::ReplacementFile::Create(target);
  ASSERT_TRUE(file) << created.error;
  EXPECT_TRUE(file->Write("new"));
  EXPECT_TRUE(file->Commit());
  const files::SaveResult again = file->Commit();
  EXPECT_EQ(again.step, Step::kNotWritten);
  EXPECT_EQ(again.error, EBADF);
  EXPECT_EQ(Slurp(target), "new");
}

// A stale temporary file is removed only while its name still names the file that was
// locked: a file put in its place meanwhile stays.
TEST(ReplacementFile, AStaleNameTakenMeanwhileIsNotRemoved) {
  const testutil::ScratchDir dir = Scratch("swap");
  const fsfaults::Disarm disarm;
  const std::string stale = files::TemporaryNameFor("a.syp", GonePid(), 3);
  Put(dir / stale, "partial");
  Put(dir / "other", "someone's new file");
  fsfaults::beforeLock = [&] { fs::rename(dir / "other", dir / stale); };
  EXPECT_EQ(files::RemoveStaleTemporaries(dir / "a.syp"), 0);
  EXPECT_EQ(Slurp(dir / stale), "someone's new file");
  // Unswapped, the same file goes.
  EXPECT_EQ(files::RemoveStaleTemporaries(dir / "a.syp"), 1);
  EXPECT_TRUE(Names(dir).empty());
}

// A replaced file keeps its owner and group (where the process may give them: as root) and
// its permissions.
TEST(ReplacementFile, AReplacedFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const testutil::ScratchDir dir = Scratch("owner");
  const fs::path target = dir / "libCavitor.ini";
  Put(target, "[Main]\n");
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const ino_t before = Stat(target).st.st_ino;
  ASSERT_TRUE(Replace(target, "[Main]\nA=1\n"));
  const struct stat after = Stat(target).st;
  EXPECT_NE(after.st_ino, before);  // replaced, not written over
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(Slurp(target), "[Main]\nA=1\n");
}

// A folder its writer may not write (none may make a file in it), holding a file the writer
// may: as root the writer is `nobody`, who owns the file; else the folder is closed to its own
// owner. Removed with what it holds.
struct ClosedFolder {
  ClosedFolder() {
    fs::path base = fs::temp_directory_path();
    if (::geteuid() == 0) {
      // Root's temporary folder may be closed to others: `nobody` must reach the file.
      for (fs::path p = base; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) base = "/tmp";
      }
    }
    std::string pattern = (base / "wb-replace-closed-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
    file = path / (std::string(248, 'p') + ".drl");  // a long name, as any other
  }
  ~ClosedFolder() { testutil::ScratchDir::Remove(path); }
  ClosedFolder(const ClosedFolder&) = delete;
  ClosedFolder& operator=(const ClosedFolder&) = delete;

  void Prepare(const std::string& old, mode_t mode) {
    ::chmod(path.c_str(), 0755);
    Put(file, old);
    if (::geteuid() == 0 && ::chown(file.c_str(), 65534, 65534) != 0)
      throw std::runtime_error("chown");
    ::chmod(file.c_str(), mode);
    if (::geteuid() != 0) ::chmod(path.c_str(), 0555);
  }

  // What `write` answered, run as the writer in a child; nothing when the child did not end
  // by itself (a signal: the file-size limit ended it).
  std::optional<files::SaveResult> AsWriter(const std::function<files::SaveResult()>& write) {
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(channel[0]);
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
      const files::SaveResult answer = write();
      const int words[2] = {static_cast<int>(answer.step), answer.error};
      _exit(::write(channel[1], words, sizeof words) == sizeof words ? 0 : 3);
    }
    ::close(channel[1]);
    int words[2] = {-1, -1};
    const bool read = ::read(channel[0], words, sizeof words) == sizeof words;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return files::SaveResult{static_cast<files::SaveResult::Step>(words[0]), words[1]};
  }

  fs::path path;
  fs::path file;
};

// A file its user may write in a folder the user may not is written in place: whole when it
// fits, else (no room on disk, past the file-size limit, its old content unreadable for an
// append) left exactly as it was, with the reason said. Nothing is made beside it.
TEST(ReplacementFile, AFileInAFolderItsUserMayNotWriteIsWrittenInPlace) {
  const fsfaults::Disarm disarm;
  using Step = files::SaveResult::Step;
  using Start = files::ReplacementFile::Start;
  const std::string longer(5000, 'n');
  struct Case {
    const char* name;
    const char* old;
    mode_t mode;
    Start start;
    std::string added;
    std::function<void()> inChild;  // the fault, planted in the writer's process
    Step step;
    int error;
    std::string after;  // what the file holds then
  };
  const Case cases[] = {
      {"longer", "old", 0644, Start::kEmpty, longer, [] {}, Step::kWritten, 0, longer},
      {"shorter", "old content that was longer", 0644, Start::kEmpty, "new", [] {}, Step::kWritten,
       0, "new"},
      {"appended", "old\r\n", 0644, Start::kCopyOfTarget, "X1\r\n", [] {}, Step::kWritten, 0,
       "old\r\nX1\r\n"},
      {"past the file-size limit", "old", 0644, Start::kEmpty, longer,
       [] {
         ::signal(SIGXFSZ, SIG_DFL);  // the limit must fail the save, not end the process
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 1000;
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       Step::kNotReserved, EFBIG, "old"},
      {"no room on disk", "old", 0644, Start::kEmpty, longer,
       [] {
         fsfaults::fallocateError = ENOSPC;
         fsfaults::fallocateLeavesLength = 4096;  // got part of the way
       },
       Step::kNotReserved, ENOSPC, "old"},
      {"old content unreadable", "old", 0200, Start::kCopyOfTarget, "X1", [] {}, Step::kNotRead,
       EACCES, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClosedFolder folder;
    folder.Prepare(c.old, c.mode);
    const ino_t before = Stat(folder.file).st.st_ino;
    const std::optional<files::SaveResult> answer = folder.AsWriter([&] {
      c.inChild();
      auto [file, created] = files::ReplacementFile::Create(folder.file, c.start);
      if (!file) return created;
      if (const files::SaveResult written = file->Write(c.added); !written) return written;
      return file->Commit();
    });
    ASSERT_TRUE(answer) << "the writer did not answer";
    EXPECT_EQ(answer->step, c.step);
    EXPECT_EQ(answer->error, c.error);
    ::chmod(folder.file.c_str(), 0644);
    EXPECT_EQ(Slurp(folder.file), c.after);
    EXPECT_EQ(Stat(folder.file).st.st_ino, before);
    if (::geteuid() == 0) {
      EXPECT_EQ(Stat(folder.file).st.st_uid, 65534u);
    }
    EXPECT_EQ(Names(folder.path), std::vector<std::string>{folder.file.filename().string()});
  }
}

}  // namespace
