/*
 * Moves each setting between the settings file and the window. ReadSettings walks the key table in
 * read order, takes each value from the file (or the key's default), stores it in the named window
 * field and control as the key's binding says, then fires the handler the key names. WriteSettings
 * walks the write order and turns each control's or field's value back into the file's type.
 * Binder is the lookup both directions share: it indexes every control of the window's tree by
 * name and reaches window fields through the name-to-pointer map FieldsOf builds.
 */
#include "app/window/settings_binding.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <variant>

#include "app/controls/parameters_controls.h"
#include "app/services/shared_services.h"
#include "model/settings/run_limits.h"
#include "model/settings/setting_keys.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {

namespace {

// The largest window the spectrum analysis offers (2^17 samples).
constexpr int kLargestDynamicWindow = 131072;

using FieldRef = std::variant<double*, std::int32_t*, bool*>;

using FieldMap = std::unordered_map<std::string_view, FieldRef>;

// Maps each field name a key may give to the field that keeps it. The variant's pointer type
// decides how SetField converts a file value: a double as is, an int32 truncated toward zero, and
// a bool true for any nonzero value. Field reads it back as a double. A key naming a field not
// listed here makes fields_.at throw std::out_of_range.
FieldMap FieldsOf(const SettingsBinding& w) {
  ParametersPageControls& r = w.Recommendations;
  return {
      {"Epsilon", &w.Epsilon},
      {"CutSpeedRecommendation", &r.CutSpeedRecommendation},
      {"CutSpeedRecommendationAuto", &r.CutSpeedRecommendationAuto},
      {"CutDepthRecommendation", &r.CutDepthRecommendation},
      {"CutDepthRecommendationAuto", &r.CutDepthRecommendationAuto},
      {"CutStepRecommendation", &r.CutStepRecommendation},
      {"CutStepRecommendationAuto", &r.CutStepRecommendationAuto},
      {"SafetyDistanceRecommendation", &r.SafetyDistanceRecommendation},
      {"SafetyDistanceRecommendationAuto", &r.SafetyDistanceRecommendationAuto},
      {"EngagesTypeRecommendation", &r.EngagesTypeRecommendation},
      {"EngagesAngleRecommendation", &r.EngagesAngleRecommendation},
      {"EngagesSpiralRecommendation", &r.EngagesSpiralRecommendation},
      {"EngagesRecommendationAuto", &r.EngagesRecommendationAuto},
      {"FilletsTypeRecommendation", &r.FilletsTypeRecommendation},
      {"FilletsRadiusRecommendation", &r.FilletsRadiusRecommendation},
      {"FilletsRecommendationAuto", &r.FilletsRecommendationAuto},
  };
}

// Where each handler of the key table is hooked: it runs as that control's event does.
struct HandlerSite {
  std::string_view handler;
  std::string_view control;
  bool click;  // OnClick, else OnChange
};
// RunThen searches this table linearly and uses the first entry whose handler matches; the sender
// it passes is the window, not the control.
constexpr HandlerSite kHandlerSites[] = {
    {"CalcDetailChange", "CalcDetailCombo", false},
    {"SynapLayerSizeComboChange", "SynapLayer2SizeCombo", false},
    {"SynapSpiralCheckClick", "SynapVisualizationCheck", true},
    {"MinFreqRadioClick", "MinFreqAutoRadio", true},
    {"MaxFreqRadioClick", "MaxFreqAutoRadio", true},
    {"SpindelCheckClick", "SpindelCheck", true},
    {"BlankCheckClick", "BlankCheck", true},
    {"MaterialComboChange", "MaterialCombo", false},
    {"CNCAxisCheckClick", "CNCAxisCheck", true},
    {"AnimationCheckClick", "AnimationCheck", true},
    {"ChartFitCheckClick", "ChartFitCheck", true},
};
// Runs with the key's own control as sender.
constexpr std::string_view kEditSetup = "EditSetup";

// Built anew for each read, write or snapshot, so its index reflects the window's tree at that
// moment. It holds references only, so the window and the mapped fields must outlive it.
class Binder {
 public:
  Binder(vcl::Form& window, FieldMap fields) : window_(window), fields_(std::move(fields)) {
    // The window itself is indexed first, then its children depth-first.
    Index(window);
  }

