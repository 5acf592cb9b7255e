/*
 * Scans the displayed part for pocket features and builds CAM objects for each one.
 * ScanDisplayedPart sets the units and tolerance, then CheckCapabilities confirms that the host
 * offers the needed type, subtypes and CLSF format. PrepareSetup then deletes AUTO_-named members
 * from the setup's roots and creates the program group and the method. ScanFeature reads each
 * pocket into a PocketRead, chooses its floor face, and creates and places its operation, tool and
 * geometry. It then sets the geometry and floor area and sends the record and floor contours to
 * the workbench.
 */
#include "plugin/pocket_scan.h"

#include <array>
#include <string>
#include <vector>

#include "api/host_pocket.h"
#include "platform/text/cp1251.h"
#include "plugin/numbers.h"
#include "plugin/plugin_state.h"

namespace plugin {

namespace {

// These type and subtype names are used for every object created; CheckCapabilities makes sure the
// host offers each one before any is created.
constexpr const char* kType = "mill_planar";
constexpr const char* kOperationSubtype = "FACE_MILLING_AREA";
constexpr const char* kProgramSubtype = "PROGRAM";
constexpr const char* kMethodSubtype = "MILL_METHOD";
constexpr const char* kToolSubtype = "MILL";
constexpr const char* kGeometrySubtype = "MILL_AREA";
constexpr const char* kClsfFormat = "CLSF_STANDARD";
constexpr const char* kProgramName = "AUTO_PROGRAM";
constexpr const char* kMethodName = "AUTO_MILL_METHOD";
// Every name this file creates starts with this prefix. CleanRoot deletes such members at the
// start of each scan, so objects from the previous scan are removed.
constexpr std::string_view kAutoPrefix = "AUTO_";

// The same item data goes with every UF_CAMGEOM_append_items call in SetPocketGeometry, for the
// part, the cut area and the walls alike.
const UF_CAMGEOM_item_data_t kItemData = {0,     0.033, 0, 0.2,  0.1, 0.5,   0, 0.003,
                                          0.003, 0,     1, 33.0, 0,   0.055, 0, 1};

// Returns an empty name when the host cannot give one; callers then treat the object as unnamed.
std::string Name(tag_t object) {
  char name[UF_OBJ_NAME_LEN + 1] = {};
  if (UF_OBJ_ask_name(object, name) != 0) return {};
  return name;
}

std::string Cp1251(const std::string& utf8) { return text::Utf8ToCp1251(utf8); }

// Frees a text the host handed out.
void Free(char*& text) {
  if (text != nullptr) UF_free(text);
  text = nullptr;
}

// A face list the host handed out, freed on every way out.
class FaceList {
 public:
  // Frees the list whenever a FaceList leaves scope, early returns in SetPocketGeometry included.
  ~FaceList() {
    if (list_ != nullptr) UF_MODL_delete_list(&list_);
  }
  // Returns the host's code. Items yields nothing while list_ is still null.
  int Ask(tag_t feature) { return UF_MODL_ask_feat_faces(feature, &list_); }
  // An item the host cannot give is skipped, so the vector can be shorter than the reported count.
  std::vector<tag_t> Items() const {
    std::vector<tag_t> items;
    int count = 0;
    if (list_ == nullptr || UF_MODL_ask_list_count(list_, &count) != 0) return items;
    for (int i = 0; i < count; ++i) {
      tag_t item = NULL_TAG;
      if (UF_MODL_ask_list_item(list_, i, &item) == 0) items.push_back(item);
    }
    return items;
  }

