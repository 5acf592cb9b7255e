// Callback 1: the tool and cutting data of a pocket into its host tool and operation, the
// host's path generation, and the CLSF file read back into the operation's motions.

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>

#include "model/records.h"
#include "plugin/clsf_reader.h"
#include "plugin/plugin_state.h"

namespace plugin {

namespace {

// The name is fixed, so each pocket's CLSF output overwrites the previous one in the shared
// folder.
constexpr const char* kClsfName = "auto_mill.cls";
constexpr const char* kClsfFormat = "CLSF_STANDARD";

// One host parameter: the index it is stored under, and a value whose alternative picks the
// setter.
struct Param {
  int index;
  std::variant<int, double> value;
};

// An int alternative goes to the int setter and a double to the double one, so entries written as
// 0.0 or static_cast<double> decide the host call; returns the host's code, 0 on success.
int SetParam(tag_t object, const Param& p) {
  if (const int* i = std::get_if<int>(&p.value)) return UF_PARAM_set_int_value(object, p.index, *i);
  return UF_PARAM_set_double_value(object, p.index, std::get<double>(p.value));
}

// Writes the tool's sizes and tooth count to the pocket's tool, dividing lengths by
// PartUnitsFactor (with a factor of 10, ToolD 12 becomes 1.2), then logs the values written.
bool SetToolParameters(const wb::TPocketData& pocket) {
  const PluginState& s = State();
  const double f = s.PartUnitsFactor;
  const tag_t tool = pocket.ToolTag;
  const std::array<Param, 5> params = {{{1000, pocket.ToolD / f},
                                        {1005, pocket.ToolR1 / f},
                                        {1001, pocket.ToolL / f},
                                        {1002, pocket.ToolFL / f},
                                        {1017, pocket.ToolZ}}};
  // Stops at the first refused parameter; the ones already written stay set, and false aborts the
  // pocket.
  for (const Param& p : params) {
    const int code = SetParam(tool, p);
    if (code != 0) {
      LogToWorkbench("*** Ошибка: Невозможно задать параметр %d инструмента (ID: %u). %s", p.index,
                     tool, FailMessage(code).c_str());
      ShowHostError("Невозможно задать параметры инструмента", code);
      return false;
    }
  }
  char name[UF_OBJ_NAME_LEN + 1] = {};
  // A name the host cannot give is logged as empty.
  if (UF_OBJ_ask_name(tool, name) != 0) name[0] = '\0';
  const char* units = s.PartUnitsText.c_str();
  LogToWorkbench("Заданы параметры инструмента «%s» для обработки кармана (ID: %u):", name,
                 pocket.FeatureTag);
  LogToWorkbench("  - диаметр=%.2f %s", pocket.ToolD / f, units);
  LogToWorkbench("  - нижний радиус=%.2f %s", pocket.ToolR1 / f, units);
  LogToWorkbench("  - длина=%.2f %s", pocket.ToolL / f, units);
  LogToWorkbench("  - длина режущей части=%.2f %s", pocket.ToolFL / f, units);
  LogToWorkbench("  - количество зубьев=%d", pocket.ToolZ);
  return true;
}

// Fills the pocket's operation with its cutting parameters and then its feed rates; any host
// refusal is logged and shown, and the call returns false.
bool SetOperationParameters(const wb::TOperationData& op, const wb::TPocketData& pocket,
                            int hostMode) {
  const double f = State().PartUnitsFactor;
  const tag_t operation = pocket.OperationTag;
  // Clearance plus pocket depth in part units: safety 5 and depth 20 with factor 1 give 25, which
  // several depth entries below take.
  const double a = (pocket.SafetyDistance + pocket.Depth) / f;
  // CutDepth is a percentage of the tool diameter, capped at `a`: 50 with D 10 gives 5, while 300
  // gives 30, which is capped to 25.
  const double cutDepth = std::min(pocket.CutDepth * pocket.ToolD * 0.01 / f, a);
  // The spiral engage diameter is a percentage of D like the radial step: no unit factor.
  const std::array<Param, 26> params = {{{300, op.Code},
                                         {278, op.HostParam1},
                                         {277, op.HostParam3},
                                         {260, op.HostParam2},
                                         {266, a},
                                         {42, 0.0},
                                         {258, 0.0},
                                         {259, 0.0},
                                         {250, hostMode},
                                         {254, a},
                                         {257, a},
                                         {336, cutDepth},
                                         {273, static_cast<double>(pocket.CutStep)},
                                         {218, pocket.EngagesType + 1},
                                         {219, static_cast<double>(pocket.EngagesAngle)},
                                         {225, static_cast<double>(pocket.EngagesSpiral)},
                                         {202, pocket.FilletsType},
                                         {203, pocket.FilletsRadius / f},
                                         {405, 1},
                                         {335, 1},
                                         {347, 2},
                                         {348, pocket.SafetyDistance / f},
                                         {316, 1},
                                         {339, 1},
                                         {337, 1},
                                         {352, 1}}};
  for (const Param& p : params) {
    const int code = SetParam(operation, p);
    if (code != 0) {
      LogToWorkbench(
          "*** Ошибка: Невозможно задать параметр %d операции мех.обработки (ID: %u). %s", p.index,
          operation, FailMessage(code).c_str());
      ShowHostError("Невозможно задать параметры операции мех.обработки", code);
      return false;
    }
  }
  // Each feed slot below takes either the table feed or the rapid rate, both converted to part
  // units.
  const double table = pocket.TableFeed / f;
  const double rapid = pocket.Rapid / f;
  const std::array<std::pair<int, double>, 10> feeds = {{{11, table},
                                                         {10, rapid},
                                                         {12, table},
                                                         {13, rapid},
                                                         {14, rapid},
                                                         {15, rapid},
                                                         {16, rapid},
                                                         {17, table},
                                                         {18, table},
                                                         {19, table}}};
  for (const auto& [index, value] : feeds) {
    void* held = nullptr;
    // A feed is a sub-object: its current value is read, copied, given the per-minute unit and the
    // new value, then written back, so its other fields keep what the host held.
    int code = UF_PARAM_ask_subobj_ptr_value(operation, index, &held);
    // A success code with no object is turned into a not-found error so that it takes the same
    // failure path.
    if (code == 0 && held == nullptr) code = UF_ERR_NOT_FOUND;
    if (code == 0) {
      UF_PARAM_feed_t feed = *static_cast<const UF_PARAM_feed_t*>(held);
      feed.unit = UF_PARAM_FEED_UNIT_PER_MINUTE;
      feed.value = value;
      code = UF_PARAM_set_subobj_ptr_value(operation, index, &feed);
    }
    if (code != 0) {
      LogToWorkbench("*** Ошибка: Невозможно задать подачу %d операции мех.обработки (ID: %u). %s",
                     index, operation, FailMessage(code).c_str());
      ShowHostError("Невозможно задать подачи операции мех.обработки", code);
      return false;
    }
  }
  return true;
}

// The file in this process's own folder, made on first use.
bool ClsfFile(std::string& file) {
  PluginState& s = State();
  // The folder is made once per process and reused; after a failure ClsfFolder stays empty, so the
  // next call tries again.
  if (s.ClsfFolder.empty()) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "cavitor-XXXXXX").string();
    // If the temporary directory cannot be found, the pattern falls back to /tmp.
    if (ec) pattern = "/tmp/cavitor-XXXXXX";
    // mkdtemp replaces the XXXXXX in the string's own buffer, so `pattern` then holds the created
    // folder's path.
    if (mkdtemp(pattern.data()) == nullptr) {
      LogToWorkbench("*** Ошибка: Невозможно создать временную папку «%s» для CLSF файла. %s",
                     pattern.c_str(), std::strerror(errno));
      ShowBox("Невозможно создать временную папку для CLSF файла");
      return false;
    }
    s.ClsfFolder = pattern;
  }
  file = s.ClsfFolder + "/" + kClsfName;
  return true;
}