  // Throws rather than returning null, so a key table naming a control the window lacks fails on
  // the first use of that key.
  vcl::Control& Control(std::string_view name) const {
    const auto it = controls_.find(name);
    if (it == controls_.end()) {
      throw std::logic_error("settings key bound to a missing control " + std::string(name));
    }
    return *it->second;
  }
  template <class T>
  T& As(std::string_view name) const {
    // A control of another kind makes the reference dynamic_cast throw std::bad_cast.
    return dynamic_cast<T&>(Control(name));
  }

  void SetField(std::string_view name, double value) const {
    // Keys without a field skip this, and only their control is set.
    if (name.empty()) return;
    std::visit(
        [value](auto* field) {
          *field = static_cast<std::remove_pointer_t<decltype(field)>>(value);
        },
        fields_.at(name));
  }
  double Field(std::string_view name) const {
    return std::visit([](auto* field) { return static_cast<double>(*field); }, fields_.at(name));
  }

  // The value a key's control (or field) holds, as the settings file stores it.
  double ControlValue(const SettingKey& key) const {
    // Each case mirrors the matching case of ReadSettings, so a value written here reads back into
    // the same control state.
    switch (key.Binding) {
      case SettingBinding::kWindowState:
        return static_cast<int>(window_.State());
      case SettingBinding::kItemIndex:
        return As<vcl::ItemList>(key.Control).ItemIndex();
      case SettingBinding::kLog2ItemIndex: {
        const int index = As<vcl::ItemList>(key.Control).ItemIndex();
        // Inverse of DynamicWindowItem: item 10 writes 1 << 10 = 1024, and no selection (-1)
        // writes the key's default.
        return index < 0 ? key.Default : static_cast<double>(std::int64_t{1} << index);
      }
      case SettingBinding::kSpinValue:
        return As<vcl::SpinEdit>(key.Control).Value();
      case SettingBinding::kEditText:
      // Edit keys and field-first keys share this case: WrittenFromField picks the window field
      // over the edit's text, and the text is parsed loosely.
      case SettingBinding::kFieldFirst:
        return key.WrittenFromField ? Field(key.Field)
                                    : text::StrToFloatLoose(As<vcl::Edit>(key.Control).Text());
      case SettingBinding::kChecked:
        return As<vcl::CheckBox>(key.Control).Checked() ? 1 : 0;
      case SettingBinding::kAutoManualRadio:
        return As<vcl::RadioButton>(key.Control).Checked() ? 1 : 0;
      case SettingBinding::kAreaRadio:
        // Gives 0 when the first radio is checked, 1 for the second, and 2 when neither is.
        return As<vcl::RadioButton>(key.Control).Checked()        ? 0
               : As<vcl::RadioButton>(key.OtherControl).Checked() ? 1
                                                                  : 2;
    }
    // Reached only for a binding value outside the listed cases.
    return key.Default;
  }

  void RunThen(const SettingKey& key) const {
    if (key.Then.empty()) return;
    // EditSetup fires the OnChange of the key's own control, with that control as sender.
    if (key.Then == kEditSetup) {
      vcl::Control& control = Control(key.Control);
      control.OnChange(control);
      return;
    }
    // Any other name must appear in kHandlerSites; the control listed there fires OnClick or
    // OnChange with the window as sender.
    for (const HandlerSite& site : kHandlerSites) {
      if (site.handler != key.Then) continue;
      vcl::Control& control = Control(site.control);
      (site.click ? control.OnClick : control.OnChange)(window_);
      return;
    }
    throw std::logic_error("settings key followed by an unknown handler " + std::string(key.Then));
  }

