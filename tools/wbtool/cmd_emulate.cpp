// wbtool emulate CASE.json: the cutting emulation of one operation, as a measure run, a
// full run or the pipeline's up to three passes.
//
// Case keys (see case_file.h): "pocket" with its "contour", "operation", "setup", "motions",
// "run" ("measure", "full" or "passes"), and the command's own "picture" [width, height,
// line height] for a full run that draws.
#include "model/motion_stream.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/avi/dib.h"
#include "simulation/emulation_runner.h"
#include "tools/wbtool/case_file.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

// The window's part without a window: contour and overload marks drawn plainly, no texts.
class ToolObserver : public wb::EmulationObserver {
 public:
  // Each contour segment is drawn as a white line, with both of its ends mapped to pixels through
  // the layout.
  void DrawContour(avi::Dib& picture, const wb::PictureLayout& layout,
                   std::span<const wb::ContourSegment> contour, int penWidth) override {
    for (const auto& s : contour) {
      wb::DrawPlainLine(picture, layout.ToPixel(s.X1, s.Y1), layout.ToPixel(s.X2, s.Y2),
                        bgr::kWhite, penWidth);
    }
  }
  // Each mark's point is the top-left corner of a size-by-size red ellipse. For example, size 5 at
  // (10, 20) fills the box from (10, 20) to (14, 24).
  void PaintOverloadMarks(avi::Dib& picture, std::span<const wb::PicturePoint> marks,
                          int size) override {
    for (const auto& m : marks) {
      wb::FillPlainEllipse(picture, m.X, m.Y, m.X + size - 1, m.Y + size - 1, bgr::kRed);
    }
  }
  // Error boxes and log lines share one list in arrival order, and the report prints that list as
  // "messages".
  void ErrorBox(std::string_view text) override { messages.emplace_back(text); }
  void Log(std::string_view line) override { messages.emplace_back(line); }
  std::vector<std::string> messages;
};

class EmulateCommand {
 public:
  // The steps must run in this order. The options give the case path; the case gives the
  // operation; the input points at picture_; and the report reads the run's results and the
  // operation's streams.
  int Run(Args args, std::ostream& out) {
    ReadOptions(args);
    ReadCase();
    BuildInput();
    RunPasses();
    return WriteReport(out);
  }

