// The per-thread scope label.
#include "qvl/app/shell/window_scope.hpp"

#include <utility>

namespace qvl::app {

namespace {
// Holds each thread's current window label; entering a scope returns the former label, which the
// caller hands back on leaving so that scopes nest.
thread_local std::optional<std::string> scope_label;
}

std::optional<std::string> window_scope_label() { return scope_label; }

std::optional<std::string> enter_window_scope(std::string_view label) {
  return std::exchange(scope_label, std::string(label));
}

void leave_window_scope(std::optional<std::string> previous) { scope_label = std::move(previous); }

}  // namespace qvl::app
