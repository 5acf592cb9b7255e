#pragma once
// The screenshot run of the launcher: waits until the workbench window is shown and laid
// out, saves it as PNG, then closes the launcher as the user would. Nobody is there to read
// a box: each is closed, and an error box fails the run.

#include <functional>
#include <string>

namespace launcher {

class LauncherWindow;

// `failed` is called for each thing that went wrong while the program runs: the picture not
// saved, an error box (a results file that could not be read, a settings file that could not
// be written at close). The program is closed either way.
void TakeScreenshot(LauncherWindow& launcher, const std::string& fileName,
                    std::function<void()> failed);

}  // namespace launcher
