/*
 * Formats the arguments of a host call into journal text, decides whether an injected failure
 * fires for that call, and records the call with its result. The constructor formats the arguments
 * and consumes a due injection, Gate gives the code to end with early, and Done appends the entry
 * to the journal.
 */
#include "journal.h"

#include <charconv>

namespace nxopen {

// std::to_chars without a format gives the shortest text that reads back to the same double. When
// the buffer is too small, the result is "?".
std::string FormatNumber(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// A null array is journalled as null. Otherwise the tags are space-separated inside brackets, for
// example [101 102].
RawArg TagList(const tag_t* tags, int count) {
  if (!tags) return {"null"};
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(tags[i]);
  return {text + "]"};
}

void Call::Append(int v) {
  Separator();
  args_ += std::to_string(v);
}

void Call::Append(unsigned v) {
  Separator();
  args_ += std::to_string(v);
}

void Call::Append(double v) {
  Separator();
  args_ += FormatNumber(v);
}

void Call::Append(bool v) {
  Separator();
  args_ += v ? "true" : "false";
}

void Call::Append(const char* v) {
  Separator();
  args_ += v ? "\"" + std::string(v) + "\"" : std::string("null");
}

// Counts down every injection listed for this call name, even several at once. Each one reaching
// zero is removed, and the first of those in list order supplies the code. An injection with
// remaining 3 fires on the third call of its name.
std::optional<int> Call::TakeInjection(std::string_view name) {
  auto& list = Host().injections;
  std::optional<int> fired;
  for (auto it = list.begin(); it != list.end();) {
    if (it->call == name && --it->remaining == 0) {
      if (!fired) fired = it->code;
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  return fired;
}

// An injected code wins over the not-initialised check.
std::optional<int> Call::Gate() const {
  if (injection_) return injection_;
  if (!Host().initialized) return UF_ERR_NOT_INITIALIZED;
  return std::nullopt;
}

// The journal records whatever result is returned, whether it came from Gate or from the work.
int Call::Done(int result) {
  Host().journal.push_back({name_, args_, result});
  return result;
}

}  // namespace nxopen
