#pragma once
// The one main of the benchmark programs: it runs the registered benchmarks, then prints
// the summaries that the program registered, in registration order.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace wb_bench {

// A summary printed after the benchmarks: the program's own figures, such as a whole run's
// time or peak memory, that a per-iteration benchmark table does not show.
struct Summary {
  explicit Summary(std::function<void()> print);
};

// Something the benchmarks need alive while they run (a Qt application, say): made from
// the command line before the benchmarks, released after the summaries.
struct Setup {
  explicit Setup(std::function<std::shared_ptr<void>(int& argc, char** argv)> make);
};

// A file of tests/data, where the benchmarks take their scenes from.
std::string DataPath(std::string_view relative);

}  // namespace wb_bench
