#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <locale>
#include <numbers>

#include "cnc/cnc_reader.h"
#include "cnc/cnc_writer.h"
#include "model/result_stream.h"
#include "tests/cnc/cnc_fixtures.h"
#include "tests/fifo_guard.h"
#include "tests/platform/fs_faults.h"
#include "tests/scratch_dir.h"

namespace {

using cnc_test::Motions;
using cnc_test::Program;
using wb::CncKind;

TEST(CncFileKind, ExtensionWithoutRegardToCase) {
  struct Case {
    const char* name;
    CncKind kind;
  } cases[] = {{"a.drl", CncKind::kDrl},  {"a.STP", CncKind::kStp}, {"dir.stp/a", CncKind::kDrl},
               {"a.Cls", CncKind::kClsf}, {"a.txt", CncKind::kDrl}, {"stp", CncKind::kDrl},
               {"", CncKind::kDrl}};
  for (const Case& c : cases) EXPECT_EQ(wb::CncFileKind(c.name), c.kind) << c.name;
}

TEST(CncWriter, TwoMovesGiveTheExactProgramInBothForms) {
  Motions m;
  m.Line(0, 0, 0, 0).Line(200, 10, 0, 0);
  EXPECT_EQ(Program(m.bytes, CncKind::kDrl), "F200.0000\r\nX0 Y0 Z0\r\nF41.6667\r\nX10000\r\n");
  EXPECT_EQ(Program(m.bytes, CncKind::kStp), "F200.0000\r\nX0 Y0 Z0\r\nF41.6667\r\nX1200\r\n");
  EXPECT_EQ(Program(m.bytes, CncKind::kClsf), "");
}

TEST(CncWriter, RapidFeedIsCappedAtTheMachinesFastest) {
  struct Case {
    double rapid;
    const char* feedLine;
  } cases[] = {{500, "F104.1667\r\n"}, {960, "F200.0000\r\n"},  {0, "F200.0000\r\n"},
               {-5, "F200.0000\r\n"},  {2000, "F200.0000\r\n"}, {NAN, "F200.0000\r\n"}};
  for (const Case& c : cases) {
    Motions m;
    m.Line(0, 1, 2, 3).Line(0, 1, 2, 4);  // feed 0: both at the rapid feed
    EXPECT_EQ(Program(m.bytes, CncKind::kDrl, c.rapid),
              std::string(c.feedLine) + "X1000 Y2000 Z3000\r\nZ4000\r\n")
        << c.rapid;
  }
}

TEST(CncWriter, OnlyChangedAxesAndFeedsAreWritten) {
  Motions m;
  m.Line(0, 1, 1, 1).Line(300, 1, 2, 1).Line(300, 1, 2, 1).Line(600, 1, 2, 1).Line(600, 1, 2, 0);
  EXPECT_EQ(Program(m.bytes, CncKind::kDrl),
            "F200.0000\r\nX1000 Y1000 Z1000\r\nF62.5000\r\nY2000\r\nF125.0000\r\nZ0\r\n");
}

TEST(CncWriter, CoordinatesRoundHalvesToEven) {
  // 0.0625 mm is 62.5 µm and 7.5 steps, 0.1875 mm 187.5 µm and 22.5 steps; a change below
  // the resolution still writes its axis.
  Motions m;
  m.Line(0, 0.0625f, 0.1875f, -0.0625f).Line(0, 0.0625f, 0.1875f, -0.06249999f);
  EXPECT_EQ(Program(m.bytes, CncKind::kDrl), "F200.0000\r\nX62 Y188 Z-62\r\nZ-62\r\n");
  EXPECT_EQ(Program(m.bytes, CncKind::kStp), "F200.0000\r\nX8 Y22 Z-8\r\nZ-7\r\n");
}

TEST(CncWriter, PointsThatNoIntegerHoldsAreNotWritten) {
  Motions m;
  m.Line(0, 1, 1, 1)
      .Line(0, NAN, 1, 1)
      .Line(0, 1e30f, 1, 1)
      .Line(0, INFINITY, 1, 1)
      .Line(0, 2, 1, 1);
  EXPECT_EQ(Program(m.bytes, CncKind::kDrl), "F200.0000\r\nX1000 Y1000 Z1000\r\nX2000\r\n");
}

TEST(CncWriter, CutRecordEndsTheProgramAtTheLastWholeMove) {
  Motions m;
  m.Line(0, 0, 0, 0).Line(60, 1, 0, 0).Arc(60, 0, 1, 0, {0, 0, 0, 0, 0, 1, 1, 1});
  m.bytes.resize(m.bytes.size() - 4);
  EXPECT_EQ(Program(m.bytes, CncKind::kDrl), "F200.0000\r\nX0 Y0 Z0\r\nF12.5000\r\nX1000\r\n");
}

TEST(CncWriter, DegenerateArcsAreStraightMovesToTheirEnd) {
  const wb::TCircleMotionData cases[] = {{0, 0, 0, 0, 0, 1, 0, 1},       // radius 0
                                         {0, 0, 0, 0, 0, 0, 1, 1},       // no axis
                                         {5, 0, 0, 0, 0, 1, 1, 1},       // start on the centre
                                         {0, 0, 0, 0, 0, 1, NAN, 1},     // radius not a number
                                         {0, 0, 0, 0, 0, 1, 1, 0},       // no turns
                                         {0, 0, 0, 0, 0, 1, 1, 10001}};  // too many turns
  for (const auto& arc : cases) {
    Motions m;
    m.Line(0, 5, 0, 0).Arc(60, 0, 5, 0, arc);
    EXPECT_EQ(Program(m.bytes, CncKind::kDrl),
              "F200.0000\r\nX5000 Y0 Z0\r\nF12.5000\r\nX0 Y5000\r\n");
  }
  // An arc no wider than the approximation error is one chord.
  Motions small;
  small.Line(0, 0.01f, 0, 0).Arc(60, 0, 0.01f, 0, {0, 0, 0, 0, 0, 1, 0.01f, 1});
  EXPECT_EQ(Program(small.bytes, CncKind::kDrl, 15000, 0.1),
            "F200.0000\r\nX10 Y0 Z0\r\nF12.5000\r\nX0 Y10\r\n");
}

// An arc is written as chords: every point on the circle within the program's resolution,
// clockwise about its axis, ending on the arc's end point.
TEST(CncWriter, ArcsAreChordsOnTheCircleClockwiseAboutTheirAxis) {
  for (float k : {1.0f, -1.0f}) {
    Motions m;
    m.Line(0, 10, 0, 0).Arc(600, 0, 10, 0, {0, 0, 0, 0, 0, k, 10, 1});
    const std::string program = Program(m.bytes, CncKind::kDrl);
    auto stream = wb::NewResultStream();
    std::istringstream in(program);
    const auto read = wb::ReadCncProgram(in, CncKind::kDrl, *stream);
    const auto bytes = stream->PlainCopy();
    wb::MotionReader reader(bytes);
    wb::MotionMove move;
    double lastAngle = 0;
    int points = 0;
    while (reader.Next(move)) {
      const double r = std::hypot(move.Head.X, move.Head.Y);
      EXPECT_NEAR(r, 10, 0.0015);
      double angle = std::atan2(move.Head.Y, move.Head.X);
      // (0,0,1) about the axis clockwise seen from its tip: the long way from 0 to 90°.
      if (k > 0 && points > 0 && angle > 0) angle -= 2 * std::numbers::pi;
      if (points > 0) {
        EXPECT_TRUE(k > 0 ? angle < lastAngle : angle > lastAngle) << points;
      }
      lastAngle = angle;
      ++points;
    }
    EXPECT_EQ(std::hypot(move.Head.X, move.Head.Y - 10) < 1e-6, true);
    // Sagitta at most 1 µm on R 10: about 111 chords per turn.
    EXPECT_GT(points, k > 0 ? 150 : 50);
    EXPECT_NEAR(read.Length, (k > 0 ? 1.5 : 0.5) * std::numbers::pi * 10, 0.01);
  }
}

// A full circle (an arc ending on its start) is written as one turn of chords, read back as
// the circle's length.
TEST(CncWriter, ArcEndingOnItsStartIsWrittenAsOneWholeCircle) {
  Motions m;
  m.Line(0, 10, 0, 0).Arc(600, 10, 0, 0, {0, 0, 0, 0, 0, 1, 10, 1});
  const std::string program = Program(m.bytes, CncKind::kDrl);
  auto stream = wb::NewResultStream();
  std::istringstream in(program);
  const auto read = wb::ReadCncProgram(in, CncKind::kDrl, *stream);
  EXPECT_GT(read.Moves, 100);  // about 111 chords a turn at 1 µm on R 10
  EXPECT_NEAR(read.Length, 2 * std::numbers::pi * 10, 0.01);
}

TEST(CncWriter, HelixRisesToTheCentresHeightAndEndsWithAStraightMove) {
  Motions m;
  m.Line(0, 5, 0, -2).Arc(60, -5, 0, 3, {0, 0, 0, 0, 0, 1, 5, 2});
  const std::string program = Program(m.bytes, CncKind::kDrl);
  // The last chord ends at the centre's height, then the end point is reached straight.
  EXPECT_TRUE(program.ends_with("X-5000 Y0 Z0\r\nZ3000\r\n") ||
              program.ends_with("X-5000 Y0 Z0\r\nY0 Z3000\r\n"))
      << program.substr(program.size() - 60);
}

struct CommaNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(CncWriter, OutputIgnoresTheStreamsLocale) {
  Motions m;
  m.Line(0, 1234.5f, 0, 0).Line(200, 1, 0, 0);
  std::ostringstream out;
  out.imbue(std::locale(std::locale::classic(), new CommaNumbers));
  wb::WriteCncProgram(m.bytes, out, {});
  EXPECT_EQ(out.str(), "F200.0000\r\nX1234500 Y0 Z0\r\nF41.6667\r\nX1000\r\n");
}

TEST(CncWriter, CompressedStreamWritesLikeAPlainOne) {
  Motions m;
  for (int i = 0; i < 40; ++i) m.Line(100, float(i), float(i % 3), 0);
  auto stream = wb::NewResultStream();
  wb::ResetResultStream(*stream, static_cast<std::int64_t>(m.bytes.size()));
  stream->Write(m.bytes);
  ASSERT_EQ(stream->Level(), wb::ResultStream::kCompressed);
  std::ostringstream out;
  wb::CopyAndWriteCncProgram(stream.get(), &out, {});
  EXPECT_EQ(out.str(), Program(m.bytes, CncKind::kDrl));
  wb::CopyAndWriteCncProgram(nullptr, &out, {});
  wb::CopyAndWriteCncProgram(stream.get(), nullptr, {});
}

TEST(CncWriter, WriteReadWriteGivesTheSameProgramButItsFirstFeedLine) {
  Motions m;
  m.Line(0, 0, 0, 5)
      .Line(300, 10, 10, 5)
      .Line(0, 10, 10, -1)
      .Arc(300, 20, 10, -1, {15, 10, -1, 0, 0, 1, 5, 1});
  m.Line(1200, 20, 20, -1).Line(100, 20, 20, 5);
  for (CncKind kind : {CncKind::kDrl, CncKind::kStp}) {
    const std::string first = Program(m.bytes, kind, 500);
    std::istringstream in(first);
    auto stream = wb::NewResultStream();
    wb::ReadCncProgram(in, kind, *stream);
    std::ostringstream again;
    wb::CncWriteOptions options;  // the default rapid feed: another first feed line
    options.Kind = kind;
    wb::CopyAndWriteCncProgram(stream.get(), &again, options);
    EXPECT_TRUE(again.str().starts_with("F200.0000\r\n"));
    const auto body = [](const std::string& p) { return p.substr(p.find("\r\n") + 2); };
    EXPECT_EQ(body(again.str()), body(first));
  }
}

// A program exported onto a pipe that nobody reads, appended or written anew, is refused at
// once: neither the look at its last byte nor the write waits for the pipe's other end.
TEST(CncProgramFile, APipeIsRefusedAtOnce) {
  struct Folder {
    Folder()
        : path(std::filesystem::temp_directory_path() /
               ("cnc_pipe_" + std::to_string(::getpid()))) {
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  } folder;
  const wbtest::FifoGuard fifo(folder.path / "program.drl");
  ASSERT_TRUE(fifo.Made());
  const std::vector<std::uint8_t> motions = Motions().Line(600, 1, 2, -0.5).bytes;
  for (const bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "anew");
    wb::CncFileResult result;
    EXPECT_TRUE(wbtest::ReturnsPromptly(
        fifo, [&] { result = wb::WriteCncProgramFile(fifo.Path(), append, motions, {}); }));
    EXPECT_EQ(result.step, wb::CncFileResult::kCannotOpen);
    EXPECT_EQ(result.error, EINVAL);
  }
}

// Each failure of a program file is reported as the step it is, replacing or appending: a
// full disk met while the new file is made is a file that could not be made (not a failed
// write), an old program that cannot be read is one that could not be opened (never taken
// for a missing one, which would put the new program alone in its place), a size limit met
// while the old program is copied is a failed write. The old program stays as it was.
TEST(CncProgramFile, EachFailureIsReportedAsTheStepItIs) {
  const testutil::ScratchDir dir("wb-cnc-steps");
  const std::filesystem::path target = dir / "program.drl";
  const std::string old(3000, 'F');
  const std::vector<std::uint8_t> motions = Motions().Line(600, 1, 2, -0.5).bytes;
  const fsfaults::Disarm disarm;
  struct Case {
    const char* name;
    bool append;
    std::function<void()> plant;
    wb::CncFileResult::Step step;
    int error;
  };
  const Case cases[] = {
      {"full disk, replacing", false, [] { fsfaults::createError = ENOSPC; },
       wb::CncFileResult::kCannotOpen, ENOSPC},
      {"full disk, appending", true, [] { fsfaults::createError = ENOSPC; },
       wb::CncFileResult::kCannotOpen, ENOSPC},
      {"old program unreadable", true, [&] { fsfaults::unreadable = target.string(); },
       wb::CncFileResult::kCannotOpen, EACCES},
      {"size limit while copying", true,
       [] {
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 1000;
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       wb::CncFileResult::kWriteFailed, EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(target, std::ios::binary) << old;
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    c.plant();
    const wb::CncFileResult result = wb::WriteCncProgramFile(target, c.append, motions, {});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    fsfaults::createError = 0;
    fsfaults::unreadable.clear();
    EXPECT_EQ(result.step, c.step);
    EXPECT_EQ(result.error, c.error);
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  }
}

}  // namespace
