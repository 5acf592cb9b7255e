#pragma once
// Reads back what the clip writer wrote: the RIFF chunks of an AVI file as a test needs
// them, and what the standard player tool (ffprobe, ffmpeg) makes of the file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clip_test {

// A folder of its own for the running test, removed with everything in it afterwards.
class ScratchDir {
 public:
  ScratchDir()
      : dir_(std::filesystem::temp_directory_path() /
             ("clips_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(dir_);
  }
  ~ScratchDir() { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// A folder anyone may write, for targets a child saves over as another user: in the
// temporary folder, or in /tmp when the temporary folder is closed to others.
class OpenScratchDir {
 public:
  OpenScratchDir() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (auto p = base; !p.empty() && p != p.root_path(); p = p.parent_path()) {
      struct stat st {};
      if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) base = "/tmp";
    }
    std::string pattern = (base / "clips-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      dir_ = pattern;
      std::filesystem::permissions(dir_, std::filesystem::perms::all);
    }
  }
  ~OpenScratchDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  OpenScratchDir(const OpenScratchDir&) = delete;
  OpenScratchDir& operator=(const OpenScratchDir&) = delete;
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// Runs `body` in a child process: as user nobody when `asOtherUser` and the test runs as
// root (root may write any file), with a file-size limit of `sizeLimit` bytes when not 0. The
// limit's signal keeps its default action, so a write that ends the program shows as
// -SIGXFSZ. The child's exit code is what `body` returns.
inline int InChild(bool asOtherUser, rlim_t sizeLimit, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1000;
  if (child == 0) {
    if (asOtherUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(100);
    if (sizeLimit != 0) {
      const rlimit limit{sizeLimit, sizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(101);
    }
    ::signal(SIGXFSZ, SIG_DFL);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1001;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// What a clip is recorded over.
enum class Target {
  kMissing,
  kOldFile,
  kLinkToOldFile,
  kReadOnly,
  kPipe,
  kFolder,
  kLinkToDevice,
  kNameTooLong,
  kNoFolder,
  kFrameRefused,  // a file-size limit refuses the third frame (as a full disk would)
  kEndRefused,    // a file-size limit takes every frame but not the end of the clip
};

// The file-size limit a target sets for a clip whose headers take `headers` bytes and each
// frame `frame`: past two frames for a refused frame, just short of the end for a refused
// end, none (0) otherwise.
inline rlim_t SizeLimitFor(Target target, std::int64_t headers, std::int64_t frame) {
  if (target == Target::kFrameRefused) return static_cast<rlim_t>(headers + 2 * frame + 10);
  if (target == Target::kEndRefused) return static_cast<rlim_t>(headers + 2 * frame);
  return 0;
}

// The clip's name in `dir` with the target made there (an old file holds `old`), and the
// file that takes the clip's bytes (the one a link points to). A pipe that cannot be made
// leaves both empty.
struct PlacedTarget {
  std::string path;
  std::string written;
};
inline PlacedTarget PlaceTarget(Target target, const OpenScratchDir& dir, const std::string& old) {
  namespace fs = std::filesystem;
  PlacedTarget t{dir.Path("clip.avi"), dir.Path("clip.avi")};
  switch (target) {
    case Target::kMissing:
      break;
    case Target::kOldFile:
    case Target::kFrameRefused:
    case Target::kEndRefused:
      std::ofstream(t.path) << old;
      break;
    case Target::kLinkToOldFile:
      t.written = dir.Path("old.avi");
      std::ofstream(t.written) << old;
      fs::create_symlink("old.avi", t.path);
      break;
    case Target::kReadOnly:
      std::ofstream(t.path) << old;
      fs::permissions(t.path,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Target::kPipe:
      if (::mkfifo(t.path.c_str(), 0666) != 0) return {};
      break;
    case Target::kFolder:
      fs::create_directory(t.path);
      break;
    case Target::kLinkToDevice:
      fs::create_symlink("/dev/null", t.path);
      break;
    case Target::kNameTooLong:
      t.path = t.written = dir.Path(std::string(300, 'n') + ".avi");
      break;
    case Target::kNoFolder:
      t.path = t.written = dir.Path("gone/clip.avi");
      break;
  }
  return t;
}

// The names in a folder.
inline std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
inline std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                     b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct IndexEntry {
  std::string Id;
  std::uint32_t Flags = 0, Offset = 0, Size = 0;
};

// The parts of a one-stream AVI file; Ok is false when the chunk structure does not hold.
struct AviFile {
  bool Ok = false;
  std::vector<std::uint8_t> Bytes;
  std::uint32_t RiffSize = 0;
  std::uint32_t AvihFlags = 0, TotalFrames = 0, Width = 0, Height = 0, MicroSecPerFrame = 0;
  std::string StreamType;
  std::uint32_t Scale = 0, Rate = 0, Length = 0, SuggestedBuffer = 0;
  std::vector<std::uint8_t> Format;  // strf
  std::size_t MoviType = 0;          // offset of "movi"
  std::vector<std::vector<std::uint8_t>> Frames;
  std::vector<std::size_t> FrameOffsets;  // of each chunk's id
  std::vector<IndexEntry> Index;
};

inline AviFile ParseAvi(const std::string& path) {
  AviFile f;
  f.Bytes = ReadFile(path);
  const auto& b = f.Bytes;
  if (b.size() < 12 || Tag(b, 0) != "RIFF" || Tag(b, 8) != "AVI ") return f;
  f.RiffSize = U32(b, 4);
  const std::size_t end = std::min<std::size_t>(b.size(), std::size_t{f.RiffSize} + 8);
  // Walks chunks in [at, stop); lists are entered.
  auto walk = [&](auto& self, std::size_t at, std::size_t stop) -> bool {
    while (at + 8 <= stop) {
      const std::string id = Tag(b, at);
      const std::uint32_t size = U32(b, at + 4);
      const std::size_t data = at + 8;
      if (data + size > stop) return false;
      if (id == "LIST") {
        if (Tag(b, data) == "movi") f.MoviType = data;
        if (!self(self, data + 4, data + size)) return false;
      } else if (id == "avih") {
        f.MicroSecPerFrame = U32(b, data);
        f.AvihFlags = U32(b, data + 12);
        f.TotalFrames = U32(b, data + 16);
        f.Width = U32(b, data + 32);
        f.Height = U32(b, data + 36);
      } else if (id == "strh") {
        f.StreamType = Tag(b, data);
        f.Scale = U32(b, data + 20);
        f.Rate = U32(b, data + 24);
        f.Length = U32(b, data + 32);
        f.SuggestedBuffer = U32(b, data + 36);
      } else if (id == "strf") {
        f.Format.assign(b.begin() + static_cast<std::ptrdiff_t>(data),
                        b.begin() + static_cast<std::ptrdiff_t>(data + size));
      } else if (id == "00db") {
        f.FrameOffsets.push_back(at);
        f.Frames.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(data),
                              b.begin() + static_cast<std::ptrdiff_t>(data + size));
      } else if (id == "idx1") {
        for (std::size_t e = data; e + 16 <= data + size; e += 16)
          f.Index.push_back({Tag(b, e), U32(b, e + 4), U32(b, e + 8), U32(b, e + 12)});
      }
      at = data + size + size % 2;
    }
    return true;
  };
  f.Ok = walk(walk, 12, end);
  return f;
}

// Output of a shell command (stdout only).
inline std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

inline bool HaveTool(const std::string& name) {
  return !Run("command -v " + name + " 2>/dev/null").empty();
}

// What ffprobe reports of the video stream ("key=value" lines), counting the frames it
// decodes.
inline std::map<std::string, std::string> Probe(const std::string& path) {
  std::map<std::string, std::string> values;
  const std::string out =
      Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
          "stream=nb_read_frames,r_frame_rate,width,height,duration,codec_name -of default=nw=1 '" +
          path + "' 2>&1");
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t eol = out.find('\n', at);
    const std::string line =
        out.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
    if (const std::size_t eq = line.find('='); eq != std::string::npos)
      values[line.substr(0, eq)] = line.substr(eq + 1);
    else if (!line.empty())
      values["error"] += line;
    if (eol == std::string::npos) break;
    at = eol + 1;
  }
  return values;
}

// Frame `n` of the clip as ffmpeg decodes it: rows top-down, 3 bytes per pixel (B, G, R).
inline std::vector<std::uint8_t> DecodeFrame(const std::string& path, int n) {
  const std::string out = path + ".frame.bgr";
  Run("ffmpeg -v error -y -i '" + path + "' -vf 'select=eq(n\\," + std::to_string(n) +
      ")' -frames:v 1 -f rawvideo -pix_fmt bgr24 '" + out + "' 2>&1");
  auto bytes = ReadFile(out);
  std::remove(out.c_str());
  return bytes;
}

// A clip whose chunks, header and index agree, and which ffprobe reads frame for frame at
// its width; at least `minFrames` frames. Failures name the file.
inline AviFile ExpectPlayableClip(const std::string& path, std::size_t minFrames = 2) {
  SCOPED_TRACE(path);
  AviFile avi = ParseAvi(path);
  EXPECT_TRUE(avi.Ok);
  if (!avi.Ok) return avi;
  EXPECT_GE(avi.Frames.size(), minFrames);
  EXPECT_EQ(avi.TotalFrames, avi.Frames.size());
  EXPECT_EQ(avi.Index.size(), avi.Frames.size());
  if (HaveTool("ffprobe")) {
    auto probe = Probe(path);
    EXPECT_EQ(probe["error"], "");
    EXPECT_EQ(probe["nb_read_frames"], std::to_string(avi.Frames.size()));
    EXPECT_EQ(probe["width"], std::to_string(avi.Width));
  }
  return avi;
}

}  // namespace clip_test
