/*
 * Turns a byte stream of motion records into machine program text, for a stream or a file.
 * WriteCncProgram walks the records with MotionReader and drives one CncProgramWriter. That writer
 * remembers the last written point and feed code, so each line carries only what changed. WriteArc
 * breaks arcs into chords before they reach WriteProgramLine. WriteCncProgramFile builds the whole
 * program in memory and hands it to a replacement file, which only its commit puts in place.
 */
#include "cnc/cnc_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>

#include "cnc/cnc_numbers.h"
#include "model/result_stream.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/replacement_file.h"

namespace wb {
namespace {

// The suffix must be given in lower case, because only the name's tail is folded.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
  }
  return true;
}

// The feed code of the machine: 12.5 per mm/s, at most 200 (16 mm/s).
double FeedCode(double feedPerSecond) { return feedPerSecond < 16 ? feedPerSecond * 12.5 : 200; }

// Rounded halves to even into a 64-bit integer; none when it does not fit.
std::optional<std::int64_t> ProgramUnits(double mm, double scale) {
  // The bound sits just under 2^63 (about 9.223e18), so the cast below cannot overflow; NaN fails
  // both tests.
  const double v = std::nearbyint(mm * scale);
  if (!std::isfinite(v) || !(std::fabs(v) < 9.2e18)) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

double Distance2(const Vec3& a, const Vec3& b) { return Dot(a - b, a - b); }

// Appending to a program whose last line is not ended would join two lines into one.
// Only a regular file is looked at: a pipe would wait for a writer (the write that follows
// refuses it).
bool EndsWithoutLineFeed(const std::filesystem::path& path) {
  const int fd = files::OpenRegularFile(path);
  if (fd < 0) return false;
  struct stat st {};
  char last = '\n';
  const bool read =
      ::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1;
  ::close(fd);
  // A file that cannot be opened, is empty or cannot be read counts as ending in a line feed, so
  // nothing is put before the new program.
  return read && last != '\n';
}

}  // namespace

CncKind CncFileKind(std::string_view fileName) {
  if (EndsWithNoCase(fileName, ".stp")) return CncKind::kStp;
  if (EndsWithNoCase(fileName, ".cls")) return CncKind::kClsf;
  return CncKind::kDrl;
}

double CncScale(CncKind kind) {
  // Scale 1000 makes one unit 0.001 mm and 120 makes it about 0.0083 mm; CLSF's 0 makes
  // WriteCncProgram write nothing.
  switch (kind) {
    case CncKind::kDrl:
      return 1000;
    case CncKind::kStp:
      return 120;
    case CncKind::kClsf:
      break;
  }
  return 0;
}

CncProgramWriter::CncProgramWriter(std::ostream& out, double scale)
    : out_(out), scale_(scale), tolerance_(1.0 / scale) {}

void CncProgramWriter::WriteProgramLine(double x, double y, double z) {
  const double values[3] = {x, y, z};
  std::int64_t units[3];
  for (int i = 0; i < 3; ++i) {
    const auto u = ProgramUnits(values[i], scale_);
    // A single coordinate that does not fit drops the whole point, its feed line too, and leaves
    // the last point and first_ as they were.
    if (!u) return;
    units[i] = *u;
  }
  const double code = FeedCode(feed_);
  // For example, moves at 10 and then 10 mm/s give one F line, for code 125 (10 × 12.5).
  if (first_ || code != lastFeedCode_) {
    out_ << 'F' << cnc::FixedFour(code) << "\r\n";
    lastFeedCode_ = code;
  }
  static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    // Axes are compared in mm, not in units, so even a change smaller than one unit writes the
    // axis.
    if (!first_ && values[i] == last_[i]) continue;
    if (any) out_ << ' ';
    out_ << kAxes[i] << std::to_string(units[i]);
    last_[i] = values[i];
    any = true;
  }
  if (any) out_ << "\r\n";
  first_ = false;
}

