#include "nxhost/script.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>
#include <tuple>

#include "platform/fs/bounded_read.h"
#include "platform/text/message_excerpt.h"

namespace nxhost {

namespace {

bool ToInt(const std::string& word, int& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size();
}

// Words each command takes after its name (min, max).
bool Arity(const std::string& name, std::size_t& min, std::size_t& max) {
  static const std::vector<std::tuple<std::string, std::size_t, std::size_t>> kArity = {
      {"start", 0, 0}, {"select", 1, 2},    {"page", 1, 1}, {"check", 2, 2},      {"combo", 2, 2},
      {"click", 1, 1}, {"calculate", 0, 0}, {"save", 1, 1}, {"screenshot", 1, 1}, {"unload", 0, 0}};
  for (const auto& [n, lo, hi] : kArity) {
    if (n == name) {
      min = lo;
      max = hi;
      return true;
    }
  }
  return false;
}

// The name comes back from the text the dialog holds byte for byte.
bool HeldAsText(const std::string& name) {
  const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// A word of the script as a message shows it: control bytes and a byte-order mark (which
// shows as nothing) as \xNN, and no more than a short prefix of a long word (a file of zero
// bytes is one word).
std::string Quoted(const std::string& word) {
  return text::EscapeControlBytes(text::Excerpt(word, 80));
}

}  // namespace

std::vector<Command> ParseScript(const std::string& text, std::string& error) {
  std::vector<Command> commands;
  // Editors that write UTF-8 may put a byte-order mark first.
  std::string_view rest(text);
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  int number = 0;
  while (!rest.empty()) {
    ++number;
    const std::size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto fail = [&error, number](const std::string& what) {
      error = "line " + std::to_string(number) + ": " + what;
      return std::vector<Command>{};
    };
    // The line would run on into the next one, which would be read as its arguments.
    if (line.find('\r') != std::string::npos) {
      return fail("a line ends with a lone CR; lines end with LF or CR LF");
    }
    // A name would end at it: a file of another name would be written.
    if (line.find('\0') != std::string::npos) return fail("a NUL byte; a script is text");
    std::istringstream words(line);
    Command c{number, {}};
    for (std::string w; words >> w;) c.words.push_back(w);
    if (c.words.empty() || c.words[0][0] == '#') continue;
    std::size_t min = 0, max = 0;
    const std::string& name = c.words[0];
    const std::size_t args = c.words.size() - 1;
    int value = 0;
    if (!Arity(name, min, max)) return fail("unknown command " + Quoted(name));
    if (args < min || args > max) {
      return fail(name + " takes " + std::to_string(min) +
                  (max != min ? " to " + std::to_string(max) : "") + " arguments, not " +
                  std::to_string(args));
    }
    if (name == "select" && !(args == 1 && c.words[1] == "part") &&
        !(ToInt(c.words[1], value) && (args == 1 || ToInt(c.words[2], value)))) {
      return fail("select part, or select POCKET [STRATEGY]");
    }
    if ((name == "check" || name == "combo") && !ToInt(c.words[2], value)) {
      return fail(name + " NAME needs a number, not " + Quoted(c.words[2]));
    }
    // The save dialog holds the name as text: bytes that are not UTF-8 would be saved under
    // another name. A screenshot is written under the very bytes.
    if (name == "save" && !HeldAsText(c.words[1])) {
      return fail("save " + Quoted(c.words[1]) +
                  ": the save dialog cannot hold a name that is not UTF-8 text");
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

std::string ReadScriptFile(const std::string& path, std::string& text) {
  // Only a regular file: a pipe would hold the host before any window opens.
  if (files::ReadBoundedFile(path, kMaxScriptBytes, text)) return {};
  if (errno == EINVAL) return "not a regular file";
  if (errno != EFBIG) return std::strerror(errno);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const std::string bound = "a script holds at most " + std::to_string(kMaxScriptBytes) + " bytes";
  // A file that grew past the bound while it was read tells a size within it.
  if (error || size <= kMaxScriptBytes) return "the script grew past the bound; " + bound;
  return "a script of " + std::to_string(size) + " bytes; " + bound;
}

ScriptRunner::ScriptRunner(HostSession& session, std::vector<Command> commands)
    : session_(session), commands_(std::move(commands)) {}

void ScriptRunner::Begin() {
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  timer_->start(10);
  // A timer does not fire again while its own handler runs: boxes and dialogs that come up
  // inside a command are answered by a timer of their own.
  auto* answers = new QTimer(this);
  connect(answers, &QTimer::timeout, this, [this] { AnswerWaiting(); });
  answers->start(20);
}

void ScriptRunner::AnswerWaiting() {
  TakeHostBoxes();
  std::string modal, errorBox;
  if (driver_.AnswerModal(modal, errorBox)) {
    Report(modal);
    if (!errorBox.empty()) errorBoxes_.push_back("the workbench showed the box «" + errorBox + "»");
  }
}

void ScriptRunner::TakeHostBoxes() {
  for (const std::string& box : session_.NewBoxes()) {
    Report("host box: " + box);
    errorBoxes_.push_back("the host showed the box «" + box + "»");
  }
}

void ScriptRunner::UnloadAtEnd() {
  driver_.DiscardUnsaved();
  if (session_.Loaded() && !session_.Unload()) Report("the plug-in stayed loaded at the end");
}

void ScriptRunner::Report(const std::string& text) {
  std::fprintf(stderr, "nxhost: %s\n", text.c_str());
}

void ScriptRunner::Fail(const Command& command, const std::string& error) {
  // The commands after a failed one would run on a state the script did not ask for (a
  // whole part computed for a strategy that was never selected, a failed run saved as a
  // good one): the script ends here.
  std::string text = error;
  std::replace(text.begin(), text.end(), '\n', ' ');  // one line, as every report
  Report("line " + std::to_string(command.line) + ": failed: " + text);
  Report("the script stopped at line " + std::to_string(command.line));
  status_ = kScriptFailed;
  finished_ = true;
  timer_->stop();
  QCoreApplication::exit(kScriptFailed);
}

void ScriptRunner::Tick() {
  if (inCommand_ || finished_ || driver_.Busy() || QApplication::activeModalWidget() != nullptr) {
    return;
  }
  // A box that came up after the last command returned (a run it started that went on)
  // belongs to it.
  TakeHostBoxes();
  if (last_ != nullptr && !errorBoxes_.empty()) {
    Fail(*last_, errorBoxes_.front());
    return;
  }
  if (next_ >= commands_.size()) {
    finished_ = true;
    timer_->stop();
    // Not quit(): the workbench window may refuse to close (unsaved results), and with it
    // the quit; the host ends all the same.
    QCoreApplication::exit(0);
    return;
  }
  const Command& command = commands_[next_++];
  last_ = &command;
  errorBoxes_.clear();
  std::string text;
  // A screenshot's name may hold any byte: control bytes are shown, not acted on.
  for (const std::string& w : command.words) {
    if (!text.empty()) text += ' ';
    text += text::EscapeControlBytes(w);
  }
  Report("line " + std::to_string(command.line) + ": " + text);
  inCommand_ = true;
  std::string error = Execute(command);
  inCommand_ = false;
  // The host's boxes are not modal: those of the command's last moments are taken now.
  TakeHostBoxes();
  // The box says why, where the command's own check only sees that it did not work.
  if (!errorBoxes_.empty()) error += (error.empty() ? "" : "; ") + errorBoxes_.front();
  if (!error.empty()) Fail(command, error);
}

std::string ScriptRunner::Execute(const Command& c) {
  const std::string& name = c.words[0];
  const auto arg = [&c](std::size_t i) { return c.words[i]; };
  const auto number = [&c](std::size_t i) {
    int v = 0;
    ToInt(c.words[i], v);
    return v;
  };
  if (name == "start") {
    if (!session_.Loaded()) {
      const std::string error = session_.Load();
      if (!error.empty()) return error;
    }
    session_.Start();
    Report("unload mode " + std::to_string(session_.UnloadMode()) + ", " +
           std::to_string(driver_.PocketCount()) + " pockets in the tree");
    return {};
  }
  if (name == "select") {
    if (arg(1) == "part") return driver_.Select(0, 0);
    return driver_.Select(number(1), c.words.size() > 2 ? number(2) : 0);
  }
  if (name == "page") return driver_.ShowPage(arg(1));
  if (name == "check") return driver_.SetCheck(arg(1), number(2) != 0);
  if (name == "combo") return driver_.ChooseItem(arg(1), number(2));
  if (name == "click") return driver_.Click(arg(1));
  if (name == "calculate") return driver_.Click("StartCalcPocketKey");
  if (name == "save") {
    std::string savedTo;
    const std::string error = driver_.Save(arg(1), savedTo);
    if (error.empty()) {
      std::error_code ec;
      const std::string asked = std::filesystem::absolute(arg(1), ec).string();
      Report("the results were saved to " + savedTo +
             (savedTo == asked
                  ? ""
                  : " (the save dialog added its suffix; " + asked + " itself was not written)"));
    }
    return error;
  }
  if (name == "screenshot") return driver_.Screenshot(arg(1));
  // unload: the last of the commands, and no other name passes the script's check.
  if (!session_.Loaded()) return "the plug-in is not loaded";
  Report("unload mode " + std::to_string(session_.AskUnload()));
  if (!session_.Unload()) {
    return "the plug-in stayed loaded: its workbench kept its window (results not saved)";
  }
  return {};
}

}  // namespace nxhost
