// Finds and loads the native host's module. Its undefined symbols (the
// program's own) are resolved against the program at load time, so a
// module of another build fails here, with the loader's text, and not
// later in the middle of a call.
#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

#include "qvl/app/host/gtk_host.hpp"
#include "qvl/app/host/native_host.hpp"
#include "qvl/app/host/timing_log.hpp"

namespace qvl::app::host {

std::vector<std::filesystem::path> native_host_module_paths(const std::filesystem::path& program) {
  // The module's name and the folder of an installation (from the
  // program's own folder) are the build's.
  const std::filesystem::path folder = program.parent_path();
  return {folder / QVL_NATIVE_HOST_MODULE,
          (folder / QVL_NATIVE_HOST_INSTALL_DIR / QVL_NATIVE_HOST_MODULE).lexically_normal()};
}

bool display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

std::expected<std::unique_ptr<NativeHost>, std::string> open_native_host(const GtkHostOptions& options,
                                                                         WebHostHandlers handlers,
                                                                         commands::WorkerPool& pool) {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("Could not find the native host: " + error.message());
  std::string failure = "Could not find the native host " + std::string(QVL_NATIVE_HOST_MODULE);
  for (const auto& path : native_host_module_paths(program)) {
    if (!std::filesystem::exists(path, error)) continue;
    // Kept loaded for the rest of the process: the toolkit's libraries do
    // not survive being unloaded.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      failure = "Could not load the native host: " + std::string(::dlerror());
      continue;
    }
    note_timing("native host module loaded");
    auto* open = reinterpret_cast<OpenNativeHost>(::dlsym(module, "quorvel_open_native_host"));
    if (open == nullptr) return std::unexpected("Could not load the native host: " + std::string(::dlerror()));
    return open(options, std::move(handlers), pool);
  }
  return std::unexpected(failure);
}

}  // namespace qvl::app::host
