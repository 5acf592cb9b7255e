#pragma once
// A folder of a test's own in the temporary folder (TMPDIR), removed with everything in it
// when the guard goes out of scope, also when the test fails or throws. The name is made
// unique by mkdtemp, so runs side by side and runs after a killed one never meet.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace testutil {

class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "wb-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
  }
  ~ScratchDir() { Remove(path_); }

  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }  // NOLINT: a folder is a path
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }

  // Removes a folder or file, also one a test made read-only.
  static void Remove(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (!ec) return;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
      }
    }
    std::filesystem::remove_all(path, ec);
  }

 private:
  std::filesystem::path path_;
};

// Removes one file or folder (a path a test names itself) when it goes out of scope.
class RemoveOnExit {
 public:
  explicit RemoveOnExit(std::filesystem::path path) : path_(std::move(path)) {}
  ~RemoveOnExit() { ScratchDir::Remove(path_); }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  std::filesystem::path path_;
};

// A folder for the whole test process, removed when the process ends (after its tests, passed
// or failed). For helpers that hand out paths rather than guards; a child process a test
// forks never removes it.
inline const std::filesystem::path& ProcessScratchDir() {
  static const struct Root {
    ScratchDir* dir = new ScratchDir("wb-tests");
    pid_t owner = ::getpid();
    ~Root() {
      if (::getpid() == owner) delete dir;
    }
  } root;
  return root.dir->Path();
}

}  // namespace testutil
