// Every whole-file write of the programs, each against the targets that must not lose the
// user's file or hold the program: an existing read-only file in a folder anyone may write, a
// pipe nobody reads, a write that fails part-way (a file-size limit, as a full disk), a name
// longer than the file system takes, and a file its user may write in a folder the user may
// not (written in place; under a file-size limit, left whole with the limit named). Each
// write runs in a child process of its own (the limit and the user it runs as stay there): it
// must come back, say what happened in the program's own words, and leave the old file byte
// for byte, with no temporary file beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPrinter>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../../window/window_rig.h"
#include "app/clips/avi_clip.h"
#include "app/qt/chart_clip_picture.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "model/tables.h"
#include "nxopen/host_api.h"
#include "nxopen/standin.h"
#include "platform/chart/qt/chart_dialogs.h"
#include "platform/chart/qt/chart_export.h"
#include "platform/chart/qt/chart_toolbar.h"
#include "platform/chart/xy_series.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using vcl::ModalResult;

enum class Fault {
  kNone,
  kReadOnly,
  kPipe,
  kPartWay,
  kNameTooLong,
  kClosedFolder,       // the file is the user's to write, its folder is not
  kClosedFolderLimit,  // the same under the file-size limit
};

// The file's folder takes no new file from its writer.
bool ClosedFolder(Fault f) { return f == Fault::kClosedFolder || f == Fault::kClosedFolderLimit; }

// The child meets the file-size limit.
bool Limited(Fault f) { return f == Fault::kPartWay || f == Fault::kClosedFolderLimit; }

const char* FaultName(Fault f) {
  switch (f) {
    case Fault::kNone:
      return "replaces_a_writable_file";
    case Fault::kReadOnly:
      return "read_only_file";
    case Fault::kPipe:
      return "pipe";
    case Fault::kPartWay:
      return "fails_part_way";
    case Fault::kNameTooLong:
      return "name_too_long";
    case Fault::kClosedFolder:
      return "file_in_a_closed_folder";
    case Fault::kClosedFolderLimit:
      return "file_in_a_closed_folder_past_the_limit";
  }
  return "";
}

// The error the system gives for each fault, where a message quotes it.
int ErrorOf(Fault f) {
  switch (f) {
    case Fault::kNone:
      return 0;
    case Fault::kReadOnly:
      return EACCES;
    case Fault::kPipe:
      return EINVAL;
    case Fault::kPartWay:
    case Fault::kClosedFolderLimit:
      return EFBIG;
    case Fault::kNameTooLong:
      return ENAMETOOLONG;
    case Fault::kClosedFolder:
      return 0;
  }
  return 0;
}

// Bytes beyond this fail in the child of the part-way fault; every write below is longer.
constexpr rlim_t kFileSizeLimit = 512;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A folder a child running as another user can reach: the temporary folder, or /tmp when the
// temporary folder is closed to others (a test runner's private one).
fs::path SharedBase() {
  const fs::path base = fs::temp_directory_path();
  if (geteuid() != 0) return base;
  for (fs::path p = base; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return "/tmp";
  }
  return base;
}

