// The one update flow of the process: ask the update server for a newer
// release, tell the user in "Software Update" dialogs, and, when the user
// accepts, download it while every window shows the progress, verify it,
// hand it to the desktop's package installer and end the program. At most
// one flow runs at a time (`update_check_running`); a second interactive
// start only reveals the running download, a second background start ends
// at once.
//
// The flow runs on a worker thread and waits for each dialog there, so no
// window waits for the user.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/dialogs.hpp"
#include "qvl/app/updates/updater.hpp"

namespace qvl::app::updates {

//! What the flow works with besides the application: the updater's
//! settings and what it does at the edges. The program sets it once at
//! start from the build settings; tests give loopback addresses, a key of
//! their own and a fake installer.
struct UpdateEnvironment {
  UpdaterSettings updater;                                   //!< endpoint, key, running version, time limits
  InstallerLauncher launcher = open_with_desktop_installer;  //!< hands the verified file on
  std::function<void()> end_program;                         //!< leaves the event loop once the installer started
  std::chrono::milliseconds background_wait{5'000};          //!< before a background check
  std::function<void(std::function<void()>)> start_task;     //!< runs a background start; default: its own thread
};

//! The environment built from the build's service settings.
UpdateEnvironment default_update_environment();
//! Replaces the process's environment (at start, or by a test).
void set_update_environment(UpdateEnvironment environment);
//! A copy of the process's environment.
UpdateEnvironment update_environment();

//! Whether a flow is running.
bool update_check_running();

//! Whether the environment has the update service: an endpoint and a key.
//! Without it there is no question at start, no background check and no
//! menu item, since every check could only fail for want of the key.
bool update_service_available();

//! The update question: "Quorvel {new} is available. You have {current}.",
//! the trimmed notes (at most 600 characters, then "…") when not empty, and
//! "Quorvel will restart to finish the update. Your trees are saved.",
//! paragraphs separated by two line feeds.
std::string update_available_message(std::string_view current, std::string_view new_version,
                                     const std::optional<std::string>& notes);

//! A "Software Update" message with one OK button; a failure to show it is
//! ignored.
void show_update_message(host::Host& host, std::string text, host::MessageKind kind);
//! The update question with "Install and Restart" and "Later"; true only
//! for "Install and Restart" (a failure counts as "Later").
bool ask_install_update(host::Host& host, std::string text);

//! When a progress record is stored: sends "update-progress-reveal" with it
//! to every window and brings the menu target window forward.
void reveal_update_progress(const commands::AppHandle& app);

//! The flow (see the file comment). Returns when it has ended; after a
//! successful hand-over to the installer it has asked the program to end.
void run_update_check(const commands::AppHandle& app, bool interactive);

//! Starts a task that waits the background wait, then runs the flow with
//! interactive false; returns at once. Starts nothing without the update
//! service.
void start_background_update_check(const commands::AppHandle& app);

}  // namespace qvl::app::updates
