// Reads every #include of the product folders and checks it against the layers:
//
//   hosts (plugin/, nxhost/, launcher/)  -> api/ (+ nxopen/ for plugin and nxhost, platform/fs/
//                                           for the files nxhost and the launcher write,
//                                           platform/text/ for the words nxhost quotes,
//                                           platform/qtview/quiet_notes.h for Qt's notes,
//                                           platform/qtview/picture_file.h for screenshots,
//                                           platform/qtview/has_display.h)
//   api/                                 -> nothing of ours
//   app/qt/                              -> app/, engines, model/, platform/ (Qt allowed)
//   app/                                 -> engines, model/, api/, platform/ without its Qt
//   engines (simulation/, neural/, cnc/) -> model/, platform/{text,fs,avi}
//   model/                               -> platform/{text,fs}
//   platform/                            -> platform/ (Qt only in qtview and chart/qt)
//   tools/                               -> engines, model/, platform/ without its Qt
//
// Inside app/ the folders stand in one order, bottom to top: plots, controls, services,
// clips, pockets, pages, window, pipeline, then app/ itself; an include points down it. The
// folders inside app/, the engines and the folders of platform/ include each other in no
// circle. A failure names the file, the line and the include that points the wrong way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* name;
  std::vector<std::string> folders;             // what belongs to it (longest match wins)
  std::vector<std::string> mayInclude;          // path prefixes of ours it may include
  bool qt = false;                              // may include Qt headers
  std::vector<std::string> mayNotInclude = {};  // exceptions to mayInclude
};

const std::vector<std::string> kPlatformBase = {
    "platform/text/", "platform/vcl/", "platform/ini/",       "platform/chart/",
    "platform/avi/",  "platform/fs/",  "platform/bgr_color.h"};
const std::vector<std::string> kPlatformQt = {"platform/qtview/", "platform/chart/qt/"};
const std::vector<std::string> kEngines = {"simulation/", "neural/", "cnc/"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<Layer>& Layers() {
  static const std::vector<Layer> layers = {
      {"platform", {"platform/"}, kPlatformBase, false, kPlatformQt},
      {"platform/qt", {"platform/qtview/", "platform/chart/qt/"}, {"platform/"}, true},
      {"model",
       {"model/"},
       {"model/", "platform/text/", "platform/fs/", "platform/bgr_color.h",
        "platform/chart/segment3d.h"}},
      {"engines", kEngines,
       Join({kEngines,
             {"model/", "platform/text/", "platform/fs/", "platform/avi/",
              "platform/bgr_color.h"}})},
      {"app",
       {"app/"},
       Join({kPlatformBase, kEngines, {"model/", "api/", "app/"}}),
       false,
       Join({kPlatformQt, {"app/qt/"}})},
      {"app/qt", {"app/qt/"}, Join({kEngines, {"platform/", "model/", "api/", "app/"}}), true},
      {"api", {"api/"}, {"api/"}},
      {"plugin", {"plugin/"}, {"plugin/", "api/", "nxopen/", "platform/text/"}},
      {"nxhost",
       {"nxhost/"},
       {"nxhost/", "api/", "nxopen/", "platform/fs/", "platform/text/",
        "platform/qtview/quiet_notes.h", "platform/qtview/picture_file.h",
        "platform/qtview/has_display.h"},
       true},
      {"launcher",
       {"launcher/"},
       {"launcher/", "api/", "platform/fs/", "platform/qtview/quiet_notes.h",
        "platform/qtview/picture_file.h", "platform/qtview/has_display.h"},
       true},
      {"nxopen", {"nxopen/"}, {"nxopen/", "platform/fs/", "platform/text/"}},
      {"tools", {"tools/"}, Join({kPlatformBase, kEngines, {"model/", "tools/"}})},
  };
  return layers;
}

// Includes that cross a layer on purpose, each with its reason.
const std::map<std::string, std::string> kAllowed = {
    // The host's CalcPocket callback hands the plug-in the operation record by pointer.
    {"plugin/calc_pocket.cpp -> model/records.h", "the callback's record"},
};

// The folders of app/ from the bottom up; app/qt is a layer of its own above them.
const std::vector<std::string> kAppOrder = {"app/plots",  "app/controls", "app/services",
                                            "app/clips",  "app/pockets",  "app/pages",
                                            "app/window", "app/pipeline", "app"};

// The folders whose includes of each other must form no circle: siblings of one group.
const std::vector<std::vector<std::string>> kSiblingGroups = {
    {"app/"}, {"simulation/", "neural/", "cnc/"}, {"platform/"}};

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

const Layer* LayerOf(const std::string& path) {
  const Layer* best = nullptr;
  std::size_t bestLength = 0;
  for (const Layer& layer : Layers())
    for (const std::string& folder : layer.folders)
      if (StartsWith(path, folder) && folder.size() > bestLength) {
        best = &layer;
        bestLength = folder.size();
      }
  return best;
}

struct Include {
  std::string file;
  int line = 0;
  std::string target;  // resolved to a path from the root; empty for system headers
  std::string written;
  bool angled = false;
};

// "x.h" from the root, then beside the file, then from nxopen's public folder.
std::string Resolve(const fs::path& root, const std::string& file, const std::string& written) {
  const fs::path candidates[] = {root / written, root / fs::path(file).parent_path() / written,
                                 root / "nxopen/include" / written};
  for (const fs::path& c : candidates)
    if (fs::is_regular_file(c)) return fs::relative(fs::weakly_canonical(c), root).generic_string();
  return {};
}

std::vector<Include> IncludesOf(const fs::path& root, const std::string& file, std::istream& in) {
  static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
  std::vector<Include> includes;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch m;
    if (std::regex_search(text, m, quoted))
      includes.push_back({file, line, Resolve(root, file, m[1]), m[1], false});
    else if (std::regex_search(text, m, angled))
      includes.push_back({file, line, {}, m[1], true});
  }
  return includes;
}

