/*
 * Checks the observer that the calculation engine reports to, wired to the rig's services, log and
 * scripted UI and to a flag that stays true while a calculation runs. Pump answers whether to go
 * on, progress becomes a percentage on the bar, and lines and error boxes go to the log and the
 * UI.
 */
#include <gtest/gtest.h>

#include "app/services/window_engine_observer.h"
#include "tests/services/log_rig.h"

namespace {

class WindowObserverTest : public ::testing::Test, protected LogRig {
 protected:
  bool calculating = true;
  wb::WindowEngineObserver observer{services, log, ui, ui, calculating};
};

TEST_F(WindowObserverTest, PumpReportsTheStopKey) {
  // The first pump still answers true; once the scheduled event has cleared the flag, the next
  // pump answers false.
  ui.ScheduleEvent([this] { calculating = false; }, 1);
  EXPECT_TRUE(observer.Pump());
  EXPECT_FALSE(observer.Pump());
}

TEST_F(WindowObserverTest, ProgressGoesToTheBarInPercent) {
  // 1 of 3 gives 33, with the fraction dropped; a total of 0 gives 0 instead of dividing by zero.
  observer.Progress(1, 3);
  EXPECT_EQ(progress.Position(), 33);
  observer.Progress(5, 0);
  EXPECT_EQ(progress.Position(), 0);
}

TEST_F(WindowObserverTest, LinesAndBoxes) {
  observer.Log("==== Формирование траектории инструмента ====");
  ASSERT_EQ(memo.Lines().size(), 1u);
  EXPECT_EQ(memo.Lines()[0], "13.12.2005 14:03:17 - ==== Формирование траектории инструмента ====");
  ui.ExpectBox("Ошибка!\nТест", vcl::ModalResult::kOk);
  observer.ErrorBox("Ошибка!\nТест");
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_TRUE(ui.Boxes()[0].beepBefore);
  EXPECT_EQ(ui.Boxes()[0].request.icon, vcl::MsgIcon::kError);
}

}  // namespace
