// wbtool cnc ...: machine programs and CLSF files.
#include <sstream>

#include "cnc/cnc_reader.h"
#include "cnc/cnc_writer.h"
#include "model/result_stream.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

// OUT MOTIONS.bin [--rapid F]: the program ExportTrajectory writes, kind by OUT's name.
const Registration kWrite("cnc write", "OUT MOTIONS.bin [--rapid F]",
                          [](Args a, std::ostream& out) {
                            // Only two argument shapes are accepted: OUT and MOTIONS.bin alone, or
                            // those two followed by "--rapid" and its value. "--rapid" in any
                            // other place is a usage error.
                            if (a.size() != 2 && !(a.size() == 4 && a[2] == "--rapid")) {
                              throw UsageError("expected OUT MOTIONS.bin [--rapid F]");
                            }
                            wb::CncWriteOptions options;
                            // The program kind comes from OUT's file name. A CLSF kind is refused
                            // before MOTIONS.bin is read.
                            options.Kind = wb::CncFileKind(a[0]);
                            if (options.Kind == wb::CncKind::kClsf)
                              throw UsageError("CLSF files are read only");
                            // RapidFeed is set only when --rapid is given; otherwise the writer
                            // gets the value CncWriteOptions starts with.
                            if (a.size() == 4) options.RapidFeed = ParseNumber(a[3]);
                            const auto motions = ReadFileBytes(a[1]);
                            std::ostringstream program;
                            // The whole program is built in memory first, so OUT is opened only
                            // after WriteCncProgram has returned.
                            wb::WriteCncProgram(motions, program, options);
                            const std::string bytes = program.str();
                            WriteFileBytes(
                                a[0], std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size()));
                            // Reports the size of the written program in bytes, as one JSON line.
                            out << json{{"bytes", bytes.size()}}.dump() << "\n";
                            return 0;
                          });

// FILE [--motion OUT.bin]: length, time, moves and warnings of a program or CLSF file.
const Registration kRead("cnc read", "FILE [--motion OUT.bin]", [](Args a, std::ostream& out) {
  if (a.size() != 1 && !(a.size() == 3 && a[1] == "--motion")) {
    throw UsageError("expected FILE [--motion OUT.bin]");
  }
  const std::vector<std::uint8_t> bytes = ReadFileBytes(a[0]);
  // The file's bytes are wrapped in a binary string stream, so the reader sees them exactly as
  // read, with no newline translation.
  std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
  auto stream = wb::NewResultStream();
  // The kind is again taken from the file name. The moves read go into the fresh result stream,
  // which --motion writes out.
  const wb::CncReadResult r = wb::ReadCncProgram(in, wb::CncFileKind(a[0]), *stream);
  json warnings = json::array(), counts = json::array();
  // Warnings become two parallel arrays: the text at index i in "warnings" belongs to the count at
  // index i in "warningCounts".
  for (const wb::CncWarning& w : r.Warnings) {
    warnings.push_back(w.Text);
    counts.push_back(w.Count);
  }
  // With --motion, the stream's plain copy is written before the summary is printed.
  if (a.size() == 3) WriteFileBytes(a[2], stream->PlainCopy());
  out << json{{"length", r.Length},   {"time", r.Time},          {"moves", r.Moves},
              {"warnings", warnings}, {"warningCounts", counts}, {"otherWarnings", r.OtherWarnings}}
             .dump()
      << "\n";
  return 0;
});

}  // namespace
}  // namespace wbtool
