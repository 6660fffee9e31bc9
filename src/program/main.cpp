// measdemo: the teaching demonstration on the statistics of measurement. The native entry point:
// it installs the handlers before anything else runs, and tells the run how this executable
// reaches a window and where its companion files lie. Each executable of the program compiles it
// with these places, relative to its folder: MEASDEMO_WINDOW_MODULE, the module it loads, or
// (linked statically, it cannot load one) MEASDEMO_WINDOW_TWIN, the twin it hands window runs
// over to; and MEASDEMO_COMPANION_MODULE and MEASDEMO_COMPANION_PROGRAM, the module and the
// program's other build (empty: none).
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
constexpr program::TExecutable kExecutable{
    .Load = LoadWindow, .Companions = {MEASDEMO_COMPANION_MODULE, MEASDEMO_COMPANION_PROGRAM}};
#else
constexpr program::TExecutable kExecutable{
    .Twin = MEASDEMO_WINDOW_TWIN,
    .Companions = {MEASDEMO_COMPANION_MODULE, MEASDEMO_COMPANION_PROGRAM}};
#endif

}  // namespace

int main(int argc, char** argv) {
  return program::Main(argc, argv, kExecutable);
}
