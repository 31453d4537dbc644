// The workspace edits of a master source: save (add or update), delete (only
// a source no citation uses, with its notes, links and attachments) and
// replace (everything that points at one source moves to another, then the
// first goes). Each is one history step; checks that need no savepoint run
// before the frame opens. Also the record-note merge the replace edits of
// sources and repositories share.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Updates the source `id`, or adds one when `id` is absent; answers its id.
//! Fails with "Source title is required" for a blank title (before the
//! frame), "Source no longer exists" when `id` names no source (rolled
//! back), or an SQLite error. An update stores the trimmed title, an insert
//! the title as given. History label "Save source".
[[nodiscard]] std::expected<std::int64_t, StoreError> save_source_edit(TreeDocument& doc,
                                                                       std::optional<std::int64_t> id,
                                                                       const MasterSourceInput& input);

//! Deletes a source with its record note, media links, tasks, web links,
//! template links, legacy templated citations and GEDCOM extras; answers
//! `id` (also when it names no source: nothing changes). Fails with "Source
//! has {n} citations. Remove those citations first." or an SQLite error.
//! History label "Delete source".
[[nodiscard]] std::expected<std::int64_t, StoreError> delete_source_edit(TreeDocument& doc, std::int64_t id);

//! Moves the citations, media links, tasks, web links and record note of
//! source `gone` to source `kept`, then deletes `gone`; answers `kept`.
//! Fails with "Choose a different source", "Source no longer exists",
//! "Replacement source no longer exists" (all before the frame) or an SQLite
//! error (e.g. both sources link the same media item). History label
//! "Replace source".
[[nodiscard]] std::expected<std::int64_t, StoreError> replace_source_edit(TreeDocument& doc, std::int64_t gone,
                                                                          std::int64_t kept);

//! Moves the record note of (kind, gone) to (kind, kept), or merges it into
//! kept's note: kept's text, two line feeds, gone's text (a blank side
//! yields the other), both made plain when their formats differ. Runs in
//! the caller's frame; answers the first SQLite error.
[[nodiscard]] std::expected<void, StoreError> merge_record_notes(TreeDocument& doc, std::string_view kind,
                                                                 std::int64_t gone, std::int64_t kept);

}  // namespace qvl::store
