// The tree folder, new tree paths, an open tree's folders, the file-name
// rules and the write test.
#include "qvl/app/shell/tree_folders.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/known_folders.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/uuid.hpp"
#include "qvl/store/schema/staging_journal.hpp"

namespace qvl::app {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view untitled_tree = "Untitled Tree";
constexpr std::string_view write_test_prefix = ".quorvel-write-test-";

std::string_view trim_dots(std::string_view text) {
  while (!text.empty() && text.front() == '.') text.remove_prefix(1);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

// The text after the last dot of a file name; none for ".name" and "..".
std::optional<std::string_view> extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return std::nullopt;
  return name.substr(dot + 1);
}

// The present local time as a file name reads it, "2026-12-28-143005": a
// person choosing among suggested backups and exports reads a date, which
// a count of milliseconds is not; the seconds keep two suggestions apart.
std::string readable_time_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  if (!localtime_r(&now, &local)) return "0000-00-00-000000";
  return fmt::format("{:04}-{:02}-{:02}-{:02}{:02}{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

void write_json(json::Writer& writer, const DocumentPaths& paths) {
  writer.begin_object();
  writer.member("folder", paths.folder);
  writer.member("media", paths.media);
  writer.member("backup", paths.backup);
  writer.member("export", paths.export_);
  writer.end_object();
}

std::expected<DefaultTreeFolder, std::string> default_tree_folder(AppState& state) {
  {
    auto data = state.app_data.lock();
    if (data.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    auto it = data->user_prefs.find("general.defaultTreeFolder");
    if (it != data->user_prefs.end() && it->second.is_string()) {
      std::string_view text = core::trim_white_space(it->second.get_ref<const std::string&>());
      if (!text.empty()) return DefaultTreeFolder{fs::path(text), true};
    }
  }
  if (auto profile = user_profile_folder()) return DefaultTreeFolder{*profile / "Quorvel Trees", false};
  if (auto documents = documents_folder()) return DefaultTreeFolder{*documents / "Quorvel", false};
  return std::unexpected(std::string("The Documents folder cannot be found."));
}

fs::path unique_tree_path(const fs::path& folder, std::string_view name) {
  const std::string safe = sanitize_file_name(name);
  std::string base(core::trim_white_space(trim_dots(core::trim_white_space(safe))));
  if (base.empty()) base = untitled_tree;
  std::string candidate = base;
  // Anything at all of that name, a dangling link included, takes the name:
  // the new tree's folder is created there next.
  for (unsigned n = 2; backup::path_exists(folder / candidate); ++n) candidate = fmt::format("{} ({})", base, n);
  return folder / candidate / (candidate + ".qvl");
}

DocumentPaths document_folders(const fs::path& tree) {
  const std::string stem = tree.has_filename() ? backup::path_text(tree.filename().stem()) : std::string();
  const std::string now = readable_time_stamp();
  // Absolute, as a person reads a suggestion: a tree opened by a relative
  // path ("family.qvl" from a terminal) has its folder in the working folder.
  std::error_code error;
  const fs::path absolute = fs::absolute(tree, error).lexically_normal();
  const fs::path folder = error || !absolute.has_parent_path() ? fs::path(".") : absolute.parent_path();
  DocumentPaths paths;
  paths.folder = backup::path_text(folder);
  paths.media = backup::path_text(folder / "media");
  paths.backup = backup::path_text(folder / "backups" / fmt::format("{}-{}.qvlb", stem, now));
  paths.export_ = backup::path_text(folder / "exports" / fmt::format("{}-{}.ged", stem, now));
  return paths;
}

std::string sanitize_file_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back('_');
    } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      out.push_back('_');  // a C1 control character, two bytes in UTF-8
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool is_tree_file_name(const fs::path& path) {
  const fs::path name = path.filename();
  auto extension = extension_of(name.native());
  return extension && (core::ascii_iequals(*extension, "qvl") || core::ascii_iequals(*extension, "vtlo"));
}

std::expected<void, std::string> ensure_folder_writable(const fs::path& target, NewFolders made) {
  const fs::path folder = target.parent_path();
  if (folder.empty()) return {};
  const std::string shown = backup::path_text(folder);
  std::error_code error;
  if (made == NewFolders::Private)
    error = app_data::create_private_folders(folder);
  else
    fs::create_directories(folder, error);
  if (error) return std::unexpected(fmt::format("Cannot create {}: {}", shown, backup::system_error_text(error)));
  auto uuid = store::new_uuid_v4();
  if (!uuid)
    return std::unexpected(fmt::format("Cannot save in {}: {}", shown, store::format_store_error(uuid.error())));
  const fs::path probe = folder / (std::string(write_test_prefix) + *uuid);
  // Noted like a staged file, so a crash right now leaves no probe behind.
  const store::StagingEntry noted = store::StagingEntry::begin(probe);
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(fmt::format("Cannot save in {}: {}", shown, store::os_error_text(errno)));
  ::close(fd);
  // A probe that cannot be deleted does not make the folder unwritable.
  (void)::unlink(probe.c_str());
  return {};
}

}  // namespace qvl::app
