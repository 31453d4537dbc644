// Temporary names, the stale sweep and publishing without overwrite. On
// Linux publishing is link(2), else renameat2 with RENAME_NOREPLACE, else a
// copy into a file opened with O_EXCL; each followed by fsync of the data
// and of the folder, so a published name survives a crash.
#include "qvl/app/backup/temp_files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <vector>

#include "qvl/core/unicode.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/uuid.hpp"
#include "qvl/zip/file.hpp"

namespace qvl::app::backup {
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t stale_after_ns = 24LL * 60 * 60 * 1'000'000'000;

// The staging files each writer holds while it runs, "<prefix><token><suffix>":
// a restore's staged copies, a backup archive being written, the snapshot
// of the tree a backup copies.
struct StagingName {
  std::string_view prefix;
  std::string_view suffix;
};
constexpr std::array<StagingName, 3> staging_names = {
    {{".restore-", ".tmp"}, {".quorvel-backup-", ".partial"}, {".backup-snapshot-", ".tmp"}}};
constexpr std::size_t token_length = 36;

// 36 characters: hyphens at 8, 13, 18 and 23, lower-case hexadecimal
// digits everywhere else.
bool is_token(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

std::error_code last_error() { return {errno, std::generic_category()}; }

// The length of the staging file's name that `name` is, or is a companion
// of ("-wal", "-shm", "-journal" follow it); 0 when it is neither.
std::size_t staging_name_length(std::string_view name) {
  for (const auto& [prefix, suffix] : staging_names) {
    const std::size_t length = prefix.size() + token_length + suffix.size();
    if (name.size() < length || !name.starts_with(prefix)) continue;
    if (!is_token(name.substr(prefix.size(), token_length))) continue;
    if (name.substr(prefix.size() + token_length, suffix.size()) != suffix) continue;
    const std::string_view companion = name.substr(length);
    if (companion.empty() || companion == "-wal" || companion == "-shm" || companion == "-journal") return length;
  }
  return 0;
}

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

[[nodiscard]] std::expected<void, std::error_code> copy_into_new(const fs::path& source, const fs::path& target) {
  auto in = zip::File::open_read(source);
  if (!in) return std::unexpected(in.error());
  auto out = zip::File::create_new(target);
  if (!out) return std::unexpected(out.error());
  std::vector<std::uint8_t> buffer(64 * 1024);
  auto fail = [&](std::error_code error) -> std::expected<void, std::error_code> {
    (void)out->close();  // the partial copy is removed next; its close error changes nothing
    std::error_code ignored;
    fs::remove(target, ignored);
    return std::unexpected(error);
  };
  for (;;) {
    auto got = in->read(buffer);
    if (!got) {
      if (got.error() == std::errc::interrupted) continue;
      return fail(got.error());
    }
    if (*got == 0) break;
    if (auto wrote = out->write_all(std::span(buffer).first(*got)); !wrote) return fail(wrote.error());
  }
  if (auto synced = out->sync(); !synced) return fail(synced.error());
  if (auto closed = out->close(); !closed) return fail(closed.error());
  return {};
}

}  // namespace

std::expected<std::string, std::string> new_temp_token() {
  auto uuid = store::new_uuid_v4();
  if (!uuid) return std::unexpected(uuid.error().text());
  return *uuid;
}

fs::path parent_or_current(const fs::path& path) {
  fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

fs::path system_temp_folder() {
  std::error_code error;
  fs::path folder = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : folder;
}

std::vector<fs::path> sweep_stale_temp_files(const fs::path& folder, TempNamePredicate is_stale_name) {
  std::vector<fs::path> removed;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return removed;
  const auto now = std::chrono::system_clock::now();
  const std::int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::path path = it->path();
    // File names on Linux are bytes; those that are no valid UTF-8 cannot
    // match a predicate made of ASCII, so no separate test is needed.
    if (!is_stale_name(path.filename().native())) continue;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode)) continue;
    const std::int64_t modified_ns =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    if (now_ns < modified_ns || now_ns - modified_ns < stale_after_ns) continue;
    if (::unlink(path.c_str()) == 0) removed.push_back(path);
  }
  return removed;
}

