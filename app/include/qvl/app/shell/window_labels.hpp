// Window labels and their order. The first window is "main"; every later
// one is "tree-" followed by a decimal number. The list of windows shows
// "main" first, then the numbered labels by number (so "tree-2" before
// "tree-10"), then anything else; every other list of labels uses plain
// byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::app {

//! The label of the first window.
inline constexpr std::string_view main_window_label = "main";
//! The start of every later window's label.
inline constexpr std::string_view tree_window_prefix = "tree-";

//! What the window-label order compares.
struct WindowLabelKey {
  bool not_main = true;                 //!< false only for exactly "main"
  std::optional<std::uint32_t> number;  //!< after every leading "tree-": "+"? digits, at most 4294967295
  std::string label;                    //!< the label itself

  bool operator==(const WindowLabelKey&) const = default;
};

//! The sort key of a label.
WindowLabelKey parse_window_label(std::string_view label);

//! Whether `a` comes before `b`: "main" first, then by number (no number
//! counting as 4294967295), then by the labels' bytes.
bool compare_window_labels(std::string_view a, std::string_view b);

//! Sorts the labels by `compare_window_labels`.
void sort_window_labels(std::vector<std::string>& labels);

}  // namespace qvl::app
