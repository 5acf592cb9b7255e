/*
 * Builds the workbench library path and checks it against the system path limit.
 */
#include "plugin/workbench_path.h"

#include <limits.h>

namespace plugin {

std::string WorkbenchPathOf(std::string_view ownPath, std::string_view suffix) {
  const std::size_t slash = ownPath.rfind('/');
  const std::size_t filePart = slash == std::string_view::npos ? 0 : slash + 1;
  // Searching only after the last slash ignores dots in directory names; with no dot the whole
  // path is kept.
  const std::size_t dot = ownPath.find('.', filePart);
  std::string path(ownPath.substr(0, dot));
  path += suffix;
  path += ".so";
  return path;
}

bool PathFits(std::string_view path) { return path.size() < PATH_MAX; }

}  // namespace plugin