bool is_stale_backup_name(std::string_view name) {
  std::string_view rest;
  if (name.starts_with(".quorvel-backup-")) {
    rest = name.substr(16);
  } else if (name.starts_with(".vantrelo-backup-")) {
    rest = name.substr(17);
  } else {
    return false;
  }
  return rest.size() == 44 && rest.ends_with(".partial") && is_token(rest.substr(0, 36));
}

bool is_stale_restore_name(std::string_view name) {
  if (!name.starts_with(".restore-") || name.size() < 49) return false;
  if (!is_token(name.substr(9, 36)) || name.substr(45, 4) != ".tmp") return false;
  std::string_view suffix = name.substr(49);
  return suffix.empty() || suffix == "-wal" || suffix == "-shm" || suffix == "-journal";
}

void remove_staged_file(const fs::path& staged) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path path = staged;
    path += suffix;
    ::unlink(path.c_str());
  }
}

std::expected<NewStagedFile, std::error_code> create_staged_file(const fs::path& path) {
  auto held = store::create_held_file(path, 0600);
  if (!held) return std::unexpected(std::error_code(held.error(), std::generic_category()));
  // The file gets a descriptor of its own: closing it after writing keeps
  // the name held, as the lock belongs to the one open file both share.
  const int fd = ::fcntl(held->fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    const std::error_code error = last_error();
    ::unlink(path.c_str());
    return std::unexpected(error);
  }
  return NewStagedFile{std::move(*held), zip::File(fd)};
}

std::expected<NewStagedFile, std::string> create_held_temp_file(const fs::path& folder, std::string_view prefix,
                                                                std::string_view suffix) {
  // Each round loses only to a sweep that ran between two system calls.
  constexpr int attempts = 8;
  for (int attempt = 1;; ++attempt) {
    auto token = new_temp_token();
    if (!token) return std::unexpected(token.error());
    auto created = create_staged_file(folder / (std::string(prefix) + *token + std::string(suffix)));
    if (created) return std::move(*created);
    if (created.error() != std::errc::resource_unavailable_try_again || attempt == attempts)
      return std::unexpected(system_error_text(created.error()));
  }
}

std::vector<fs::path> sweep_unheld_staged_files(const fs::path& folder) {
  std::vector<fs::path> removed;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return removed;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::path path = it->path();
    const std::string name = path.filename().native();
    const std::size_t length = staging_name_length(name);
    if (length == 0) continue;
    if (name.size() > length) {
      // A companion goes with its staged file; alone, it is a leftover.
      fs::path staged = path;
      staged.replace_filename(name.substr(0, length));
      if (!path_exists(staged)) ::unlink(path.c_str());
      continue;
    }
    if (store::remove_if_unheld(path)) removed.push_back(path);
  }
  // The copies a Save As was building are held the same way.
  store::sweep_stale_export_partials(folder);
  return removed;
}

std::expected<void, std::error_code> check_free_space(const fs::path& folder, std::uint64_t bytes) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return {};
  const std::uint64_t free_bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  if (bytes > free_bytes) return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
  return {};
}

std::expected<void, std::error_code> publish_file(const fs::path& source, const fs::path& target) {
  const fs::path folder = parent_or_current(target);
  if (::link(source.c_str(), target.c_str()) == 0) {
    sync_folder(folder);
    return {};
  }
  if (errno == EEXIST) return std::unexpected(last_error());
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    sync_folder(folder);
    sync_folder(parent_or_current(source));
    return {};
  }
  if (errno == EEXIST) return std::unexpected(last_error());
  auto copied = copy_into_new(source, target);
  if (!copied) return copied;
  sync_folder(folder);
  return {};
}

std::string path_text(const fs::path& path) { return core::repair_utf8(path.native()); }

bool path_exists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string system_error_text(const std::error_code& error) {
  if (error.category() == std::generic_category() || error.category() == std::system_category())
    return store::os_error_text(error.value());
  return error.message();
}

}  // namespace qvl::app::backup
