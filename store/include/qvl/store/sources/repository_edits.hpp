// The workspace edits of a repository: save (add or update), delete (only a
// repository no source uses, with its tasks, web links and record note) and
// replace (sources and attachments of one repository move to another, then
// the first goes). Each is one history step; checks that need no savepoint
// run before the frame opens.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "qvl/store/sources/repository.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Updates the repository `id`, or adds one when `id` is absent, storing the
//! name as given (`repository.id` is ignored); answers the id. Fails with
//! "Repository name is required" for a blank name (before the frame),
//! "Repository no longer exists" when `id` names no repository (rolled
//! back), or an SQLite error. History label "Save repository".
[[nodiscard]] std::expected<std::int64_t, StoreError> save_repository_edit(TreeDocument& doc,
                                                                           std::optional<std::int64_t> id,
                                                                           const Repository& repository);

//! Deletes a repository with its tasks, web links, record note and GEDCOM
//! extras; answers `id`. Fails with "Repository is used by a source; detach
//! it there first" or an SQLite error. History label "Delete repository".
[[nodiscard]] std::expected<std::int64_t, StoreError> delete_repository_edit(TreeDocument& doc, std::int64_t id);

//! Points every source, task and web link of repository `gone` at `kept`,
//! merges the record notes and deletes `gone`; answers `kept`. Fails with
//! "Choose a different repository", "Repository no longer exists",
//! "Replacement repository no longer exists" (before the frame) or an SQLite
//! error. History label "Replace repository".
[[nodiscard]] std::expected<std::int64_t, StoreError> replace_repository_edit(TreeDocument& doc, std::int64_t gone,
                                                                              std::int64_t kept);

}  // namespace qvl::store