void CncProgramWriter::WriteArc(const Vec3& end, const TCircleMotionData& arc, double epsilon) {
  const Vec3 start{last_[0], last_[1], last_[2]};
  const auto plan = PlanArc(start, end, arc);
  if (!plan) {
    WriteProgramLine(end.x, end.y, end.z);
    return;
  }
  const double t2 = tolerance_ * tolerance_;
  // A circle no wider than epsilon is one chord: radius 0.04 mm with epsilon 0.1 gives 0.08 ≤ 0.1.
  const std::int64_t chords =
      2 * plan->Radius <= epsilon ? 1 : ArcChordCount(plan->Radius, plan->Sweep, tolerance_);
  Vec3 point = plan->PointAt(0);
  // A line to the arc's start, and at the end one to `end`, is added only when that point lies
  // more than one unit (tolerance_) away.
  if (Distance2(start, point) > t2) WriteProgramLine(point.x, point.y, point.z);
  for (std::int64_t k = 1; k <= chords; ++k) {
    point = plan->PointAt(static_cast<double>(k) / static_cast<double>(chords));
    WriteProgramLine(point.x, point.y, point.z);
  }
  if (Distance2(point, end) > t2) WriteProgramLine(end.x, end.y, end.z);
}

void WriteCncProgram(std::span<const std::uint8_t> motions, std::ostream& out,
                     const CncWriteOptions& options) {
  const double scale = CncScale(options.Kind);
  if (!(scale > 0)) return;
  double rapid = options.RapidFeed;
  // For example, RapidFeed 0 or 1200 becomes 960 mm/min, which is 16 mm/s after the division and
  // feed code 200; 600 becomes 10 mm/s, code 125.
  if (!(rapid > 0) || rapid > kCncMaxRapid) rapid = kCncMaxRapid;
  rapid /= 60;
  CncProgramWriter writer(out, scale);
  MotionReader reader(motions);
  MotionMove move;
  while (reader.Next(move)) {
    const TMotionRecord& h = move.Head;
    // The first move always goes at the rapid feed and as a straight line, since there is no
    // earlier point for an arc to start from; a record's Feed is taken as mm/s.
    writer.SetFeed(h.Feed > 0 && !writer.FirstMove() ? static_cast<double>(h.Feed) : rapid);
    if (move.IsArc() && !writer.FirstMove()) {
      writer.WriteArc({h.X, h.Y, h.Z}, move.Arc, options.Epsilon);
    } else {
      writer.WriteProgramLine(h.X, h.Y, h.Z);
    }
    if (options.Pump) options.Pump();
  }
}

void CopyAndWriteCncProgram(const ResultStream* source, std::ostream* out,
                            const CncWriteOptions& options) {
  if (!source || !out) return;
  const StreamSnapshot snapshot(*source);
  WriteCncProgram(snapshot.Bytes(), *out, options);
}

CncFileResult WriteCncProgramFile(const std::filesystem::path& path, bool append,
                                  std::span<const std::uint8_t> motions,
                                  const CncWriteOptions& options) {
  const bool lineFeed = append && EndsWithoutLineFeed(path);
  auto [file, created] =
      files::ReplacementFile::Create(path, append ? files::ReplacementFile::Start::kCopyOfTarget
                                                  : files::ReplacementFile::Start::kEmpty);
  if (!file) {
    // Appending copies the old program in first: a full disk there is a write that failed;
    // an old program that cannot be read is a file that could not be opened.
    return {created.step == files::SaveResult::kNotWritten ? CncFileResult::kWriteFailed
                                                           : CncFileResult::kCannotOpen,
            created.error};
  }
  // The program is built whole in memory, so the file sees one write and then the commit.
  std::ostringstream program;
  if (lineFeed) program << "\r\n";
  WriteCncProgram(motions, program, options);
  files::SaveResult written = file->Write(program.str());
  if (written) written = file->Commit();
  if (written) return {};
  return {CncFileResult::kWriteFailed, written.error,
          written.step == files::SaveResult::kNotReserved};
}

}  // namespace wb
