// Packing that fails on one of the threads taking part: the failure reaches the caller, the
// content is all still there, nothing waits forever. Block-sized allocations are made to fail
// by this program's own operator new.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <thread>

#include "model/result_stream.h"
#include "model/usable_cores.h"

namespace {

enum class FailOn { kNothing, kHelpers, kCaller };
std::atomic<FailOn> gFailOn{FailOn::kNothing};
std::atomic<int> gHelperFailures{0};
std::thread::id gCaller;

// Packing a block needs a buffer a little larger than the block; nothing else here does.
bool BlockBuffer(std::size_t size) {
  return size > wb::ResultStream::kBlockSize && size < 2 * wb::ResultStream::kBlockSize;
}

void* Allocate(std::size_t size) {
  const FailOn mode = gFailOn.load();
  if (mode != FailOn::kNothing && BlockBuffer(size)) {
    const bool caller = std::this_thread::get_id() == gCaller;
    if (mode == FailOn::kCaller && caller) throw std::bad_alloc();
    if (mode == FailOn::kHelpers && !caller) {
      ++gHelperFailures;
      throw std::bad_alloc();
    }
    // The caller holds back until a helper has failed, so that one surely does.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mode == FailOn::kHelpers && gHelperFailures == 0 &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace wb {
namespace {

constexpr std::size_t kBlock = ResultStream::kBlockSize;

std::vector<std::uint8_t> Content() {
  std::vector<std::uint8_t> bytes(64 * kBlock + 321);
  std::mt19937 random(3);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 7);
  return bytes;
}

TEST(StreamPackingFailure, FailureReachesTheCallerAndKeepsTheContent) {
  const std::vector<std::uint8_t> data = Content();
  struct Route {
    const char* name;
    // Prepares the stream (nothing fails yet), then the step that packs.
    std::function<void(ResultStream&)> prepare;
    std::function<void(ResultStream&)> pack;
  };
  const Route routes[] = {
      {"switch to compressed", [&](ResultStream& s) { s.Write(data); },
       [](ResultStream& s) { s.SetLevel(ResultStream::kCompressed); }},
      {"whole blocks written into a compressed stream",
       [](ResultStream& s) {
         ResetResultStream(s, 1 << 20);
         s.Write(std::vector<std::uint8_t>(100, 1));
       },
       [&](ResultStream& s) {
         s.Seek(0);
         s.Write(data);
       }},
  };
  gCaller = std::this_thread::get_id();
  for (const FailOn where : {FailOn::kHelpers, FailOn::kCaller}) {
    if (where == FailOn::kHelpers && UsableCores() < 2) continue;
    for (const Route& route : routes) {
      SCOPED_TRACE(std::string(route.name) +
                   (where == FailOn::kHelpers ? ", a helper fails" : ", the caller fails"));
      ResultStream stream;
      route.prepare(stream);
      const int level = stream.Level();
      const std::vector<std::uint8_t> before = stream.PlainCopy();
      gHelperFailures = 0;
      gFailOn = where;
      EXPECT_THROW(route.pack(stream), std::bad_alloc);
      gFailOn = FailOn::kNothing;
      if (where == FailOn::kHelpers) {
        EXPECT_GT(gHelperFailures.load(), 0);
      }
      EXPECT_EQ(stream.Level(), level);
      EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(before.size()));
      EXPECT_EQ(stream.PlainCopy(), before);
      // Once memory is there again, the same step does its work.
      route.pack(stream);
      EXPECT_EQ(stream.Level(), ResultStream::kCompressed);
      EXPECT_EQ(stream.PlainCopy(), data);
    }
  }
}

// A pack in the background (of a stream switched from plain, or of the first write into a
// compressed one) that fails on any thread leaves the stream compressed in name, its content
// plain and whole, to be packed at its next change.
TEST(StreamPackingFailure, BackgroundPackKeepsTheContent) {
  const std::vector<std::uint8_t> data = Content();
  gCaller = std::this_thread::get_id();
  for (const FailOn where : {FailOn::kHelpers, FailOn::kCaller}) {
    if (where == FailOn::kHelpers && UsableCores() < 2) continue;
    SCOPED_TRACE(where == FailOn::kHelpers ? "a helper fails" : "the caller fails");
    for (const bool firstWrite : {false, true}) {
      // Without helpers a write packs in the caller's time, and its failure reaches the
      // caller as in the test above.
      if (firstWrite && UsableCores() < 2) continue;
      SCOPED_TRACE(firstWrite ? "first write of a compressed stream" : "switched from plain");
      ResultStream stream;
      if (firstWrite) {
        ResetResultStream(stream, 1 << 20);
      } else {
        stream.Write(data);
      }
      gHelperFailures = 0;
      gFailOn = where;
      if (firstWrite) {
        stream.Write(data);
      } else {
        stream.CompressInBackground();
      }
      const std::vector<std::uint8_t> during = stream.PlainCopy();  // ends the pack
      gFailOn = FailOn::kNothing;
      if (where == FailOn::kHelpers) {
        EXPECT_GT(gHelperFailures.load(), 0);
      }
      EXPECT_EQ(during, data);
      EXPECT_EQ(stream.Level(), ResultStream::kCompressed);
      stream.SetLevel(ResultStream::kPlain);
      stream.SetLevel(ResultStream::kCompressed);
      EXPECT_EQ(stream.PlainCopy(), data);
      EXPECT_LT(stream.StoredBytes(), data.size());
    }
  }
}

}  // namespace
}  // namespace wb
