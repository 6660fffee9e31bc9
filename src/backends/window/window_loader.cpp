/*
 * Turns a usable window system into a backend: the driver is chosen first, then the module is
 * opened, checked and asked for the object. The first step that fails ends the load with nullptr.
 */
#include "backends/window/window_loader.h"

#include <dlfcn.h>

#include <filesystem>

#include "backends/window/beside_program.h"
#include "backends/window/window_system.h"
#include "files/quote.h"

namespace backends {

namespace {

std::string DlError() {
  const char* text = dlerror();
  return files::Quoted(text != nullptr ? text : "unknown error");
}

}  // namespace

std::unique_ptr<devices::Backend> LoadWindowBackend(TWindowOptions options, std::string_view module,
                                                    std::string& error) {
  // Can take about two seconds when a Wayland compositor is slow to answer. The driver goes into
  // this function's own copy, which the factory reads below.
  options.VideoDriver = UsableWindowSystem(ProcessWindowEnvironment());
  if (options.VideoDriver == nullptr) return nullptr;
  const std::filesystem::path path = BesideProgram(module, error);
  if (path.empty()) return nullptr;
  // The module stays loaded until the program ends: the backend's code lives in it.
  void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (loaded == nullptr) {
    error = "cannot load the window module: " + DlError();
    return nullptr;
  }
  const auto version =
      reinterpret_cast<TWindowAbiVersionQuery>(dlsym(loaded, kWindowAbiVersionSymbol));
  const auto factory =
      reinterpret_cast<TWindowBackendFactory>(dlsym(loaded, kWindowBackendFactory));
  // The version is compared before the factory runs, because both sides must agree on the layout
  // of `options`.
  if (version == nullptr || factory == nullptr || version() != kWindowAbiVersion) {
    error =
        "the window module " + files::Quoted(path.string()) + " does not belong to this program";
    dlclose(loaded);
    return nullptr;
  }
  std::unique_ptr<devices::Backend> backend(factory(&options));
  // The module's factory turns an exception into a null pointer, which is reported here.
  if (!backend) error = "the window module could not set up its backend";
  return backend;
}

}  // namespace backends
