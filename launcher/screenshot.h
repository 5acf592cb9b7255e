#pragma once
// The screenshot run of the launcher: waits until the workbench window is shown and laid
// out, saves it as PNG, then closes the launcher as the user would.

#include <functional>
#include <string>

namespace launcher {

class LauncherWindow;

// `done` gets 0 when the picture was saved, 1 otherwise; the program is closed either way.
void TakeScreenshot(LauncherWindow& launcher, const std::string& fileName,
                    std::function<void(int)> done);

}  // namespace launcher
