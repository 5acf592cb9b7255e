#include "nxhost/script.h"

#include <QApplication>
#include <QTimer>
#include <charconv>
#include <cstdio>
#include <sstream>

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

}  // namespace

std::vector<Command> ParseScript(const std::string& text, std::string& error) {
  std::vector<Command> commands;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    Command c{number, {}};
    for (std::string w; words >> w;) c.words.push_back(w);
    if (c.words.empty() || c.words[0][0] == '#') continue;
    std::size_t min = 0, max = 0;
    const std::string& name = c.words[0];
    const std::size_t args = c.words.size() - 1;
    int value = 0;
    if (!Arity(name, min, max)) {
      error = "line " + std::to_string(number) + ": unknown command " + name;
    } else if (args < min || args > max) {
      error = "line " + std::to_string(number) + ": " + name + " takes " + std::to_string(min) +
              (max != min ? " to " + std::to_string(max) : "") + " arguments";
    } else if (name == "select" && !(args == 1 && c.words[1] == "part") &&
               !(ToInt(c.words[1], value) && (args == 1 || ToInt(c.words[2], value)))) {
      error = "line " + std::to_string(number) + ": select part, or select POCKET [STRATEGY]";
    } else if ((name == "check" || name == "combo") && !ToInt(c.words[2], value)) {
      error = "line " + std::to_string(number) + ": " + name + " NAME needs a number";
    }
    if (!error.empty()) return {};
    commands.push_back(std::move(c));
  }
  return commands;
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
  for (const std::string& box : session_.NewBoxes()) Report("host box: " + box);
  std::string modal;
  if (driver_.AnswerModal(modal)) Report(modal);
}

void ScriptRunner::UnloadAtEnd() {
  driver_.DiscardUnsaved();
  if (session_.Loaded() && !session_.Unload()) Report("the plug-in stayed loaded at the end");
}

void ScriptRunner::Report(const std::string& text) {
  std::fprintf(stderr, "nxhost: %s\n", text.c_str());
}

void ScriptRunner::Tick() {
  if (inCommand_ || finished_ || driver_.Busy() || QApplication::activeModalWidget() != nullptr) {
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
  std::string text;
  for (const std::string& w : command.words) text += (text.empty() ? "" : " ") + w;
  Report("line " + std::to_string(command.line) + ": " + text);
  inCommand_ = true;
  const std::string error = Execute(command);
  inCommand_ = false;
  if (!error.empty()) {
    // The commands after a failed one would run on a state the script did not ask for (a
    // whole part computed for a strategy that was never selected): the script ends here.
    Report("line " + std::to_string(command.line) + ": failed: " + error);
    Report("the script stopped at line " + std::to_string(command.line));
    status_ = 1;
    finished_ = true;
    timer_->stop();
    QCoreApplication::exit(1);
  }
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
  if (name == "save") return driver_.Save(arg(1));
  if (name == "screenshot") return driver_.Screenshot(arg(1));
  if (name == "unload") {
    if (!session_.Loaded()) return "the plug-in is not loaded";
    Report("unload mode " + std::to_string(session_.AskUnload()));
    if (!session_.Unload()) Report("the plug-in stayed loaded");
    return {};
  }
  return "unknown command " + name;
}

}  // namespace nxhost
