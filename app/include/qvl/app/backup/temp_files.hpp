// The file rules shared by backup creation, verification and restore: they
// never write a final file in place. Work happens under a temporary name
// beside the target (".quorvel-backup-<token>.partial",
// ".backup-snapshot-<token>.tmp", ".restore-<token>.tmp"), is checked, and is
// then published under the final name without ever replacing what exists.
// Leftovers of an interrupted run are swept by a later run once they are a
// day old.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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
