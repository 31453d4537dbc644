// The progress window.
#include "host/gtk/progress_window.hpp"

#include <algorithm>

#include "qvl/app/host/host.hpp"

namespace qvl::app::host {

namespace {

constexpr unsigned refresh_interval_ms = 100;
constexpr int window_width = 360;
constexpr int margin = 24;

}  // namespace

void ReportedProgress::report(std::string_view step, double done) {
  std::lock_guard lock(mutex_);
  // While only the fraction moves, the string is left alone, so a repeated step allocates nothing
  // under the lock.
  if (step != step_) step_ = std::string(step);
  // A report of 1.2 is held as 1.0 and one of -0.5 as 0.0.
  done_ = std::clamp(done, 0.0, 1.0);
}

// Copies both values under one lock, so the step and its fraction come from the same report.
std::pair<std::string, double> ReportedProgress::last() const {
  std::lock_guard lock(mutex_);
  return {step_, done_};
}

ProgressWindow::ProgressWindow(std::string title, GtkApplication* application, GtkWindow* parent,
                               std::shared_ptr<const ReportedProgress> progress)
    : progress_(std::move(progress)) {
  // Made at once and shown when due: the toolkit keeps the link to the
  // parent right if the parent goes first.
  GtkWidget* window = gtk_window_new();
  if (application) gtk_window_set_application(GTK_WINDOW(window), application);
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  // A height of -1 sets no default, so the content decides it.
  gtk_window_set_default_size(GTK_WINDOW(window), window_width, -1);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_deletable(GTK_WINDOW(window), FALSE);
  // The close of the program's data has to end; the window goes with it.
  g_signal_connect(window, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(box, margin);
  gtk_widget_set_margin_bottom(box, margin);
  gtk_widget_set_margin_start(box, margin);
  gtk_widget_set_margin_end(box, margin);
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  GtkWidget* bar = gtk_progress_bar_new();
  gtk_box_append(GTK_BOX(box), label);
  gtk_box_append(GTK_BOX(box), bar);
  gtk_window_set_child(GTK_WINDOW(window), box);
  window_ = GTK_WINDOW(window);
  step_label_ = GTK_LABEL(label);
  bar_ = GTK_PROGRESS_BAR(bar);
  // Started last, once the widgets a refresh touches are set. The source holds a bare `this`, so
  // it must not outlive the object.
  refresh_source_ = g_timeout_add(refresh_interval_ms, &ProgressWindow::refresh, this);
}

ProgressWindow::~ProgressWindow() {
  // The timer goes first, so no refresh can reach the window once it is destroyed.
  g_source_remove(refresh_source_);
  gtk_window_destroy(window_);
}

int ProgressWindow::refresh(void* raw) {
  auto& self = *static_cast<ProgressWindow*>(raw);
  if (!gtk_widget_get_visible(GTK_WIDGET(self.window_))) {
    // Not due yet: the timer keeps ticking, and if the object goes before the delay is over, no
    // window flashes up.
    if (std::chrono::steady_clock::now() - self.progress_->started() < progress_delay) return G_SOURCE_CONTINUE;
    gtk_window_present(self.window_);
  }
  const auto [step, done] = self.progress_->last();
  // The label is set only when its text differs, which spares a new layout on every tick.
  if (step != gtk_label_get_text(self.step_label_)) gtk_label_set_text(self.step_label_, step.c_str());
  gtk_progress_bar_set_fraction(self.bar_, done);
  // The source has to stay alive, since the destructor removes it by its id.
  return G_SOURCE_CONTINUE;
}

}  // namespace qvl::app::host
