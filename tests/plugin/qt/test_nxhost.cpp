// The host program on the demo parts in script mode, with the real plug-in and workbench:
// every pocket in the tree, every host strategy's tool path inside its pocket, the results
// file, the screenshot and the settings file written at unload.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "model/results/results_document.h"
#include "model/results/results_file.h"
#include "model/tables.h"
#include "nxopen/standin.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "nxhost-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The host's moves of a motion stream, in mm.
std::vector<nxopen::PathMove> Moves(const wb::TOperationData& op) {
  std::vector<nxopen::PathMove> moves;
  if (!op.MotionStream) return moves;
  const std::vector<std::uint8_t> bytes = op.MotionStream->PlainCopy();
  wb::MotionReader reader(bytes);
  for (wb::MotionMove m; reader.Next(m);) {
    nxopen::PathMove p;
    p.x = m.Head.X;
    p.y = m.Head.Y;
    p.z = m.Head.Z;
    p.rapid = m.Head.Feed == 0;
    p.feed = m.Head.Feed * 60.0;
    if (m.IsArc()) {
      p.arc = true;
      p.cx = m.Arc.Cx;
      p.cy = m.Arc.Cy;
      p.cz = m.Arc.Cz;
      p.i = m.Arc.I;
      p.j = m.Arc.J;
      p.k = m.Arc.K;
      p.radius = m.Arc.R;
      p.turns = m.Arc.Times;
    }
    moves.push_back(p);
  }
  return moves;
}

class DemoPart : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoPart, EveryHostStrategyComputesInsideItsPocket) {
  const fs::path part = fs::path(WB_EXAMPLES_DIR) / GetParam();
  TempDir dir;
  // The plug-in and the workbench in a folder of their own: the settings file goes there.
  fs::copy_file(WB_PLUGIN_LIBRARY, dir.Path() / "libCavitor.so");
  fs::copy_file(WB_WORKBENCH_LIBRARY, dir.Path() / "libCavitord.so");
  const fs::path results = dir.Path() / "results.syp";
  const fs::path shot = dir.Path() / "window.png";
  std::ofstream(dir.Path() / "run.nxs") << "start\n"
                                        << "page SetupPage\n"
                                        << "check ZigCheck 1\ncheck ZigZagCheck 1\n"
                                        << "check OffsetOutCheck 1\ncheck OffsetInCheck 1\n"
                                        << "check LoopCheck 1\ncheck TrochoidalCheck 1\n"
                                        << "check SynapSpiral1Check 0\n"
                                        << "check SynapSpiral2Check 0\n"
                                        << "check SynapOffsetCheck 0\n"
                                        << "check AnimationCheck 0\n"
                                        << "page AnalysisPage\n"
                                        // no turning views: they take seconds a path
                                        << "check ToolPathVisualizationCheck 0\n"
                                        << "check EmulationVisualizationCheck 0\n"
                                        << "check FrequencyVisualizationCheck 0\n"
                                        << "select part\n"
                                        << "combo CalcDetailCombo 1\n"
                                        << "save " << results.string() << "\n"
                                        << "screenshot " << shot.string() << "\n"
                                        << "unload\n";
  const fs::path log = dir.Path() / "nxhost.log";
  const std::string command = std::string(WB_NXHOST) + " '" + part.string() + "' --plugin '" +
                              (dir.Path() / "libCavitor.so").string() + "' --script '" +
                              (dir.Path() / "run.nxs").string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_EQ(status, 0) << ReadText(log);
  EXPECT_EQ(ReadText(log).find("host box"), std::string::npos) << ReadText(log);
  // Qt's harmless notes at start-up are not shown.
  EXPECT_EQ(ReadText(log).find("does not support"), std::string::npos) << ReadText(log);
  EXPECT_EQ(ReadText(log).find("XDG_RUNTIME_DIR"), std::string::npos) << ReadText(log);
  EXPECT_TRUE(fs::exists(dir.Path() / "libCavitor.ini"));
  EXPECT_GT(fs::file_size(shot), 0u);

  ASSERT_EQ(nxopen::LoadPartFile(part.string()), "");
  const std::vector<nxopen::PocketShape> shapes = nxopen::Pockets();
  ASSERT_GE(shapes.size(), 2u);
  wb::ResultsDocument doc;
  ASSERT_TRUE(wb::ReadResultsFile(results, doc).Opened);
  // The pockets come to the tree in the part's order.
  std::size_t pocketNodes = 0;
  for (const wb::DocumentNode& node : doc.Nodes) {
    if (!node.Pocket) continue;
    ASSERT_LT(pocketNodes, shapes.size());
    const nxopen::PocketShape* shape = &shapes[pocketNodes++];
    ASSERT_EQ(node.Pocket->Kind, static_cast<int>(shape->kind)) << node.Text;
    ASSERT_GE(node.Operations.size(), static_cast<std::size_t>(wb::kHostOperationCount));
    for (int row = 0; row < wb::kHostOperationCount; ++row) {
      const wb::TOperationData& op = *node.Operations[static_cast<std::size_t>(row)].Operation;
      SCOPED_TRACE(node.Text + " / " + std::string(wb::OperationTable[row].Name));
      EXPECT_GE(wb::OperationStatus::Stage(op.Status), 1u);
      const std::vector<nxopen::PathMove> moves = Moves(op);
      ASSERT_FALSE(moves.empty());
      EXPECT_EQ(nxopen::CheckPathInsidePocket(*shape, moves, node.Pocket->ToolD / 2), "");
    }
  }
  EXPECT_EQ(pocketNodes, shapes.size());
}

