// The file rules shared by backup creation, verification and restore: they
// never write a final file in place. Work happens under a temporary name
// beside the target (".quorvel-backup-<token>.partial",
// ".backup-snapshot-<token>.tmp", ".restore-<token>.tmp"), is checked, and is
// then published under the final name without ever replacing what exists.
// Every such file is held under an advisory lock while its run lives, so
// those of a run that died are swept at once, by the next run in the folder
// and at start; the day-old sweep stays for names no run of ours holds.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "qvl/store/schema/export_partial.hpp"
#include "qvl/zip/file.hpp"

namespace qvl::app::backup {

//! A new temporary token: a random version-4 UUID, 36 lower-case
//! characters. Fails with the random source's message.
[[nodiscard]] std::expected<std::string, std::string> new_temp_token();

//! The folder of `path`, or "." when it has none.
std::filesystem::path parent_or_current(const std::filesystem::path& path);

//! The user's temporary folder ($TMPDIR when it names a folder, else /tmp).
std::filesystem::path system_temp_folder();

//! A predicate on a folder entry's file name.
using TempNamePredicate = bool (*)(std::string_view name);

//! Deletes the entries of `folder` whose names `is_stale_name` accepts and
//! that were last modified at least 24 hours ago (never folders, symbolic
//! links or files modified in the future). Gives the deleted paths; never
//! fails: an unreadable folder or a failed deletion is passed over.
std::vector<std::filesystem::path> sweep_stale_temp_files(const std::filesystem::path& folder,
                                                          TempNamePredicate is_stale_name);

//! Whether `name` is ".quorvel-backup-" (or the earlier ".vantrelo-backup-")
//! + a lower-case token + ".partial".
bool is_stale_backup_name(std::string_view name);

//! Whether `name` is ".restore-" + a lower-case token + ".tmp", optionally
//! followed by "-wal", "-shm" or "-journal".
bool is_stale_restore_name(std::string_view name);

//! Deletes a staged database and its "-wal", "-shm" and "-journal"
//! companions; failures (most often: no such file) are ignored.
void remove_staged_file(const std::filesystem::path& staged);

//! A restore staging file of this run and the file to write it through.
//! It is held (an exclusive flock, which the kernel drops when a run dies)
//! until `held` goes away, so a sweep tells it from a dead run's leftover.
struct NewStagedFile {
  store::HeldPartial held;  //!< the held name
  zip::File file;           //!< the file, open for reading and writing
};

//! Creates `path` (which must not exist) with mode 0600, private like the
//! tree it becomes, and holds it. The system error on failure.
[[nodiscard]] std::expected<NewStagedFile, std::error_code> create_staged_file(const std::filesystem::path& path);

//! Creates and holds a new file `prefix` + a new token + `suffix` in
//! `folder`, as create_staged_file does. Fails with the system error's text
//! or the random source's message.
[[nodiscard]] std::expected<NewStagedFile, std::string> create_held_temp_file(const std::filesystem::path& folder,
                                                                              std::string_view prefix,
                                                                              std::string_view suffix);

//! Deletes every staging file in `folder` that no running writer holds,
//! whatever its age, with its companions: restore staging files
//! (".restore-<token>.tmp"), backup archives being written
//! (".quorvel-backup-<token>.partial"), backup snapshots
//! (".backup-snapshot-<token>.tmp") and Save As copies
//! (".quorvel-export-<token>.partial"). Gives the deleted files but the
//! Save As copies; never fails.
std::vector<std::filesystem::path> sweep_unheld_staged_files(const std::filesystem::path& folder);

//! Fails with "no space on device" when the file system of `folder` has
//! fewer than `bytes` bytes free for the user, so a writer that knows its
//! size refuses before it writes; a folder whose free space cannot be read
//! passes (its writes will tell).
[[nodiscard]] std::expected<void, std::error_code> check_free_space(const std::filesystem::path& folder,
                                                                    std::uint64_t bytes);

//! Gives `source`'s content the name `target` without ever replacing an
//! existing target: a hard link, else a rename that does not replace, else a
//! copy into a newly created file, then forces the folder entry to disk.
//! Fails with std::errc::file_exists when the target exists (both files
//! untouched), else with the system error. After a hard link the source
//! name remains and the caller removes it.
[[nodiscard]] std::expected<void, std::error_code> publish_file(const std::filesystem::path& source,
                                                                const std::filesystem::path& target);

//! A path as text for messages and records: ill-formed UTF-8 bytes become
//! U+FFFD.
std::string path_text(const std::filesystem::path& path);

//! Whether anything (a file, folder or link, dangling or not) is at `path`:
//! its metadata can be read without following a link.
bool path_exists(const std::filesystem::path& path);

//! The text of a system error as users see it: the system's message and
//! " (os error N)".
std::string system_error_text(const std::error_code& error);

}  // namespace qvl::app::backup
