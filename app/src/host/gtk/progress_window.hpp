// The window that shows how far a long piece of work of the program has
// come, as a GNOME program shows one: its title, the step, a bar. It comes
// up only once the work has run for `progress_delay`, and cannot be closed:
// the work is the close of the program's own data and must end first.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace qvl::app::host {

//! What a piece of work has reported so far, for the window that shows
//! it: written from the work's thread, read on the main thread.
class ReportedProgress {
 public:
  //! From any thread: the step and its done part (kept between 0 and 1).
  void report(std::string_view step, double done);
  //! The step reported last and its done part.
  std::pair<std::string, double> last() const;
  //! When the work began: the window is due `progress_delay` later.
  std::chrono::steady_clock::time_point started() const { return started_; }

 private:
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  mutable std::mutex mutex_;  //!< guards the two below
  std::string step_;
  double done_ = 0;
};

class ProgressWindow {
 public:
  //! Made on the main thread; `application` (may be null) and `parent` (a
  //! window of the program it is transient for, may be null) as the
  //! program's other windows have; it shows what `progress` holds.
  ProgressWindow(std::string title, GtkApplication* application, GtkWindow* parent,
                 std::shared_ptr<const ReportedProgress> progress);
  //! On the main thread: the window goes.
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

 private:
  // Every tenth of a second on the main thread: shows the window once it is
  // due, and what was reported last.
  static int refresh(void* self);

  const std::shared_ptr<const ReportedProgress> progress_;
  unsigned refresh_source_ = 0;
  GtkWindow* window_ = nullptr;  //!< made at once, shown when due
  GtkLabel* step_label_ = nullptr;
  GtkProgressBar* bar_ = nullptr;
};

}  // namespace qvl::app::host