// Forwards each move the CLSF reader parses to the workbench as a motion of the operation, and
// sends the reader's warnings to the log.
class MotionSink : public ClsfSink {
 public:
  MotionSink(void* operation, const std::string& file) : operation_(operation), file_(file) {}
  void Line(float feed, float x, float y, float z) override {
    State().Workbench.AddLineMotion(operation_, feed, x, y, z);
  }
  void Circle(float feed, float x, float y, float z, const ClsfArc& a,
              std::int32_t turns) override {
    State().Workbench.AddCircleMotion(operation_, feed, x, y, z, a[0], a[1], a[2], a[3], a[4], a[5],
                                      a[6], turns);
  }
  void Warning(std::string_view text, std::size_t count) override {
    std::string line(text);
    // A warning seen several times is logged once with its count appended.
    if (count > 1) line += " (строк: " + std::to_string(count) + ")";
    LogToWorkbench("%s", line.c_str());
  }
  void LongLineSkipped(std::size_t lineNumber) override {
    LogToWorkbench("*** Ошибка: Строка %zu CLSF файла «%s» длиннее %zu символов и пропущена",
                   lineNumber, file_.c_str(), kMaxClsfLine);
  }

 private:
  void* operation_;
  // Held by reference, so the sink must not outlive the string it was built from; in CalcPocket,
  // `file` is declared before the sink.
  const std::string& file_;
};

}  // namespace

