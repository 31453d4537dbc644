// Attachments: the notes, record notes, tasks, tag links, web links, media
// links and citation links that point at a record by target_kind and
// target_id. Edits that delete, merge or replace a record snapshot its
// attachments, then delete them or move them to the record that stays,
// always over the tables in the order the caller gives. Which table may
// point at which kind of record is one fixed table (table_accepts_kind);
// every helper here skips a table for the targets it does not accept.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! The attachment tables of sources, repositories and places, in the order
//! edits treat them.
inline constexpr std::string_view attachment_tables[] = {"task", "web_link"};

//! The attachment tables of persons, couples and facts, in the order the
//! person and fact edits snapshot, move and delete them.
inline constexpr std::string_view record_attachment_tables[] = {"note",     "citation_link", "media_link",
                                                                "tag_link", "task",          "web_link"};

//! The six counts of the attachments of one record.
struct AttachmentCounts {
  std::int64_t notes = 0;        //!< notes (or the record note of a source, citation, repository, medium)
  std::int64_t tasks_open = 0;   //!< tasks not complete
  std::int64_t tasks_total = 0;  //!< all tasks
  std::int64_t web_links = 0;    //!< web links
  std::int64_t media = 0;        //!< media links
  std::int64_t citations = 0;    //!< citation links, or the citations of a master source

  bool operator==(const AttachmentCounts&) const = default;
};

//! Writes {"notes","tasks_open","tasks_total","web_links","media","citations"}.
void write_json(json::Writer& writer, const AttachmentCounts& counts);

//! Whether rows of the attachment `table` may point at records of `kind`;
//! false for any table that is not an attachment table.
bool table_accepts_kind(std::string_view table, core::TargetKind kind);

//! Adds to `snapshot`, per table in order, the rows that point at one of
//! `targets`, under the table's name. A failing read is returned and
//! leaves `snapshot` partly filled.
[[nodiscard]] std::expected<void, StoreError> snapshot_attachments(nlohmann::json& snapshot, TreeDocument& doc,
                                                                   std::span<const LinkTarget> targets,
                                                                   std::span<const std::string_view> tables);

//! Deletes, per table in order, the rows that point at one of `targets`
//! (an empty list leaves the tables alone); the first error stops it.
[[nodiscard]] std::expected<void, StoreError> delete_attachments(TreeDocument& doc, std::span<const LinkTarget> targets,
                                                                 std::span<const std::string_view> tables);

//! Points the rows of each table that point at `from` at `to`; a row that
//! would then duplicate another fails the whole call. The first error stops
//! it.
[[nodiscard]] std::expected<void, StoreError> retarget_attachments(TreeDocument& doc, const LinkTarget& from,
                                                                   const LinkTarget& to,
                                                                   std::span<const std::string_view> tables);

//! As retarget_attachments, but a row that would duplicate one `to` already
//! has stays on `from` instead of failing. The first error stops it.
[[nodiscard]] std::expected<void, StoreError> move_attachments(TreeDocument& doc, const LinkTarget& from,
                                                               const LinkTarget& to,
                                                               std::span<const std::string_view> tables);

//! Counts what is attached to the record (kind, id); a place has no notes,
//! citations or media. The first SQLite error is returned.
[[nodiscard]] std::expected<AttachmentCounts, StoreError> count_attachments(TreeDocument& doc, core::TargetKind kind,
                                                                            std::int64_t id);

//! What belongs to a person, as targets: the person, its facts, then each
//! of its couples followed by that couple's facts. The first SQLite error
//! is returned.
[[nodiscard]] std::expected<std::vector<LinkTarget>, StoreError> person_targets(TreeDocument& doc,
                                                                                std::int64_t person_id);

}  // namespace qvl::store
