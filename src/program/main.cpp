// measdemo: the teaching demonstration on the statistics of measurement. The native entry point:
// it installs the handlers before anything else runs, and tells the run how this executable
// reaches a window. Each executable of the program compiles it with the place of its window:
// MEASDEMO_WINDOW_MODULE, the module it loads, or (linked statically, it cannot load one)
// MEASDEMO_WINDOW_TWIN, the twin it hands window runs over to; both relative to its folder.
#include "program/run.h"

#if defined(MEASDEMO_WINDOW_MODULE)
#include "backends/window/window_loader.h"
#endif

namespace {

// The handlers go in before anything else of the program runs, even the constructors of its
// static objects (a signal or a failed allocation may come in those too): the dynamic loader
// calls the functions of .preinit_array first.
void InstallHandlersFirst(int, char**, char**) {
  program::InstallHandlers();
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const install_handlers_first)(
    int, char**, char**) = InstallHandlersFirst;

#if defined(MEASDEMO_WINDOW_MODULE)
std::unique_ptr<devices::Backend> LoadWindow(const backends::TWindowOptions& options,
                                             std::string& error) {
  return backends::LoadWindowBackend(options, MEASDEMO_WINDOW_MODULE, error);
}
constexpr program::TWindowAccess kWindow{.Load = LoadWindow};
#else
constexpr program::TWindowAccess kWindow{.Twin = MEASDEMO_WINDOW_TWIN};
#endif

}  // namespace

int main(int argc, char** argv) {
  return program::Main(argc, argv, kWindow);
}