// A folder anyone may write, removed with all in it.
struct OpenFolder {
  explicit OpenFolder(const std::string& prefix) {
    std::string pattern = (SharedBase() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
    fs::permissions(path, fs::perms::all);
  }
  ~OpenFolder() { testutil::ScratchDir::Remove(path); }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  fs::path path;
};

// The programs and the plug-in, copied once into a folder of their own (the settings files
// the programs write at close go there).
const fs::path& Programs() {
  static OpenFolder* folder = [] {
    auto* f = new OpenFolder("wb-write-paths-programs");
    for (const char* file : {WB_STANDALONE, WB_WORKBENCH_LIBRARY, WB_PLUGIN_LIBRARY}) {
      fs::copy_file(file, f->path / fs::path(file).filename());
    }
    return f;
  }();
  static const struct Remove {
    ~Remove() { delete folder; }
  } remove;
  return folder->path;
}

// The font library's cache is not written by the programs run here: under the size limit its
// write would end a program for a reason of its own, whether the cache is there or not.
const std::string kNoFontCache = "XDG_CACHE_HOME=/nonexistent-font-cache ";

// What a program printed, through a pipe (a file would meet the child's size limit).
std::string Run(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(("(" + command + ") 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

// The line of `output` that holds `what`, or all of it when none does.
std::string LineWith(const std::string& output, const std::string& what) {
  const std::size_t at = output.find(what);
  if (at == std::string::npos) return output;
  const std::size_t begin = output.rfind('\n', at);
  const std::size_t end = output.find('\n', at);
  return output.substr(begin == std::string::npos ? 0 : begin + 1,
                       end == std::string::npos ? std::string::npos : end - begin - 1);
}

QApplication& App() {
  static int argc = 1;
  static char name[] = "write_paths";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// One pocket with its nine operations and motions that do not pack away; the first operation's
// motion stream.
const ResultStream* HandOverPocket(TForm1& f, WindowAreas& areas) {
  f.UnitsFactor = 1.0;
  THostPocketData h{};
  h.Kind = 1;
  h.FeatureTag = 7;
  h.Area = 4000;
  h.Depth = 10;
  TPocketData* pocket = areas.Pockets.AddPocketToTree(h);
  const double square[] = {0, 0, 0, 80, 0, 0, 80, 50, 0, 0, 50, 0, 0, 0, 0};
  areas.Pockets.AddFloorCurvePoints(square, 5, areas.Pockets.SeriesOfHandle(h.GeometrySeries));
  vcl::TreeNode* node = areas.Pockets.FindPocketNode(pocket);
  const ResultStream* first = nullptr;
  for (int row = 0; row < kOperationCount; ++row) {
    auto op = NewOperation(pocket, row);
    const int moves = row == 0 ? 2000 : 4;
    ResetResultStream(*op->MotionStream, moves * kMotionRecordSize);
    std::uint32_t x = 1;
    for (int i = 0; i < moves; ++i) {
      x = x * 1664525u + 1013904223u;
      WriteLineMotion(*op, 600, static_cast<float>(x % 8000) / 100, static_cast<float>(i % 50),
                      -static_cast<float>(x % 7));
    }
    op->Status = 3;
    if (row == 0) first = op->MotionStream.get();
    areas.Pockets.AppendOperationNode(*node, std::string(OperationTable[row].Name), std::move(op));
  }
  f.ResultsSaved = false;
  return first;
}

// The text of the last box the window showed.
std::string LastBox(const WindowRig& rig) {
  return rig.ui.Boxes().empty() ? "no box" : rig.ui.Boxes().back().request.text;
}

// A chart with enough on it that every file of it is longer than the size limit.
struct SampleChart {
  SampleChart() {
    App();
    chart.SetSize(400, 250);
    chart.Title().lines = {"Сила резания"};
    auto& line = chart.AddNewSeries<chart::LineSeries>("ForceLine");
    line.SetTitle("Сила");
    for (int i = 0; i < 200; ++i) line.Add(i, (i * 37) % 101);
  }
  chart::Chart chart;
};

// Answers the chart's dialogs with the target; records the error boxes.
struct ChartDialogs : chart::ChartDialogPort {
  explicit ChartDialogs(const fs::path& target) : target(target) {}
  bool EditChart(chart::Chart&, QWidget*) override { return false; }
  bool ChoosePrinter(QPrinter& printer, QWidget*) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(target.string()));
    return true;
  }
  std::optional<chart::SaveFileChoice> ChooseSaveFile(const chart::SaveFileRequest&,
                                                      QWidget*) override {
    return chart::SaveFileChoice{QString::fromStdString(target.string()), 0};
  }
  void ShowError(const QString&, const QString& text, QWidget*) override {
    errors.push_back(text.toStdString());
  }
  std::string Last() const { return errors.empty() ? "no box" : errors.back(); }
  fs::path target;
  std::vector<std::string> errors;
};

// A generated zig path of the stand-in host's demo part, written as a CLSF file.
std::string WriteClsf(const fs::path& target) {
  nxopen::Reset();
  if (!nxopen::LoadPartFile(WB_TEST_DATA_DIR "/nxopen/pockets_mm.part").empty()) return "no part";
  tag_t setup = NULL_TAG, op = NULL_TAG, tool = NULL_TAG, geom = NULL_TAG;
  UF_initialize();
  UF_SETUP_ask_setup(&setup);
  UF_OPER_create("mill_planar", "FACE_MILLING_AREA", &op);
  UF_CUTTER_create("mill_planar", "MILL", &tool);
  UF_NCGEOM_create("mill_planar", "MILL_AREA", &geom);
  UF_OBJ_set_name(op, "AUTO_OPERATION1");
  UF_NCGROUP_accept_member(tool, op);
  UF_NCGROUP_accept_member(geom, op);
  const tag_t feature = nxopen::Pockets()[0].feature;
  tag_t floor = NULL_TAG;
  UF_MODL_general_pocket_t* general = nullptr;
  if (UF_MODL_ask_general_pocket(feature, &general) == 0) {
    floor = general->floor_faces[0];
    UF_MODL_free_general_pocket(general);
  } else {
    UF_MODL_list_p faces = nullptr;
    UF_MODL_ask_feat_faces(feature, &faces);
    UF_MODL_ask_list_item(faces, 0, &floor);  // the floor comes first
    UF_MODL_delete_list(&faces);
  }
  UF_CAMGEOM_item_data_t data{};
  UF_CAMGEOM_append_items(geom, UF_CAMGEOM_CUT_AREA, 1, &floor, &data);
  UF_PARAM_set_double_value(tool, 1000, 6);
  UF_PARAM_set_double_value(op, 266, 3 + nxopen::Pockets()[0].depth);
  UF_PARAM_set_double_value(op, 336, 4);
  UF_PARAM_set_double_value(op, 273, 40);
  UF_PARAM_set_double_value(op, 348, 3);
  UF_PARAM_set_int_value(op, 300, 2);
  for (const auto& [index, feed] : {std::pair{11, 358.1}, std::pair{10, 15000.0}}) {
    void* record = nullptr;
    UF_PARAM_ask_subobj_ptr_value(op, index, &record);
    static_cast<UF_PARAM_feed_t*>(record)->unit = UF_PARAM_FEED_UNIT_PER_MINUTE;
    static_cast<UF_PARAM_feed_t*>(record)->value = feed;
    UF_PARAM_set_subobj_ptr_value(op, index, record);
  }
  bool generated = false;
  if (UF_PARAM_generate(op, &generated) != 0 || !generated) {
    char message[UF_FAIL_MESSAGE_LEN + 1] = {};
    UF_get_fail_message(UF_ERR_PATH_GENERATION, message);
    return std::string("no path: ") + message;
  }
  const int code = UF_SETUP_generate_clsf(setup, op, "CLSF_STANDARD", target.c_str(), 1);
  char message[UF_FAIL_MESSAGE_LEN + 1] = {};
  UF_get_fail_message(code, message);
  return code == 0 ? "written" : message;
}

std::string ClsfFailText() {
  char message[UF_FAIL_MESSAGE_LEN + 1] = {};
  UF_get_fail_message(UF_ERR_FILE, message);
  return message;
}

struct WritePath {
  const char* name;
  const char* file;  // the target's name; a name too long keeps its extension
  // Writes the target as the user or the script would and returns what the user is told.
  std::function<std::string(const fs::path& target, Fault fault)> write;
  // What the user must be told.
  std::function<std::string(const fs::path& target, Fault fault)> expected;
  // Its box names the file-size limit that a file written in place would pass.
  bool namesTheLimit = false;
};

std::string Cause(Fault f) {
  return f == Fault::kNameTooLong ? "\nСлишком длинное имя файла." : "";
}

// "Невозможно создать файл" for what cannot be made, `failed` for a write that failed.
std::function<std::string(const fs::path&, Fault)> CreateOr(
    std::string end, std::function<std::string(const fs::path&)> failed) {
  return [=](const fs::path& t, Fault f) {
    if (f == Fault::kPartWay) return failed(t);
    return "Ошибка!\nНевозможно создать файл «" + t.string() + "»" + end + Cause(f);
  };
}

// The chart's own words for a picture, text or print that could not be written whole.
std::string ChartNotSaved(const fs::path& t) {
  return "Ошибка!\nНе удалось сохранить файл «" + t.string() + "».";
}

const std::vector<WritePath>& Paths() {
  static const std::vector<WritePath> paths = {
      {"results_file", "results.syp",
       [](const fs::path& t, Fault) {
         WindowRig rig(false);
         rig.form.FormCreate(rig.form);
         HandOverPocket(rig.form, rig.areas);
         rig.ui.ExpectSaveDialog(t.string());
         rig.ui.ExpectBox(ModalResult::kOk);
         rig.form.SaveKey.Click();
         return LastBox(rig);
       },
       CreateOr("",
                [](const fs::path& t) {
                  return "Ошибка!\nНевозможно сохранить результаты расчета в файл «" + t.string() +
                         "».\nОшибка записи файла.";
                }),
       true},
      {"settings_file", "libCavitor.ini",
       [](const fs::path& t, Fault) {
         WindowRig rig(false);
         rig.form.HostModulePath = (t.parent_path() / t.stem()).string() + ".so";
         rig.form.FormCreate(rig.form);
         rig.ui.ExpectBox(ModalResult::kOk);
         rig.areas.FormDestroy();
         return LastBox(rig);
       },
       [](const fs::path& t, Fault f) {
         return "Ошибка!\nНевозможно записать файл настроек «" + t.string() + "»." + Cause(f);
       },
       true},
      {"cnc_program_replaced", "program.drl",
       [](const fs::path& t, Fault f) {
         WindowRig rig(false);
         rig.form.FormCreate(rig.form);
         const ResultStream* motions = HandOverPocket(rig.form, rig.areas);
         rig.ui.ExpectSaveDialog(t.string());
         if (f != Fault::kNameTooLong) rig.ui.ExpectBox(ModalResult::kNo);  // exists: replace
         rig.ui.ExpectBox(ModalResult::kOk);
         rig.areas.Cnc.ExportTrajectory(motions);
         return LastBox(rig);
       },
       CreateOr(".",
                [](const fs::path& t) {
                  return "Ошибка!\nНевозможно записать траекторию в файл «" + t.string() +
                         "».\nОшибка записи файла.";
                }),
       true},
      {"cnc_program_appended", "program.stp",
       [](const fs::path& t, Fault f) {
         WindowRig rig(false);
         rig.form.FormCreate(rig.form);
         const ResultStream* motions = HandOverPocket(rig.form, rig.areas);
         rig.ui.ExpectSaveDialog(t.string());
         if (f != Fault::kNameTooLong) rig.ui.ExpectBox(ModalResult::kYes);  // exists: append
         rig.ui.ExpectBox(ModalResult::kOk);
         rig.areas.Cnc.ExportTrajectory(motions);
         return LastBox(rig);
       },
       [](const fs::path& t, Fault f) -> std::string {
         switch (f) {
           case Fault::kPartWay:
             return "Ошибка!\nНевозможно записать траекторию в файл «" + t.string() +
                    "».\nОшибка записи файла.";
           case Fault::kNameTooLong:  // no such file: it is made
             return "Ошибка!\nНевозможно создать файл «" + t.string() + "»." + Cause(f);
           default:
             return "Ошибка!\nНевозможно открыть файл «" + t.string() + "» для записи.";
         }
       },
       true},
      {"event_log", "log.txt",
       [](const fs::path& t, Fault) {
         WindowRig rig(false);
         rig.form.FormCreate(rig.form);
         for (int i = 0; i < 100; ++i) rig.areas.Log.AppendLogLine("Строка журнала событий");
         rig.ui.ExpectSaveDialog(t.string());
         rig.ui.ExpectBox(ModalResult::kOk);
         rig.form.SaveLogKey.Click();
         return LastBox(rig);
       },
       CreateOr("",
                [](const fs::path& t) {
                  return "Ошибка!\nНевозможно записать файл «" + t.string() + "»";
                }),
       true},
      {"chart_toolbar_save", "chart.png",
       [](const fs::path& t, Fault) {
         SampleChart s;
         ChartDialogs dialogs(t);
         chart::Commander commander;
         chart::ChartToolBar bar(commander);
         bar.SetDialogPort(&dialogs);
         commander.SetPanel(&s.chart);
         bar.Action(chart::ToolButton::Save)->trigger();
         return dialogs.Last();
       },
       CreateOr("", ChartNotSaved)},
      {"chart_export_picture", "chart.bmp",
       [](const fs::path& t, Fault) {
         SampleChart s;
         ChartDialogs dialogs(t);
         chart::ExportChartWithDialog(s.chart, chart::ExportKind::Bmp, 300, 200, dialogs, nullptr);
         return dialogs.Last();
       },
       CreateOr("", ChartNotSaved)},
      {"chart_export_text", "chart.txt",
       [](const fs::path& t, Fault) {
         SampleChart s;
         ChartDialogs dialogs(t);
         chart::ExportChartWithDialog(s.chart, chart::ExportKind::Text, 0, 0, dialogs, nullptr);
         return dialogs.Last();
       },
       CreateOr("", ChartNotSaved)},
      {"chart_printed_to_pdf", "chart.pdf",
       [](const fs::path& t, Fault) {
         SampleChart s;
         ChartDialogs dialogs(t);
         chart::Commander commander;
         chart::ChartToolBar bar(commander);
         bar.SetDialogPort(&dialogs);
         commander.SetPanel(&s.chart);
         bar.Action(chart::ToolButton::Print)->trigger();
         return dialogs.Last();
       },
       CreateOr("", ChartNotSaved)},
      {"clsf_of_the_host", "toolpath.cls", [](const fs::path& t, Fault) { return WriteClsf(t); },
       [](const fs::path&, Fault) { return ClsfFailText(); }},
      {"standalone_screenshot", "shot.png",
       [](const fs::path& t, Fault) {
         const std::string output =
             Run("cd '" + Programs().string() +
                 "' && timeout -k 5 120 env -u DISPLAY -u WAYLAND_DISPLAY " + kNoFontCache +
                 "./SynavorStandalone --screenshot '" + t.string() + "'; echo \"exit $?\"");
         return LineWith(output, "cannot write") + "\n" + LineWith(output, "exit ");
       },
       [](const fs::path& t, Fault f) {
         return "SynavorStandalone: cannot write " + t.string() + ": " + std::strerror(ErrorOf(f)) +
                "\nexit 1";
       }},
      {"host_screenshot", "window.png",
       [](const fs::path& t, Fault) {
         const std::string output = Run("timeout -k 5 120 env " + kNoFontCache +
                                        WB_NXHOST " '" WB_EXAMPLES_DIR "/demo-mm.part' --plugin '" +
                                        (Programs() / "libCavitor.so").string() +
                                        "' --screenshot '" + t.string() + "'; echo \"exit $?\"");
         const std::string failed = LineWith(output, "cannot write");
         return failed.substr(std::min(failed.find("cannot"), failed.size())) + "\n" +
                LineWith(output, "exit ");
       },
       [](const fs::path& t, Fault f) {
         return "cannot write " + t.string() + ": " + std::strerror(ErrorOf(f)) + "\nexit 1";
       }},
      {"avi_clip", "clip.avi",
       [](const fs::path& t, Fault) {
         SampleChart s;
         WindowRig rig(false);
         rig.form.FormCreate(rig.form);
         vcl::UiPorts& ports = rig.form.Ports();
         const ClipHost host{ports.files, ports.boxes, ports.pump, rig.areas.Services,
                             rig.areas.Log};
         ChartClipPicture picture(s.chart);
         ClipSubject subject;
         subject.Layout = FrequencyFrameLayout({0, 0, 399, 249}, {}, {}, 0, FrameArea::Full);
         subject.Pictures = {&picture};
         rig.ui.ExpectSaveDialog(t.string());
         rig.ui.ExpectBox(ModalResult::kOk);
         ClipState clip =
             OpenAviClip(ClipKind::Frequency, avi::PixelFormat::Bits24, std::move(subject), host);
         for (int frame = 0; frame < 3; ++frame) WriteClipFrame(clip, host);
         CloseAviClip(clip);
         if (!rig.ui.Boxes().empty()) return LastBox(rig);
         // A frame the file refused is told in the log, not in a box.
         const std::vector<std::string>& log = rig.form.LogMemo.Lines();
         const std::string line = log.empty() ? "no log line" : log.back();
         return line.substr(std::min(line.find("***"), line.size()));
       },
       [](const fs::path& t, Fault f) -> std::string {
         switch (f) {
           case Fault::kPartWay:
             return "*** Ошибка: Не удалось добавить кадр к анимации.";
           case Fault::kNameTooLong:  // no such file: it is made
             return "Ошибка!\nНе удалось создать файл анимации «" + t.string() + "»." + Cause(f);
           default:
             return "Ошибка!\nНе удалось перезаписать существующий файл анимации «" + t.string() +
                    "».";
         }
       }},
  };
  return paths;
}

// Runs `write` in a child as the fault asks and returns what it reported, or nothing when the
// child did not end (it is then killed) or was ended by a signal.
std::optional<std::string> InChild(Fault fault, const fs::path& target,
                                   const std::function<std::string()>& write, std::string* how) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // Root may write any file: the read-only file, and the file in a folder closed to its
    // user, are saved over as another user.
    if ((fault == Fault::kReadOnly || ClosedFolder(fault)) && ::geteuid() == 0 &&
        (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      _exit(3);
    }
    // The folder takes new files (only the file itself is read-only), or none at all.
    const std::string probe = (target.parent_path() / "probe").string();
    if (const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      if (ClosedFolder(fault)) _exit(4);
    } else if (!ClosedFolder(fault)) {
      _exit(4);
    }
    if (Limited(fault)) {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = kFileSizeLimit;
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The signal the limit sends keeps its default action: a write that ends the program
    // instead of failing fails the test.
    ::signal(SIGXFSZ, SIG_DFL);
    const std::string told = write();
    std::size_t done = 0;
    while (done < told.size()) {
      const ssize_t n = ::write(channel[1], told.data() + done, told.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  ::close(channel[1]);
  std::string told;
  // A watchdog only: a write that waits on the pipe never ends. Programs take seconds.
  constexpr int kHang = 300000;
  bool hung = false;
  for (;;) {
    pollfd p{channel[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, kHang);
    if (ready == 0) {
      hung = true;
      ::kill(child, SIGKILL);
      break;
    }
    if (ready < 0 && errno == EINTR) continue;
    char buffer[4096];
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n <= 0) break;
    told.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (hung) {
    *how = "the write did not come back";
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *how = WIFSIGNALED(status) ? "the child was ended by signal " + std::to_string(WTERMSIG(status))
                               : "the child exited with " + std::to_string(WEXITSTATUS(status));
    return std::nullopt;
  }
  return told;
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
  return names;
}

struct Cell {
  const WritePath* path;
  Fault fault;
};

class WritePaths : public ::testing::TestWithParam<Cell> {};

TEST_P(WritePaths, TheCallReturnsSaysSoAndTheOldFileStays) {
  const WritePath& path = *GetParam().path;
  const Fault fault = GetParam().fault;
  const OpenFolder folder("wb-write-paths");
  const std::string name = path.file;
  const fs::path target =
      folder.path /
      (fault == Fault::kNameTooLong ? std::string(300, 'n') + name.substr(name.find('.')) : name);
  const std::string old = "old content of " + name + "\r\n";
  switch (fault) {
    case Fault::kNone:
      std::ofstream(target, std::ios::binary) << old;
      fs::permissions(target, fs::perms::all);
      break;
    case Fault::kReadOnly:
      std::ofstream(target, std::ios::binary) << old;
      fs::permissions(target,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Fault::kPipe:
      ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
      break;
    case Fault::kPartWay:
      std::ofstream(target, std::ios::binary) << old;
      fs::permissions(target, fs::perms::all);
      break;
    case Fault::kNameTooLong:
      break;
    case Fault::kClosedFolder:
    case Fault::kClosedFolderLimit:
      // The user's own file in a folder only root may write (closed to its owner too, when
      // the test does not run as root).
      std::ofstream(target, std::ios::binary) << old;
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        fs::permissions(folder.path, fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
      } else {
        fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
      }
      break;
  }
  const std::set<std::string> before = Entries(folder.path);
  struct stat was {};
  ::stat(target.c_str(), &was);
  Programs();  // copied here: a child's copy would outlive it

  std::string how;
  const std::optional<std::string> told = InChild(
      fault, target, [&] { return path.write(target, fault); }, &how);
  ASSERT_TRUE(told) << how;
  if (fault == Fault::kNone || fault == Fault::kClosedFolder) {
    // Written whole, and longer than the limit: the part-way fault cuts it.
    EXPECT_TRUE(fs::is_regular_file(target)) << *told;
    EXPECT_GT(fs::file_size(target), kFileSizeLimit) << *told;
    EXPECT_NE(Slurp(target), old);
  } else if (fault == Fault::kClosedFolderLimit) {
    EXPECT_EQ(*told, path.expected(target, Fault::kPartWay) +
                         (path.namesTheLimit ? "\nПревышен допустимый размер файла." : ""));
  } else {
    EXPECT_EQ(*told, path.expected(target, fault));
  }

  EXPECT_EQ(Entries(folder.path), before) << "a file was made or one was left behind";
  switch (fault) {
    case Fault::kNone:
      break;
    case Fault::kReadOnly:
    case Fault::kPartWay:
    case Fault::kClosedFolderLimit:
      EXPECT_EQ(Slurp(target), old);
      break;
    case Fault::kClosedFolder:
      break;
    case Fault::kPipe:
      EXPECT_TRUE(fs::is_fifo(target));
      break;
    case Fault::kNameTooLong:
      break;
  }
  if (ClosedFolder(fault)) {
    // Written in place: the same file, still its user's.
    struct stat now {};
    ::stat(target.c_str(), &now);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_uid, was.st_uid);
  }
}

std::vector<Cell> AllCells() {
  std::vector<Cell> cells;
  for (const WritePath& p : Paths())
    for (Fault f : {Fault::kNone, Fault::kReadOnly, Fault::kPipe, Fault::kPartWay,
                    Fault::kNameTooLong, Fault::kClosedFolder, Fault::kClosedFolderLimit})
      cells.push_back({&p, f});
  return cells;
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, WritePaths, ::testing::ValuesIn(AllCells()),
                         [](const auto& info) {
                           return std::string(info.param.path->name) + "_" +
                                  FaultName(info.param.fault);
                         });

}  // namespace
}  // namespace wb
