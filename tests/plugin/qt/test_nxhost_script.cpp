// The host program's script mode says what happened: a script that holds no command does
// nothing, every error found while reading a script or while running it ends the host with the
// one status of a failed script (1), a save names the file the workbench wrote, a run that
// failed and an unload that did not happen fail their command, a radio clicked again is fine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/results/results_document.h"
#include "model/results/results_file.h"
#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScriptFailed = 1;  // the host's status for a failed script

// The address sanitizer reserves far more address space than any cap a test could set.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the host with its own copy of the plug-in in `dir` on the demo part, `script` written
// as the script file, `shell` run before it in the same shell (limits). Its output goes to
// `log`. A host that does not end within five minutes is stopped (status 124): a hang.
int RunHost(const fs::path& dir, const std::string& script, const fs::path& log,
            const std::string& shell = "") {
  if (!fs::exists(dir / "libCavitor.so")) {
    fs::copy_file(WB_PLUGIN_LIBRARY, dir / "libCavitor.so");
    fs::copy_file(WB_WORKBENCH_LIBRARY, dir / "libCavitord.so");
  }
  std::ofstream(dir / "run.nxs", std::ios::binary) << script;
  const std::string command = shell + "timeout 300 " + std::string(WB_NXHOST) + " '" +
                              WB_EXAMPLES_DIR + "/demo-mm.part' --plugin '" +
                              (dir / "libCavitor.so").string() + "' --script '" +
                              (dir / "run.nxs").string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(("(" + command + ")").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The settings of a short run: the first pocket's zig path, nothing shown; no calculation yet.
std::string FirstPocketZig() {
  std::string script = "start\npage SetupPage\n";
  for (const char* check :
       {"ZigZagCheck", "OffsetOutCheck", "OffsetInCheck", "LoopCheck", "TrochoidalCheck",
        "SynapSpiral1Check", "SynapSpiral2Check", "SynapOffsetCheck", "AnimationCheck"}) {
    script += std::string("check ") + check + " 0\n";
  }
  script += "check ZigCheck 1\npage AnalysisPage\n";
  for (const char* check : {"ToolPathVisualizationCheck", "EmulationVisualizationCheck",
                            "FrequencyVisualizationCheck"}) {
    script += std::string("check ") + check + " 0\n";
  }
  return script + "select 1\n";
}

// The number of the line that follows `text`.
std::string NextLine(const std::string& text) {
  return std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
}

struct ScriptCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> script;
  int status;
  // What the host's output holds, and what it does not.
  std::function<std::vector<std::string>(const fs::path& dir)> said;
  std::vector<std::string> notSaid;
  // Before the run (files beside the plug-in), and checks of the folder after it.
  std::function<void(const fs::path& dir)> before = [](const fs::path&) {};
  std::function<void(const fs::path& dir)> after = [](const fs::path&) {};
  std::string environment = "";  // for the host's shell, before the host
};

std::function<std::string(const fs::path&)> Text(std::string text) {
  return [text](const fs::path&) { return text; };
}

std::function<std::vector<std::string>(const fs::path&)> Said(std::vector<std::string> texts) {
  return [texts](const fs::path&) { return texts; };
}

const std::string kStoppedEarly = "nxhost: the script stopped before its first command";

TEST(NxhostScript, EachScriptEndsWithTheStatusAndTheWordsOfWhatHappened) {
  const std::string zeroBytes(100000, '\0');
  const std::string radios =
      "start\npage SetupPage\nclick MinFreqAutoRadio\nclick MinFreqManualRadio\n"
      "click MinFreqManualRadio\nclick MinFreqAutoRadio\nclick ZigCheck\nclick ZigCheck\n";
  const std::string failedRun = FirstPocketZig() + "calculate\n";
  const std::string unsavedRun = FirstPocketZig() + "calculate\nunload\n";
  const std::string savedRun = FirstPocketZig() + "calculate\nsave results.syp\nunload\n";

  const ScriptCase cases[] = {
      // Nothing to do: the host ends at once, the plug-in never started.
      {"empty", Text(""), 0, Said({}), {"line 1", "unload mode"}},
      {"comments and blank lines",
       Text("# nothing yet\n\n   \n# start\n"),
       0,
       Said({}),
       {"line ", "unload mode"}},
      // Without a display a script runs offscreen, an empty one as well.
      {"empty, no display",
       Text(""),
       0,
       Said({}),
       {"no display", "line 1"},
       [](const fs::path&) {},
       [](const fs::path&) {},
       "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "},
      // Errors found while reading: no command runs.
      {"unknown command",
       Text("start\n# a comment\nfrobnicate\n"),
       kScriptFailed,
       Said({"line 3: unknown command frobnicate", kStoppedEarly}),
       {"line 1: start"}},
      {"wrong argument count",
       Text("start\nselect 1 2 3\n"),
       kScriptFailed,
       Said({"line 2: select takes 1 to 2 arguments, not 3", kStoppedEarly}),
       {"line 1: start"}},
      {"lone CR line ends",
       Text("start\rselect part\runload\r"),
       kScriptFailed,
       Said({"line 1: a line ends with a lone CR", kStoppedEarly}),
       {"line 1: start"}},
      {"zero bytes",
       Text(zeroBytes),
       kScriptFailed,
       Said({"line 1: a NUL byte; a script is text\n", kStoppedEarly}),
       {"unknown command"}},
      // A NUL would end the name: a file named "a" was written.
      {"a NUL byte in a name",
       Text(std::string("start\nscreenshot a\0b.png\nunload\n", 30)),
       kScriptFailed,
       Said({"line 2: a NUL byte; a script is text", kStoppedEarly}),
       {"line 1: start"},
       [](const fs::path&) {},
       [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "a")); }},
      // The save dialog holds its name as text: bytes that are not UTF-8 would come back as
      // U+FFFD, another name. A screenshot keeps its name's very bytes.
      {"a save name that is not UTF-8",
       Text("start\nsave r\xFF\xFE.syp\nunload\n"),
       kScriptFailed,
       Said({"line 2: save r\xFF\xFE.syp: the save dialog cannot hold a name that is not UTF-8 "
             "text",
             kStoppedEarly}),
       {"line 1: start"},
       [](const fs::path&) {},
       [](const fs::path& dir) {
         for (const auto& e : fs::directory_iterator(dir)) {
           EXPECT_NE(e.path().extension(), ".syp") << e.path();
         }
       }},
      {"a screenshot name that is not UTF-8",
       Text("start\nscreenshot s\xFF\xFE.png\nunload\n"),
       0,
       Said({"line 2: screenshot s\xFF\xFE.png"}),
       {"failed"},
       [](const fs::path&) {},
       [](const fs::path& dir) {
         EXPECT_EQ(ReadText(dir / "s\xFF\xFE.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
       }},
      {"a byte-order mark past the start",
       Text("start\n\xEF\xBB\xBFunload\n"),
       kScriptFailed,
       Said({"line 2: unknown command \\xEF\\xBB\\xBFunload"}),
       {"line 1: start"}},
      // A byte-order mark first is skipped; CR LF ends lines.
      {"byte-order mark and CR LF",
       Text("\xEF\xBB\xBFstart\r\nunload\r\n"),
       0,
       Said({"line 1: start", "line 2: unload"}),
       {"failed"}},
      // A radio clicked when already checked ends checked: the click took.
      {"radios and check boxes clicked",
       Text(radios),
       0,
       Said({"line 8: click ZigCheck"}),
       {"failed", "did not take"}},
      // The settings file beside the plug-in holds a rapid feed the emulation refuses: the run
      // ends with an error box, the command fails and the script stops before saving.
      {"a failed run",
       Text(failedRun + "save failed.syp\n"),
       kScriptFailed,
       Said({"line " + std::to_string(std::count(failedRun.begin(), failedRun.end(), '\n')) +
                 ": failed: the workbench showed the box «Ошибка! Процедура эмуляции процесса "
                 "резания закончилась неудачей.",
             "the script stopped at line"}),
       {"save failed.syp"},
       [](const fs::path& dir) {
         std::ofstream(dir / "libCavitor.ini") << "[CuttingParameters]\nRapidFeed=1e308\n";
       },
       [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "failed.syp")); }},
      // Unsaved results: the unload asks, its save is cancelled (the script named no file), the
      // plug-in stays and the command fails; at the end the results are given up and the
      // plug-in goes, its settings written.
      {"unload with unsaved results",
       Text(unsavedRun),
       kScriptFailed,
       Said({"box: Вы имеете несохраненные данные",
             "line " + NextLine(FirstPocketZig() + "calculate\n") +
                 ": failed: the plug-in stayed loaded",
             "(answered No: the script is over)"}),
       {"stayed loaded at the end"},
       [](const fs::path&) {},
       [](const fs::path& dir) { EXPECT_TRUE(fs::exists(dir / "libCavitor.ini")); }},
      {"saved results unloaded",
       Text(savedRun),
       0,
       Said({"unload mode 2"}),
       {"failed", "Вы имеете несохраненные данные"},
       [](const fs::path&) {},
       [](const fs::path& dir) {
         EXPECT_TRUE(fs::exists(dir / "libCavitor.ini"));
         wb::ResultsDocument doc;
         EXPECT_TRUE(wb::ReadResultsFile(dir / "results.syp", doc).Opened);
       }},
      // Results not saved at the end: given up, and the host ends.
      {"unsaved results at the end",
       Text(FirstPocketZig() + "calculate\n"),
       0,
       Said({"(answered No: the script is over)"}),
       {"failed", "stayed loaded at the end"}},
      // The save dialog adds ".syp" to a name without a suffix: the file it wrote is named,
      // an old file of the name the script gave is left as it was.
      {"a save given a name without suffix, an old file of that name beside it",
       [](const fs::path& dir) { return "start\nsave " + (dir / "res").string() + "\nunload\n"; },
       0,
       [](const fs::path& dir) {
         return std::vector<std::string>{"the results were saved to " + (dir / "res.syp").string() +
                                         " (the save dialog added its suffix; " +
                                         (dir / "res").string() + " itself was not written)"};
       },
       {"failed"},
       [](const fs::path& dir) { std::ofstream(dir / "res") << "old"; },
       [](const fs::path& dir) {
         EXPECT_EQ(ReadText(dir / "res"), "old");
         wb::ResultsDocument doc;
         EXPECT_TRUE(wb::ReadResultsFile(dir / "res.syp", doc).Opened);
       }},
      {"a save given a name without suffix",
       Text("start\nsave res\nunload\n"),
       0,
       [](const fs::path& dir) {
         return std::vector<std::string>{"the results were saved to " + (dir / "res.syp").string()};
       },
       {"failed"},
       [](const fs::path&) {},
       [](const fs::path& dir) {
         EXPECT_FALSE(fs::exists(dir / "res"));
         wb::ResultsDocument doc;
         EXPECT_TRUE(wb::ReadResultsFile(dir / "res.syp", doc).Opened);
       }},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::ScratchDir dir("nxhost-script");
    c.before(dir);
    const fs::path log = dir / "nxhost.log";
    // Relative names in a script are the host's folder's: the host runs in the test's folder.
    const int status =
        RunHost(dir, c.script(dir), log, c.environment + "cd '" + dir.Path().string() + "' && ");
    const std::string text = ReadText(log);
    EXPECT_EQ(status, c.status) << text;
    for (const std::string& words : c.said(dir)) {
      EXPECT_NE(text.find(words), std::string::npos) << words << "\n---\n" << text;
    }
    for (const std::string& words : c.notSaid) {
      EXPECT_EQ(text.find(words), std::string::npos) << words << "\n---\n" << text;
    }
    c.after(dir);
  }
}

