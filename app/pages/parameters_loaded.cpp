// Values that come from a results file rather than from the user: a pocket record's values
// and the Setup values saved with the results are checked as the page checks typed ones, and
// one that the page would refuse never reaches a control or the settings file.
#include <cmath>

#include "app/pages/parameters_page.h"
#include "app/pages/parameters_texts.h"
#include "app/pockets/loaded_values.h"
#include "app/pockets/pocket_intake.h"
#include "app/pockets/pocket_tree.h"
#include "app/services/event_log.h"
#include "app/services/shared_services.h"
#include "model/tables.h"
#include "platform/text/loose_number.h"

namespace wb {
namespace {

using P = TPocketData;

// The pocket's geometry, shown but never edited: only a number is needed.
struct GeometryName {
  double P::*field;
  std::string_view name;
};
constexpr GeometryName kGeometryNames[] = {
    {&P::Area, "площади кармана"},
    {&P::Depth, "глубины кармана"},
    {&P::CornerRadius, "радиуса углов кармана"},
    {&P::FloorRadius, "радиуса скругления дна кармана"},
    {&P::TaperAngle, "угла уклона стенок кармана"},
    {&P::TableFeed, "минутной подачи"},
};

}  // namespace

void ParametersPage::RefuseLoadedValues(TPocketData& pocket) {
  // The name walks the tree: only asked for when a value is refused, so that a load of many
  // pockets stays linear.
  std::string whose;
  // What a new pocket of this geometry would get: the value kept when the control holds none.
  TPocketData fresh = pocket;
  if (b_.Pockets.Binding().ReadRecommendations) {
    SetRecommendedDefaults(fresh, b_.Pockets.Binding().ReadRecommendations());
  }
  auto refuse = [&](std::string_view name, double refused, double kept) {
    if (whose.empty()) whose = GetPocketName(&pocket);
    b_.Log.AppendLogLine(LoadedValueRefusal(name, refused, whose, kept));
  };
  for (const Field& field : fields_) {
    if (!field.typed) continue;  // the material follows below, a switch is 0 or 1
    if (field.real) {
      double& value = pocket.*(field.real);
      // Valid as the page checks a typed value; the corner radius and flute length against
      // the pocket's own tool.
      const auto valid = [&](double v) {
        if (field.check == Check::kCornerRadius)
          return v == 0 || (IsLoadablePositive(v) && v <= pocket.ToolD / 2);
        if (field.check == Check::kFluteLength) return IsLoadablePositive(v) && v <= pocket.ToolL;
        return IsLoadablePositive(v);
      };
      if (valid(value)) continue;
      double kept = text::StrToFloatLoose(static_cast<vcl::Edit*>(field.control)->Text());
      if (!valid(kept)) kept = fresh.*(field.real);
      if (!valid(kept)) continue;  // nothing sound to keep: the page shows it red
      refuse(field.name, value, kept);
      value = kept;
    } else if (field.whole) {
      std::int32_t& value = pocket.*(field.whole);
      std::int32_t kept = 0;
      if (field.kind == Kind::kSpin) {
        const auto* spin = static_cast<const vcl::SpinEdit*>(field.control);
        if (value >= spin->MinValue() && value <= spin->MaxValue()) continue;
        kept = spin->Value();
      } else {
        const auto* combo = static_cast<const vcl::ComboBox*>(field.control);
        if (value >= 0 && value < combo->Count()) continue;
        kept = std::max(0, combo->ItemIndex());
      }
      refuse(field.name, value, kept);
      value = kept;
    }
  }
  if (!FindMaterial(pocket.MaterialIndex)) {
    const std::int32_t kept = std::max(0, c_.MaterialCombo.ItemIndex());
    refuse("обрабатываемого материала", pocket.MaterialIndex, kept);
    pocket.MaterialIndex = kept;
  }
  for (const GeometryName& g : kGeometryNames) {
    double& value = pocket.*(g.field);
    if (std::isfinite(value)) continue;
    refuse(g.name, value, 0);
    value = 0;
  }
}

}  // namespace wb
