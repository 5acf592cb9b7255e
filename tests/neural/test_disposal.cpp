// What a stopped solve leaves behind is freed off the caller's thread, only once it is told
// to, and nothing kept is lost or freed twice.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "neural/disposal.h"

namespace wb {
namespace {

// Where each tracked thing was freed.
struct Frees {
  std::mutex mutex;
  std::vector<std::thread::id> where;
};

class Tracked {
 public:
  explicit Tracked(Frees& frees) : frees_(&frees) {}
  Tracked(Tracked&& other) noexcept : frees_(std::exchange(other.frees_, nullptr)) {}
  Tracked& operator=(Tracked&&) = delete;
  ~Tracked() {
    if (frees_ == nullptr) return;
    std::lock_guard lock(frees_->mutex);
    frees_->where.push_back(std::this_thread::get_id());
  }

 private:
  Frees* frees_;
};

TEST(Disposal, FreesWhatItKeptOnAThreadOfItsOwnOnceTold) {
  Frees frees;
  const auto caller = std::this_thread::get_id();
  {
    Disposal disposal;
    disposal.Keep(Tracked(frees));
    disposal.Keep(Tracked(frees));
    {
      std::lock_guard lock(frees.mutex);
      EXPECT_TRUE(frees.where.empty()) << "freed before the caller was done with the stop";
    }
    disposal.Free();
    disposal.Free();  // nothing new: no second thread, nothing freed twice
    // Kept after the last Free: the destructor frees it, after the thread's work.
    disposal.Keep(Tracked(frees));
  }
  ASSERT_EQ(frees.where.size(), 3u);
  EXPECT_NE(frees.where[0], caller);
  EXPECT_NE(frees.where[1], caller);
  EXPECT_EQ(frees.where[2], caller);
}

}  // namespace
}  // namespace wb
