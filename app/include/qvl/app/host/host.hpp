// The platform layer as the rest of the application sees it: windows known
// by their labels, events sent to windows, and the desktop services a
// command may ask for. The web host (a loopback server and the system
// browser), the fake host of the tests and, later, a native host implement
// it; nothing above this layer knows which one runs.
//
// Every member may be called from any thread. Failures the caller cannot act
// on (an event to a window that has just gone) are swallowed by the host.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::app::host {

class DialogService;

//! A new window's page and size hints (hosts that cannot size windows
//! ignore the hints).
struct WindowRequest {
  std::string label;     //!< "main" or "tree-N", chosen by the shell
  std::string title;     //!< the first title
  int width = 1440;      //!< inner width in pixels
  int height = 900;      //!< inner height in pixels
  int min_width = 1024;  //!< smallest inner width
  int min_height = 640;  //!< smallest inner height
};

//! What a window's frame can tell about itself.
struct WindowFlags {
  bool focused = false;    //!< it has the keyboard focus
  bool maximized = false;  //!< it fills the screen
  bool minimized = false;  //!< it is iconified
};

//! Hears how far a long piece of work has come: the step it is in and the
//! done part of that step, from 0 to 1. May be called from any thread.
using ProgressReport = std::function<void(std::string_view step, double done)>;

//! How long a piece of work runs before its progress is shown: work that
//! ends sooner is never mentioned.
inline constexpr std::chrono::milliseconds progress_delay{500};

class Host {
 public:
  virtual ~Host() = default;

  //! Sends an event with a compact JSON payload to every window; each page
  //! decides from the payload whether it concerns it.
  virtual void emit_all(std::string_view event, std::string_view payload) = 0;
  //! Sends an event to one window; nothing happens when it is not open.
  virtual void emit_to(std::string_view label, std::string_view event, std::string_view payload) = 0;

  //! Opens a window; fails with the platform's text.
  [[nodiscard]] virtual std::expected<void, std::string> create_window(const WindowRequest& request) = 0;
  //! Every open window's label, in no particular order.
  virtual std::vector<std::string> window_labels() = 0;
  //! Whether a window of that label is open.
  virtual bool has_window(std::string_view label) = 0;
  //! The window's title; none when it is not open.
  virtual std::optional<std::string> window_title(std::string_view label) = 0;
  //! Sets the window's title; false when it is not open.
  virtual bool set_window_title(std::string_view label, std::string_view title) = 0;
  //! The window's frame state; none when it is not open.
  virtual std::optional<WindowFlags> window_flags(std::string_view label) = 0;
  //! Gives the window the focus (unminimising it); false when not open.
  virtual bool focus_window(std::string_view label) = 0;
  //! Maximises or restores the window; false when not open.
  virtual bool set_maximized(std::string_view label, bool maximized) = 0;
  //! Minimises or restores the window; false when not open.
  virtual bool set_minimized(std::string_view label, bool minimized) = 0;
  //! Asks the window to close, as its close button would; the shell hears
  //! of it through the host's closed-window callback.
  virtual bool close_window(std::string_view label) = 0;

  //! Opens an http(s) address in the user's browser; fails with the text of
  //! the program that was to open it. The caller has checked the address.
  [[nodiscard]] virtual std::expected<void, std::string> open_url(std::string_view url) = 0;
  //! Shows an existing file in the desktop's file manager; fails with the
  //! platform's text.
  [[nodiscard]] virtual std::expected<void, std::string> reveal_path(std::string_view path) = 0;
  //! The file, folder and message dialogs. Each dialog waits for the user,
  //! so only a blocking worker may show one.
  virtual DialogService& dialogs() = 0;
  //! Runs `work` while the caller waits, and lets the user follow it once it
  //! has run for `progress_delay`, in a window titled `title` with the step
  //! and a bar, transient for window `label` (for another of the program's
  //! windows when that one is gone). The native host, called on its main
  //! thread, runs `work` on a thread of its own and keeps its windows drawn
  //! meanwhile, running no other task of the main thread; called on another
  //! thread, it runs `work` there and has the main thread show the window
  //! without ever waiting for it, so the main thread may be waiting for that
  //! work. The web host writes a line to standard error for each step.
  //! Elsewhere the work just runs.
  virtual void run_showing_progress(std::string_view label, std::string_view title,
                                    const std::function<void(const ProgressReport&)>& work) {
    (void)label;
    (void)title;
    work([](std::string_view, double) {});
  }
};

}  // namespace qvl::app::host
