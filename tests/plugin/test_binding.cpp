// Start, binding of the workbench library beside the plug-in, and unload.

#include <gtest/gtest.h>

#include <algorithm>

#include "plugin/workbench_path.h"
#include "tests/plugin/part_texts.h"
#include "tests/plugin/plugin_harness.h"

namespace {

using plugintest::PluginHarness;

bool Called(const fake::Workbench& w, const std::string& call) {
  return std::find(w.calls.begin(), w.calls.end(), call) != w.calls.end();
}

long CountStarting(const std::vector<std::string>& calls, const std::string& head) {
  return std::count_if(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.rfind(head, 0) == 0; });
}

class Binding : public ::testing::Test {
 protected:
  void SetUp() override {
    nxopen::Reset();
    ASSERT_EQ(nxopen::LoadPartText(plugintest::kOneRectPocketMm, "one-pocket.prt"), "");
  }
};

TEST(WorkbenchPath, FileNameCutAtItsFirstDot) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/cam/a.b.so", "/cam/ad.so"},
      {"/cam/libCavitor.so", "/cam/libCavitord.so"},
      {"/cam.v2/plugin", "/cam.v2/plugind.so"},  // a dot in a folder is not the file's
      {"/cam/.hidden.so", "/cam/d.so"}};
  for (const auto& [own, workbench] : cases) {
    EXPECT_EQ(plugin::WorkbenchPathOf(own, "d"), workbench) << own;
  }
  EXPECT_TRUE(plugin::PathFits("/cam/ad.so"));
  EXPECT_FALSE(plugin::PathFits("/" + std::string(5000, 'a') + "/ad.so"));
}

TEST_F(Binding, MissingWorkbenchBoxUnloadAtOnceAndLookAgainNextStart) {
  PluginHarness h("a.b.so", "", "ad.so");
  EXPECT_EQ(h.AskUnload(), UF_UNLOAD_SEL_DIALOG);  // before any start
  h.Start();
  ASSERT_EQ(nxopen::MessageBoxes().size(), 1u);
  const std::string expected = "Ошибка загрузки модуля " + (h.Dir() / "ad.so").string() + "*";
  EXPECT_EQ(nxopen::MessageBoxes()[0].rfind(expected, 0), 0u) << nxopen::MessageBoxes()[0];
  EXPECT_EQ(h.AskUnload(), UF_UNLOAD_IMMEDIATELY);

  std::filesystem::copy_file(WB_FAKE_WORKBENCH, h.Dir() / "ad.so");
  h.Start();
  ASSERT_NE(h.Fake(), nullptr);
  EXPECT_TRUE(Called(*h.Fake(), "AddCallBack 1"));
  EXPECT_TRUE(Called(*h.Fake(), "AddCallBack 2"));
  EXPECT_EQ(h.AskUnload(), UF_UNLOAD_SEL_DIALOG);
  EXPECT_TRUE(h.Logged("Запрос выгрузки главного dll модуля («UNLOAD_SEL_DIALOG»)"));
}

TEST_F(Binding, WorkbenchWithoutAnExportRegistersNoCallback) {
  PluginHarness h("libCavitor.so", WB_FAKE_WORKBENCH_NO_SET_UNITS);
  h.Start();
  ASSERT_EQ(nxopen::MessageBoxes().size(), 1u);
  const std::string expected =
      "Ошибка загрузки функции «SetUnits» из модуля " + h.WorkbenchPath().string() + "*";
  EXPECT_EQ(nxopen::MessageBoxes()[0].rfind(expected, 0), 0u) << nxopen::MessageBoxes()[0];
  ASSERT_NE(h.Fake(), nullptr);  // stays loaded
  EXPECT_EQ(CountStarting(h.Fake()->calls, "AddCallBack"), 0);
  EXPECT_EQ(CountStarting(h.Fake()->calls, "ShowForm"), 0);
  // The log export was found before the binding failed: the answer is logged.
  EXPECT_EQ(h.AskUnload(), UF_UNLOAD_IMMEDIATELY);
  EXPECT_TRUE(h.Logged("Запрос выгрузки главного dll модуля («UNLOAD_IMMEDIATELY»)"));
}

TEST_F(Binding, FirstStartBindsLaterStartsOnlyShowTheWindow) {
  PluginHarness h;
  h.Start();
  fake::Workbench* w = h.Fake();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(nxopen::MessageBoxes().empty());
  const std::string show =
      "ShowForm parent=0 path=" + (h.Dir() / "libCavitor.so").string() + " file=";
  EXPECT_EQ(w->calls.front(), "AddCallBack 1");
  EXPECT_TRUE(Called(*w, show));
  EXPECT_TRUE(h.Logged("Модуль мех.обработки инициализирован и готов к работе"));
  h.Start();
  EXPECT_EQ(CountStarting(w->calls, "AddCallBack"), 2);
  EXPECT_EQ(std::count(w->calls.begin(), w->calls.end(), show), 2);
  EXPECT_EQ(h.LogStartingWith("Активный UG-файл содержит").size(), 2u);
}