 private:
  void Index(vcl::Control& control) {
    // emplace keeps the first control found under a name, so a later control with the same name is
    // not reachable by name.
    controls_.emplace(control.Name(), &control);
    for (vcl::Control* child : control.Children()) Index(*child);
  }

  vcl::Form& window_;
  FieldMap fields_;
  std::unordered_map<std::string_view, vcl::Control*> controls_;
};

// The item of the dynamic window size: Round(log2(size)); a size below 1 is unreadable and
// a size beyond the list takes its last item.
int DynamicWindowItem(int size, const SettingKey& key, int itemCount) {
  // Example: a size of 0 reads as the key's integer default. A size of 1000 gives log2 ≈ 9.97,
  // rounded to item 10. A size of 262144 is past the largest window and gives the list's last
  // item.
  if (size < 1) size = DefaultInteger(key);
  if (size > kLargestDynamicWindow) return itemCount - 1;
  return static_cast<int>(std::nearbyint(std::log2(static_cast<double>(size))));
}

// With %g, 0.5 is shown as 0.5 rather than 0.500000.
std::string EditText(double value) { return text::Format("%g", value); }

// Codes as the settings file keeps them: 1 minimized, 2 maximized, any other code normal.
vcl::WindowState StateOf(int code) {
  switch (code) {
    case 1:
      return vcl::WindowState::kMinimized;
    case 2:
      return vcl::WindowState::kMaximized;
    default:
      return vcl::WindowState::kNormal;
  }
}

}  // namespace

// A missing entry yields the key's default, converted by DefaultInteger or DefaultBoolean for
// those types. Booleans come back as 1 or 0.
double SettingFileValue(const ini::IniStore& ini, const SettingKey& key) {
  switch (key.Type) {
    case SettingType::kInteger:
      return ini.ReadInteger(key.Section, key.Key, DefaultInteger(key));
    case SettingType::kBoolean:
      return ini.ReadBool(key.Section, key.Key, DefaultBoolean(key)) ? 1 : 0;
    case SettingType::kReal:
      return ini.ReadFloat(key.Section, key.Key, key.Default);
  }
  return key.Default;
}

std::string_view settings_texts::NotReadText(int error) {
  // EINVAL and EFBIG get their own lines; every other error number gets the general not-read line.
  if (error == EINVAL) return kNotRegular;
  // The store's bound: a file of junk is not read at all.
  static_assert(ini::IniStore::kMaxFileBytes == std::uintmax_t{1} << 20, "the text says 1 МБ");
  if (error == EFBIG) return kTooLarge;
  return kNotRead;
}

std::string SettingsFilePath(std::string_view modulePath) {
  if (modulePath.empty()) return {};
  // Only '/' separates directories, and a dot counts only inside the file name. "/opt/wb/host.so"
  // gives "/opt/wb/host.ini", while "/opt/wb.d/host" has no dot in its name and gives
  // "/opt/wb.d/host.ini".
  const std::size_t slash = modulePath.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = modulePath.rfind('.');
  if (dot != std::string_view::npos && dot >= nameStart) modulePath = modulePath.substr(0, dot);
  return std::string(modulePath) + ".ini";
}

