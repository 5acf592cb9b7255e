#pragma once
// Where the plug-in looks for the workbench library: its own full path with the file name
// cut at its first "." and the suffix and ".so" appended (/x/a.b.so -> /x/ad.so).

#include <string>
#include <string_view>

namespace plugin {

std::string WorkbenchPathOf(std::string_view ownPath, std::string_view suffix);

// Whether the system can take the path whole (PATH_MAX with its terminating zero).
bool PathFits(std::string_view path);

}  // namespace plugin
