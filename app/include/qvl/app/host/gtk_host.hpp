// The native host: the platform layer as GTK 4 windows, each holding one
// WebKit web view that shows the embedded front end through the program's
// own scheme, "quorvel://localhost/index.html". A page's requests reach the
// native bridge (native_bridge.hpp) tagged with its own window's label;
// events are evaluated into the pages of the windows they are for. Nothing
// listens on a socket: only the program's own web views reach the bridge,
// and a view never leaves the program's origin.
//
// The views share one WebKit data folder, so what the pages keep in local
// storage lasts from run to run. Files dropped on a window reach its page as
// the events "drag-enter", "drag-over", "drag-drop" and "drag-leave", each
// with {paths}. The dialogs are GTK's (through the desktop portal where
// there is one).
//
// With an application identifier the program is one GTK application per
// user session: a later start hands its tree files to the run that holds
// the identifier on the session bus and ends; every window carries the
// identifier as its class (docks match it to the desktop entry), and the
// application's "quit" action (Ctrl+Q) ends the main loop, so the close
// steps run for every window.
//
// Ctrl+plus, Ctrl+minus and Ctrl+0 zoom every window's page (page_zoom.hpp);
// the level is kept in the data folder's "zoom-level" for the next run.
//
// Every GTK and WebKit call runs on the main thread (glib_main_thread.hpp);
// the Host members may be called from any thread and hand their work to it.
// A window's label, title and frame state are mirrored under a lock for the
// callers on other threads.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/app/host/dialogs.hpp"
#include "qvl/app/host/glib_main_thread.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/host/native_bridge.hpp"
#include "qvl/app/host/native_host.hpp"
#include "qvl/app/host/page_zoom.hpp"
#include "qvl/app/host/web_host.hpp"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace qvl::app::host {

//! How the native host starts.
struct GtkHostOptions {
  std::filesystem::path data_folder;       //!< the web views' storage (local storage, caches)
  std::shared_ptr<DialogService> dialogs;  //!< none: make_native_dialog_service()
  //! The identifier the program registers under on the session bus; empty:
  //! no registration (a host of the tests').
  std::string application_id;
  std::string application_name;  //!< the program's name for the desktop ("Quorvel")
};

class GtkHost final : public NativeHost {
 public:
  //! Connects to the display and prepares the web views' context, on the
  //! thread that is to be the main thread. Fails with "Could not open the
  //! display {name}" when GTK cannot start. The pages' calls run on `pool`, which
  //! outlives the host.
  [[nodiscard]] static std::expected<std::unique_ptr<GtkHost>, std::string> open(GtkHostOptions options,
                                                                                 WebHostHandlers handlers,
                                                                                 commands::WorkerPool& pool);
  ~GtkHost() override;
  GtkHost(const GtkHost&) = delete;
  GtkHost& operator=(const GtkHost&) = delete;

  //! The program's main thread.
  GlibMainThread& main_thread() override { return main_thread_; }
  //! When another run of the program holds the application identifier,
  //! hands it `paths` (the tree files this start was given; none: it brings
  //! a window forward) and answers true: this run has nothing more to do.
  [[nodiscard]] bool hand_over(std::span<const std::string> paths) override;
  //! Queues `task` on the main thread as a call of window `label` that
  //! changes things (the start-up's opening of the tree in "main").
  void post_window_task(std::string_view label, std::function<void()> task) override;
  //! Refuses the calls still waiting for their turn, which would otherwise
  //! hold workers of the pool while it shuts down; once the main loop has
  //! returned. Safe to call twice.
  void refuse_waiting_calls() override;
  //! Refuses the calls still waiting and closes every window; on the main
  //! thread, once its loop has returned. Safe to call twice.
  void stop() override;

  //! The window of a label; none when it is not open. Main thread only
  //! (the tests look at the real windows through it).
  GtkWindow* native_window(std::string_view label);
  //! The web view of a window; none when it is not open. Main thread only.
  WebKitWebView* web_view(std::string_view label);

  void emit_all(std::string_view event, std::string_view payload) override;
  void emit_to(std::string_view label, std::string_view event, std::string_view payload) override;
  [[nodiscard]] std::expected<void, std::string> create_window(const WindowRequest& request) override;
  std::vector<std::string> window_labels() override;
  bool has_window(std::string_view label) override;
  std::optional<std::string> window_title(std::string_view label) override;
  bool set_window_title(std::string_view label, std::string_view title) override;
  std::optional<WindowFlags> window_flags(std::string_view label) override;
  bool focus_window(std::string_view label) override;
  bool set_maximized(std::string_view label, bool maximized) override;
  bool set_minimized(std::string_view label, bool minimized) override;
  bool close_window(std::string_view label) override;
  [[nodiscard]] std::expected<void, std::string> open_url(std::string_view url) override;
  [[nodiscard]] std::expected<void, std::string> reveal_path(std::string_view path) override;
  DialogService& dialogs() override { return *dialogs_; }
  //! Shows the work's progress window, transient for window `label`, once
  //! it has run for `progress_delay`: on the main thread the work runs
  //! beside the main loop; on another thread it runs there.
  void run_showing_progress(std::string_view label, std::string_view title,
                            const std::function<void(const ProgressReport&)>& work) override;

 private:
  struct Window;
  class Glue;
  friend class Glue;

  GtkHost(GtkHostOptions options, WebHostHandlers handlers, commands::WorkerPool& pool);
  // Registers the program on the session bus under its identifier.
  void register_application();
  // Makes the window and its view; on the main thread.
  void open_window(const WindowRequest& request);
  // Runs `change` on the window's mirrored state; false when it is not open.
  bool change_window(std::string_view label, const std::function<void(WindowFlags&)>& change);
  // The window a progress window is transient for: window `label` when it
  // is open, else any of the program's windows, else none. Main thread only.
  GtkWindow* progress_parent(std::string_view label);
  // Runs `task` on the main thread: at once when called there, else queued.
  void on_main(std::function<void()> task);
  // A window is gone: forgets it and tells the program, on the main thread.
  void window_destroyed(const std::string& label);
  // Zooms every page by `step` and keeps the level; on the main thread.
  void zoom_pages(ZoomStep step);

  GtkHostOptions options_;                                               //!< as started
  WebHostHandlers handlers_;                                             //!< the program's side
  GlibMainThread main_thread_;                                           //!< runs GTK and the commands
  std::shared_ptr<DialogService> dialogs_;                               //!< file and message dialogs
  NativeBridge bridge_;                                                  //!< the pages' requests
  GtkApplication* application_ = nullptr;                                //!< registered on the session bus, or none
  WebKitWebContext* context_ = nullptr;                                  //!< serves the program's scheme to every view
  WebKitNetworkSession* session_ = nullptr;                              //!< the views' storage
  mutable std::mutex mutex_;                                             //!< guards windows_
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;  //!< open windows by label
  std::vector<std::unique_ptr<Window>> destroyed_;                       //!< windows gone, main thread only
  bool stopped_ = false;                                                 //!< stop has run
  double zoom_level_ = 1.0;                                              //!< every page's zoom, main thread only
};

//! GTK's dialogs, or the scripted ones when QUORVEL_SCRIPTED_DIALOGS names
//! a file of answers. Dialogs are shown on `main_thread`; the worker that
//! asked waits for the answer.
std::unique_ptr<DialogService> make_native_dialog_service(GlibMainThread& main_thread);

}  // namespace qvl::app::host
