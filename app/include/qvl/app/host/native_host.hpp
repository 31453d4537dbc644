// The native host as the program sees it: GTK and WebKit live in a module
// of their own (quorvel-gtk.so), loaded only when the program opens native
// windows, so that the self-check, the browser mode and --help start
// without the dynamic loader resolving the toolkit's hundreds of shared
// libraries. The program reaches the host through these virtual calls and
// the module's one entry point; nothing of the toolkit is linked into it.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "qvl/app/host/glib_main_thread.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/host/web_host.hpp"

namespace qvl::app::commands {
class WorkerPool;
}

namespace qvl::app::host {

struct GtkHostOptions;

class NativeHost : public Host {
 public:
  //! The program's main thread.
  virtual GlibMainThread& main_thread() = 0;
  //! When another run of the program holds the application identifier,
  //! hands it `paths` and answers true: this run has nothing more to do.
  [[nodiscard]] virtual bool hand_over(std::span<const std::string> paths) = 0;
  //! Queues `task` on the main thread as a call of window `label` that
  //! changes things.
  virtual void post_window_task(std::string_view label, std::function<void()> task) = 0;
  //! Refuses the calls still waiting for their turn; once the main loop has
  //! returned.
  virtual void refuse_waiting_calls() = 0;
  //! Refuses the calls still waiting and closes every window.
  virtual void stop() = 0;
};

//! The signature of the module's entry point, `quorvel_open_native_host`:
//! GtkHost::open.
using OpenNativeHost = std::expected<std::unique_ptr<NativeHost>, std::string> (*)(const GtkHostOptions& options,
                                                                                   WebHostHandlers handlers,
                                                                                   commands::WorkerPool& pool);

//! Loads the native host's module and opens the host through it. Fails with
//! the loader's text when the module is missing or does not load, and with
//! "Could not open the display {name}" (WAYLAND_DISPLAY, else DISPLAY) when
//! GTK cannot start.
[[nodiscard]] std::expected<std::unique_ptr<NativeHost>, std::string> open_native_host(const GtkHostOptions& options,
                                                                                       WebHostHandlers handlers,
                                                                                       commands::WorkerPool& pool);

//! Where the module is looked for, first to last: beside the program (the
//! build tree) and in the program's library folder of an installation.
std::vector<std::filesystem::path> native_host_module_paths(const std::filesystem::path& program);

//! Whether a desktop is there to show native windows on: DISPLAY or
//! WAYLAND_DISPLAY is set and not empty.
bool display_available();

}  // namespace qvl::app::host
