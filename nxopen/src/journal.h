// One host call as the journal sees it: its name and inputs, the injected failure that may be
// due, and the result it ends with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_state.h"

namespace nxopen {

// A preformatted journal argument (arrays, pointers).
struct RawArg {
  std::string text;
};

class Call {
 public:
  template <typename... Args>
  explicit Call(const char* name, const Args&... args) : name_(name) {
    (Append(args), ...);
    injection_ = TakeInjection(name);
  }
  // The injected code when this call is due to fail.
  const std::optional<int>& Injection() const { return injection_; }
  // The code to end with before doing anything: an injected one, or the API not started.
  std::optional<int> Gate() const;
  int Done(int result);

 private:
  static std::optional<int> TakeInjection(std::string_view name);
  void Separator() {
    if (!args_.empty()) args_ += ", ";
  }
  void Append(int v);
  void Append(unsigned v);
  void Append(double v);
  void Append(bool v);
  void Append(const char* v);
  void Append(const RawArg& v) {
    Separator();
    args_ += v.text;
  }

  std::string name_;
  std::string args_;
  std::optional<int> injection_;
};

std::string FormatNumber(double v);
RawArg TagList(const tag_t* tags, int count);

}  // namespace nxopen
