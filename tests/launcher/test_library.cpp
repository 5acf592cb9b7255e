/*
 * Checks the workbench library from the outside. nm's list of the library's defined dynamic
 * symbols must equal kExports exactly, so an added or a lost export fails the test. The library is
 * then loaded with dlopen, and its host functions are called through pointers found with dlsym.
 * GetEpsilon must stay at 0.1 until ShowForm has made a window, and only then does SetUnits change
 * it. UnloadWorkbench writes a settings file named after the module path that ShowForm was given.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kExports = {
    "SetUnits",      "GetEpsilon",     "AddCircleMotion", "AddLineMotion",  "GoToForm",
    "AddFloorCurve", "DestroyPockets", "SetActivePage",   "SetFormCaption", "AddPocket",
    "AddCallBack",   "AddLogString",   "ResizeForm",      "ShowForm",       "UnloadWorkbench"};

TEST(Library, ShowsTheHostFunctionsAndNothingElse) {
  FILE* pipe = popen("nm -D --defined-only " CAVITORD_PATH, "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[4096];
  // Each nm line is split into address, type and name; a line with fewer fields leaves name empty
  // and is skipped.
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream in(line);
    std::string address, type, name;
    in >> address >> type >> name;
    if (!name.empty()) names.insert(name);
  }
  // pclose returns nm's exit status, so a failed nm fails the test instead of leaving a short
  // list.
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(names, kExports);
}

template <class F>
F Bind(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  EXPECT_NE(symbol, nullptr) << name;
  // A missing symbol is recorded as a failure, but the null pointer is still returned.
  return reinterpret_cast<F>(symbol);
}

int32_t FailingPath(void*, int32_t) { return -1; }

TEST(Library, HostCallsBeforeAndAfterShowForm) {
  void* lib = dlopen(CAVITORD_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto getEpsilon = Bind<double (*)()>(lib, "GetEpsilon");
  auto addCallBack = Bind<int32_t (*)(void*, int32_t)>(lib, "AddCallBack");
  auto setUnits = Bind<void (*)(int32_t)>(lib, "SetUnits");
  auto showForm = Bind<void (*)(void*, const char*, const char*)>(lib, "ShowForm");
  auto unload = Bind<int32_t (*)(int32_t)>(lib, "UnloadWorkbench");

  EXPECT_EQ(getEpsilon(), 0.1);
  EXPECT_EQ(addCallBack(reinterpret_cast<void*>(&FailingPath), 1), 1);
  EXPECT_EQ(addCallBack(reinterpret_cast<void*>(&FailingPath), 3), 0);
  setUnits(2);  // no window yet: nothing
  EXPECT_EQ(getEpsilon(), 0.1);

  const testutil::ScratchDir folder("wb_library");
  const std::string module = (folder / "libCavitor.so").string();
  // The module path decides where the settings go: libCavitor.so in the scratch folder gives
  // libCavitor.ini there.
  showForm(nullptr, module.c_str(), nullptr);
  EXPECT_EQ(getEpsilon(), 0.1);
  setUnits(2);
  // With a window present, SetUnits(2) divides the tolerance by 25.4: 0.1 becomes about 0.003937.
  EXPECT_DOUBLE_EQ(getEpsilon(), 0.1 / 25.4);
  EXPECT_EQ(unload(0), 1);
  std::ifstream ini(folder / "libCavitor.ini");
  std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ErrorOfApproximation="), std::string::npos);
  EXPECT_EQ(unload(0), 1);  // nothing left
  dlclose(lib);
}

}  // namespace