INSTANTIATE_TEST_SUITE_P(Examples, DemoPart, ::testing::Values("demo-mm.part", "demo-inch.part"));

// A host with its own copy of the plug-in in `dir` runs `script` on the demo part; its output
// goes to `log`. A host that does not end within five minutes is stopped (status 124).
int RunScript(const TempDir& dir, const std::string& script, const fs::path& log) {
  if (!fs::exists(dir.Path() / "libCavitor.so")) {
    fs::copy_file(WB_PLUGIN_LIBRARY, dir.Path() / "libCavitor.so");
    fs::copy_file(WB_WORKBENCH_LIBRARY, dir.Path() / "libCavitord.so");
  }
  std::ofstream(dir.Path() / "run.nxs") << script;
  const std::string command = "timeout 300 " + std::string(WB_NXHOST) + " '" + WB_EXAMPLES_DIR +
                              "/demo-mm.part' --plugin '" +
                              (dir.Path() / "libCavitor.so").string() + "' --script '" +
                              (dir.Path() / "run.nxs").string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A script stops at its first failed command, names its line and ends the host with status 1:
// the calculation after it never runs (it would compute the whole part, every display on).
TEST(Nxhost, AScriptStopsAtItsFirstFailedCommand) {
  const struct {
    const char* command;
    const char* failure;
  } cases[] = {
      {"select 1 40", "pocket 1 has no strategy node 40"},
      // On the Setup page, which is not shown: the window keeps the box as it is.
      {"check AnimationCheck 1", "AnimationCheck stayed unchecked (it is not shown)"},
      {"click SaveLogKey", "SaveLogKey is not shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    const fs::path log = dir.Path() / "nxhost.log";
    EXPECT_EQ(RunScript(dir, std::string("start\n") + c.command + "\ncalculate\nunload\n", log), 1)
        << ReadText(log);
    const std::string text = ReadText(log);
    EXPECT_NE(text.find(std::string("line 2: failed: ") + c.failure), std::string::npos) << text;
    EXPECT_NE(text.find("the script stopped at line 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("line 3: calculate"), std::string::npos) << text;
  }
}

// A pipe given as the part is refused at once (not waited on for a writer before any window
// opens). A pipe as the script: test_nxhost_script.cpp.
TEST(Nxhost, APipeAsPartIsRefusedAtOnce) {
  TempDir dir;
  const fs::path pipe = dir.Path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::ofstream(dir.Path() / "run.nxs") << "start\nunload\n";
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"'" + pipe.string() + "' --script '" + (dir.Path() / "run.nxs").string() + "'",
       "nxhost: " + pipe.string() + ":0: not a regular file"},
  };
  const fs::path log = dir.Path() / "log";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A host that waits on the pipe is ended (status 124), and the test fails.
    const int status = std::system(("timeout 60 " + std::string(WB_NXHOST) + " " + c.arguments +
                                    " > '" + log.string() + "' 2>&1")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << ReadText(log);
    EXPECT_NE(ReadText(log).find(c.message), std::string::npos) << ReadText(log);
  }
}

}  // namespace

// A save that cannot be written (here a file-size limit of 512 bytes) keeps the results file
// that was there; a second save over a good file replaces it.
TEST(Nxhost, FailedSaveKeepsTheOldResultsFile) {
  TempDir dir;
  fs::copy_file(WB_PLUGIN_LIBRARY, dir.Path() / "libCavitor.so");
  fs::copy_file(WB_WORKBENCH_LIBRARY, dir.Path() / "libCavitord.so");
  const fs::path results = dir.Path() / "results.syp";
  std::ofstream(results) << "the old results";
  std::ofstream(dir.Path() / "run.nxs") << "start\nsave " << results.string() << "\nunload\n";
  const fs::path log = dir.Path() / "log";
  const fs::path status = dir.Path() / "status";
  auto run = [&](const std::string& limit) {
    // The limit's signal is ignored, so a write past it fails as on a full disk; the log
    // goes through a pipe, out of the limit's reach.
    std::system(("trap '' XFSZ; (" + limit + std::string(WB_NXHOST) + " '" + WB_EXAMPLES_DIR +
                 "/demo-mm.part' --plugin '" + (dir.Path() / "libCavitor.so").string() +
                 "' --script '" + (dir.Path() / "run.nxs").string() + "'; echo $? > '" +
                 status.string() + "') 2>&1 | cat > '" + log.string() + "'")
                    .c_str());
    return std::stoi(ReadText(status));
  };
  EXPECT_NE(run("ulimit -f 1; "), 0);
  EXPECT_NE(ReadText(log).find("the results were not saved"), std::string::npos) << ReadText(log);
  EXPECT_EQ(ReadText(results), "the old results");

  EXPECT_EQ(run(""), 0) << ReadText(log);
  wb::ResultsDocument doc;
  EXPECT_EQ(wb::ReadResultsFile(results, doc).Outcome.Code, wb::ResultsFileCode::kOk);
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
  }
}