bool IsQtHeader(const std::string& written) {
  return (written.size() > 1 && written[0] == 'Q' &&
          std::isupper(static_cast<unsigned char>(written[1]))) ||
         StartsWith(written, "Qt") || StartsWith(written, "QtCore/") ||
         StartsWith(written, "QtGui/") || StartsWith(written, "QtWidgets/");
}

std::string FolderOf(const std::string& path) {
  return fs::path(path).parent_path().generic_string();
}

// The folder of app/'s order a file belongs to: the longest that holds it, so a folder nested
// in one (app/pages/x/) stands where its parent stands and one not in the order (app/x/)
// stands with app/ itself, at the top; nothing for a file outside app/ or in app/qt/.
std::optional<std::string> AppFolder(const std::string& path) {
  if (!StartsWith(path, "app/") || StartsWith(path, "app/qt/")) return std::nullopt;
  std::string best;
  for (const std::string& folder : kAppOrder)
    if (StartsWith(path, folder + "/") && folder.size() > best.size()) best = folder;
  return best;
}

// Where a file stands in app/'s order.
std::optional<std::size_t> AppRank(const std::string& path) {
  const auto folder = AppFolder(path);
  if (!folder) return std::nullopt;
  return static_cast<std::size_t>(std::find(kAppOrder.begin(), kAppOrder.end(), *folder) -
                                  kAppOrder.begin());
}

// The wrong-way includes of one file, as "file:line: text" lines.
std::vector<std::string> Violations(const std::vector<Include>& includes) {
  std::vector<std::string> found;
  for (const Include& inc : includes) {
    const Layer* from = LayerOf(inc.file);
    if (from == nullptr) continue;
    const std::string where = inc.file + ":" + std::to_string(inc.line) + ": ";
    if (inc.angled) {
      if (IsQtHeader(inc.written) && !from->qt)
        found.push_back(where + "Qt header <" + inc.written + "> in layer " + from->name);
      continue;
    }
    if (inc.target.empty()) continue;
    if (kAllowed.count(inc.file + " -> " + inc.target)) continue;
    auto matches = [&](const std::vector<std::string>& prefixes) {
      return std::any_of(prefixes.begin(), prefixes.end(),
                         [&](const std::string& p) { return StartsWith(inc.target, p); });
    };
    if (!matches(from->mayInclude) || matches(from->mayNotInclude)) {
      found.push_back(where + "\"" + inc.written + "\" points from " + from->name + " to " +
                      (LayerOf(inc.target) ? LayerOf(inc.target)->name : "outside the layers"));
      continue;
    }
    const auto fromRank = AppRank(inc.file), toRank = AppRank(inc.target);
    if (fromRank && toRank && *toRank > *fromRank)
      found.push_back(where + "\"" + inc.written + "\" points up from " + FolderOf(inc.file) +
                      " to " + FolderOf(inc.target));
  }
  return found;
}

std::vector<std::string> ProductFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (const char* top : {"platform", "model", "simulation", "neural", "cnc", "app", "api",
                          "plugin", "nxhost", "launcher", "nxopen", "tools"}) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".c"))
        files.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A circle of includes between files, as "a -> b -> ... -> a", or empty.
std::string FindCircle(const std::map<std::string, std::vector<std::string>>& graph) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::string circle;
  std::function<bool(const std::string&)> visit = [&](const std::string& node) {
    state[node] = 1;
    path.push_back(node);
    auto it = graph.find(node);
    if (it != graph.end())
      for (const std::string& next : it->second) {
        if (state[next] == 1) {
          auto start = std::find(path.begin(), path.end(), next);
          for (auto p = start; p != path.end(); ++p) circle += *p + " -> ";
          circle += next;
          return true;
        }
        if (state[next] == 0 && visit(next)) return true;
      }
    path.pop_back();
    state[node] = 2;
    return false;
  };
  for (const auto& [node, edges] : graph)
    if (state[node] == 0 && visit(node)) return circle;
  return {};
}

