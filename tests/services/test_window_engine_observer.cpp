#include <gtest/gtest.h>

#include "core/services/window_engine_observer.h"
#include "platform/text/ui_locale.h"
#include "platform/vcl/scripted_ports.h"

namespace {

class WindowObserverTest : public ::testing::Test {
 protected:
  WindowObserverTest() { text::UiLocale::SetDateTimeFormats("%d.%m.%Y", "%H:%M:%S"); }

  vcl::Memo memo{"LogMemo"};
  vcl::CheckBox noSound{"NoSoundCheck"};
  vcl::ProgressBar progress{"ProgressBar"};
  vcl::SpeedButton pause{"PauseKey"};
  vcl::ScriptedUi ui;
  vcl::ScriptedClock clock;
  wb::SharedServices services{noSound, progress, pause, ui, ui};
  wb::EventLog log{memo, services, ui, ui, ui, clock};
  bool calculating = true;
  wb::WindowEngineObserver observer{services, log, ui, ui, calculating};
};

TEST_F(WindowObserverTest, PumpReportsTheStopKey) {
  ui.ScheduleEvent([this] { calculating = false; }, 1);
  EXPECT_TRUE(observer.Pump());
  EXPECT_FALSE(observer.Pump());
}

TEST_F(WindowObserverTest, ProgressGoesToTheBarInPercent) {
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
