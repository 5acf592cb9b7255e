/*
 * Plays the UI ports from queues a test fills beforehand. Each box or dialog takes the front
 * expectation, records the request with its answer, and reports mismatches through Fail, which
 * records the message and then calls the handler. A beep marks the next box, and any dialog clears
 * that mark. The pump runs scheduled events by countdown, and a timed wait that runs no event
 * advances an optional scripted clock.
 */
#include "platform/vcl/scripted_ports.h"

#include <cmath>

namespace vcl {

// By default a failure throws ScriptError, which unwinds out of the port call under test.
ScriptedUi::ScriptedUi()
    : failureHandler_([](const std::string& message) { throw ScriptError(message); }) {}

void ScriptedUi::ExpectBox(ModalResult answer) {
  boxExpectations_.push_back({std::nullopt, answer, {}});
}

void ScriptedUi::ExpectBox(std::string text, ModalResult answer) {
  boxExpectations_.push_back({std::move(text), answer, {}});
}

void ScriptedUi::ExpectBox(std::string text, ModalResult answer, std::function<void()> whileShown) {
  boxExpectations_.push_back({std::move(text), answer, std::move(whileShown)});
}

void ScriptedUi::ExpectOpenDialog(std::optional<std::string> fileName) {
  dialogExpectations_.push_back({false, std::move(fileName)});
}

void ScriptedUi::ExpectSaveDialog(std::optional<std::string> fileName) {
  dialogExpectations_.push_back({true, std::move(fileName)});
}

void ScriptedUi::ScheduleEvent(std::function<void()> action, int afterPumps) {
  // A negative delay counts as zero, so the event runs at the next pump.
  events_.push_back({std::move(action), afterPumps < 0 ? 0 : afterPumps});
}

bool ScriptedUi::AllExpectationsUsed() const {
  return boxExpectations_.empty() && dialogExpectations_.empty() && events_.empty();
}

void ScriptedUi::SetFailureHandler(std::function<void(const std::string&)> handler) {
  failureHandler_ = std::move(handler);
}

void ScriptedUi::Fail(const std::string& message) {
  failures_.push_back(message);
  if (failureHandler_) failureHandler_(message);
}

ModalResult ScriptedUi::ShowMessage(const MessageBoxRequest& request) {
  // The pending beep is taken and cleared whatever follows, so only the first box after a beep is
  // marked.
  BoxRecord record{request, beepPending_, ModalResult::kNone};
  beepPending_ = false;
  if (boxExpectations_.empty()) {
    // With nothing expected the box answers as if closed, e.g. kNo for kYesNo. The record is
    // pushed before Fail, so it is kept even when the handler throws.
    record.answer = CloseResult(request.buttons);
    boxes_.push_back(record);
    Fail("unexpected message box: \"" + request.text + "\"");
    return record.answer;
  }
  const BoxExpectation expected = boxExpectations_.front();
  boxExpectations_.pop_front();
  record.answer = expected.answer;
  boxes_.push_back(record);
  // An expectation without text accepts any box. A mismatch still returns the scripted answer when
  // the handler does not throw.
  if (expected.text && *expected.text != request.text) {
    Fail("message box \"" + request.text + "\" where \"" + *expected.text + "\" was expected");
  }
  if (expected.whileShown) expected.whileShown();
  return record.answer;
}

std::optional<FileDialogResult> ScriptedUi::Dialog(bool save, const FileDialogRequest& request) {
  beepPending_ = false;
  DialogRecord record{save, request, std::nullopt};
  // An expectation of the other kind at the front is not consumed: it stays queued while this call
  // fails and returns as cancelled.
  if (dialogExpectations_.empty() || dialogExpectations_.front().save != save) {
    dialogs_.push_back(record);
    Fail(std::string("unexpected ") + (save ? "save" : "open") + " dialog \"" + request.title +
         "\"");
    return std::nullopt;
  }
  const DialogExpectation expected = dialogExpectations_.front();
  dialogExpectations_.pop_front();
  if (expected.fileName) record.answer = FileDialogResult{*expected.fileName, request.filterIndex};
  dialogs_.push_back(record);
  return record.answer;
}

std::optional<FileDialogResult> ScriptedUi::OpenFile(const FileDialogRequest& request) {
  return Dialog(false, request);
}

std::optional<FileDialogResult> ScriptedUi::SaveFile(const FileDialogRequest& request) {
  return Dialog(true, request);
}

void ScriptedUi::Beep() {
  ++beeps_;
  beepPending_ = true;
}

void ScriptedUi::SetCursor(Cursor cursor) {
  cursor_ = cursor;
  cursorHistory_.push_back(cursor);
}

int ScriptedUi::Pump() {
  std::vector<std::function<void()>> due;
  // Due events are taken out before any runs, so an event scheduled from inside an action waits
  // for a later pump. Example: afterPumps 1 counts down to 0 on the first call and runs on the
  // second.
  for (auto it = events_.begin(); it != events_.end();) {
    if (it->remaining == 0) {
      due.push_back(std::move(it->action));
      it = events_.erase(it);
    } else {
      --it->remaining;
      ++it;
    }
  }
  for (auto& action : due) action();
  return static_cast<int>(due.size());
}

void ScriptedUi::ProcessEvents() {
  ++processCalls_;
  Pump();
}

void ScriptedUi::WaitForEvents() {
  ++waitCalls_;
  // Checked before pumping, since the real wait would never end with nothing to deliver.
  if (events_.empty()) {
    const std::string message = "waiting for events with none scheduled: the program would hang";
    failures_.push_back(message);
    // Never returns normally: the caller's loop would spin for ever.
    throw ScriptError(message);
  }
  Pump();
}

void ScriptedUi::WaitForEventsFor(double seconds) {
  timedWaits_.push_back(seconds);
  // No event comes before the deadline: the wait sleeps through it, in whole milliseconds as
  // the window's timers do.
  if (Pump() == 0 && sleepClock_ != nullptr && seconds > 0) {
    // Example: 0.0125 seconds gives ceil(12.5)/1000 = 0.013 seconds on the sleep clock.
    sleepClock_->Advance(std::ceil(seconds * 1000) / 1000);
  }
}

ScriptedClock::ScriptedClock() { SetLocalNow(2005, 12, 13, 14, 3, 17); }

void ScriptedClock::SetLocalNow(int year, int month, int day, int hour, int minute, int second) {
  // Zeroes every field first; tm counts years from 1900 and months from 0, and tm_isdst -1 leaves
  // daylight saving undetermined.
  local_ = std::tm{};
  local_.tm_year = year - 1900;
  local_.tm_mon = month - 1;
  local_.tm_mday = day;
  local_.tm_hour = hour;
  local_.tm_min = minute;
  local_.tm_sec = second;
  local_.tm_isdst = -1;
}

}  // namespace vcl
