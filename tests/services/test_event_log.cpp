/*
 * Drives the event log through the rig's scripted clock, message boxes and save dialog, then
 * checks what lands in the memo and in the saved file. Each test pins the clock to one fixed local
 * time, so every line's stamp is the same known text. Each test also gets a folder under the
 * temporary directory, named by the process id, which is created before the test and removed after
 * it. Answers for the scripted UI, such as a box result or a save-dialog path, must be queued
 * before the call that shows them. The UI records each box and dialog it showed, and the checks
 * that follow read those records.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/services/log_rig.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes with no newline translation, so CR LF pairs and single-byte
// text come back exactly as written; a missing file reads as an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EventLogTest : public ::testing::Test, protected LogRig {
 protected:
  EventLogTest() {
    // With the date and time formats LogRig sets, this moment yields the stamp text that every
    // expected line below begins with.
    clock.SetLocalNow(2005, 12, 13, 14, 3, 17);
    // The process id keeps test processes that run side by side apart; tests in one process reuse
    // the name one after another, since the destructor removes the folder.
    dir = fs::temp_directory_path() / ("wb_event_log_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~EventLogTest() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_F(EventLogTest, LinesAreDatedAndAnEmptyTextEndsWithTheDash) {
  log.AppendLogText("Активный UG-файл содержит 3 карманов");
  // A null text and an empty line still get the stamp and the " - " separator, so three calls give
  // three lines.
  log.AppendLogText(nullptr);
  log.AppendLogLine("");
  ASSERT_EQ(memo.Lines().size(), 3u);
  EXPECT_EQ(memo.Lines()[0], "13.12.2005 14:03:17 - Активный UG-файл содержит 3 карманов");
  EXPECT_EQ(memo.Lines()[1], "13.12.2005 14:03:17 - ");
  EXPECT_EQ(memo.Lines()[2], "13.12.2005 14:03:17 - ");
}

TEST_F(EventLogTest, ClearAsksAndNoKeepsEveryLine) {
  log.AppendLogLine("one");
  log.AppendLogLine("two");
  // The queued No answer leaves the memo untouched; the second click, answered Yes, empties it.
  ui.ExpectBox("Вы действительно хотите очистить журнал событий ?", vcl::ModalResult::kNo);
  log.ClearLogMemoKeyClick(memo);
  EXPECT_EQ(memo.Lines().size(), 2u);
  ui.ExpectBox(vcl::ModalResult::kYes);
  log.ClearLogMemoKeyClick(memo);
  EXPECT_TRUE(memo.Lines().empty());
  ASSERT_EQ(ui.Boxes().size(), 2u);
  // The confirmation comes without a beep, unlike the error boxes checked below.
  EXPECT_EQ(ui.Boxes()[0].request.icon, vcl::MsgIcon::kConfirmation);
  EXPECT_EQ(ui.Boxes()[0].request.buttons, vcl::MsgButtons::kYesNo);
  EXPECT_FALSE(ui.Boxes()[0].beepBefore);
}

TEST_F(EventLogTest, SavesCp1251WithCrLfAndNoBom) {
  log.AppendLogLine("line1");
  // Advancing the clock one second shows that each line keeps the time of its own append, not the
  // time of the save.
  clock.SetLocalNow(2005, 12, 13, 14, 3, 18);
  log.AppendLogLine("Журнал");
  const fs::path file = dir / "log.txt";
  ui.ExpectSaveDialog(file.string());
  log.SaveLogKeyClick(memo);

  // Every line ends in CR LF, the last one included, and the non-ASCII line is stored as
  // single-byte text rather than UTF-8, with no byte order mark in front.
  const std::string expected =
      "13.12.2005 14:03:17 - line1\r\n13.12.2005 14:03:18 - "
      "\xC6\xF3\xF0\xED\xE0\xEB\r\n";
  EXPECT_EQ(ReadBytes(file), expected);
  ASSERT_EQ(ui.Dialogs().size(), 1u);
  const vcl::FileDialogRequest& request = ui.Dialogs()[0].request;
  EXPECT_EQ(request.title, "Сохранение результатов журнала");
  EXPECT_EQ(request.filter, "Текстовые файлы|*.txt|Все файлы|*.*");
  EXPECT_EQ(request.defaultExt, "txt");
  EXPECT_TRUE(request.overwritePrompt);
  // The hourglass is shown for the write, and the default cursor is restored afterwards.
  EXPECT_EQ(ui.CursorHistory(),
            (std::vector<vcl::Cursor>{vcl::Cursor::kHourGlass, vcl::Cursor::kDefault}));
}

TEST_F(EventLogTest, MessageWithLineBreaksIsSavedAsSeveralLines) {
  // Each break inside one message, LF or CR LF alike, becomes its own CR LF line in the file, and
  // only the first line carries the stamp.
  log.AppendLogLine("first\nsecond\r\nthird");
  const fs::path file = dir / "breaks.txt";
  ui.ExpectSaveDialog(file.string());
  log.SaveLogKeyClick(memo);
  EXPECT_EQ(ReadBytes(file), "13.12.2005 14:03:17 - first\r\nsecond\r\nthird\r\n");
}

TEST_F(EventLogTest, EmptyLogReplacesTheFileWithZeroBytes) {
  const fs::path file = dir / "empty.txt";
  // Writing old contents first shows that saving an empty memo truncates the file rather than
  // appending to it or skipping the write.
  std::ofstream(file) << "old contents";
  ui.ExpectSaveDialog(file.string());
  log.SaveLogKeyClick(memo);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(EventLogTest, CancelWritesNothing) {
  log.AppendLogLine("x");
  ui.ExpectSaveDialog(std::nullopt);
  log.SaveLogKeyClick(memo);
  // After a cancelled dialog no file exists and the cursor was never changed.
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_TRUE(ui.CursorHistory().empty());
}

TEST_F(EventLogTest, FileThatCannotBeCreatedIsReportedAfterABeep) {
  // The parent folder does not exist, so creating the file fails, and the error text names the
  // full path.
  const std::string file = (dir / "missing" / "log.txt").string();
  ui.ExpectSaveDialog(file);
  ui.ExpectBox("Ошибка!\nНевозможно создать файл «" + file + "»", vcl::ModalResult::kOk);
  log.SaveLogKeyClick(memo);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  // Sound is on in the rig unless the checkbox is ticked, so this error box is preceded by a beep.
  EXPECT_TRUE(ui.Boxes()[0].beepBefore);
  EXPECT_EQ(ui.Boxes()[0].request.icon, vcl::MsgIcon::kError);
  EXPECT_EQ(ui.Boxes()[0].request.buttons, vcl::MsgButtons::kOk);
}

// A write that fails part-way (a file-size limit, as a full disk) is reported as such and
// leaves the old file as it was; the save runs in a child, so that the limit stays there.
TEST_F(EventLogTest, WriteFailureAfterCreationIsReportedAndTheOldFileStays) {
  const fs::path file = dir / "log.txt";
  std::ofstream(file, std::ios::binary) << "old log\r\n";
  // Each line is 48 bytes: a 22-byte stamp with separator, 24 bytes of text and CR LF. So 100
  // lines make 4800 bytes, far over the 1000-byte limit set in the child.
  for (int i = 0; i < 100; ++i) log.AppendLogLine("a line that will not fit");
  noSound.SetChecked(true);
  // The child reports through its exit code: 0 only if both queued expectations were used, exactly
  // one box came up without a beep (sound is off), and the cursor went back to the default.
  EXPECT_EXIT(
      {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limit);
        ui.ExpectSaveDialog(file.string());
        ui.ExpectBox("Ошибка!\nНевозможно записать файл «" + file.string() + "»",
                     vcl::ModalResult::kOk);
        log.SaveLogKeyClick(memo);
        const bool ok = ui.AllExpectationsUsed() && ui.Boxes().size() == 1 &&
                        !ui.Boxes()[0].beepBefore && ui.CurrentCursor() == vcl::Cursor::kDefault;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Back in the parent, the old contents are intact and the folder holds only that one file, so
  // nothing half-written is left beside it.
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old log\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
