// The readable words of the file dialogs.
#include "qvl/app/host/shown_file_dialog.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace qvl::app::host {

namespace {

namespace fs = std::filesystem;

struct CategoryWords {
  std::string_view category;     // the filter name the request gives
  std::string_view filter_name;  // shown instead
  std::string_view open_title;
  std::string_view save_title;
};

constexpr std::array<CategoryWords, 10> category_words{{
    {"pdf", "PDF documents", "Open PDF Document", "Save PDF Document"},
    {"csv", "CSV files", "Open CSV File", "Save CSV File"},
    {"png", "PNG pictures", "Open Picture", "Save Picture"},
    {"chart", "SVG charts", "Open Chart", "Save Chart"},
    {"gedcom", "GEDCOM files", "Open GEDCOM File", "Save GEDCOM File"},
    {"migration", "GEDCOM and Family Tree Maker files", "Choose a File to Import", "Save File"},
    {"media", "Media files", "Choose Media", "Save Media"},
    {"tree", "Quorvel trees", "Open Tree", "Save Tree"},
    {"Quorvel tree", "Quorvel trees", "Open Tree", "Save Tree"},
    {"backup", "Quorvel backups", "Open Backup", "Save Backup"},
}};

// Matches the whole name, case included, and gives null for a category not in the table. The
// pointer refers into the constexpr table, so it stays valid.
const CategoryWords* words_for(std::string_view category) {
  const auto* found = std::ranges::find(category_words, category, &CategoryWords::category);
  return found == category_words.end() ? nullptr : found;
}

std::string default_title(const FileDialogRequest& request, FileDialogKind kind) {
  if (kind == FileDialogKind::Folder) return "Choose Folder";
  // Only the first filter decides the title: filters "pdf" then "csv" give "Open PDF Document".
  const CategoryWords* words = request.filters.empty() ? nullptr : words_for(request.filters.front().name);
  if (kind == FileDialogKind::Open) return std::string(words ? words->open_title : "Open File");
  return std::string(words ? words->save_title : "Save File");
}

// The folder itself when it exists, else the nearest of its parents that does.
std::optional<std::string> nearest_existing_folder(fs::path folder) {
  // With an error code, `is_directory` answers false for a missing or unreadable path instead of
  // throwing, so the loop simply climbs on.
  std::error_code error;
  while (!folder.empty() && !fs::is_directory(folder, error)) {
    // The root is its own parent, so without this test a root that is no directory would loop
    // forever. A relative path ends differently: "a/b" becomes "a", then empty.
    if (folder == folder.parent_path()) return std::nullopt;
    folder = folder.parent_path();
  }
  if (folder.empty()) return std::nullopt;
  return folder.string();
}

}  // namespace

ShownFileDialog shown_file_dialog(const FileDialogRequest& request, FileDialogKind kind) {
  ShownFileDialog shown;
  shown.title = request.title.empty() ? default_title(request, kind) : request.title;
  for (const auto& filter : request.filters) {
    // A name without an entry is shown as the request gave it; the extensions are passed on
    // unchanged either way.
    const CategoryWords* words = words_for(filter.name);
    shown.filters.push_back({words ? std::string(words->filter_name) : filter.name, filter.extensions});
  }
  if (kind != FileDialogKind::Folder) shown.filters.push_back({std::string(all_files_filter_name), {}});
  shown.folder = request.folder;
  // Splits the suggestion: "/home/x/trees/a.pdf" puts "a.pdf" in the name field and, if "trees"
  // does not exist, starts in "/home/x". The request's own folder wins unless it is absent or
  // empty, and a bare "a.pdf" has no parent to start from.
  if (kind == FileDialogKind::Save && request.file_name) {
    const fs::path suggested(*request.file_name);
    shown.file_name = suggested.filename().string();
    if (suggested.has_parent_path() && (!shown.folder || shown.folder->empty()))
      shown.folder = nearest_existing_folder(suggested.parent_path());
  }
  return shown;
}

}  // namespace qvl::app::host
