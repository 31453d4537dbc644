// Reading the number out of a window label and ordering labels by it.
#include "qvl/app/shell/window_labels.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

namespace qvl::app {

namespace {

// An unsigned 32-bit decimal: an optional "+", then one or more ASCII
// digits, nothing else; none when empty or too large.
std::optional<std::uint32_t> read_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

WindowLabelKey parse_window_label(std::string_view label) {
  std::string_view rest = label;
  while (rest.starts_with(tree_window_prefix)) rest.remove_prefix(tree_window_prefix.size());
  return {label != main_window_label, read_u32(rest), std::string(label)};
}

bool compare_window_labels(std::string_view a, std::string_view b) {
  const WindowLabelKey ka = parse_window_label(a);
  const WindowLabelKey kb = parse_window_label(b);
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  // std::string_view compares through char_traits<char>, which orders as
  // unsigned bytes.
  return std::tuple(ka.not_main, ka.number.value_or(none), a) < std::tuple(kb.not_main, kb.number.value_or(none), b);
}

void sort_window_labels(std::vector<std::string>& labels) {
  std::sort(labels.begin(), labels.end(),
            [](const std::string& a, const std::string& b) { return compare_window_labels(a, b); });
}

}  // namespace qvl::app
