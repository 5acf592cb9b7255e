#pragma once
// Frees on a thread of its own what a stopped field solve leaves behind: whole fields, their
// copies and layouts, some hundred megabytes on the largest layers, whose freeing took the
// window as long as the rest of a stop.

#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace wb {

class Disposal {
 public:
  Disposal() = default;
  Disposal(const Disposal&) = delete;
  Disposal& operator=(const Disposal&) = delete;
  // Waits for what is being freed; what was kept and not yet freed goes here.
  ~Disposal() { Wait(); }

  template <class T>
  void Keep(T&& garbage) {
    kept_.push_back(std::make_shared<std::decay_t<T>>(std::forward<T>(garbage)));
  }
  // Frees what was kept so far: on a thread when one is to be had, else here.
  void Free() {
    if (kept_.empty()) return;
    Wait();
    std::vector<std::shared_ptr<const void>> kept;
    kept.swap(kept_);
    try {
      thread_ = std::thread([kept = std::move(kept)]() mutable { kept.clear(); });
    } catch (const std::system_error&) {
      kept.clear();
    }
  }

 private:
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

  std::vector<std::shared_ptr<const void>> kept_;
  std::thread thread_;
};

}  // namespace wb
