#pragma once
// The CNC program writer: a motion stream as a program for the machine, in thousandths of
// a millimetre (".drl") or in machine steps of 1/120 mm (".stp"). Single-byte text, every
// line ended by CR LF, numbers with "." whatever the locale.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string_view>

#include "model/arc_geometry.h"
#include "model/motion_stream.h"
#include "model/records.h"

namespace wb {

class ResultStream;

enum class CncKind : int { kDrl = 0, kStp = 1, kClsf = 2 };

// The kind a file name stands for: ".stp" and ".cls" (in any case) for theirs, any other
// name a ".drl" program.
CncKind CncFileKind(std::string_view fileName);

// Units of the program kinds per mm (0 for CLSF, which is never written).
double CncScale(CncKind kind);

inline constexpr double kCncMaxRapid = 960;  // mm/min, the machine's fastest feed

struct CncWriteOptions {
  CncKind Kind = CncKind::kDrl;
  double RapidFeed = kDefaultRapidFeed;  // mm/min; not above 0 or above 960 is taken as 960
  double Epsilon = 0.1;                  // mm, the window's default: arcs no wider are one chord
  std::function<void()> Pump;            // served after every move
};

// Writes one program; the state is fresh for every write.
class CncProgramWriter {
 public:
  CncProgramWriter(std::ostream& out, double scale);

  // The feed (mm/s) of the moves that follow.
  void SetFeed(double feedPerSecond) { feed_ = feedPerSecond; }
  // One target point in mm. A point with a coordinate that is not a number or that does not
  // fit the program's integers is not written.
  void WriteProgramLine(double x, double y, double z);
  // The arc as chords from the last written point; a degenerate arc as a straight move.
  void WriteArc(const Vec3& end, const TCircleMotionData& arc, double epsilon);

  bool FirstMove() const { return first_; }

 private:
  std::ostream& out_;
  double scale_;
  double tolerance_;
  double feed_ = 0;
  bool first_ = true;
  double lastFeedCode_ = 0;
  double last_[3] = {0, 0, 0};
};

// The program for the moves of a motion stream (plain bytes). CLSF writes nothing.
void WriteCncProgram(std::span<const std::uint8_t> motions, std::ostream& out,
                     const CncWriteOptions& options);

// The same for a result stream (read from one plain copy). Nothing without a stream.
void CopyAndWriteCncProgram(const ResultStream* source, std::ostream* out,
                            const CncWriteOptions& options);

// How writing a program file ended, with the system's cause.
struct CncFileResult {
  enum Step {
    kWritten,
    kCannotOpen,   // the file could not be created, or the old program read (nothing written)
    kWriteFailed,  // writing failed (a full disk, a file-size limit): the file is as it was
  };
  Step step = kWritten;
  int error = 0;      // errno of the failure
  bool room = false;  // written in place, its new length found not to fit (`error` says why)
};

// Writes the program into a file through a temporary file renamed over it: `append` puts it
// after the program already there (a line end first when the last line has none), else it
// takes the file's place. A failure leaves an existing program as it was.
CncFileResult WriteCncProgramFile(const std::filesystem::path& path, bool append,
                                  std::span<const std::uint8_t> motions,
                                  const CncWriteOptions& options);

}  // namespace wb
