#pragma once
// The container of a results file (".syp"):
//
//   bytes 0-3    magic "SYPZ"
//   byte  4      container version, 1
//   byte  5      deflate level used on saving (1)
//   bytes 6-13   size of the plain content, uint64 little endian (patched after writing)
//   bytes 14-    one zlib stream (RFC 1950) of the plain content, up to the end of the file
//
// So any zlib can check and unpack a file: inflate everything after byte 13. A wrong magic
// or container version is a file of another format; a stream that does not inflate, or
// whose length differs from the size in the header, is a read failure.
//
// A large file is deflated on several threads: the plain content is cut into blocks that are
// deflated apart (each primed with the 32 KB before it and ended on a byte boundary by a sync
// flush, the last one finished), put after one zlib header and followed by the Adler-32 of the
// whole content, so that the result is still one ordinary zlib stream.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <vector>

#include "model/results/plain_io.h"
#include "model/results/results_codes.h"
#include "platform/fs/replacement_file.h"

namespace wb {

inline constexpr std::array<std::uint8_t, 4> kSypMagic = {'S', 'Y', 'P', 'Z'};
inline constexpr std::uint8_t kSypContainerVersion = 1;
inline constexpr int kSypSaveLevel = 1;
inline constexpr std::size_t kSypHeaderSize = 14;
// Plain bytes deflated as one piece by one thread.
inline constexpr std::size_t kSypBlockSize = 1 << 20;

// Threads for packing and unpacking a large file when the caller names none (0).
unsigned DefaultSypThreads();

// A few threads running the tasks handed to them; with no threads a task runs at once in
// the caller. Tasks still queued when the pool goes are dropped (their futures are broken).
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned Threads() const;
  // The future reports the task's end and passes on what it threw.
  std::future<void> Run(std::function<void()> task);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Writes a results file into a temporary file beside the target; Commit renames it over the
// target, so a save that fails anywhere leaves an existing file as it was.
class SypWriter final : public PlainOut {
 public:
  struct Created;
  // Null, with the step that failed, when the file cannot be made or its first bytes not
  // written. `threads` deflate the blocks (0: DefaultSypThreads()); the bytes written do
  // not depend on it.
  static Created Create(const std::filesystem::path& target, int level = kSypSaveLevel,
                        unsigned threads = 0);
  ~SypWriter();  // removes the temporary file unless committed
  SypWriter(const SypWriter&) = delete;
  SypWriter& operator=(const SypWriter&) = delete;

  // Throws ResultsFileFailure (code 1) when the file cannot be written; a failure may show
  // on a later call, since blocks are written after they are deflated.
  void Write(std::span<const std::uint8_t> bytes) override;
  std::uint64_t PlainWritten() const;
  // Ends the stream, patches the plain size, renames over the target. Returns the size of
  // the file on disk. Throws ResultsFileFailure (code 1) on failure.
  std::uint64_t Commit();
  unsigned Threads() const;
  // What the write that failed answered (kWritten when none did).
  const files::SaveResult& WriteFailure() const;

 private:
  struct State;
  explicit SypWriter(std::unique_ptr<State> state);
  void SendBlock(bool last);
  // Writes the deflated blocks in order: every ready one, waiting for more until at most
  // `waiting` are left.
  void WriteBlocks(std::size_t waiting);
  [[noreturn]] void FailWrite(const files::SaveResult& answer, const std::string& what);
  std::unique_ptr<State> s_;
};

struct SypWriter::Created {
  std::unique_ptr<SypWriter> writer;
  files::SaveResult result;
};

// Reads the plain content of a results file through its container. A large file is inflated
// on a thread of its own while the caller reads what is ready.
class SypReader final : public PlainIn {
 public:
  // nullptr when the file cannot be opened. `threads` 1 inflates in the reading thread.
  static std::unique_ptr<SypReader> Open(const std::filesystem::path& path, unsigned threads = 0);
  ~SypReader();
  SypReader(const SypReader&) = delete;
  SypReader& operator=(const SypReader&) = delete;

  // Checks the header: throws ResultsFileFailure with code 3 for a file that is not ours
  // (short, wrong magic, other container version) and code 1 for a plain size that the
  // packed bytes cannot hold. Must come before the reads.
  void ReadHeader();

  std::uint64_t PlainSize() const override;
  std::uint64_t Position() const override;
  std::uint64_t FileSize() const;

  // A broken stream or an early end is code 1.
  void ReadExact(std::span<std::uint8_t> dst) override;
  std::span<const std::uint8_t> ReadSome(std::size_t max) override;
  // Reads what is left and checks that the stream ends exactly at the plain size with a
  // valid checksum; code 1 otherwise.
  void Finish();
  // 1 when the file is inflated in the reading thread, 2 with a thread of its own.
  unsigned Threads() const;

 private:
  struct State;
  explicit SypReader(std::unique_ptr<State> state);
  void Fill();
  std::size_t Inflate(std::uint8_t* out, std::size_t want);
  void InflateAhead();
  void CheckStreamEnd();
  std::unique_ptr<State> s_;
};

}  // namespace wb
