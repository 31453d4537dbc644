// Media file references of an export, made to fit the folder of the new
// file: a file inside that folder is named relative to it, so the GEDCOM
// and its media can move together; any other file keeps its full path.
// Absolute paths are POSIX paths ("/…"); paths written on Windows (a drive
// letter, a backslash root or share) cannot name a file here and stay as
// they were written.
#include <algorithm>
#include <string>

#include "qvl/core/unicode.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/media_paths.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

// References that name no file of this system: web addresses, mail
// addresses and paths in Windows form.
bool kept_as_written(std::string_view text) {
  if (text.empty() || text.find("://") != std::string_view::npos || text.starts_with("mailto:")) return true;
  return is_windows_path_text(text) || text.starts_with("\\");
}

// The part of `path` after `folder` when `folder` is a leading part of it,
// compared component by component.
std::optional<fs::path> relative_inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return std::nullopt;
    ++p;
  }
  fs::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  if (rest.empty()) return std::nullopt;
  return rest;
}

std::string relocated(const std::string& text, const std::optional<fs::path>& tree_folder,
                      const fs::path& canonical_export_folder, const fs::path& absolute_export_folder) {
  if (kept_as_written(text)) return text;
  fs::path path;
  if (text.starts_with("/")) {
    path = text;
  } else {
    if (!tree_folder) return text;
    std::string relative = text;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    path = *tree_folder / relative;
  }
  for (const fs::path* folder : {&canonical_export_folder, &absolute_export_folder})
    if (auto rest = relative_inside(path, *folder)) {
      path = std::move(*rest);
      break;
    }
  std::string out = core::repair_utf8(path.generic_string());
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

void relocate_media_paths(const std::optional<fs::path>& tree_folder, const fs::path& canonical_export_folder,
                          const fs::path& absolute_export_folder, std::vector<gedcom::GMediaObject>& media) {
  for (auto& object : media)
    for (auto& file : object.files)
      file.file = relocated(file.file, tree_folder, canonical_export_folder, absolute_export_folder);
}

}  // namespace qvl::migrate
