// wbtool motion ...: motion-stream files.
#include "model/motion_stream.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

const Registration kDump("motion dump", "FILE", [](Args a, std::ostream& out) {
  ExpectArgs(a, 1);
  const auto bytes = ReadFileBytes(a[0]);
  json moves = json::array();
  // Moves are read until Next fails. "read" reports the reader's position at that point, next to
  // the file's "size".
  wb::MotionReader reader(bytes);
  wb::MotionMove move;
  while (reader.Next(move)) {
    const auto& h = move.Head;
    json item = {
        {"offset", move.Offset}, {"kind", h.Kind}, {"feed", h.Feed}, {"end", {h.X, h.Y, h.Z}}};
    // Arcs add their centre, axis, radius and turns. Lines carry only offset, kind, feed and end.
    if (move.IsArc()) {
      const auto& c = move.Arc;
      item["centre"] = {c.Cx, c.Cy, c.Cz};
      item["axis"] = {c.I, c.J, c.K};
      item["r"] = c.R;
      item["turns"] = c.Times;
    }
    moves.push_back(std::move(item));
  }
  out << json{{"size", bytes.size()}, {"read", reader.Position()}, {"moves", moves}}.dump() << "\n";
  return 0;
});

}  // namespace
}  // namespace wbtool
