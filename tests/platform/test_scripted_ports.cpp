#include <gtest/gtest.h>

#include "platform/vcl/scripted_ports.h"

namespace {

using vcl::ModalResult;
using vcl::MsgButtons;
using vcl::MsgIcon;

// The first expectation gives only an answer, so any box matches it; the second also names the
// text the box must carry.
TEST(ScriptedUi, AnswersBoxesInOrderAndRecordsTheBeepBeforeEach) {
  vcl::ScriptedUi ui;
  ui.ExpectBox(ModalResult::kYes);
  ui.ExpectBox("Ошибка!\nНевозможно создать файл «a.txt»", ModalResult::kOk);
  EXPECT_EQ(ui.ShowMessage({"Вопрос?", "", MsgIcon::kConfirmation, MsgButtons::kYesNo}),
            ModalResult::kYes);
  ui.Beep();
  EXPECT_EQ(ui.ShowMessage(
                {"Ошибка!\nНевозможно создать файл «a.txt»", "", MsgIcon::kError, MsgButtons::kOk}),
            ModalResult::kOk);
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_FALSE(ui.Boxes()[0].beepBefore);
  EXPECT_TRUE(ui.Boxes()[1].beepBefore);
  EXPECT_EQ(ui.Boxes()[0].request.buttons, MsgButtons::kYesNo);
  EXPECT_TRUE(ui.AllExpectationsUsed());
  EXPECT_TRUE(ui.Failures().empty());
}

// With no failure handler set, an unexpected box throws ScriptError.
TEST(ScriptedUi, AnUnexpectedOrDifferentBoxFails) {
  vcl::ScriptedUi ui;
  EXPECT_THROW(ui.ShowMessage({"?", "", MsgIcon::kNone, MsgButtons::kOk}), vcl::ScriptError);

  std::vector<std::string> reported;
  ui.SetFailureHandler([&](const std::string& m) { reported.push_back(m); });
  ui.ExpectBox("один", ModalResult::kOk);
  // The wrong text is reported to the handler and uses up the queued expectation, so the next box
  // has nothing left to match.
  ui.ShowMessage({"другой", "", MsgIcon::kNone, MsgButtons::kOk});
  EXPECT_EQ(ui.ShowMessage({"?", "", MsgIcon::kNone, MsgButtons::kYesNoCancel}),
            ModalResult::kCancel)
      << "an unexpected box is closed";
  // Failures keeps all three: the thrown one and the two handed to the handler.
  EXPECT_EQ(reported.size(), 2u);
  EXPECT_EQ(ui.Failures().size(), 3u);
}

// Queuing std::nullopt makes OpenFile return no value, as a cancelled dialog; a third dialog with
// nothing queued throws.
TEST(ScriptedUi, DialogsAnswerOrCancel) {
  vcl::ScriptedUi ui;
  ui.ExpectSaveDialog("/tmp/log.txt");
  ui.ExpectOpenDialog(std::nullopt);
  vcl::FileDialogRequest request;
  request.title = "Сохранение результатов журнала";
  const auto saved = ui.SaveFile(request);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->fileName, "/tmp/log.txt");
  EXPECT_FALSE(ui.OpenFile(request).has_value());
  EXPECT_THROW(ui.SaveFile(request), vcl::ScriptError);
}

// Repeated settings do not stack: only the last one counts.
TEST(ScriptedUi, CursorIsOneValue) {
  vcl::ScriptedUi ui;
  ui.SetCursor(vcl::Cursor::kHourGlass);
  ui.SetCursor(vcl::Cursor::kHourGlass);
  ui.SetCursor(vcl::Cursor::kDefault);
  EXPECT_EQ(ui.CurrentCursor(), vcl::Cursor::kDefault);
}

// The event scheduled here is left alone by ProcessEvents and runs on WaitForEvents; the failing
// second wait is still counted.
TEST(ScriptedUi, PumpRunsScheduledEventsAndAWaitWithNothingScheduledFails) {
  vcl::ScriptedUi ui;
  int ran = 0;
  ui.ScheduleEvent([&] { ++ran; }, 1);
  ui.ProcessEvents();
  EXPECT_EQ(ran, 0);
  ui.WaitForEvents();
  EXPECT_EQ(ran, 1);
  EXPECT_THROW(ui.WaitForEvents(), vcl::ScriptError);
  EXPECT_EQ(ui.WaitForEventsCalls(), 2);
}

}  // namespace