// A failed start before the binding lets the host unload at once; once the workbench window
// lives, a failed start keeps the unload from the dialog.
struct FailedStart {
  const char* name;
  const char* call;
  int code;
  const char* boxStart;
};

class FailedStarts : public Binding, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(FailedStarts, UnloadModeByWhetherBound) {
  const FailedStart& c = GetParam();
  {
    PluginHarness h;
    nxopen::InjectError(c.call, 1, c.code);
    h.Start();
    ASSERT_EQ(nxopen::MessageBoxes().size(), 1u);
    EXPECT_EQ(nxopen::MessageBoxes()[0].rfind(c.boxStart, 0), 0u) << nxopen::MessageBoxes()[0];
    EXPECT_EQ(h.Fake(), nullptr);
    EXPECT_EQ(h.AskUnload(), UF_UNLOAD_IMMEDIATELY);
  }
  nxopen::Reset();
  ASSERT_EQ(nxopen::LoadPartText(plugintest::kOneRectPocketMm, "one-pocket.prt"), "");
  PluginHarness h;
  h.Start();
  ASSERT_NE(h.Fake(), nullptr);
  // The API has to be started anew for its failure to show.
  if (std::string(c.call) == "UF_initialize") UF_terminate();
  nxopen::InjectError(c.call, 1, c.code);
  h.Start();
  EXPECT_EQ(nxopen::MessageBoxes().size(), 1u);
  EXPECT_EQ(h.AskUnload(), UF_UNLOAD_SEL_DIALOG);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStarts,
    ::testing::Values(FailedStart{"Api", "UF_initialize", UF_ERR_NOT_INITIALIZED,
                                  "Ошибка загрузки API среды Unigraphics*"},
                      FailedStart{
                          "CamSession", "UF_CAM_is_session_initialized", 0,
                          "Модуль мех.обработки не был инициализирован.*Откройте приложение "
                          "«Обработка» и запустите эту программу снова."}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return info.param.name; });

TEST_F(Binding, CleanupEndsTheApiOnlyWhenStarted) {
  {
    PluginHarness h;
    h.Cleanup();
    EXPECT_TRUE(nxopen::JournalOf("UF_terminate").empty());
  }
  PluginHarness h;
  h.Start();
  h.Cleanup();
  EXPECT_EQ(nxopen::JournalOf("UF_terminate").size(), 1u);
  EXPECT_FALSE(UF_is_initialized());
}

TEST_F(Binding, ReloadWhileScanningReturnsAtOnce) {
  PluginHarness h;
  h.Start();
  fake::Workbench* w = h.Fake();
  ASSERT_NE(w, nullptr);
  w->reloadInAddPocket = true;
  h.Start();
  EXPECT_TRUE(
      h.Logged("*** Ошибка: Анализ активного UG-файла уже выполняется, повторный запуск пропущен"));
  EXPECT_EQ(w->pockets.size(), 1u);
  EXPECT_EQ(h.LogStartingWith("Активный UG-файл содержит").size(), 2u);
}

// The unload asks the workbench about unsaved results first; a Cancel keeps the window, so
// the workbench and the plug-in it calls back stay loaded and working until an unload goes.
TEST_F(Binding, UnloadAsksFirstAndACancelKeepsEverythingLoaded) {
  PluginHarness h;
  h.Start();
  ASSERT_NE(h.Fake(), nullptr);
  h.Fake()->unloadAnswer = 0;
  EXPECT_FALSE(h.Unload());
  ASSERT_NE(h.Fake(), nullptr);
  EXPECT_TRUE(Called(*h.Fake(), "UnloadWorkbench 1"));
  EXPECT_FALSE(Called(*h.Fake(), "UnloadWorkbench 0"));
  EXPECT_TRUE(h.Logged("Выгрузка модуля отменена: результаты не сохранены"));

  // Still bound: a later start shows the window again without binding anew.
  h.Start();
  EXPECT_EQ(std::count_if(h.Fake()->calls.begin(), h.Fake()->calls.end(),
                          [](const std::string& c) { return c == "AddCallBack 1"; }),
            1);
  EXPECT_EQ(h.AskUnload(), UF_UNLOAD_SEL_DIALOG);

  h.Fake()->unloadAnswer = 1;  // saved, or discarded
  EXPECT_TRUE(h.Unload());     // the plug-in let itself go
}

}  // namespace
