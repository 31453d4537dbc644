// The window that shows how far a long piece of work of the program has
// come, as a GNOME program shows one: its title, the step, a bar. It comes
// up only once the work has run for `progress_delay`, and cannot be closed:
// the work is the close of the program's own data and must end first.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace qvl::app::host {

class ProgressWindow {
 public:
  //! Made on the main thread; `application` (may be null) and `parent` (a
  //! window of the program it is transient for, may be null) as the
  //! program's other windows have.
  ProgressWindow(std::string title, GtkApplication* application, GtkWindow* parent);
  //! On the main thread: the window goes.
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  //! From any thread: the step and its done part, shown at the next refresh
  //! once the window is up.
  void report(std::string_view step, double done);

 private:
  // Every tenth of a second on the main thread: shows the window once it is
  // due, and what was reported last.
  static int refresh(void* self);

  const std::chrono::steady_clock::time_point started_;
  unsigned refresh_source_ = 0;
  GtkWindow* window_ = nullptr;  //!< made at once, shown when due
  GtkLabel* step_label_ = nullptr;
  GtkProgressBar* bar_ = nullptr;
  std::mutex mutex_;  //!< guards the two below
  std::string step_;
  double done_ = 0;
};

}  // namespace qvl::app::host