 private:
  UF_MODL_list_p list_ = nullptr;
};

// One row of the capability check: the option class to ask, the name that must be offered, and the
// formats for the header, each offered name, success, the failure log line and the failure box.
struct Capability {
  int subtypeClass;  // 0: the list of types
  const char* needed;
  const char* header;
  const char* offered;
  const char* found;
  const char* missing;
  const char* box;
};

// Rows are checked in order, first the type list and then each subtype class of kType. The first
// missing name stops the check.
const std::array<Capability, 6> kCapabilities = {{
    {0, kType, "Данная САМ-система поддерживает %d типов обработки:", "  - тип обработки «%s»",
     "Тип обработки «%s» поддерживается данной САМ-системой",
     "*** Ошибка: Данная САМ-система не поддерживает тип обработки «%s»",
     "Данная САМ-система не поддерживает тип обработки «%s».*Возможно Вы используете Unigraphics "
     "версии ниже NX2."},
    {UF_CAM_OPT_CLASS_OPERATION, kOperationSubtype,
     "Данная САМ-система поддерживает для типа «%s» %d подтипов обработки:",
     "  - подтип обработки «%s»",
     "Подтип обработки «%s» для типа «%s» поддерживается данной САМ-системой",
     "*** Ошибка: Данная САМ-система не поддерживает подтип обработки «%s» для типа «%s»",
     "Данная САМ-система не поддерживает подтип обработки «%s».*Возможно Вы используете "
     "Unigraphics версии ниже NX2."},
    {UF_CAM_OPT_CLASS_PROGRAM, kProgramSubtype,
     "Данная САМ-система поддерживает для типа «%s» %d подтипов NC-программ:",
     "  - подтип NC-программ «%s»",
     "Подтип NC-программ «%s» для типа «%s» поддерживается данной САМ-системой",
     "*** Ошибка: Данная САМ-система не поддерживает подтип NC-программ «%s» для типа «%s»",
     "Данная САМ-система не поддерживает подтип NC-программ «%s».*Возможно Вы используете "
     "Unigraphics версии ниже NX2."},
    {UF_CAM_OPT_CLASS_METHOD, kMethodSubtype,
     "Данная САМ-система поддерживает для типа «%s» %d подтипов методов:",
     "  - подтип методов «%s»",
     "Подтип методов «%s» для типа «%s» поддерживается данной САМ-системой",
     "*** Ошибка: Данная САМ-система не поддерживает подтип методов «%s» для типа «%s»",
     "Данная САМ-система не поддерживает подтип методов «%s».*Возможно Вы используете "
     "Unigraphics версии ниже NX2."},
    {UF_CAM_OPT_CLASS_TOOL, kToolSubtype,
     "Данная САМ-система поддерживает для типа «%s» %d подтипов инструментов:",
     "  - подтип инструментов «%s»",
     "Подтип инструментов «%s» для типа «%s» поддерживается данной САМ-системой",
     "*** Ошибка: Данная САМ-система не поддерживает подтип инструментов «%s» для типа «%s»",
     "Данная САМ-система не поддерживает подтип инструментов «%s».*Возможно Вы используете "
     "Unigraphics версии ниже NX2."},
    {UF_CAM_OPT_CLASS_GEOMETRY, kGeometrySubtype,
     "Данная САМ-система поддерживает для типа «%s» %d подтипов геометрии:",
     "  - подтип геометрии «%s»",
     "Подтип геометрии «%s» для типа «%s» поддерживается данной САМ-системой",
     "*** Ошибка: Данная САМ-система не поддерживает подтип геометрии «%s» для типа «%s»",
     "Данная САМ-система не поддерживает подтип геометрии «%s».*Возможно Вы используете "
     "Unigraphics версии ниже NX2."},
}};

// Logs the offered names and whether the needed one is among them.
bool Offered(const char* lineFormat, int count, char** names, const char* needed) {
  // Every name is logged before the needed one is matched, so the log shows the whole list.
  bool found = false;
  for (int i = 0; i < count; ++i) {
    const char* name = names != nullptr && names[i] != nullptr ? names[i] : "";
    LogToWorkbench(lineFormat, name);
    if (std::string_view(name) == needed) found = true;
  }
  // The array is freed here, so callers must not use names afterwards. A null names with a nonzero
  // count would log empty names, which is why CheckCapabilities sets count to 0 after a failed
  // ask.
  if (count > 0 && names != nullptr) UF_free_string_array(count, names);
  return found;
}

// Formats a text with one or two string arguments (the Part's lines share this shape).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
std::string Line(const char* format, const char* a, const char* b = nullptr) {
  // Type-level formats take only the needed name; subtype formats also take kType as a second
  // argument.
  return b == nullptr ? FormatC(format, a) : FormatC(format, a, b);
}
std::string Header(const char* format, bool forType, int count) {
  // Subtype headers put kType before the count, while the type-list header has only the count.
  return forType ? FormatC(format, kType, count) : FormatC(format, count);
}
#pragma GCC diagnostic pop

// Returns false after logging and showing a box at the first missing type or subtype, or when the
// CLSF format list is missing or lacks CLSF_STANDARD. ScanDisplayedPart then stops before touching
// the setup or the workbench's pockets.
bool CheckCapabilities() {
  for (const Capability& c : kCapabilities) {
    int count = 0;
    char** names = nullptr;
    // Class 0 marks the row that asks for types; every other row asks for subtypes of kType in its
    // class.
    const int code = c.subtypeClass == 0
                         ? UF_CAM_opt_ask_types(&count, &names)
                         : UF_CAM_opt_ask_subtypes(kType, c.subtypeClass, &count, &names);
    // A list the host cannot give offers nothing.
    if (code != 0) count = 0;
    LogToWorkbench("%s", Header(c.header, c.subtypeClass != 0, count).c_str());
    // names is passed only when the ask succeeded, so Offered frees only what the host handed out.
    const bool found = Offered(c.offered, count, code == 0 ? names : nullptr, c.needed);
    if (!found) {
      LogToWorkbench("%s",
                     Line(c.missing, c.needed, c.subtypeClass != 0 ? kType : nullptr).c_str());
      ShowBox(Line(c.box, c.needed));
      return false;
    }
    LogToWorkbench("%s", Line(c.found, c.needed, c.subtypeClass != 0 ? kType : nullptr).c_str());
  }
  int count = 0;
  char** names = nullptr;
  const int code = UF_CAM_opt_ask_clsf_names(&count, &names);
  if (code != 0) {
    LogToWorkbench("** Ошибка: Невозможно получить список форматов файлов CLFS. %s",
                   FailMessage(code).c_str());
    ShowHostError("Невозможно получить список форматов файлов CLFS", code);
    return false;
  }
  LogToWorkbench("Данная САМ-система поддерживает %d форматов файлов CLFS:", count);
  if (!Offered("  - формат «%s»", count, names, kClsfFormat)) {
    LogToWorkbench("*** Ошибка: Данная САМ-система не поддерживает формат файлов CLFS «%s»",
                   kClsfFormat);
    ShowHostError("Данная САМ-система не поддерживает форматов необходимый файлов CLFS", 0);
    return false;
  }
  LogToWorkbench("Данная САМ-система поддерживает формат файлов CLFS «%s»", kClsfFormat);
  return true;
}

// Deletes the members of a root whose names begin with "AUTO_".
void CleanRoot(tag_t root, const char* header) {
  int count = 0;
  tag_t* members = nullptr;
  // A member list that cannot be had is treated as an empty root, and nothing is deleted.
  if (UF_NCGROUP_ask_member_list(root, &count, &members) != 0) count = 0;
  LogToWorkbench(header, count);
  for (int i = 0; i < count; ++i) {
    // A member whose name cannot be had counts as unnamed and stays.
    const std::string name = Name(members[i]);
    // This is a prefix test. "AUTO_MILL3" is deleted, while "MILL3" and an empty name give a
    // nonzero compare and stay.
    if (name.compare(0, kAutoPrefix.size(), kAutoPrefix) != 0) {
      LogToWorkbench("  - объект «%s» не будет удален", name.c_str());
      continue;
    }
    // A member that cannot be deleted is logged and skipped, and the loop goes on with the rest.
    const int code = UF_OBJ_delete_object(members[i]);
    if (code != 0) {
      LogToWorkbench("*** Ошибка: Невозможно удалить объект «%s». %s", name.c_str(),
                     FailMessage(code).c_str());
      continue;
    }
    LogToWorkbench("  - объект «%s» удален", name.c_str());
  }
  // The list is freed once after the loop, whatever happened to each deletion.
  if (count > 0 && members != nullptr) UF_free(members);
}

// Puts an object into a group; false with the reason when the group refuses it.
bool Place(tag_t group, tag_t object, std::string& reason) {
  // Asks whether the group can take the object and accepts it only on a yes.
  char text[UF_NCGROUP_REASON_LEN + 1] = {};
  bool answer = false;
  int code = UF_NCGROUP_can_accept_member(group, object, &answer, text);
  if (code == 0 && answer) code = UF_NCGROUP_accept_member(group, object);
  if (code == 0 && answer) return true;
  // reason is the host's fail message when a call failed, or the group's own refusal text when it
  // simply said no.
  reason = code != 0 ? FailMessage(code) : std::string(text);
  return false;
}

// Creates and names a CAM object; the code of the first call that failed.
using CreateProc = int (*)(const char*, const char*, tag_t*);
int CreateNamed(CreateProc create, const char* subtype, const std::string& name, tag_t& object) {
  // Reset first, so a failed create leaves NULL_TAG. A failed naming returns its code with the
  // object already created.
  object = NULL_TAG;
  int code = create(kType, subtype, &object);
  if (code == 0) code = UF_OBJ_set_name(object, name.c_str());
  return code;
}

// A root of the setup; false ends the scan.
bool AskRoot(int (*ask)(tag_t, tag_t*), tag_t& root) {
  const int code = ask(State().CamSetup, &root);
  // A zero code with a NULL_TAG root also counts as a failure.
  if (code == 0 && root != NULL_TAG) return true;
  LogToWorkbench("*** Ошибка: Не найдена активная конфигурация для UG-файла");
  ShowHostError(
      "Среда обработки не была сконфигурирована для данного UG-файла.*Откройте "
      "приложение «Обработка» и запустите эту программу снова.",
      0);
  return false;
}

struct Roots {
  tag_t program = NULL_TAG;
  tag_t machineTool = NULL_TAG;
  tag_t geometry = NULL_TAG;
  tag_t method = NULL_TAG;
  tag_t programGroup = NULL_TAG;
  tag_t millMethod = NULL_TAG;
};

// The order matters. The program root is cleaned before AUTO_PROGRAM is made in it, and the method
// root before AUTO_MILL_METHOD, so the same scan never deletes the groups it has just made. The
// tool and geometry roots are only cleaned, because their objects are made per pocket.
bool PrepareSetup(Roots& r) {
  PluginState& s = State();
  const int setupCode = UF_SETUP_ask_setup(&s.CamSetup);
  if (setupCode != 0 || s.CamSetup == NULL_TAG) {
    // Reset so that no partial setup tag is left in the state after a failure.
    s.CamSetup = NULL_TAG;
    LogToWorkbench("*** Ошибка: Не найдена активная конфигурация для UG-файла");
    ShowBox(
        "Среда обработки не была сконфигурирована для данного UG-файла.*Откройте приложение "
        "«Обработка» и запустите эту программу снова.");
    return false;
  }
  if (!AskRoot(UF_SETUP_ask_program_root, r.program)) return false;
  CleanRoot(r.program, "В корне программ найдено %d объектов, которые могут быть удалены:");

  std::string reason;
  int code = CreateNamed(UF_NCPROG_create, kProgramSubtype, kProgramName, r.programGroup);
  if (code != 0) {
    LogToWorkbench(
        "*** Ошибка: Невозможно создать программную группу (тип - «%s», подтип NC-программ - "
        "«%s»). %s",
        kType, kProgramSubtype, FailMessage(code).c_str());
    ShowHostError("Невозможно создать программную группу", code);
    return false;
  }
  LogToWorkbench("Программная группа «%s» создана успешно (тип - «%s», подтип NC-программ - «%s»)",
                 kProgramName, kType, kProgramSubtype);
  if (!Place(r.program, r.programGroup, reason)) {
    LogToWorkbench(
        "*** Ошибка: Невозможно поместить программную группу «%s» в корень "
        "NC-программ. %s",
        kProgramName, reason.c_str());
    // The navigator is refreshed on this failure path as well as after success.
    UF_UI_ONT_refresh();
    ShowBox("Невозможно поместить программную группу в корень NC-программ");
    return false;
  }
  LogToWorkbench("Программная группа «%s» помещен в корень NC-программ", kProgramName);
  UF_UI_ONT_refresh();

  if (!AskRoot(UF_SETUP_ask_mct_root, r.machineTool)) return false;
  CleanRoot(r.machineTool, "В корне инструментов найдено %d объектов, которые могут быть удалены:");
  UF_UI_ONT_refresh();
  if (!AskRoot(UF_SETUP_ask_geom_root, r.geometry)) return false;
  CleanRoot(r.geometry, "В корне геометрий найдено %d объектов, которые могут быть удалены:");
  UF_UI_ONT_refresh();
  if (!AskRoot(UF_SETUP_ask_mthd_root, r.method)) return false;
  CleanRoot(r.method, "В корне методов найдено %d объектов, которые могут быть удалены:");

  code = CreateNamed(UF_NCMTHD_create, kMethodSubtype, kMethodName, r.millMethod);
  if (code != 0) {
    LogToWorkbench(
        "*** Ошибка: Невозможно создать метод мех.обработки (тип - «%s», подтип методов - «%s»). "
        "%s",
        kType, kMethodSubtype, FailMessage(code).c_str());
    ShowHostError("Невозможно создать метод мех.обработки", code);
    return false;
  }
  LogToWorkbench("Метод мех.обработки «%s» создан успешно (тип - «%s», подтип методов - «%s»)",
                 kMethodName, kType, kMethodSubtype);
  if (!Place(r.method, r.millMethod, reason)) {
    LogToWorkbench("*** Ошибка: Невозможно поместить метод мех.обработки «%s» в корень методов. %s",
                   kMethodName, reason.c_str());
    UF_UI_ONT_refresh();
    ShowBox("Невозможно поместить метод мех.обработки в корень методов");
    return false;
  }
  LogToWorkbench("Метод мех.обработки «%s» помещен в корень методов", kMethodName);
  UF_UI_ONT_refresh();
  // A final display refresh once both the group and the method exist.
  UF_DISP_refresh();
  return true;
}

// ---- Reading a pocket feature ----------------------------------------------------------------

struct PocketRead {
  // record is what goes to the workbench. floorFaceType and direction serve only to pick the floor
  // face. floorFaceType stays planar for rectangular and cylindrical pockets, and
  // ReadGeneralPocket overwrites it with the type of its first floor face.
  wb::THostPocketData record{};
  int floorFaceType = UF_FACE_PLANAR;
  std::array<double, 3> direction{};
};

// Each format takes a number and then %s, which receives the unit text ScanDisplayedPart set ("мм"
// or a double quote).
void LogLength(const char* format, double value) {
  LogToWorkbench(format, value, State().PartUnitsText.c_str());
}

void LogOrientation(const std::array<double, 3>& d) {
  LogToWorkbench("     - ориентация кармана X=%f,  Y=%f,  Z=%f", d[0], d[1], d[2]);
}

// Reads the parameters as expression texts and takes their numbers with ExpressionValue; a text
// the host did not give counts as 0. False means the feature is skipped, not that the scan ends.
bool ReadRectPocket(tag_t feature, PocketRead& p) {
  LogToWorkbench("  * найден ПРЯМОУГОЛЬНЫЙ КАРМАН (ID: %u):", feature);
  char* sizes[3] = {nullptr, nullptr, nullptr};
  char* corner = nullptr;
  char* floor = nullptr;
  char* taper = nullptr;
  const int code = UF_MODL_ask_rect_pocket_parms(feature, 1, sizes, &corner, &floor, &taper);
  // Frees every text, and is called before either return so the failure path frees them too.
  auto freeAll = [&] {
    for (char*& t : sizes) Free(t);
    Free(corner);
    Free(floor);
    Free(taper);
  };
  if (code != 0) {
    freeAll();
    LogToWorkbench("*** Ошибка: Невозможно получить параметры прямоугольного кармана. %s",
                   FailMessage(code).c_str());
    ShowHostError("Ошибка получения параметров прямоугольного кармана", code);
    return false;
  }
  const auto value = [](const char* t) { return t != nullptr ? ExpressionValue(t) : 0.0; };
  // Length and width are only logged; the record keeps the depth, radii and taper.
  const double length = value(sizes[0]);
  const double width = value(sizes[1]);
  // Kind tells the workbench which reader filled the record: 1 here, 2 for cylindrical pockets, 3
  // for general ones.
  p.record.Kind = 1;
  p.record.Depth = value(sizes[2]);
  p.record.CornerRadius = value(corner);
  p.record.FloorRadius = value(floor);
  p.record.TaperAngle = value(taper);
  // The texts are freed before the direction is asked, so the failure return below has nothing
  // left to free.
  freeAll();
  const int dirCode = UF_MODL_ask_feat_direction(feature, p.direction.data());
  if (dirCode != 0) {
    LogToWorkbench("** Ошибка: Невозможно получить ориентацию квадратного кармана. %s",
                   FailMessage(dirCode).c_str());
    ShowHostError("Ошибка получения ориентации квадратного кармана", dirCode);
    return false;
  }
  LogLength("     - длина=%.2f %s", length);
  LogLength("     - ширина=%.2f %s", width);
  LogLength("     - глубина=%.2f %s", p.record.Depth);
  LogLength("     - радиус в углах=%.2f %s", p.record.CornerRadius);
  LogLength("     - радиус у дна=%.2f %s", p.record.FloorRadius);
  LogToWorkbench("     - угол наклона=%.2f°", p.record.TaperAngle);
  LogOrientation(p.direction);
  return true;
}

// Follows the same flow as ReadRectPocket, with one diameter in place of length and width.
bool ReadCylPocket(tag_t feature, PocketRead& p) {
  LogToWorkbench("  * найден ЦИЛИНДРИЧЕСКИЙ КАРМАН (ID: %u):", feature);
  char* diameter = nullptr;
  char* depth = nullptr;
  char* floor = nullptr;
  char* taper = nullptr;
  const int code = UF_MODL_ask_cyl_pocket_parms(feature, 1, &diameter, &depth, &floor, &taper);
  auto freeAll = [&] {
    Free(diameter);
    Free(depth);
    Free(floor);
    Free(taper);
  };
  if (code != 0) {
    freeAll();
    LogToWorkbench("*** Ошибка: Невозможно получить параметры цилиндрического кармана. %s",
                   FailMessage(code).c_str());
    ShowHostError("Ошибка получения параметров цилиндрического кармана", code);
    return false;
  }
  const auto value = [](const char* t) { return t != nullptr ? ExpressionValue(t) : 0.0; };
  const double d = value(diameter);
  p.record.Kind = 2;
  p.record.Depth = value(depth);
  // The record has no diameter field, so half the diameter goes into CornerRadius; a diameter of
  // 20 gives 10.
  p.record.CornerRadius = d * 0.5;
  p.record.FloorRadius = value(floor);
  p.record.TaperAngle = value(taper);
  freeAll();
  const int dirCode = UF_MODL_ask_feat_direction(feature, p.direction.data());
  if (dirCode != 0) {
    LogToWorkbench("*** Ошибка: Невозможно получить ориентацию цилиндрического кармана. %s",
                   FailMessage(dirCode).c_str());
    ShowHostError("Ошибка получения ориентации цилиндрического кармана", dirCode);
    return false;
  }
  LogLength("     - диаметр=%.2f %s", d);
  LogLength("     - глубина=%.2f %s", p.record.Depth);
  LogLength("     - радиус у дна=%.2f %s", p.record.FloorRadius);
  LogToWorkbench("     - угол наклона=%.2f°", p.record.TaperAngle);
  LogOrientation(p.direction);
  return true;
}

bool ReadGeneralPocket(tag_t feature, PocketRead& p) {
  LogToWorkbench("  * найден ОБОБЩЕННЫЙ КАРМАН (ID: %u):", feature);
  UF_MODL_general_pocket_t* data = nullptr;
  const int code = UF_MODL_ask_general_pocket(feature, &data);
  // data may be non-null with a failed code; it is freed here because Release is not set up yet.
  if (code != 0 || data == nullptr) {
    if (data != nullptr) UF_MODL_free_general_pocket(data);
    LogToWorkbench("*** Ошибка: Невозможно получить параметры фигурного кармана. %s",
                   FailMessage(code).c_str());
    ShowHostError("Ошибка получения параметров фигурного кармана", code);
    return false;
  }
  // From here on, Release frees the general pocket data on every return.
  struct Release {
    UF_MODL_general_pocket_t* d;
    ~Release() { UF_MODL_free_general_pocket(d); }
  } release{data};
  const auto value = [](const char* t) { return t != nullptr ? ExpressionValue(t) : 0.0; };
  const double floorDepth = value(data->floor_depth);
  const double baseRadius = value(data->base_radius);
  const double floorRadius = value(data->floor_radius);
  // With no floor face there is no direction to match. This path returns false with a log line
  // only, and no box.
  if (data->floor_face_count <= 0 || data->floor_faces == nullptr) {
    LogToWorkbench(
        "*** Ошибка: Невозможно получить параметры фигурного кармана. Пол кармана не имеет "
        "граней");
    return false;
  }
  double point[3] = {};
  // The first floor face supplies both the face type and the direction that FindFloorFace matches
  // against.
  const int faceCode =
      UF_MODL_ask_face_data(data->floor_faces[0], &p.floorFaceType, point, p.direction.data());
  if (faceCode != 0) {
    LogToWorkbench("*** Ошибка: Невозможно получить параметры фигурного кармана. %s",
                   FailMessage(faceCode).c_str());
    ShowHostError("Ошибка получения параметров фигурного кармана", faceCode);
    return false;
  }
  const int outline = data->outline_type;
  // The three double-outline types take their corner radius from double_outline, and all other
  // types from single_outline.
  const bool doubleOutline = outline == UF_POCKET_DOUBLE_OUTLINE ||
                             outline == UF_POCKET_DOUBLE_OUTLINE_CORNER ||
                             outline == UF_POCKET_DOUBLE_OUTLINE_NO_ATTACH;
  const UF_MODL_pocket_outline_t& o = doubleOutline ? data->double_outline : data->single_outline;
  p.record.Kind = 3;
  p.record.Depth = floorDepth;
  // Plain single and double outlines get a corner radius of 0; the corner and no-attach variants
  // take the outline's value.
  p.record.CornerRadius = outline == UF_POCKET_SINGLE_OUTLINE || outline == UF_POCKET_DOUBLE_OUTLINE
                              ? 0.0
                              : o.corner_radius;
  p.record.FloorRadius = floorRadius;
  // General pockets always carry a taper of 0 in the record.
  p.record.TaperAngle = 0.0;
  LogLength("     - глубина=%.2f %s", p.record.Depth);
  LogLength("     - радиус в углах=%.2f %s", p.record.CornerRadius);
  LogLength("     - радиус у дна=%.2f %s", p.record.FloorRadius);
  LogLength("     - радиус у основания=%.2f %s", baseRadius);
  LogToWorkbench("     - граница имеет тип «%s»", OutlineTypeName(outline));
  LogToWorkbench("     - контур кармана сформирован из %d линий", o.curve_count);
  LogToWorkbench("     - основание кармана сформировано из %d граней", data->base_face_count);
  LogToWorkbench("     - пол кармана сформирован из %d граней", data->floor_face_count);
  return true;
}

// ---- One pocket -----------------------------------------------------------------------------

// The floor face: of the type looked for, with the pocket's direction or its opposite.
bool FindFloorFace(int n, tag_t feature, PocketRead& p) {
  // Looks among the feature's faces for one whose type equals floorFaceType and whose normal
  // matches the direction exactly or negated, component by component. With direction (0,0,1), both
  // (0,0,1) and (0,0,-1) match. A later match overwrites an earlier one, so the last matching face
  // wins.
  FaceList faces;
  faces.Ask(feature);
  const std::vector<tag_t> items = faces.Items();
  LogToWorkbench("Карман %d (ID: %u) сформирован из %d граней:", n, feature,
                 static_cast<int>(items.size()));
  const auto& d = p.direction;
  for (tag_t face : items) {
    int type = 0;
    double point[3] = {};
    double dir[3] = {};
    // A face whose data the host cannot give is skipped without a log line.
    if (UF_MODL_ask_face_data(face, &type, point, dir) != 0) continue;
    LogToWorkbench("  - грань (ID: %u) имеет тип «%s» и ориентацию X=%f,  Y=%f,  Z=%f", face,
                   FaceTypeName(type), dir[0], dir[1], dir[2]);
    const bool same = dir[0] == d[0] && dir[1] == d[1] && dir[2] == d[2];
    const bool opposite = dir[0] == -d[0] && dir[1] == -d[1] && dir[2] == -d[2];
    if (type == p.floorFaceType && (same || opposite)) {
      p.record.FloorFaceTag = face;
      LogToWorkbench("   * грань (ID: %u) выбрана в качестве геометрии обработки", face);
    }
  }
  // False when no face matched; ScanFeature then skips the pocket, although n has already been
  // advanced for it.
  return p.record.FloorFaceTag != NULL_TAG;
}

// Fills the pocket's CAM geometry in three steps: the owning body as the part, the floor face as
// the cut area, then every other face of the feature as a wall. Any failed append returns false,
// which ends the whole scan.
bool SetPocketGeometry(const wb::THostPocketData& pocket) {
  const tag_t feature = pocket.FeatureTag;
  const tag_t geometry = pocket.GeometryTag;
  tag_t body = NULL_TAG;
  int code = UF_MODL_ask_feat_body(feature, &body);
  if (code != 0 || body == NULL_TAG) {
    ShowHostError("Ошибка получения ID тела, которому принадлежит карман", code);
    return false;
  }
  LogToWorkbench("Карман (ID: %u) принадлежит телу ID: %u", feature, body);
  code = UF_CAMGEOM_append_items(geometry, UF_CAMGEOM_PART, 1, &body, &kItemData);
  if (code != 0) {
    LogToWorkbench(
        "*** Ошибка: Невозможно задать тело (ID: %u) в качестве параметра геометрии обработки. %s",
        body, FailMessage(code).c_str());
    ShowHostError("Невозможно задать тело в качестве параметра геометрии обработки", code);
    return false;
  }
  LogToWorkbench("Тело (ID: %u) успешно задано в качестве параметра геометрии обработки", body);
  const tag_t floor = pocket.FloorFaceTag;
  code = UF_CAMGEOM_append_items(geometry, UF_CAMGEOM_CUT_AREA, 1, &floor, &kItemData);
  if (code != 0) {
    LogToWorkbench(
        "*** Ошибка: Невозможно задать грань (ID: %u) дна кармана (ID: %u) в качестве области "
        "обработки. %s",
        floor, feature, FailMessage(code).c_str());
    ShowHostError("Невозможно задать грань в качестве области обработки", code);
    return false;
  }
  LogToWorkbench("Грань (ID: %u) дна кармана (ID: %u) успешно задана в качестве области обработки",
                 floor, feature);
  FaceList faces;
  // If the face list cannot be had, there are no walls; this is not treated as an error.
  code = faces.Ask(feature);
  const std::vector<tag_t> items = faces.Items();
  LogToWorkbench("Карман (ID: %u) состоит из %d граней:", feature, static_cast<int>(items.size()));
  int walls = 0;
  for (tag_t face : items) {
    // The floor face is left out of the walls, so the cut area and the walls never share a face.
    if (face == floor) {
      LogToWorkbench(
          "  * грань (ID: %u) является дном кармана (ID: %u) и не включена в геометрию стенок",
          face, feature);
      continue;
    }
    code = UF_CAMGEOM_append_items(geometry, UF_CAMGEOM_WALL, 1, &face, &kItemData);
    if (code != 0) {
      LogToWorkbench(
          "*** Ошибка: Невозможно добавить грань (ID: %u) кармана (ID: %u) в геометрию стенок. %s",
          face, feature, FailMessage(code).c_str());
      ShowHostError("Невозможно добавить грань кармана в геометрию стенок", code);
      return false;
    }
    ++walls;
    LogToWorkbench(
        "  - грань (ID: %u) является стенкой кармана (ID: %u) и добавлена в геометрию стенок", face,
        feature);
  }
  LogToWorkbench("Список из %d стенок кармана (ID: %u) успешно задан в качестве геометрии стенок",
                 walls, feature);
  return true;
}

// One object of a pocket: created and named, then put into its group and under another.
struct CreateStep {
  // One created object's data, so that CreatePocketObjects can run the same create, log and place
  // sequence for the operation, the tool and the geometry.
  CreateProc Create;
  const char* Subtype;
  std::string Name;
  tag_t* Object;
  std::set<tag_t>* Created;  // where the scan remembers it, or null
  // Formats of name, type, subtype, pocket number and feature (the failure last).
  const char* Failed;
  const char* HostError;
  const char* Done;
};

// A group taking an object; the log lines are written out, the reason appended when given.
struct PlaceStep {
  const tag_t* Group;
  const tag_t* Object;
  // Refused is already formatted. When WithReason is set, the host's reason is appended, which is
  // why those texts end in ". ".
  std::string Refused;
  bool WithReason;
  const char* Box;
  std::string Placed;
};

// The operation, tool and geometry of pocket n, each created and then placed twice; false
// ends the scan.
bool CreatePocketObjects(int n, const Roots& r, wb::THostPocketData& pocket) {
  // Order matters. The tool and geometry rows place the operation under the newly made tool and
  // geometry through pocket.OperationTag, which only the first row fills.
  PluginState& s = State();
  const unsigned number = static_cast<unsigned>(n);
  // Names carry the pocket number: pocket 3 gives AUTO_OPERATION3, AUTO_MILL3 and AUTO_MILL_AREA3,
  // and CleanRoot removes all of them on the next scan.
  const std::string operation = FormatC("%s%u", "AUTO_OPERATION", number);
  const std::string tool = FormatC("%s%u", "AUTO_MILL", number);
  const std::string geometry = FormatC("%s%u", "AUTO_MILL_AREA", number);
  const tag_t feature = pocket.FeatureTag;
  const char* op = operation.c_str();

  struct Object {
    CreateStep create;
    PlaceStep places[2];
  };
  // The rows hold pointers to the tag fields in pocket and roots, not copies of the tags. Each
  // PlaceStep therefore reads a tag only after the create step that fills it has run.
  const Object objects[] = {
      {{UF_OPER_create, kOperationSubtype, operation, &pocket.OperationTag, &s.Operations,
        "*** Ошибка: Невозможно создать операцию «%s» мех.обработки (тип - «%s», подтип обработки "
        "- «%s») для обработки %d-го кармана (ID: %u). %s",
        "Невозможно создать операцию мех.обработки",
        "Операция «%s» мех.обработки (тип - «%s», подтип обработки - «%s») для обработки %d-го "
        "кармана (ID: %u) успешно создана"},
       {{&r.programGroup, &pocket.OperationTag,
         FormatC("*** Ошибка: Невозможно поместить операцию мех.обработки «%s» в программную "
                 "группу «%s»",
                 op, kProgramName),
         false, "Невозможно поместить операцию мех.обработки в программную группу",
         FormatC("Операция мех.обработки «%s» помещена в программную группу «%s»", op,
                 kProgramName)},
        {&r.millMethod, &pocket.OperationTag,
         FormatC("*** Ошибка: Невозможно ассоциировать операцию мех.обработки «%s» с методом «%s»",
                 op, kMethodName),
         false, "Невозможно ассоциировать операцию мех.обработки с методом",
         FormatC("Операция мех.обработки «%s» ассоциирована с методом «%s»", op, kMethodName)}}},
      {{UF_CUTTER_create, kToolSubtype, tool, &pocket.ToolTag, &s.Tools,
        "*** Ошибка: Невозможно создать инструмент «%s» мех.обработки (тип - «%s», подтип "
        "инструмента - «%s») для обработки %d-го кармана (ID: %u). %s",
        "Невозможно создать инструмент мех.обработки",
        "Инструмент «%s» мех.обработки (тип - «%s», подтип инструмента - «%s») для обработки %d-го "
        "кармана (ID: %u) успешно создан"},
       {{&r.machineTool, &pocket.ToolTag,
         FormatC("*** Ошибка: Невозможно поместить инструмент мех.обработки «%s» в корень "
                 "инструментов. ",
                 tool.c_str()),
         true, "Невозможно поместить инструмент мех.обработки в корень инструментов",
         FormatC("Инструмент мех.обработки «%s» помещен в корень инструментов", tool.c_str())},
        {&pocket.ToolTag, &pocket.OperationTag,
         FormatC("*** Ошибка: Невозможно ассоциировать операцию мех.обработки «%s» с "
                 "инструментом «%s»",
                 op, tool.c_str()),
         false, "Невозможно ассоциировать операцию мех.обработки с инструментом",
         FormatC("Операция мех.обработки «%s» ассоциирована с инструментом «%s»", op,
                 tool.c_str())}}},
      {{UF_NCGEOM_create, kGeometrySubtype, geometry, &pocket.GeometryTag, nullptr,
        "*** Ошибка: Невозможно создать геометрию «%s» мех.обработки (тип - «%s», подтип "
        "геометрии - «%s») для обработки %d-го кармана (ID: %u). %s",
        "Невозможно создать геометрию мех.обработки",
        "Геометрия «%s» мех.обработки (тип - «%s», подтип геометрии - «%s») для обработки %d-го "
        "кармана (ID: %u) успешно создана"},
       {{&r.geometry, &pocket.GeometryTag,
         FormatC("** Ошибка: Невозможно поместить геометрию мех.обработки «%s» в корень "
                 "геометрий. ",
                 geometry.c_str()),
         true, "Невозможно поместить геометрию мех.обработки в корень геометрий",
         FormatC("Геометрия мех.обработки «%s» помещена в корень геометрий", geometry.c_str())},
        {&pocket.GeometryTag, &pocket.OperationTag,
         FormatC("** Ошибка: Невозможно ассоциировать операцию мех.обработки «%s» с геометрией "
                 "«%s»",
                 op, geometry.c_str()),
         false, "Невозможно ассоциировать операцию мех.обработки с геометрией",
         FormatC("Операция мех.обработки «%s» ассоциирована с геометрией «%s»", op,
                 geometry.c_str())}}},
  };

  std::string reason;
  // Each object is created, recorded, logged, then placed twice. Any failure returns false at
  // once, and nothing made so far is deleted here.
  for (const Object& object : objects) {
    const CreateStep& c = object.create;
    const int code = CreateNamed(c.Create, c.Subtype, c.Name, *c.Object);
    if (code != 0) {
      // Failed receives the name, type, subtype, pocket number and feature, then the host's
      // message, in that order.
      LogToWorkbench(c.Failed, c.Name.c_str(), kType, c.Subtype, n, feature,
                     FailMessage(code).c_str());
      ShowHostError(c.HostError, code);
      return false;
    }
    // Operations and tools are remembered in the scan's sets; the geometry row has no set.
    if (c.Created) c.Created->insert(*c.Object);
    LogToWorkbench(c.Done, c.Name.c_str(), kType, c.Subtype, n, feature);
    for (const PlaceStep& p : object.places) {
      if (!Place(*p.Group, *p.Object, reason)) {
        LogToWorkbench("%s%s", p.Refused.c_str(), p.WithReason ? reason.c_str() : "");
        ShowBox(p.Box);
        return false;
      }
      LogToWorkbench("%s", p.Placed.c_str());
    }
  }
  UF_UI_ONT_refresh();
  return true;
}

// The floor area in mm² (0 when it cannot be had); false ends the scan.
bool FloorArea(int n, wb::THostPocketData& pocket) {
  // Copies the floor face into a temporary sheet body, asks for its area in square metres, then
  // deletes the sheet.
  const tag_t feature = pocket.FeatureTag;
  tag_t sheet = NULL_TAG;
  int code = UF_MODL_extract_face(pocket.FloorFaceTag, 0, &sheet);
  if (code != 0) {
    LogToWorkbench(
        "*** Ошибка: Невозможно экспортировать плоское тело из дна %d-го кармана (ID: %u). %s", n,
        feature, FailMessage(code).c_str());
    ShowHostError("Невозможно экспортировать плоское тело из дна кармана", code);
    // A failed extract is reported but lets the scan go on, and pocket.Area is not set.
    return true;
  }
  LogToWorkbench("Из дна %d-го кармана (ID: %u) успешно экспортирование плоского тело (ID: %u)", n,
                 feature, sheet);
  const double accuracy[11] = {0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  UF_MODL_mass_props_t props{};
  code = UF_MODL_ask_mass_props_3d(&sheet, 1, UF_MODL_BODY_SHEET, UF_MODL_MASS_UNITS_METRES, 1.0,
                                   UF_MODL_ACCURACY_VALUES, accuracy, &props);
  double area = 0;
  // If the area cannot be computed, the sheet is still deleted and 0 is stored.
  if (code != 0) {
    LogToWorkbench("*** Ошибка: Невозможно рассчитать площадь дна %d-го кармана (ID: %u). %s", n,
                   feature, FailMessage(code).c_str());
    ShowHostError("Невозможно рассчитать площадь дна кармана", code);
  } else {
    area = props.surface_area;
    LogToWorkbench("Площадь плоского тела (ID: %u) равна %g кв. м", sheet, area);
  }
  code = UF_OBJ_delete_object(sheet);
  if (code != 0) {
    LogToWorkbench(
        "*** Ошибка: Невозможно удалить плоское тело (ID: %u), соответствующее дну %d-го кармана "
        "(ID: %u). %s",
        sheet, n, feature, FailMessage(code).c_str());
    ShowHostError("Невозможно удалить плоское тело, соответствующее дну кармана", code);
    // Only a sheet that cannot be deleted ends the scan.
    return false;
  }
  LogToWorkbench("Плоское тело (ID: %u) успешно удалено", sheet);
  // Converts square metres to square millimetres: 0.0025 becomes 2500.
  pocket.Area = area * 1000000.0;
  return true;
}

// Walks the floor face's loops and edges by 1-based number. A nonzero status on a loop's first
// edge ends the walk; on any later edge it moves on to the next loop. For one outer loop of 4
// edges and one hole of 1 edge, the walk asks (1,1) to (1,5), then (2,1) and (2,2), then stops at
// (3,1).
void SendFloorContours(int n, const wb::THostPocketData& pocket) {
  PluginState& s = State();
  LogToWorkbench("Анализируем контуры дна %d кармана:", n);
  const tag_t face = pocket.FloorFaceTag;
  int loop = 1;
  int edge = 1;
  for (;;) {
    tag_t edgeTag = NULL_TAG;
    int status = 0;
    uf5368_(&face, &loop, &edge, &edgeTag, &status);
    if (status != 0) {
      if (edge == 1) return;
      ++loop;
      edge = 1;
      continue;
    }
    int count = 0;
    double* points = nullptr;
    // Each edge is sampled at the chord tolerance taken from GetEpsilon. The points go straight to
    // AddFloorCurve under the pocket's GeometrySeries and are freed afterwards.
    const int code = UF_MODL_ask_curve_points(edgeTag, s.ChordTolerance, 0.0, 0.0, &count, &points);
    // A failed edge ends the contour walk for this pocket but not the scan.
    if (code != 0) {
      if (points != nullptr) UF_free(points);
      LogToWorkbench("*** Ошибка: Невозможно получить %d-й участок %d-го контура дна %d-го кармана",
                     edge, loop, n);
      ShowHostError("Ошибка получения точек контура дна кармана", code);
      return;
    }
    s.Workbench.AddFloorCurve(points, count, pocket.GeometrySeries);
    LogToWorkbench("  - получен %d-й участок %d-го контура дна %d-го кармана", edge, loop, n);
    if (points != nullptr) UF_free(points);
    ++edge;
  }
}

// Reads one feature; false ends the scan.
bool ScanFeature(tag_t feature, int& n, const Roots& roots) {
  // Features whose type cannot be had, and features that are not pockets, are skipped so the scan
  // goes on. Only failures while creating objects, setting geometry or deleting the floor sheet
  // return false.
  char* typeText = nullptr;
  if (UF_MODL_ask_feat_type(feature, &typeText) != 0 || typeText == nullptr) {
    Free(typeText);
    return true;
  }
  // Copied before the host's text is freed.
  const std::string type = typeText;
  Free(typeText);
  // Every pocket starts from an empty record: nothing of the previous one carries over.
  PocketRead p;
  bool read = false;
  if (type == "RECT_POCKET") {
    read = ReadRectPocket(feature, p);
  } else if (type == "CYL_POCKET") {
    read = ReadCylPocket(feature, p);
  } else if (type == "GENERAL_POCKET") {
    read = ReadGeneralPocket(feature, p);
  } else {
    LogToWorkbench("  - найден элемент «%s» (ID: %u)", type.c_str(), feature);
    return true;
  }
  if (!read) return true;
  // n is advanced as soon as the parameters are read, before the floor face is looked for, so
  // names and log numbers count every pocket that was read.
  ++n;
  p.record.FeatureTag = feature;
  if (!FindFloorFace(n, feature, p)) return true;
  if (!CreatePocketObjects(n, roots, p.record)) return false;
  if (!SetPocketGeometry(p.record)) return false;
  if (!FloorArea(n, p.record)) return false;
  // The record goes to the workbench only after its tags and area are filled in, and before its
  // contours are sent.
  State().Workbench.AddPocket(&p.record);
  SendFloorContours(n, p.record);
  return true;
}

}  // namespace

const char* FaceTypeName(int type) {
  // Maps face type codes to names for the log; any other code gives UNKNOWN_TYPE_FACE.
  switch (type) {
    case 16:
      return "CYLINDRICAL_FACE";
    case 17:
      return "CONICAL_FACE";
    case 18:
      return "SPHERICAL_FACE";
    case 19:
      return "TOROIDAL_FACE";
    case 20:
      return "SWEPT_FACE";
    case 22:
      return "PLANAR_FACE";
    case 23:
      return "BLENDING_FACE";
    case 43:
      return "PARAMETRIC_FACE";
    case 65:
      return "OFFSET_FACE";
    case 66:
      return "FOREIGN_FACE";
    default:
      return "UNKNOWN_TYPE_FACE";
  }
}

const char* OutlineTypeName(int type) {
  static constexpr std::array<const char*, 6> kNames = {
      "SINGLE_OUTLINE",        "DOUBLE_OUTLINE",           "SINGLE_OUTLINE_CORNER",
      "DOUBLE_OUTLINE_CORNER", "SINGLE_OUTLINE_NO_ATTACH", "DOUBLE_OUTLINE_NO_ATTACH"};
  // Types outside 0 to 5 give an empty name.
  return type >= 0 && type < static_cast<int>(kNames.size()) ? kNames[type] : "";
}

// Start runs this on every start. It stops at the first failing stage, leaving the workbench as
// that stage left it.
void ScanDisplayedPart() {
  PluginState& s = State();
  WorkbenchEntries& wb = s.Workbench;
  s.DisplayPart = UF_PART_ask_display_part();
  if (s.DisplayPart == NULL_TAG) {
    LogToWorkbench("*** Ошибка: Не найдено открытых в Unigraphics файлов");
    return;
  }
  char partName[UF_PART_NAME_LEN + 1] = {};
  int units = 0;
  int code = UF_PART_ask_part_name(s.DisplayPart, partName);
  if (code == 0) code = UF_PART_ask_units(s.DisplayPart, &units);
  if (code != 0) {
    LogToWorkbench("*** Ошибка: Невозможно получить сведения об активном UG-файле. %s",
                   FailMessage(code).c_str());
    ShowHostError("Невозможно получить сведения об активном UG-файле", code);
    return;
  }
  // Any units other than millimetres are treated as inches: the unit text becomes a double quote
  // and the factor 25.4.
  if (units == UF_PART_UNITS_MM) {
    s.PartUnitsText = "мм";
    s.PartUnitsFactor = 1.0;
    LogToWorkbench("Анализируется файл «%s», единицы измерения - миллиметры", partName);
  } else {
    s.PartUnitsText = "\"";
    s.PartUnitsFactor = 25.4;
    LogToWorkbench("Анализируется файл «%s», единицы измерения - дюймы", partName);
  }
  wb.SetFormCaption(Cp1251(partName).c_str());
  wb.SetUnits(units);
  // The workbench's epsilon becomes the chord tolerance that SendFloorContours samples edges with.
  s.ChordTolerance = wb.GetEpsilon();

  if (!CheckCapabilities()) return;
  // The workbench drops its pockets only after the capability check passes, so a failed check
  // keeps the previous results.
  wb.DestroyPockets();
  // The pockets of an earlier scan are gone from the tree: their objects are no longer ours.
  s.Operations.clear();
  s.Tools.clear();
  Roots roots;
  if (!PrepareSetup(roots)) return;

  LogToWorkbench("Анализ структуры активного UG-файла:");
  int n = 0;
  // Visits every feature of the part, with each call continuing after the previous tag until
  // NULL_TAG.
  for (tag_t feature = UF_OBJ_cycle_objs_in_part(s.DisplayPart, UF_OBJ_TYPE_FEATURE, NULL_TAG);
       feature != NULL_TAG;
       feature = UF_OBJ_cycle_objs_in_part(s.DisplayPart, UF_OBJ_TYPE_FEATURE, feature)) {
    if (!ScanFeature(feature, n, roots)) return;
  }
  LogToWorkbench("Активный UG-файл содержит %d карманов", n);
  UF_UI_ONT_refresh();
  // The result pages are shown only when the walk finishes; an early return leaves the page Start
  // set.
  wb.SetActivePage(1);
  wb.GoToForm(1);
}

}  // namespace plugin
