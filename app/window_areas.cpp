/*
 * Builds the window's areas from the form and its ports, and hooks the frame's log, reload and
 * export keys. It also turns the form and the areas into the bindings taken by the result browser,
 * the neural planner and the calculation run. The areas are members made in declaration order, so
 * each one can be handed references to those made before it. Lambdas that reach later members run
 * only after construction. Every binding holds references and lambdas that capture the form or the
 * areas by reference, so both must outlive whatever holds the binding.
 */
#include "app/window_areas.h"

#include <cerrno>

#include "app/window/form1.h"
#include "app/window/settings_binding.h"
#include "platform/ini/ini_store.h"
#include "platform/text/format.h"

namespace wb {

namespace {

// UpdatePocketTreeIcons starts empty; the workbench fills it through SetUpdatePocketTreeIcons once
// the result browser exists. ReadRecommendations reads the window's recommendation fields at each
// call, so the tree always sees their current values.
PocketTreeBinding TreeBinding(TForm1& f, EventLog& log) {
  vcl::UiPorts& ports = f.Ports();
  const ParametersPageControls& recommendations = f;
  return {
      .PocketTreeView = f.PocketTreeView,
      .GeometryChart = f.GeometryChart,
      .PathSeries = f.PathSeries,
      .PocketCountLabel = f.PocketCountLabel,
      .IdentToolCheck = f.IdentToolCheck,
      .ChartFitCheck = f.ChartFitCheck,
      .UnitsFactor = f.UnitsFactor,
      .ResultsSaved = f.ResultsSaved,
      .ShownPocket = f.ShownPocket,
      .ShownNode = f.ShownNode,
      .ReadRecommendations = [&recommendations] { return ReadRecommendations(recommendations); },
      .UpdatePocketTreeIcons = nullptr,
      .ProcessMessages = [&ports] { ports.pump.ProcessEvents(); },
      .Calculating = &f.Calculating,
      .AppendLogLine = [&log](std::string_view line) { log.AppendLogLine(line); }};
}

}  // namespace

// Services is made before Log, and Log before Pockets, because TreeBinding captures Log. The
// ResultsFile lambdas call GoToAnalysisPage and Parameters through this; they are built before
// Parameters exists but reach it only when called, after construction.
WindowAreas::WindowAreas(TForm1& form, WindowHostHooks hooks)
    : form_(form),
      hooks_(std::move(hooks)),
      Services{form.NoSoundCheck, form.ProgressBar, form.PauseKey, form.Ports().beep,
               form.Ports().pump},
      Log{form.LogMemo,        Services,          form.Ports().boxes, form.Ports().files,
          form.Ports().cursor, form.Ports().clock},
      Pockets{TreeBinding(form, Log)},
      ResultsFile{ResultsFileKeysBinding{
          .Window = form,
          .Tree = Pockets,
          .Services = Services,
          .Log = Log,
          .Boxes = form.Ports().boxes,
          .Files = form.Ports().files,
          .Cursor = form.Ports().cursor,
          .Pump = form.Ports().pump,
          .StartCalcPocketKey = form.StartCalcPocketKey,
          .CalcDetailCombo = form.CalcDetailCombo,
          .SaveKey = form.SaveKey,
          .LoadKey = form.LoadKey,
          .CNCExportKey = form.CNCExportKey,
          .ReloadKey = form.ReloadKey,
          .StopCalcPocketKey = form.StopCalcPocketKey,
          .ProgressBar = form.ProgressBar,
          .MaxFeedAccelerationEdit = form.MaxFeedAccelerationEdit,
          .SpindelPowerEdit = form.SpindelPowerEdit,
          .SpindelEfficiencySpin = form.SpindelEfficiencySpin,
          .SafetyDistanceRecommendationEdit = form.SafetyDistanceRecommendationEdit,
          .IdentToolCheck = form.IdentToolCheck,
          .ResultsSaved = form.ResultsSaved,
          .Calculating = form.Calculating,
          .ShownPocketCopy = form.ShownPocketCopy,
          .GoToAnalysisPage = [this] { GoToAnalysisPage(); },
          .RefuseLoadedValues =
              [this](TPocketData& pocket) { Parameters.RefuseLoadedValues(pocket); }}},
      Parameters{ParametersPageBinding{
          form, form.ParametersPage, form.ShownPocketCopy, form.ShownPocket, form.FillingParameters,
          Pockets, form.PocketTreeView, form.GeometryChart, Services, Log, form.Ports(),
          [&form](vcl::Control& control) {
            // Shows the Parameters sub-page inside the analysis page, then runs the page-change
            // handler directly, with the asking control as sender.
            form.PageControl1.SetActivePage(&form.AnalysisPage);
            form.PageControl2.SetActivePage(&form.ParametersPage);
            form.PageControl2Change(&control);
          }}},
      Setup{SetupPageBinding{form, form.Epsilon, form.Ports().boxes,
                             [&form] { form.PageControl1.SetActivePage(&form.SetupPage); },
                             [&form](vcl::Component& s) { form.SynapSpiralCheckClick(s); },
                             [&form](bool thick) { form.SetChartLinesThick(thick); }}},
      Cnc{CncPageBinding{form, form.TeeCommander, form.CNCExportKey, form.RapidEdit,
                         form.PocketTreeView, form.Epsilon, Services, form.Ports()}} {
  // Handlers are added to the keys' events only after every area is built, because they call into
  // Log and the pages.
  form.SaveLogKey.OnClick.Add([this](vcl::Component& s) { Log.SaveLogKeyClick(s); });
  form.ClearLogMemoKey.OnClick.Add([this](vcl::Component& s) { Log.ClearLogMemoKeyClick(s); });
  // Parameters and Setup hook their own controls' events once their bindings hold the form.
  Parameters.HookEvents();
  Setup.HookEvents();
  form.ReloadKey.OnClick.Add([this](vcl::Component& s) { ReloadKeyClick(s); });
  form.ButtonExport.OnClick.Add([this](vcl::Component& s) { ButtonExportClick(s); });
}

WindowAreas::~WindowAreas() = default;

void WindowAreas::GoToAnalysisPage() {
  form_.PageControl1.SetActivePage(&form_.AnalysisPage);
  form_.PageControl2.SetActivePage(&form_.GeometryPage);
  // The change handler runs with a null sender.
  form_.PageControl2Change(nullptr);
  vcl::TreeNode* first = form_.PocketTreeView.FirstNode();
  // With an empty tree the pages still switch, but nothing is selected or clicked.
  if (first == nullptr) return;
  // The icon hook stays empty until the workbench sets it, so it is tested before the call.
  if (const auto& update = Pockets.Binding().UpdatePocketTreeIcons) update();
  form_.PocketTreeView.SetFocus();
  form_.PocketTreeView.SetSelected(first);
  // Fires the tree's click with the tree as sender, so the first pocket is shown the same way a
  // user's click would show it.
  form_.PocketTreeView.OnClick(form_.PocketTreeView);
}

void WindowAreas::FormCreate() {
  form_.FormCreate(form_);
  // Example: a settings file too large for the store leaves EFBIG, and its path is formatted into
  // the too-large line. An error with no ini file object logs nothing.
  if (form_.SettingsReadError != 0 && form_.IniFile) {
    Log.AppendLogLine(
        text::Format(settings_texts::NotReadText(form_.SettingsReadError), form_.IniFile->Path()));
  }
}

void WindowAreas::FormDestroy() {
  // Pockets are freed first, then the form's own destroy runs.
  Pockets.DestroyAllPockets();
  form_.FormDestroy(form_);
}

void WindowAreas::ReloadKeyClick(vcl::Component& sender) {
  // A reload hands every pocket over anew: never in the middle of a calculation.
  if (form_.Calculating) return;
  // The user may choose to keep unsaved results, which cancels the reload before any page changes.
  if (!ResultsFile.ConfirmDiscardResults()) return;
  form_.PageControl2.SetActivePage(&form_.GeometryPage);
  form_.PageControl2Change(&sender);
  // An empty hook leaves only the page switch.
  if (hooks_.ReloadGeometry) hooks_.ReloadGeometry();
}

void WindowAreas::ButtonExportClick(vcl::Component& /*sender*/) {
  chart::Chart* c = form_.TeeCommander.Panel();
  // Panel() is null when the toolbar serves no chart, and then nothing happens, as it does with an
  // empty hook.
  if (c != nullptr && hooks_.ExportChart) hooks_.ExportChart(*c);
}

// FileBusy asks the results file at each call, so the browser also sees loads that start after
// this binding is made.
ResultBrowserBinding BrowserBindingOf(TForm1& form, WindowAreas& areas) {
  return {.Analysis = form,
          .Charts = form,
          .ParametersControls = form,
          .SetupControls = form,
          .Parameters = areas.Parameters,
          .Cnc = areas.Cnc,
          .Cursor = form.Ports().cursor,
          .Calculating = form.Calculating,
          .CalculatingPocket = form.CalculatingPocket,
          .ShownPocket = form.ShownPocket,
          .ShownNode = form.ShownNode,
          .Epsilon = form.Epsilon,
          .FileBusy = [&areas] { return areas.ResultsFile.Busy(); }};
}

// ReadSetup takes a fresh snapshot of the Setup controls and the current Epsilon at each call,
// never a copy from binding time.
NeuralWindowBinding NeuralBindingOf(TForm1& form, WindowAreas& areas) {
  return {
      .Analysis = form,
      .Charts = form,
      .Setup = form,
      .Ports = form.Ports(),
      .Services = areas.Services,
      .Log = areas.Log,
      .Calculating = form.Calculating,
      .ReadSetup = [&form] { return ReadSetupSnapshot(form, form.Epsilon); },
      .PageControl2Change = [&form](vcl::Component* sender) { form.PageControl2Change(sender); },
      .PageControl3Change = [&form](vcl::Component* sender) { form.PageControl3Change(sender); }};
}

// The lambdas call the form's own handlers when the run invokes them, so the form must outlive the
// run.
RunWindow RunWindowOf(TForm1& form) {
  return {
      .Analysis = form,
      .Charts = form,
      .Setup = form,
      .ParametersControls = form,
      .LogPage = form,
      .Frame = form,
      .Ports = form.Ports(),
      .Calculating = form.Calculating,
      .CalculatingPocket = form.CalculatingPocket,
      .ResultsSaved = form.ResultsSaved,
      .ShownNode = form.ShownNode,
      .Epsilon = form.Epsilon,
      .SetCalculating = [&form](bool running) { form.SetCalculating(running); },
      .PageControl2Change = [&form](vcl::Component* sender) { form.PageControl2Change(sender); },
      .ButtonBWClick = [&form](vcl::Component& sender) { form.ButtonBWClick(sender); },
      .ResetChartView = [&form](chart::Chart* chart,
                                chart::Commander* toolbar) { form.ResetChartView(chart, toolbar); },
      .ReadSetup = [&form] { return ReadSetupSnapshot(form, form.Epsilon); }};
}

// The conflict and busy checks ask the areas anew at each call.
RunAreas RunAreasOf(WindowAreas& areas) {
  return {areas.Services, areas.Log, areas.Pockets,
          [&areas] { return areas.Parameters.HasParameterConflicts(); },
          [&areas] { return areas.ResultsFile.Busy(); }};
}

}  // namespace wb
