/*
 * Drives the settings window through SettingsRig and checks the ini file that sits beside the host
 * module. The checks cover defaults on first start, damaged or out-of-range values that fall back
 * to each key's default while unknown lines stay put, the order in which handlers run on load, and
 * edits written back as text. They also cover files that cannot be written, a pipe, an oversized
 * file, an unreadable file and a file exactly at the size bound. Each test builds a rig, which
 * loads the file into the form, then inspects the controls. It then calls Destroy, which writes
 * the file, and reads the file text back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/window/settings_binding.h"
#include "model/settings/setting_keys.h"
#include "platform/text/ui_locale.h"
#include "settings_rig.h"
#include "tests/bad_inputs.h"
#include "tests/fifo_guard.h"

namespace wb {
namespace {

// Splits text at newlines with getline. A trailing newline adds no empty last element, while a
// blank line inside the text yields an empty string, which callers skip.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Depth-first search that checks the root, then each child's subtree in order, and returns the
// first control whose Name matches, or nullptr when none does.
vcl::Control* ControlNamed(vcl::Control& root, std::string_view name) {
  if (root.Name() == name) return &root;
  for (vcl::Control* child : root.Children()) {
    if (vcl::Control* found = ControlNamed(*child, name)) return found;
  }
  return nullptr;
}

// Each test gets its own folder. The ini path is the module path with its extension swapped, as
// SettingsFilePath derives it.
class SettingsFile : public ::testing::Test {
 protected:
  fs::path Module() const { return folder_.path / "libCavitor.so"; }
  fs::path Ini() const { return folder_.path / "libCavitor.ini"; }
  TestFolder folder_;
};

// Only the extension of the last path component is replaced. A dot in a folder name (a.b) is left
// alone, and a name without an extension gains .ini. For libCavitor.so.1 only the .1 goes, and an
// empty path stays empty.
TEST(SettingsFilePath, ExtensionOfTheFileNameReplaced) {
  EXPECT_EQ(SettingsFilePath("/opt/nx/libCavitor.so"), "/opt/nx/libCavitor.ini");
  EXPECT_EQ(SettingsFilePath("/opt/a.b/SynavorStandalone"), "/opt/a.b/SynavorStandalone.ini");
  EXPECT_EQ(SettingsFilePath("libCavitor.so.1"), "libCavitor.so.ini");
  EXPECT_EQ(SettingsFilePath(""), "");
}

TEST_F(SettingsFile, FirstStartShowsDefaultsAndWritesAllKeysInWriteOrder) {
  // A comma decimal separator, so the edits show defaults as 0,1 and 8,41, and the file is written
  // with the comma too.
  text::ScopedDecimalSeparator comma(',');
  SettingsRig rig(Module());
  TForm1& f = rig.form;
  EXPECT_EQ(f.Epsilon, 0.1);
  EXPECT_EQ(f.EpsilonEdit.Text(), "0,1");
  EXPECT_EQ(f.EmulationArraySizeSpin.Value(), 1);
  EXPECT_EQ(f.SynapLayer1SizeCombo.ItemIndex(), 2);
  EXPECT_EQ(f.SynapLayer2SizeCombo.ItemIndex(), 1);
  EXPECT_EQ(f.DynamicWindowSizeCombo.ItemIndex(), 11);
  EXPECT_EQ(f.SpectrDiscrSpin.Value(), 128);
  EXPECT_EQ(f.SpectrGammaCombo.ItemIndex(), 1);
  EXPECT_EQ(f.RapidEdit.Text(), "15000");
  EXPECT_EQ(f.SpindelEfficiencySpin.Value(), 85);
  EXPECT_EQ(f.SpindelFrictEdit.Text(), "8,41");
  EXPECT_EQ(f.MaterialCombo.Count(), 17);
  EXPECT_EQ(f.MaterialCombo.ItemIndex(), 0);
  EXPECT_TRUE(f.MinFreqAutoRadio.Checked());
  EXPECT_TRUE(f.AnimationMediumRadio.Checked());
  EXPECT_FALSE(f.NoSoundCheck.Checked());
  EXPECT_FALSE(fs::exists(Ini()));  // created by the first write only
  // Destroy performs the write that the key checks below read back.
  rig.Destroy();

  const std::vector<std::string> lines = Lines(ReadText(Ini()));
  std::vector<std::string> keys;
  std::vector<std::string> sections;
  // Blank lines are skipped. Lines starting with [ count as sections, and every other line counts
  // as a key, cut at the first '='.
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line.starts_with("[")) {
      sections.push_back(line);
    } else {
      keys.push_back(line.substr(0, line.find('=')));
    }
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"[Main]", "[CuttingParameters]"}));
  // The last five keys of "Main" join their section.
  std::vector<std::string> expected;
  // Two passes over the same write order build the list grouped by section, first Main and then
  // CuttingParameters.
  for (const SettingKey* k : SettingKeysInWriteOrder()) {
    if (k->Section == "Main") expected.emplace_back(k->Key);
  }
  for (const SettingKey* k : SettingKeysInWriteOrder()) {
    if (k->Section == "CuttingParameters") expected.emplace_back(k->Key);
  }
  EXPECT_EQ(keys, expected);
  // The oversized-file test counts the same 70 keys as '=' signs in the rewritten file.
  ASSERT_EQ(keys.size(), 70u);
  const std::string text = ReadText(Ini());
  // Each line is searched with its surrounding newlines, so a key that ends another key's name
  // cannot match by accident. DynamicWindowSize is stored as the size 2048, although the combo
  // holds index 11.
  for (const char* line :
       {"\nErrorOfApproximation=0,1\n", "\nDynamicWindowSize=2048\n", "\nRapidFeed=15000\n",
        "\nToolMaterialLimitStress=313\n", "\nSpindelResonaceFriction=8,41\n",
        "\nAnimationAreaType=1\n", "\nNoSound=0\n", "\nMainWindowSize=0\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // A successful first write shows no message box.
  EXPECT_TRUE(rig.ui.Boxes().empty());
}

TEST_F(SettingsFile, DamagedValuesTakeDefaultsAndTheRestOfTheFileStays) {
  // The comment line, the unknown key and the blank line must survive the rewrite in their places;
  // only the damaged values change.
  WriteText(Ini(),
            "; kept by hand\n"
            "[Main]\n"
            "DynamicWindowSize=3000\n"
            "EnableZigStrategy=5\n"
            "ErrorOfApproximation=0\n"
            "SomethingElse=keep\n"
            "\n"
            "[CuttingParameters]\n"
            "RapidFeed=abc\n");
  SettingsRig rig(Module());
  EXPECT_EQ(rig.form.DynamicWindowSizeCombo.ItemIndex(), 12);  // Round(log2 3000)
  EXPECT_TRUE(rig.form.ZigCheck.Checked());
  // RapidFeed=abc is not a number, so the edit shows the default 15000.
  EXPECT_EQ(rig.form.RapidEdit.Text(), "15000");
  EXPECT_EQ(rig.form.Epsilon, 0.1);
  rig.Destroy();

  // The file is rewritten in place. 3000 becomes 4096, the size for index 12, and
  // EnableZigStrategy=5 becomes 1 for the checked box. ErrorOfApproximation=0 becomes the default
  // 0.1.
  const std::string text = ReadText(Ini());
  EXPECT_TRUE(
      text.starts_with("; kept by hand\n[Main]\nDynamicWindowSize=4096\n"
                       "EnableZigStrategy=1\nErrorOfApproximation=0.1\n"
                       "SomethingElse=keep\n"))
      << text;
  EXPECT_NE(text.find("\n[CuttingParameters]\nRapidFeed=15000\n"), std::string::npos) << text;
}

TEST_F(SettingsFile, DynamicWindowSizeOutsideTheList) {
  struct Case {
    const char* value;
    int item;
    const char* written;
  };
  // Zero, negative or non-numeric values fall back to index 11 (2048), and 1 is index 0. For 3,
  // log2 3 ≈ 1.58 rounds to index 2, which is written as 4. Anything above 131072 ends at the last
  // index, 17.
  const Case cases[] = {{"0", 11, "2048"},
                        {"-5", 11, "2048"},
                        {"abc", 11, "2048"},
                        {"1", 0, "1"},
                        {"3", 2, "4"},
                        {"131072", 17, "131072"},
                        {"131073", 17, "131072"},
                        {"2000000000", 17, "131072"}};
  for (const Case& c : cases) {
    // Each case overwrites the whole file, so only the key under test is present.
    WriteText(Ini(), std::string("[Main]\nDynamicWindowSize=") + c.value + "\n");
    SettingsRig rig(Module());
    EXPECT_EQ(rig.form.DynamicWindowSizeCombo.ItemIndex(), c.item) << c.value;
    rig.Destroy();
    // The written value is 2 to the power of the index, so the file always holds a size from the
    // list.
    EXPECT_NE(ReadText(Ini()).find(std::string("\nDynamicWindowSize=") + c.written + "\n"),
              std::string::npos)
        << c.value;
  }
}

// An index beyond its list takes the key's default, is written back as that default, and
// changes nothing else (no material would turn three recommendations manual).
TEST_F(SettingsFile, ListIndexOutsideItsListTakesTheDefault) {
  // Every key bound to a list's item index is tried with a negative value, 42 and 1000.
  for (const SettingKey& key : SettingKeysInReadOrder()) {
    if (key.Binding != SettingBinding::kItemIndex) continue;
    for (const char* value : {"-1", "42", "1000"}) {
      SCOPED_TRACE(std::string(key.Key) + "=" + value);
      WriteText(Ini(),
                "[" + std::string(key.Section) + "]\n" + std::string(key.Key) + "=" + value + "\n");
      SettingsRig rig(Module());
      // The control is found by the key's Control name. The cast yields null for a control that is
      // not an item list, which fails the assertion.
      auto* list = dynamic_cast<vcl::ItemList*>(ControlNamed(rig.form, key.Control));
      ASSERT_NE(list, nullptr);
      // 42 is a valid index in a list with more than 42 items, so such lists skip that value.
      if (std::string_view(value) == "42" && list->Count() > 42) continue;
      EXPECT_EQ(list->ItemIndex(), DefaultInteger(key));
      EXPECT_EQ(rig.form.CalcDetailCombo.ItemIndex(), 0);
      EXPECT_TRUE(rig.form.CutSpeedRecommendationAutoRadio.Checked());
      EXPECT_TRUE(rig.form.CutDepthRecommendationAutoRadio.Checked());
      EXPECT_TRUE(rig.form.CutStepRecommendationAutoRadio.Checked());
      rig.Destroy();
      const std::string text = ReadText(Ini());
      for (const char* line : {"\nEnableCuttingSpeedAutoRecommendation=1\n",
                               "\nEnableCuttingDepthAutoRecommendation=1\n",
                               "\nEnableCuttingStepAutoRecommendation=1\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
      }
      // The default index is written back as its decimal integer.
      EXPECT_NE(
          text.find("\n" + std::string(key.Key) + "=" + std::to_string(DefaultInteger(key)) + "\n"),
          std::string::npos)
          << text;
    }
  }
}

TEST_F(SettingsFile, ApproximationErrorMustBeANumberTheProgramCanUse) {
  struct Case {
    const char* value;
    double epsilon;
  };
  // Only a finite value of at least a small floor is kept. 1e-3 is accepted and 0.0009 is not, so
  // the floor lies between them. 1e999 overflows to infinity, and an empty value, 0, -1, NAN and
  // INF fall back to 0.1. The comma and the dot both parse.
  const Case cases[] = {{"0", 0.1},      {"-1", 0.1},     {"NAN", 0.1},   {"INF", 0.1},
                        {"1e999", 0.1},  {"", 0.1},       {"0,25", 0.25}, {"0.25", 0.25},
                        {"1e-3", 0.001}, {"0.0009", 0.1}, {"1e-300", 0.1}};
  for (const Case& c : cases) {
    WriteText(Ini(), std::string("[Main]\nErrorOfApproximation=") + c.value + "\n");
    SettingsRig rig(Module());
    EXPECT_EQ(rig.form.Epsilon, c.epsilon) << c.value;
    rig.Destroy();
  }
}

TEST_F(SettingsFile, RadiosFieldsAndTheSafetyDistanceEdit) {
  // Manual minimal frequency, an animation type of 7 and a maximized window. The safety distance
  // uses a comma, and the depth and engagement recommendations are set manually.
  WriteText(Ini(),
            "[Main]\nMinimalFrequencyAutoSet=0\nAnimationAreaType=7\nMainWindowSize=2\n"
            "[CuttingParameters]\nSafetyDistanceRecommendationValue=4,5\n"
            "EnableSafetyDistanceAutoRecommendation=0\nCuttingDepthRecommendationValue=60\n"
            "EnableCuttingDepthAutoRecommendation=0\n"
            "EngagesRecommendationType=1\n");
  SettingsRig rig(Module());
  TForm1& f = rig.form;
  EXPECT_TRUE(f.MinFreqManualRadio.Checked());
  EXPECT_FALSE(f.MinFreqAutoRadio.Checked());
  // AnimationAreaType=7 lands on the small radio and is written back as 2.
  EXPECT_TRUE(f.AnimationSmallRadio.Checked());
  EXPECT_EQ(f.State(), vcl::WindowState::kMaximized);
  EXPECT_EQ(f.SafetyDistanceRecommendation, 4.5);
  EXPECT_FALSE(f.SafetyDistanceRecommendationAuto);
  // The comma in the file is accepted, and the edit shows the parsed number with a dot.
  EXPECT_EQ(f.SafetyDistanceRecommendationEdit.Text(), "4.5");
  EXPECT_TRUE(f.SafetyDistanceRecommendationManualRadio.Checked());
  EXPECT_EQ(f.CutDepthRecommendation, 60);
  EXPECT_EQ(f.CutDepthRecommendationSpin.Value(), 60);
  EXPECT_EQ(f.EngagesTypeRecommendation, 1);
  EXPECT_EQ(f.EngagesTypeRecommendationCombo.ItemIndex(), 1);
  rig.Destroy();
  const std::string text = ReadText(Ini());
  for (const char* line :
       {"\nMinimalFrequencyAutoSet=0\n", "\nAnimationAreaType=2\n", "\nMainWindowSize=2\n",
        "\nEnableSafetyDistanceAutoRecommendation=0\n", "\nSafetyDistanceRecommendationValue=4.5\n",
        "\nCuttingDepthRecommendationValue=60\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST_F(SettingsFile, HandlersRunAfterTheirKeysWithTheirSender) {
  TForm1* formSeen = nullptr;
  struct Seen {
    int calls = 0;
    const vcl::Component* sender = nullptr;
  };
  Seen spindel, windowSize, material;
  PortsRig ports;
  // The form is built by hand instead of through SettingsRig, so handlers can be attached before
  // FormCreate loads the file.
  TForm1 form(ports.ports);
  wb::WindowAreas areas(form);
  form.HostModulePath = Module().string();
  formSeen = &form;
  // record returns a handler that captures a Seen by reference. Each Seen lives until the end of
  // the test, beyond FormCreate.
  auto record = [](Seen& s) {
    return [&s](vcl::Component& sender) {
      ++s.calls;
      s.sender = &sender;
    };
  };
  form.SpindelCheck.OnClick.Add(record(spindel));
  form.DynamicWindowSizeCombo.OnChange.Add(record(windowSize));
  form.MaterialCombo.OnChange.Add(record(material));
  form.FormCreate(form);
  // The spindle check's handler may run more than once during load, so only one call at least is
  // required.
  EXPECT_GE(spindel.calls, 1);
  EXPECT_EQ(spindel.sender, formSeen);  // the handler of the key runs with the window
  EXPECT_EQ(windowSize.calls, 1);       // an item index set in code fires nothing itself
  EXPECT_EQ(windowSize.sender, &form.DynamicWindowSizeCombo);
  // The material handler runs once and, like the spindle handler, receives the form as sender.
  EXPECT_EQ(material.calls, 1);
  EXPECT_EQ(material.sender, formSeen);
  areas.FormDestroy();
}

TEST_F(SettingsFile, EditsWrittenAsTheirTextReadsAndNotANumberComesBackAsDefault) {
  {
    SettingsRig rig(Module());
    rig.form.RapidEdit.SetText("12000,5");  // either separator counts
    // Text that is not a number.
    rig.form.SpindelPowerEdit.SetText("много");
    rig.Destroy();
  }
  const std::string text = ReadText(Ini());
  EXPECT_NE(text.find("\nRapidFeed=12000.5\n"), std::string::npos) << text;
  const auto power = text.find("\nSpindelPower=");
  ASSERT_NE(power, std::string::npos);
  // Adding 14 skips the 14 characters of "\nSpindelPower=" to reach the value. An unparsable edit
  // is written as NAN.
  EXPECT_EQ(text.substr(power + 14, 3), "NAN");
  SettingsRig again(Module());
  EXPECT_EQ(again.form.RapidEdit.Text(), "12000.5");
  // NAN read back is not a usable power, so the edit shows the default 20.
  EXPECT_EQ(again.form.SpindelPowerEdit.Text(), "20");
  again.Destroy();
}

// The engines see the same setup whether it passes through the window's controls or is
// taken from the file directly; bad edits in the file (empty, not a number, not positive)
// come out as the same defaults and fallbacks both ways.
TEST_F(SettingsFile, SnapshotThroughTheControlsEqualsTheSnapshotOfTheFile) {
  // An empty file, empty and non-numeric edits, non-positive widths and steps, a mixed decimal
  // separator, a manual frequency and values set in both sections.
  const char* files[] = {
      "",
      "[Main]\nDynamicWindowWidth=\nDynamicWindowShiftStep=abc\nMinimalFrequency=\n",
      "[Main]\nDynamicWindowWidth=-1\nDynamicWindowShiftStep=0\nMaximalFrequency=много\n"
      "MinimalFrequencyAutoSet=0\nPeriodogrammWindowMethod=2\n",
      "[Main]\nDynamicWindowWidth=0,5\nDynamicWindowShiftStep=0.25\nDynamicWindowSize=512\n"
      "ErrorOfApproximation=0.05\nNeuralNetLayer1Size=3\nNeuralNetLayer2Size=2\n"
      "EnableOverloadProtection=0\n"
      "AnimationEnabled=1\nLogarithmicSpectrStep=32\n"
      "[CuttingParameters]\nSpindelPower=\nToolMaterialLimitStress=-3\n"
      "SpindelSpindelEfficiency=70\nBlankResonaceFrequency=4.5\nEnableSpindelResonance=0\n",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    WriteText(Ini(), file);
    // The direct path loads the file into an IniStore and builds the snapshot from each key's file
    // value, without the window.
    ini::IniStore ini(Ini().string());
    ASSERT_TRUE(ini.Load());
    const SetupSnapshot direct =
        SetupSnapshotOf([&ini](const SettingKey& key) { return SettingFileValue(ini, key); });
    SettingsRig rig(Module());
    // The window path reads the snapshot from the controls after they have loaded the same file.
    const SetupSnapshot shown = ReadSetupSnapshot(rig.form, rig.form.Epsilon);
    for (const SettingKey* key : SetupSnapshotKeys()) {
      SCOPED_TRACE(key->Key);
      const SettingValue a = SetupValue(direct, key->Key), b = SetupValue(shown, key->Key);
      // Doubles count as equal when both are NaN, since NaN never compares equal to itself.
      if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        EXPECT_TRUE(*x == y || (std::isnan(*x) && std::isnan(y))) << *x << " / " << y;
      } else {
        EXPECT_EQ(a, b);
      }
    }
    // The deflection windows always get a usable width and shift.
    EXPECT_GT(shown.DynamicWindowWidth, 0);
    EXPECT_GT(shown.DynamicWindowShiftStep, 0);
    rig.Destroy();
  }
}

// A settings file that cannot be written: one box in the window's language (a name too long
// for the file system says so), and the window still goes.
TEST_F(SettingsFile, AFailedWriteIsReportedOnceAndTheWindowStillGoes) {
  const struct {
    const char* what;
    fs::path module;
    std::string detail;
  } cases[] = {
      {"missing folder", folder_.path / "gone" / "libCavitor.so", ""},
      {"name too long", folder_.path / (std::string(300, 'n') + ".so"),
       "\nСлишком длинное имя файла."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRig rig(c.module);
    rig.ui.ExpectBox("Ошибка!\nНевозможно записать файл настроек «" +
                         SettingsFilePath(c.module.string()) + "»." + c.detail,
                     vcl::ModalResult::kOk);
    rig.Destroy();
    // Exactly one box, even though the write failed.
    ASSERT_EQ(rig.ui.Boxes().size(), 1u);
    EXPECT_EQ(rig.ui.Boxes()[0].request.icon, vcl::MsgIcon::kError);
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    // Even after a failed write, Destroy leaves the form with no ini file and no program stream.
    EXPECT_EQ(rig.form.IniFile, nullptr);
    EXPECT_EQ(rig.form.CncProgramStream, nullptr);
  }
  // Neither case left a file behind in the test folder.
  EXPECT_TRUE(fs::is_empty(folder_.path));
}

// A pipe where the settings file should be is read as a missing file at once (not waited on
// for a writer before the window opens): the defaults, and a log line that says why. At the
// end the pipe, which nobody reads, is not waited on either.
TEST_F(SettingsFile, APipeInItsPlaceGivesTheDefaultsAndALogLine) {
  // FifoGuard makes a named pipe at the ini path. Creation and Destroy both run under
  // ReturnsPromptly with that pipe, because either could block on a pipe with no peer.
  const wbtest::FifoGuard fifo(Ini());
  ASSERT_TRUE(fifo.Made());
  std::unique_ptr<SettingsRig> rig;
  ASSERT_TRUE(
      wbtest::ReturnsPromptly(fifo, [&] { rig = std::make_unique<SettingsRig>(Module()); }));
  EXPECT_EQ(rig->form.Epsilon, 0.1);
  EXPECT_EQ(rig->form.SpindelEfficiencySpin.Value(), 85);
  const std::vector<std::string>& log = rig->form.LogMemo.Lines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("*** Ошибка: файл настроек «" + Ini().string() +
                        "» не является обычным файлом; использованы значения по умолчанию"),
            std::string::npos)
      << log[0];
  // The write at Destroy also fails on the pipe and shows the usual box, with no detail line.
  rig->ui.ExpectBox("Ошибка!\nНевозможно записать файл настроек «" + Ini().string() + "».",
                    vcl::ModalResult::kOk);
  EXPECT_TRUE(wbtest::ReturnsPromptly(fifo, [&] { rig->Destroy(); }));
  EXPECT_TRUE(rig->ui.AllExpectationsUsed());
}

// A settings file far larger than any real one is not read: the defaults and a log line that
// says why, in no time and memory to speak of. At the end it is replaced by the settings the
// window holds (a value the user changed among them), never by its own junk.
TEST_F(SettingsFile, AFileTooLargeReadsAsMissingAndGivesWayToTheSettingsHeld) {
  // Each generated oversized file is made in the folder. Its module path is the same name with
  // .so, so SettingsFilePath lands on it.
  for (const wbtest::GeneratedBadInput& bad : wbtest::GeneratedBadInputs("settings")) {
    SCOPED_TRACE(bad.file);
    const fs::path ini = bad.MakeIn(folder_.path);
    const fs::path module = fs::path(ini).replace_extension(".so");
    SettingsRig rig(module);
    EXPECT_EQ(rig.form.Epsilon, 0.1);
    EXPECT_EQ(rig.form.SpindelEfficiencySpin.Value(), 85);
    const std::vector<std::string>& log = rig.form.LogMemo.Lines();
    ASSERT_EQ(log.size(), 1u);
    // Log lines carry a prefix ending in " - ", and only the message after it is compared.
    EXPECT_TRUE(log[0].ends_with(" - " + bad.ExpectedFor(ini))) << log[0];

    // A value changed before Destroy, which the rewrite must carry.
    rig.form.SpindelEfficiencySpin.SetValue(90);
    rig.Destroy();
    EXPECT_TRUE(rig.ui.Boxes().empty());
    // The rewrite replaces the junk entirely, so the file shrinks below 4096 bytes. It starts with
    // a fresh [Main] section and holds exactly 70 keys.
    ASSERT_LT(fs::file_size(ini), 4096u);
    const std::string text = ReadText(ini);
    EXPECT_TRUE(text.starts_with("[Main]\nMainWindowSize=0\n")) << text;
    EXPECT_NE(text.find("\nSpindelSpindelEfficiency=90\n"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '='), 70);
    fs::remove(ini);
  }
}

// A settings file that is there but cannot be read (write-only, or no permissions at all,
// read as a user who is not root): the defaults, a log line that says the file stays as it
// is, and at the end no box and the file byte for byte as it was.
TEST(UnreadableSettingsFile, IsLeftAsItIsAndTheLogSaysSo) {
  // A folder another user may reach: the temporary folder, or /tmp when it is closed to others.
  fs::path base = fs::temp_directory_path();
  // Walks from the temp folder up towards the root. If any folder on the way cannot be stat'ed or
  // is not searchable by others (no S_IXOTH), /tmp is used, because the child may run as another
  // user.
  for (fs::path p = base; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) base = "/tmp";
  }
  std::string pattern = (base / "wb-settings-XXXXXX").string();
  // mkdtemp replaces XXXXXX inside the buffer, so pattern then names the created folder.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  // The folder is opened to everyone, so a child that has dropped privileges can still reach it.
  fs::permissions(folder, fs::perms::all);
  const fs::path module = folder / "libCavitor.so";
  const fs::path ini = folder / "libCavitor.ini";
  const std::string text = "[CuttingParameters]\nSpindelSpindelEfficiency=90\n";
  // Both modes deny reading to a user who is not root, and only the first allows writing.
  for (const fs::perms mode : {fs::perms::owner_write, fs::perms::none}) {
    SCOPED_TRACE(static_cast<int>(mode));
    WriteText(ini, text);
    fs::permissions(ini, mode);
    // Stdio buffers are flushed before fork, so buffered output is not written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A root child drops to uid and gid 65534 so that permission checks apply, and exit code 100
      // marks a failed drop. Codes 1, 2 and 3 mark failed checks. _exit ends the child without
      // running exit handlers or static destructors.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
      SettingsRig rig(module);
      if (rig.form.SpindelEfficiencySpin.Value() != 85) ::_exit(1);
      const std::vector<std::string>& log = rig.form.LogMemo.Lines();
      const std::string line = "*** Ошибка: невозможно прочитать файл настроек «" + ini.string() +
                               "»; использованы значения по умолчанию, а сам файл останется без "
                               "изменений";
      if (log.size() != 1 || !log[0].ends_with(" - " + line)) {
        std::fprintf(stderr, "log: %s\n", log.empty() ? "(none)" : log[0].c_str());
        ::_exit(2);
      }
      // A changed value that must not reach the file, because the file is left as it was.
      rig.form.SpindelEfficiencySpin.SetValue(70);
      rig.Destroy();
      ::_exit(rig.ui.Boxes().empty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Permissions and content are unchanged, and the folder holds only the ini file.
    EXPECT_EQ(fs::status(ini).permissions(), mode);
    // Made readable again so the content can be compared.
    fs::permissions(ini, fs::perms::owner_read);
    EXPECT_EQ(ReadText(ini), text);
    const std::vector<fs::path> entries{fs::directory_iterator(folder), fs::directory_iterator()};
    EXPECT_EQ(entries, std::vector<fs::path>{ini});
    fs::remove(ini);
  }
  fs::remove_all(folder);
}

// A settings file at the size bound (the user's settings and a megabyte of notes) is read,
// and what the window writes back at the end is read at the next start: the user's values,
// no log line.
TEST_F(SettingsFile, AFileAtTheBoundIsWrittenBackSoThatItIsReadAgain) {
  // A section the window reads, then an unknown [Notes] section whose single ';' comment line
  // fills the rest.
  std::string text = "[CuttingParameters]\nSpindelSpindelEfficiency=90\n[Notes]\n";
  text += ';';
  // The count is the bound minus the current size minus 1, so the final newline brings the total
  // to exactly kMaxFileBytes.
  text.append(ini::IniStore::kMaxFileBytes - text.size() - 1, 'x');
  text += '\n';
  ASSERT_EQ(text.size(), ini::IniStore::kMaxFileBytes);
  WriteText(Ini(), text);
  {
    SettingsRig rig(Module());
    EXPECT_EQ(rig.form.SpindelEfficiencySpin.Value(), 90);
    EXPECT_TRUE(rig.form.LogMemo.Lines().empty());
    rig.form.SpindelPowerEdit.SetText("21");
    rig.Destroy();
    EXPECT_TRUE(rig.ui.Boxes().empty());
  }
  // The write-back must stay within the bound, or the next start would refuse the file.
  EXPECT_LE(fs::file_size(Ini()), ini::IniStore::kMaxFileBytes);
  SettingsRig again(Module());
  EXPECT_TRUE(again.form.LogMemo.Lines().empty());
  EXPECT_EQ(again.form.SpindelEfficiencySpin.Value(), 90);
  EXPECT_EQ(again.form.SpindelPowerEdit.Text(), "21");
  again.Destroy();
}

TEST_F(SettingsFile, NoModulePathMeansNoSettingsFile) {
  const fs::path before = fs::current_path();
  // The current folder is switched to the empty test folder, so a file written relative to it
  // would show up in the emptiness check.
  fs::current_path(folder_.path);
  {
    PortsRig ports;
    TForm1 form(ports.ports);
    wb::WindowAreas areas(form);
    form.FormCreate(form);
    EXPECT_EQ(form.Epsilon, 0.1);
    areas.FormDestroy();
  }
  EXPECT_TRUE(fs::is_empty(folder_.path));
  fs::current_path(before);
}

}  // namespace
}  // namespace wb