 private:
  void ReadOptions(Args args) {
    if (args.empty()) throw UsageError("expected a case file");
    casePath_ = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      // --reference turns on both reference switches of the input in BuildInput.
      if (a == "--reference") {
        reference_ = true;
      } else if ((a == "--samples" || a == "--motion" || a == "--picture") && i + 1 < args.size()) {
        (a == "--samples"  ? samplesPath_
         : a == "--motion" ? motionPath_
                           : picturePath_) = args[++i];
      } else {
        // This branch also catches a value option that comes last with no value after it.
        throw UsageError("unknown option \"" + a + "\"");
      }
    }
  }

  void ReadCase() {
    // Every emulation case must have a contour, and "picture" is the only key the command adds to
    // the shared ones.
    case_ = ReadCaseFile(casePath_, {.OwnKeys = {"picture"}, .NeedsContour = true});
    if (case_.Own.contains("picture")) {
      const json& p = case_.Own["picture"];
      if (!p.is_array() || p.size() != 3) {
        throw std::runtime_error("picture: expected [width, height, line height]");
      }
      // Each side must be a whole number from 0 to the int32 maximum, so the cast cannot overflow.
      // The error names the side, for example "picture.lineHeight".
      const auto side = [&](std::size_t i, const char* name) {
        return static_cast<std::int32_t>(
            CaseInteger(p[i], std::string("picture.") + name, 0, 2147483647));
      };
      hasPicture_ = true;
      width_ = side(0, "width");
      height_ = side(1, "height");
      lineHeight_ = side(2, "lineHeight");
    }
    // The operation refers to case_.Pocket, which must outlive it (see case_file.h). Both are
    // members of this object, so they live equally long.
    operation_ = NewCaseOperation(case_);
  }

  void BuildInput() {
    input_ = wb::EmulationInputOf(case_.Pocket, case_.Contour, case_.Setup);
    input_.ReferenceScan = reference_;
    input_.ReferenceArcWalk = reference_;
    // Without a "picture" key the input gets no picture, so the run draws nothing. --picture then
    // writes picture_ without the run having drawn into it.
    if (hasPicture_) {
      input_.Picture = &picture_;
      input_.PictureWidth = width_;
      input_.PictureHeight = height_;
      input_.LineHeight = lineHeight_;
    }
  }

  void RunPasses() {
    wb::EmulationPassPlan plan;
    // "measure" gives 0 full passes, "full" gives 1, and any other run gives 3. The case reader
    // has already limited the run to these three names.
    plan.FullPasses = case_.Run == "measure" ? 0 : case_.Run == "full" ? 1 : 3;
    plan.OverloadProtection = case_.Setup.EnableOverloadProtection;
    passes_ = wb::RunEmulationPasses(*operation_, input_, plan, observer_);
  }

  int WriteReport(std::ostream& out) {
    const wb::EmulationReport& report = passes_.Report;
    json feeds = json::array();
    // One snapshot of the motion stream feeds both the "feeds" list and the --motion file, so the
    // two show the same bytes.
    const wb::StreamSnapshot motion(*operation_->MotionStream);
    wb::MotionReader reader(motion.Bytes());
    // Every move's feed is listed in stream order, for lines and arcs alike.
    wb::MotionMove move;
    while (reader.Next(move)) feeds.push_back(move.Head.Feed);

    json result = {{"rc", wb::StageResultCode(report.Code)},
                   {"length", report.PathLength},
                   {"time", report.Time},
                   {"steps", report.Steps},
                   {"status", operation_->Status},
                   {"k", report.K},
                   {"nX", report.NX},
                   {"nY", report.NY},
                   {"offX", report.OffX},
                   {"offY", report.OffY},
                   {"zScale", report.ZScale},
                   {"nD", report.ToolCells},
                   {"C", report.Crescent},
                   {"w", report.HalfWindow},
                   {"Tz", report.ToothPeriod},
                   {"samples", report.Samples},
                   {"maxForce", report.MaxForce},
                   {"feeds", feeds},
                   {"messages", observer_.messages}};
    // Per-pass figures appear only for a "passes" run. The other runs report only the final
    // figures.
    if (case_.Run == "passes") {
      json passes = json::array();
      for (const wb::EmulationPassFigures& p : passes_.Passes) {
        passes.push_back(
            {{"duration", p.Duration}, {"maxForce", p.MaxForce}, {"status", p.Status}});
      }
      result["passes"] = passes;
    }
    if (!report.Message.empty()) result["message"] = report.Message;

    // The output files are written after the report is built and before it is printed.
    if (!samplesPath_.empty()) {
      const wb::StreamSnapshot samples(*operation_->ForceSampleStream);
      WriteFileBytes(samplesPath_, samples.Bytes());
    }
    if (!motionPath_.empty()) WriteFileBytes(motionPath_, motion.Bytes());
    if (!picturePath_.empty()) WriteFileBytes(picturePath_, picture_.ToBmp());
    out << result.dump() << "\n";
    // Only a Failed stage gives exit code 1. Every other code exits 0, and the stage's code is
    // still shown as "rc".
    return report.Code == wb::StageResult::Failed ? 1 : 0;
  }

  // Options.
  std::filesystem::path casePath_;
  std::string samplesPath_, motionPath_, picturePath_;
  bool reference_ = false;
  // Case.
  CaseFile case_;
  bool hasPicture_ = false;
  // The picture sides from the case. They stay 0 unless "picture" was given.
  std::int32_t width_ = 0, height_ = 0, lineHeight_ = 0;
  std::unique_ptr<wb::TOperationData> operation_;
  // Input and run.
  avi::Dib picture_;
  wb::EmulationInput input_;
  ToolObserver observer_;
  wb::EmulationPasses passes_;
};

const Registration kEmulate(
    "emulate", "CASE.json [--samples FILE] [--motion FILE] [--picture FILE] [--reference]",
    [](Args args, std::ostream& out) { return EmulateCommand().Run(args, out); });

}  // namespace
}  // namespace wbtool
