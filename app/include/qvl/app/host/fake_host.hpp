// A host for tests: windows are entries in a table, events are recorded,
// and the desktop services answer what the test set up.
#pragma once

#include <map>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "qvl/app/host/dialogs.hpp"
#include "qvl/app/host/host.hpp"

namespace qvl::app::host {

//! One event as a window would have received it.
struct RecordedEvent {
  std::string window;   //!< the receiving window; "*" for an event sent to every window
  std::string event;    //!< the event's name
  std::string payload;  //!< compact JSON

  bool operator==(const RecordedEvent&) const = default;
};

//! One run of work shown with its progress.
struct ShownProgress {
  std::string window;              //!< the window it was shown for
  std::string title;               //!< its title
  std::vector<std::string> steps;  //!< each step as it began, in order
};

class FakeHost final : public Host {
 public:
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
  //! Runs `work` at once, recording its steps.
  void run_showing_progress(std::string_view label, std::string_view title,
                            const std::function<void(const ProgressReport&)>& work) override;
  //! The scripted dialogs; tests queue their answers.
  ScriptedDialogs& dialogs() override { return dialogs_; }

  //! Opens a window directly, as the start-up would.
  void add_window(std::string label, std::string title = "Quorvel");
  //! The events sent so far, then forgets them.
  std::vector<RecordedEvent> take_events();
  //! The addresses given to open_url, and the paths given to reveal_path.
  std::vector<std::string> opened() const;
  //! The windows close_window was asked to close.
  std::vector<std::string> closed() const;
  //! The runs shown with their progress so far, in order.
  std::vector<ShownProgress> shown_progress() const;
  //! Makes create_window fail with this text (empty: succeed).
  void fail_create_window(std::string text);

 private:
  struct Window {
    std::string title;  //!< present title
    WindowFlags flags;  //!< frame state
  };
  mutable std::mutex mutex_;                            //!< guards everything below
  std::map<std::string, Window, std::less<>> windows_;  //!< open windows by label
  std::vector<RecordedEvent> events_;                   //!< events in sending order
  std::vector<std::string> opened_;                     //!< addresses and paths handed to the desktop
  std::vector<std::string> closed_;                     //!< close requests in order
  std::vector<ShownProgress> progress_;                 //!< runs shown with their progress
  std::string create_failure_;                          //!< create_window's failure text, if any
  ScriptedDialogs dialogs_;                             //!< answers queued by the test
};

}  // namespace qvl::app::host
