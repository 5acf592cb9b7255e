// wbtool model ...: the cutting model.
#include "model/records.h"
#include "simulation/cutting_model.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

// The arguments are read in the order AP, AE, D, FZ, KC1, MC. The command prints one JSON line
// with the resulting force.
const Registration kForce("model force", "AP AE D FZ KC1 MC", [](Args a, std::ostream& out) {
  ExpectArgs(a, 6);
  // The sixth argument is passed as 1 minus MC. For example, MC 0.25 goes in as 0.75.
  const double force =
      wb::CuttingForce(ParseNumber(a[0]), ParseNumber(a[1]), ParseNumber(a[2]), ParseNumber(a[3]),
                       ParseNumber(a[4]), 1 - ParseNumber(a[5]));
  out << json{{"force", force}}.dump() << "\n";
  return 0;
});

const Registration kCompliance("model compliance", "D L FL E", [](Args a, std::ostream& out) {
  ExpectArgs(a, 4);
  // The four numbers are passed in argument order: D, L, FL, E.
  const double compliance = wb::ToolCompliance(ParseNumber(a[0]), ParseNumber(a[1]),
                                               ParseNumber(a[2]), ParseNumber(a[3]));
  out << json{{"compliance", compliance}}.dump() << "\n";
  return 0;
});

const Registration kLimit("model limit", "D L FL V SIGMA P ETA", [](Args a, std::ostream& out) {
  ExpectArgs(a, 7);
  const wb::ForceLimitInput tool{ParseNumber(a[0]), ParseNumber(a[1]), ParseNumber(a[2]),
                                 ParseNumber(a[3])};
  // V, SIGMA, P and ETA are split up: D, L, FL and V describe the tool, while SIGMA, P and ETA are
  // the machine limits.
  const wb::MachineLimits limits{ParseNumber(a[4]), ParseNumber(a[5]), ParseNumber(a[6])};
  // The limit is asked for as the Smaller kind. "mode" prints the governing enum as its integer
  // value.
  const auto result = wb::ForceLimit(tool, limits, wb::ForceLimitKind::Smaller);
  out << json{{"limit", result.Limit}, {"mode", static_cast<int>(result.Governing)}}.dump() << "\n";
  return 0;
});

const Registration kAutoStep(
    "model autostep", "D L FL FZ DEPTHPCT MATERIAL V SIGMA P ETA", [](Args a, std::ostream& out) {
      ExpectArgs(a, 10);
      // The pocket starts zeroed, and only the seven fields taken from the arguments are set
      // before AutoRadialStep reads it.
      wb::TPocketData pocket{};
      pocket.ToolD = ParseNumber(a[0]);
      pocket.ToolL = ParseNumber(a[1]);
      pocket.ToolFL = ParseNumber(a[2]);
      pocket.ToothFeed = ParseNumber(a[3]);
      // DEPTHPCT and MATERIAL must parse as integers; the other eight arguments take any number.
      pocket.CutDepth = ParseInteger(a[4]);
      pocket.MaterialIndex = ParseInteger(a[5]);
      pocket.CutSpeed = ParseNumber(a[6]);
      const wb::MachineLimits limits{ParseNumber(a[7]), ParseNumber(a[8]), ParseNumber(a[9])};
      out << json{{"step", wb::AutoRadialStep(&pocket, limits)}}.dump() << "\n";
      return 0;
    });

}  // namespace
}  // namespace wbtool
