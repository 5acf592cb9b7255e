// Whole-file reads with a size bound: a file past the bound is refused (EFBIG), whether its
// size says so before the read or only the bytes read do, and nothing of it is kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/fs/bounded_read.h"
#include "tests/fifo_guard.h"
#include "tests/scratch_dir.h"

namespace {

constexpr std::uintmax_t kBound = 4096;

TEST(BoundedRead, AFileUpToTheBoundIsReadAndOneByteMoreIsRefused) {
  const testutil::ScratchDir dir("wb-bounded-read");
  const struct {
    std::uintmax_t size;
    bool read;
  } cases[] = {{0, true},
               {kBound - 1, true},
               {kBound, true},
               {kBound + 1, false},
               {std::uintmax_t{1} << 32, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::filesystem::path path = dir / "file";
    {
      std::ofstream out(path, std::ios::binary);
      out << std::string(static_cast<std::size_t>(std::min(c.size, kBound + 1)), 'x');
    }
    std::filesystem::resize_file(path, c.size);  // sparse past what was written
    std::string text = "old";
    errno = 0;
    EXPECT_EQ(files::ReadBoundedFile(path, kBound, text), c.read);
    if (c.read) {
      EXPECT_EQ(text, std::string(static_cast<std::size_t>(c.size), 'x'));
    } else {
      EXPECT_EQ(errno, EFBIG);
      EXPECT_EQ(text, "");
    }
  }
}

// A file of the kernel's says 0 bytes and holds more: the bytes read decide.
TEST(BoundedRead, AFileThatTellsNoSizeIsBoundedByWhatItHolds) {
  std::string text;
  ASSERT_TRUE(files::ReadBoundedFile("/proc/self/maps", std::uintmax_t{1} << 20, text));
  EXPECT_FALSE(text.empty());
  errno = 0;
  EXPECT_FALSE(files::ReadBoundedFile("/proc/self/maps", 16, text));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(text, "");
}

// The largest bound is no bound: the whole file is read, whatever it tells of its size.
TEST(BoundedRead, TheLargestBoundReadsTheWholeFile) {
  const testutil::ScratchDir dir("wb-bounded-read");
  const std::string content(100000, 'x');
  std::ofstream(dir / "big.txt", std::ios::binary) << content;
  for (const char* path : {"big.txt", "/proc/self/maps"}) {
    SCOPED_TRACE(path);
    std::string text;
    EXPECT_TRUE(files::ReadBoundedFile(dir / path, UINTMAX_MAX, text));
    if (path[0] != '/') {
      EXPECT_EQ(text, content);
    }
    EXPECT_FALSE(text.empty());
  }
}

TEST(BoundedRead, WhatIsNotARegularFileIsRefusedAtOnce) {
  const testutil::ScratchDir dir("wb-bounded-read");
  std::string text;
  EXPECT_FALSE(files::ReadBoundedFile(dir / "missing", kBound, text));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(files::ReadBoundedFile(dir.Path(), kBound, text));
  EXPECT_EQ(errno, EINVAL);
  const wbtest::FifoGuard fifo(dir / "pipe");
  ASSERT_TRUE(fifo.Made());
  bool read = true;
  int error = 0;
  EXPECT_TRUE(wbtest::ReturnsPromptly(fifo, [&] {
    read = files::ReadBoundedFile(fifo.Path(), kBound, text);
    error = errno;
  }));
  EXPECT_FALSE(read);
  EXPECT_EQ(error, EINVAL);
}

}  // namespace
