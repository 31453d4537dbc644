// The files a later start of the program hands over: trees opened as the
// open rules of the shell have it (a tree has one set of windows, so one
// that is open already is shown, not opened again), a GEDCOM file in the
// import.
#include "qvl/app/shell/handed_over_trees.hpp"

#include <iostream>

#include "qvl/app/commands/windows/open_window_commands.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/menu_events.hpp"
#include "qvl/app/shell/startup.hpp"
#include "qvl/app/shell/windows.hpp"

namespace qvl::app {

namespace {

// A tree that could not be opened is said in the window that comes forward,
// as a start-up tree's failure is: the page asks for the message when told.
void report_open_failure(const commands::AppHandle& app, const std::string& path, const std::string& error) {
  const std::string message = "Could not open " + path + ": " + error;
  std::cerr << message << '\n';
  {
    auto kept = app.state.startup_error.lock();
    if (kept.poisoned()) return;
    *kept = message;
  }
  if (auto target = menu_target_window(app)) {
    (void)app.host.focus_window(*target);
    app.host.emit_to(*target, "open-error", "null");
  } else {
    (void)open_empty_window(app);
  }
}

// A GEDCOM file opens the import in the window that comes forward, which
// asks for the file when told, as a first window asks at its start; a new
// empty window when none is open asks as it starts.
void open_import(const commands::AppHandle& app, const std::string& path) {
  {
    auto kept = app.state.startup_import.lock();
    if (kept.poisoned()) return;
    *kept = path;
  }
  if (auto target = menu_target_window(app)) {
    (void)app.host.focus_window(*target);
    app.host.emit_to(*target, "open-import", "null");
  } else if (auto opened = open_empty_window(app); !opened) {
    std::cerr << opened.error() << '\n';
  }
}

}  // namespace

void open_handed_over_trees(const commands::AppHandle& app, std::span<const std::string> paths) {
  if (paths.empty()) {
    if (auto target = menu_target_window(app)) {
      (void)app.host.focus_window(*target);
    } else if (auto opened = open_empty_window(app); !opened) {
      std::cerr << opened.error() << '\n';
    }
    return;
  }
  for (const std::string& path : paths) {
    if (is_gedcom_file_name(path)) {
      open_import(app, path);
      continue;
    }
    if (auto shown = app.state.windows.window_with_tree_path(path, {})) {
      (void)app.host.focus_window(*shown);
      continue;
    }
    const commands::CallingWindow caller{menu_target_window(app).value_or(std::string())};
    if (auto opened = commands::open_window(path, false, caller, app.state, app); !opened)
      report_open_failure(app, path, opened.error());
  }
}

}  // namespace qvl::app