// --screenshot NAME takes the name as data, whatever bytes it holds: a newline does not start
// a command, a space does not split it, "#" does not make it a comment. The picture is written
// under that very name and nothing else is.
TEST(NxhostScript, AScreenshotNameIsTakenAsItIs) {
  const std::string names[] = {
      "shot.png\nsave injected.syp", "with space.png",   "# not a comment.png",
      "\xFF\xFE not UTF-8.png",      "ends with a CR\r",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    testutil::ScratchDir dir("nxhost-shot");
    fs::copy_file(WB_PLUGIN_LIBRARY, dir / "libCavitor.so");
    fs::copy_file(WB_WORKBENCH_LIBRARY, dir / "libCavitord.so");
    std::string quoted = "'";
    for (char ch : name) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    quoted += "'";
    const fs::path log = dir.Path().parent_path() / (dir.Path().filename().string() + ".log");
    const std::string command = "cd '" + dir.Path().string() + "' && timeout 300 " +
                                std::string(WB_NXHOST) + " '" + WB_EXAMPLES_DIR +
                                "/demo-mm.part' --plugin ./libCavitor.so --screenshot " + quoted +
                                " > '" + log.string() + "' 2>&1";
    const int status = std::system(("(" + command + ")").c_str());
    const std::string text = ReadText(log);
    fs::remove(log);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
      const std::string file = e.path().filename();
      if (file != "libCavitor.so" && file != "libCavitord.so" && file != "libCavitor.ini") {
        written.push_back(file);
      }
    }
    EXPECT_EQ(written, std::vector<std::string>{name});
    EXPECT_EQ(ReadText(dir / name).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
}

// A script far larger than any real one (a sparse file of 1 GB of zero bytes) is refused
// before it is read, in little memory: the host's address space is capped well below the
// file's size. The bound is 1 MiB: a script of that size runs, one byte more is refused. A
// pipe as the script is refused at once too, with the same status.
TEST(NxhostScript, AHugeScriptOrAPipeIsRefusedUnread) {
  testutil::ScratchDir dir("nxhost-script");
  const fs::path huge = dir / "huge.nxs";
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  const fs::path pipe = dir / "pipe.nxs";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // At the bound and one byte past it: comment lines, 64 bytes each.
  const fs::path atBound = dir / "at-bound.nxs";
  const fs::path pastBound = dir / "past-bound.nxs";
  {
    const std::string line = "#" + std::string(62, '-') + "\n";
    std::ofstream out(atBound, std::ios::binary);
    for (int i = 0; i < (1 << 20) / 64; ++i) out << line;
  }
  fs::copy_file(atBound, pastBound);
  std::ofstream(pastBound, std::ios::binary | std::ios::app) << "\n";
  const struct {
    fs::path script;
    int status;
    std::string message;
  } cases[] = {
      {huge, kScriptFailed,
       "nxhost: cannot read " + huge.string() +
           ": a script of 1073741824 bytes; a script holds at most 1048576 bytes"},
      {pastBound, kScriptFailed,
       "nxhost: cannot read " + pastBound.string() +
           ": a script of 1048577 bytes; a script holds at most 1048576 bytes"},
      {atBound, 0, ""},
      {pipe, kScriptFailed, "nxhost: cannot read " + pipe.string() + ": not a regular file"},
  };
  const fs::path log = dir / "log";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script.string());
    // A host that waits on the pipe is ended (status 124), and the test fails.
    const std::string cap = kAddressSanitizer ? "" : "ulimit -v 800000; ";
    const std::string command = cap + "timeout 60 " + std::string(WB_NXHOST) + " '" +
                                WB_EXAMPLES_DIR + "/demo-mm.part' --script '" + c.script.string() +
                                "' > '" + log.string() + "' 2>&1";
    const int status = std::system(("(" + command + ")").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << ReadText(log);
    EXPECT_NE(ReadText(log).find(c.message), std::string::npos) << ReadText(log);
  }
}

}  // namespace
