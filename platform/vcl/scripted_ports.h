#pragma once
// Scripted ports for tests: every box, dialog, beep, cursor change and pump is recorded, and
// boxes and dialogs answer from queues of expectations. A box or dialog nobody expected, a
// box text that differs from the expected one, or a wait for events with nothing scheduled
// (the real program would wait for the user forever) is a failure: it is recorded and
// reported to the failure handler, which by default throws ScriptError (a test that lets it
// through fails).

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl/ports.h"

namespace vcl {

class ScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptedClock;

class ScriptedUi : public MessageBoxPort,
                   public FileDialogPort,
                   public BeepPort,
                   public CursorPort,
                   public PumpPort {
 public:
  struct BoxRecord {
    MessageBoxRequest request;
    bool beepBefore = false;  // a beep came right before this box
    ModalResult answer = ModalResult::kNone;
  };
  struct DialogRecord {
    bool save = false;
    FileDialogRequest request;
    std::optional<FileDialogResult> answer;
  };

  ScriptedUi();

  // ---- Expectations (answered in order) ------------------------------------------------------
  void ExpectBox(ModalResult answer);
  // The box must show exactly this text.
  void ExpectBox(std::string text, ModalResult answer);
  // And `whileShown` runs while it is up, to look at the window behind it.
  void ExpectBox(std::string text, ModalResult answer, std::function<void()> whileShown);
  // nullopt: the user cancels.
  void ExpectOpenDialog(std::optional<std::string> fileName);
  void ExpectSaveDialog(std::optional<std::string> fileName);
  // An event the pump serves at its `afterPumps`+1-th call from now (ProcessEvents and both
  // waits count).
  void ScheduleEvent(std::function<void()> action, int afterPumps = 0);

  // ---- Records ---------------------------------------------------------------------------------
  const std::vector<BoxRecord>& Boxes() const { return boxes_; }
  const std::vector<DialogRecord>& Dialogs() const { return dialogs_; }
  int BeepCount() const { return beeps_; }
  const std::vector<Cursor>& CursorHistory() const { return cursorHistory_; }
  int ProcessEventsCalls() const { return processCalls_; }
  int WaitForEventsCalls() const { return waitCalls_; }
  // Waits with a deadline, and their deadlines in seconds.
  const std::vector<double>& TimedWaits() const { return timedWaits_; }
  // A timed wait that no event ends sleeps until its deadline on this clock, in whole
  // milliseconds (may be null).
  void SetSleepClock(ScriptedClock* clock) { sleepClock_ = clock; }
  // Failures so far, and whether every expectation was used.
  const std::vector<std::string>& Failures() const { return failures_; }
  bool AllExpectationsUsed() const;

  // Replaces the default handler (which throws ScriptError).
  void SetFailureHandler(std::function<void(const std::string&)> handler);

  // ---- Ports -------------------------------------------------------------------------------
  ModalResult ShowMessage(const MessageBoxRequest& request) override;
  std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override;
  std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override;
  void Beep() override;
  void SetCursor(Cursor cursor) override;
  Cursor CurrentCursor() const override { return cursor_; }
  void ProcessEvents() override;
  void WaitForEvents() override;
  void WaitForEventsFor(double seconds) override;

 private:
  struct BoxExpectation {
    std::optional<std::string> text;
    ModalResult answer;
    std::function<void()> whileShown;
  };
  struct DialogExpectation {
    bool save;
    std::optional<std::string> fileName;
  };
  struct ScheduledEvent {
    std::function<void()> action;
    int remaining;
  };

  void Fail(const std::string& message);
  std::optional<FileDialogResult> Dialog(bool save, const FileDialogRequest& request);
  // Counts one pump call and runs the events due; returns how many ran.
  int Pump();

  std::deque<BoxExpectation> boxExpectations_;
  std::deque<DialogExpectation> dialogExpectations_;
  std::vector<ScheduledEvent> events_;
  std::vector<BoxRecord> boxes_;
  std::vector<DialogRecord> dialogs_;
  std::vector<Cursor> cursorHistory_;
  std::vector<std::string> failures_;
  std::function<void(const std::string&)> failureHandler_;
  Cursor cursor_ = Cursor::kDefault;
  bool beepPending_ = false;
  int beeps_ = 0;
  int processCalls_ = 0;
  int waitCalls_ = 0;
  std::vector<double> timedWaits_;
  ScriptedClock* sleepClock_ = nullptr;
};

class ScriptedClock : public ClockPort {
 public:
  ScriptedClock();
  double MonotonicSeconds() override { return seconds_; }
  std::tm LocalNow() override { return local_; }

  void SetMonotonicSeconds(double seconds) { seconds_ = seconds; }
  void Advance(double seconds) { seconds_ += seconds; }
  void SetLocalNow(int year, int month, int day, int hour, int minute, int second);

 private:
  double seconds_ = 0.0;
  std::tm local_{};
};

class ScriptedMemory : public MemoryPort {
 public:
  std::optional<MemoryStatus> SystemMemory() override { return status_; }
  std::uint64_t ProcessMemoryInUse() override { return used_; }

  void SetSystemMemory(std::optional<MemoryStatus> status) { status_ = status; }
  void SetProcessMemoryInUse(std::uint64_t used) { used_ = used; }

 private:
  std::optional<MemoryStatus> status_;
  std::uint64_t used_ = 0;
};

}  // namespace vcl
