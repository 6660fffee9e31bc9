// measdemo: the teaching demonstration on the statistics of measurement.
#include "program/run.h"

namespace {

// The handlers go in before anything else of the program runs, even the constructors of its
// static objects (a signal or a failed allocation may come in those too): the dynamic loader
// calls the functions of .preinit_array first.
void InstallHandlersFirst(int, char**, char**) {
  program::InstallHandlers();
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const install_handlers_first)(
    int, char**, char**) = InstallHandlersFirst;

}  // namespace

int main(int argc, char** argv) {
  return program::Main(argc, argv);
}