// Deletes the CLSF folder and everything in it; errors are swallowed and the path is cleared
// either way, so the next ClsfFile makes a new folder.
void RemoveClsfFolder() {
  PluginState& s = State();
  if (s.ClsfFolder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(s.ClsfFolder, ec);
  s.ClsfFolder.clear();
}

// Runs one pocket through the host: checks it, sets the tool and operation parameters, generates
// the path, writes the CLSF file and reads its motions back. Returns 1 on success and -1 on any
// failure, stopping at the first.
std::int32_t CalcPocket(void* operation, std::int32_t hostMode) {
  auto* op = static_cast<wb::TOperationData*>(operation);
  // `operation` must point at a TOperationData; a missing pocket or tool tag fails without a log
  // line.
  if (op == nullptr || op->Pocket == nullptr || op->Pocket->ToolTag == NULL_TAG) return -1;
  PluginState& s = State();
  const wb::TPocketData& pocket = *op->Pocket;
  // A pocket of another scan (or of a results file) names objects this scan did not make.
  if (s.Operations.count(pocket.OperationTag) == 0 || s.Tools.count(pocket.ToolTag) == 0) {
    LogToWorkbench(
        "*** Ошибка: Операция (ID: %u) и инструмент (ID: %u) кармана (ID: %u) не созданы "
        "текущим анализом UG-файла. Загрузите геометрию заново",
        pocket.OperationTag, pocket.ToolTag, pocket.FeatureTag);
    return -1;
  }
  // The tool is set before the operation, and both before generation, which uses them.
  if (!SetToolParameters(pocket)) return -1;
  if (!SetOperationParameters(*op, pocket, hostMode)) return -1;

  const tag_t operationTag = pocket.OperationTag;
  char name[UF_OBJ_NAME_LEN + 1] = {};
  if (UF_OBJ_ask_name(operationTag, name) != 0) name[0] = '\0';
  bool generated = false;
  const int code = UF_PARAM_generate(operationTag, &generated);
  // Success is judged by the `generated` flag; the return code only decides whether the host's
  // error text is logged and shown.
  if (!generated) {
    if (code != 0) {
      LogToWorkbench(
          "*** Ошибка: Невозможно сформировать путь инструмента для операции мех.обработки «%s». "
          "%s",
          name, FailMessage(code).c_str());
      ShowHostError("Невозможно сформировать путь инструмента для операции мех.обработки", code);
    } else {
      LogToWorkbench(
          "*** Ошибка: Невозможно сформировать путь инструмента для операции мех.обработки «%s»",
          name);
    }
    return -1;
  }
  LogToWorkbench("Путь инструмента для операции мех.обработки «%s» успешно сгенерирован", name);

  std::string file;
  if (!ClsfFile(file)) return -1;
  uc4561(file.c_str(), 0);
  // The CLSF is always written in millimetres, matching the millimetre limits that the reader's
  // messages state.
  const int clsfCode = UF_SETUP_generate_clsf(s.CamSetup, operationTag, kClsfFormat, file.c_str(),
                                              UF_SETUP_OUTPUT_UNITS_MM);
  if (clsfCode != 0) {
    LogToWorkbench(
        "*** Ошибка: Невозможно создать выходной CLSF файл «%s» для операции мех.обработки «%s». "
        "%s",
        file.c_str(), name, FailMessage(clsfCode).c_str());
    ShowHostError("Невозможно создать выходной CLSF файл для операции мех.обработки", clsfCode);
    return -1;
  }
  LogToWorkbench("Выходной CLSF файл «%s» для операции мех.обработки «%s» успешно сгенерирован",
                 file.c_str(), name);
  // Opened in binary mode so the reader sees carriage returns itself and strips them.
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    LogToWorkbench(
        "*** Ошибка: Невозможно открыть для анализа выходной CLSF файл «%s» операции "
        "мех.обработки «%s»",
        file.c_str(), name);
    ShowBox("Невозможно открыть для анализа выходной CLSF файл операции мех.обработки");
    return -1;
  }
  MotionSink sink(operation, file);
  // Warnings found while reading are logged by the sink but do not change the result.
  ReadClsfFile(in, sink);
  std::fclose(in);
  return 1;
}

}  // namespace plugin
