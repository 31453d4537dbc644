// The label scope: which window the current thread works for. Synchronous
// commands run inside the scope of the window that sent them; asynchronous
// ones, and the exit path, set the scope themselves on their thread. Each
// thread has its own scope, none at first; scopes nest strictly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvl::app {

//! A copy of this thread's scope label.
std::optional<std::string> window_scope_label();

//! Sets this thread's scope to `label`; gives the value it replaces.
std::optional<std::string> enter_window_scope(std::string_view label);

//! Puts back the value that `enter_window_scope` gave.
void leave_window_scope(std::optional<std::string> previous);

//! Enters a label's scope for the lifetime of the object.
class WindowScope {
 public:
  explicit WindowScope(std::string_view label) : previous_(enter_window_scope(label)) {}
  ~WindowScope() { leave_window_scope(std::move(previous_)); }
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;

 private:
  std::optional<std::string> previous_;  //!< the scope to put back
};

}  // namespace qvl::app