void ReadSettings(const SettingsBinding& window, const ini::IniStore& ini) {
  const Binder bind(window.Window, FieldsOf(window));
  const SettingKey* pending = nullptr;  // a key read into its field only, shown by the next
  double pendingValue = 0;
  for (const SettingKey& key : SettingKeysInReadOrder()) {
    // A key missing from the file still gets a value, its default, so every control and field
    // below is set on every read.
    double value = SettingFileValue(ini, key);
    if (key.Key == "ErrorOfApproximation" && !IsUsableApproximationError(value)) {
      value = key.Default;  // a tolerance the program cannot use is unreadable
    }
    switch (key.Binding) {
      case SettingBinding::kWindowState:
        // The code goes through StateOf, so an unknown code opens the window normal.
        window.Window.SetState(StateOf(static_cast<int>(value)));
        break;
      case SettingBinding::kItemIndex: {
        // An index beyond the list takes the key's default: no item selected would stop
        // every calculation after the tool path, or turn the recommendations manual.
        auto& list = bind.As<vcl::ItemList>(key.Control);
        // Example: with three items, a stored 5 or -1 becomes the key's default before it reaches
        // either the field or the list.
        if (value < 0 || value >= list.Count()) value = key.Default;
        bind.SetField(key.Field, value);
        list.SetItemIndex(static_cast<int>(value));
        break;
      }
      case SettingBinding::kLog2ItemIndex: {
        auto& list = bind.As<vcl::ItemList>(key.Control);
        list.SetItemIndex(DynamicWindowItem(static_cast<int>(value), key, list.Count()));
        break;
      }
      case SettingBinding::kSpinValue: {
        auto& spin = bind.As<vcl::SpinEdit>(key.Control);
        // The field takes the value as the spin's CheckValue returns it, while the spin itself is
        // given the raw value.
        bind.SetField(key.Field, spin.CheckValue(static_cast<int>(value)));  // as the spin shows it
        spin.SetValue(static_cast<int>(value));
        break;
      }
      case SettingBinding::kEditText:
        bind.SetField(key.Field, value);
        bind.As<vcl::Edit>(key.Control).SetText(EditText(value));
        break;
      case SettingBinding::kChecked:
        bind.As<vcl::CheckBox>(key.Control).SetChecked(value != 0);
        break;
      case SettingBinding::kAutoManualRadio:
        bind.SetField(key.Field, value);
        // Only the first auto/manual key after a field-first key shows the pending text; clearing
        // pending keeps later radios from writing it again.
        if (pending) {
          bind.As<vcl::Edit>(pending->Control).SetText(EditText(pendingValue));
          pending = nullptr;
        }
        // A nonzero value checks Control, and zero checks OtherControl.
        bind.As<vcl::RadioButton>(value != 0 ? key.Control : key.OtherControl).SetChecked(true);
        break;
      case SettingBinding::kAreaRadio: {
        const int area = static_cast<int>(value);
        // 0 picks Control and 1 picks OtherControl. Any other value, for example 2 or 7, picks
        // ThirdControl.
        const std::string_view radio = area == 0   ? key.Control
                                       : area == 1 ? key.OtherControl
                                                   : key.ThirdControl;
        bind.As<vcl::RadioButton>(radio).SetChecked(true);
        break;
      }
      // The value reaches the field now, but the edit's text waits for the next auto/manual key.
      // That key writes the text after storing its own field, so a change handler fired by the
      // text already finds the auto/manual choice read from the file.
      case SettingBinding::kFieldFirst:
        bind.SetField(key.Field, value);
        pending = &key;
        pendingValue = value;
        break;
    }
    // Runs only after the key's control and field are set, so the handler works on the value just
    // read.
    bind.RunThen(key);
  }
}

void WriteSettings(const SettingsBinding& window, ini::IniStore& ini) {
  const Binder bind(window.Window, FieldsOf(window));
  for (const SettingKey* key : SettingKeysInWriteOrder()) {
    // ControlValue is the inverse of the read switch, so each key is written in the form it will
    // be read back.
    const double value = bind.ControlValue(*key);
    switch (key->Type) {
      case SettingType::kInteger:
        // Integers are truncated toward zero, so 3.7 writes 3. Booleans write true for any nonzero
        // value.
        ini.WriteInteger(key->Section, key->Key, static_cast<int>(value));
        break;
      case SettingType::kBoolean:
        ini.WriteBool(key->Section, key->Key, value != 0);
        break;
      case SettingType::kReal:
        ini.WriteFloat(key->Section, key->Key, value);
        break;
    }
  }
}

SetupSnapshot ReadSetupSnapshot(const vcl::Form& window, double epsilon) {
  // The binder reads the controls and the tolerance only.
  const Binder bind(const_cast<vcl::Form&>(window), {{"Epsilon", &epsilon}});
  return SetupSnapshotOf([&bind](const SettingKey& key) { return bind.ControlValue(key); });
}

}  // namespace wb