// The includes between the folders of one sibling group, from the includes between files:
// a folder points at another when one of its files includes one of the other's.
std::map<std::string, std::vector<std::string>> FolderGraph(
    const std::map<std::string, std::vector<std::string>>& files,
    const std::vector<std::string>& group) {
  auto inGroup = [&](const std::string& path) {
    return std::any_of(group.begin(), group.end(),
                       [&](const std::string& root) { return StartsWith(path, root); });
  };
  std::map<std::string, std::set<std::string>> edges;
  for (const auto& [file, targets] : files) {
    if (!inGroup(file)) continue;
    for (const std::string& target : targets)
      if (inGroup(target) && FolderOf(target) != FolderOf(file))
        edges[FolderOf(file)].insert(FolderOf(target));
  }
  std::map<std::string, std::vector<std::string>> graph;
  for (const auto& [folder, targets] : edges) graph[folder].assign(targets.begin(), targets.end());
  return graph;
}

// Every include of the product folders, file to file.
std::map<std::string, std::vector<std::string>> IncludeGraph(const fs::path& root) {
  std::map<std::string, std::vector<std::string>> graph;
  for (const std::string& file : ProductFiles(root)) {
    std::ifstream in(root / file);
    for (const Include& inc : IncludesOf(root, file, in))
      if (!inc.target.empty()) graph[file].push_back(inc.target);
  }
  return graph;
}

class LayersTest : public ::testing::Test {
 protected:
  const fs::path root_ = WB_SOURCE_DIR;

  std::vector<std::string> Check(const std::string& file, const std::string& text) {
    std::istringstream in(text);
    return Violations(IncludesOf(root_, file, in));
  }
};

TEST_F(LayersTest, EveryIncludePointsDown) {
  std::vector<std::string> found;
  std::size_t files = 0;
  for (const std::string& file : ProductFiles(root_)) {
    std::ifstream in(root_ / file);
    const auto v = Violations(IncludesOf(root_, file, in));
    found.insert(found.end(), v.begin(), v.end());
    ++files;
  }
  ASSERT_GT(files, 100u) << "the product folders were not found under " << root_;
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

TEST_F(LayersTest, NoFilesIncludeEachOtherInACircle) {
  EXPECT_EQ(FindCircle(IncludeGraph(root_)), "");
}

TEST_F(LayersTest, NoSiblingFoldersIncludeEachOtherInACircle) {
  const auto files = IncludeGraph(root_);
  for (const auto& group : kSiblingGroups) {
    SCOPED_TRACE(group.front());
    EXPECT_EQ(FindCircle(FolderGraph(files, group)), "");
  }
}

// Two folders that include each other through different files: no file circle, a folder one.
TEST(LayerCircles, FindsAFolderCircleThatNoFileCircleShows) {
  const std::map<std::string, std::vector<std::string>> files = {
      {"app/pages/a.cpp", {"app/pockets/b.h", "model/records.h"}},
      {"app/pockets/c.cpp", {"app/pages/d.h"}},
      {"neural/n.cpp", {"simulation/s.h"}},
      {"simulation/t.cpp", {"neural/m.h"}},
      {"platform/vcl/v.cpp", {"platform/text/t.h"}},
  };
  EXPECT_EQ(FindCircle(files), "");
  EXPECT_EQ(FindCircle(FolderGraph(files, {"app/"})), "app/pages -> app/pockets -> app/pages");
  EXPECT_EQ(FindCircle(FolderGraph(files, {"simulation/", "neural/", "cnc/"})),
            "neural -> simulation -> neural");
  EXPECT_EQ(FindCircle(FolderGraph(files, {"platform/"})), "");
}

// The check itself: a wrong-way include of each kind is caught, with file and line.
TEST_F(LayersTest, CatchesWrongWayIncludes) {
  struct Case {
    const char* file;
    const char* text;
    const char* expected;  // part of the message, or "" when the include is fine
  } cases[] = {
      {"simulation/emulation.cpp", "#include \"app/window/form1.h\"\n",
       "simulation/emulation.cpp:1: \"app/window/form1.h\" points from engines to app"},
      {"neural/neural_planner.cpp", "\n#include <QImage>\n",
       "neural/neural_planner.cpp:2: Qt header <QImage> in layer engines"},
      {"model/records.cpp", "#include \"platform/vcl/edits.h\"\n", "points from model to platform"},
      {"cnc/cnc_reader.cpp", "#include \"platform/vcl/edits.h\"\n", "points from engines"},
      {"app/window/form1.cpp", "#include \"app/qt/window_view.h\"\n", "points from app to app/qt"},
      {"app/pockets/pocket_tree.cpp", "#include \"app/pages/result_browser.h\"\n",
       "app/pockets/pocket_tree.cpp:1: \"app/pages/result_browser.h\" points up from app/pockets "
       "to "
       "app/pages"},
      {"app/controls/tree_icons.cpp", "#include \"app/workbench.h\"\n",
       "up from app/controls to app"},
      {"app/workbench.cpp", "#include \"app/plots/chart_fit.h\"\n", ""},
      {"tools/wbtool/main.cpp", "#include \"app/window/form1.h\"\n", "points from tools to app"},
      {"tools/wbtool/main.cpp", "#include <QString>\n", "Qt header <QString> in layer tools"},
      {"tools/wbtool/cmd_emulate.cpp", "#include \"simulation/emulation.h\"\n", ""},
      {"app/window/form1.cpp", "#include \"platform/qtview/form_view.h\"\n", "from app to"},
      {"platform/vcl/edits.cpp", "#include \"model/records.h\"\n", "from platform to model"},
      {"platform/vcl/edits.cpp", "#include \"platform/qtview/form_view.h\"\n", "from platform"},
      {"launcher/main.cpp", "#include \"app/workbench.h\"\n", "from launcher to app"},
      // The hosts take three headers of the Qt views, and no other.
      {"launcher/main.cpp", "#include \"platform/qtview/has_display.h\"\n", ""},
      {"nxhost/main.cpp", "#include \"platform/qtview/quiet_notes.h\"\n", ""},
      {"nxhost/main.cpp", "#include \"platform/qtview/form_view.h\"\n", "from nxhost to platform"},
      {"launcher/main.cpp", "#include \"platform/qtview/mirror.h\"\n", "from launcher to platform"},
      {"api/workbench_api.h", "#include \"model/records.h\"\n", "from api to model"},
      {"app/qt/window_view.cpp", "#include \"app/window/form1.h\"\n#include <QWidget>\n", ""},
      {"app/pipeline/calculation_pipeline.cpp", "#include \"simulation/emulation.h\"\n", ""},
      {"simulation/emulation.cpp", "#include \"model/records.h\"\n#include <vector>\n", ""},
      {"plugin/calc_pocket.cpp", "#include \"model/records.h\"\n", ""},
      // A folder nested in one of app/'s stands where its parent stands.
      {"app/pockets/intake/new_pocket.cpp", "#include \"app/pages/result_browser.h\"\n",
       "app/pockets/intake/new_pocket.cpp:1: \"app/pages/result_browser.h\" points up from "
       "app/pockets/intake to app/pages"},
      {"app/plots/x/y/z.cpp", "#include \"app/workbench.h\"\n", "points up from app/plots/x/y"},
      {"app/pages/x/view.cpp", "#include \"app/pockets/pocket_tree.h\"\n", ""},
      {"app/pages/x/view.cpp", "#include \"app/pages/result_browser.h\"\n", ""},
      {"app/pages_extra/view.cpp", "#include \"app/pages/result_browser.h\"\n", ""},
      {"app/qt/x/view.cpp", "#include \"app/workbench.h\"\n", ""},
  };
  for (const Case& c : cases) {
    const auto found = Check(c.file, c.text);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(found.empty()) << c.file << ": " << (found.empty() ? "" : found[0]);
    } else {
      ASSERT_EQ(found.size(), 1u) << c.file << " " << c.text;
      EXPECT_NE(found[0].find(c.expected), std::string::npos) << found[0];
    }
  }
}

// A file's place in app/'s order goes by the folders that hold it, never by its folder alone.
TEST(LayerAppOrder, NestedFoldersStandWhereTheirParentsStand) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"app/pages/result_browser.cpp", "app/pages"},
      {"app/pages/x/view.cpp", "app/pages"},
      {"app/pockets/a/b/c.h", "app/pockets"},
      {"app/workbench.cpp", "app"},
      {"app/pages_extra/view.cpp", "app"},  // a folder not in the order: with app/, at the top
      {"app/qt/window_view.cpp", std::nullopt},
      {"app/qt/x/view.cpp", std::nullopt},
      {"model/records.h", std::nullopt},
      {"apps/x.cpp", std::nullopt},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(AppFolder(path), folder) << path;
}

TEST(LayerCircles, FindsACircleAndNamesIt) {
  EXPECT_EQ(FindCircle({{"a.h", {"b.h"}}, {"b.h", {"c.h"}}, {"c.h", {"a.h"}}}),
            "a.h -> b.h -> c.h -> a.h");
  EXPECT_EQ(FindCircle({{"a.h", {"b.h", "c.h"}}, {"b.h", {"c.h"}}}), "");
}

}  // namespace
