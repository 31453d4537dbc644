// Person portraits: the one picture among a person's media links that
// stands for the person on profiles, lists and charts. A portrait is a
// `media_link` row of the person with `portrait` 1; the schema's partial
// unique index allows one per person, so every write clears the old flag
// before it sets the new one.
//
// write_portrait_link and ensure_person_portrait run inside a caller's
// change (an import, a media add); change_person_portrait is the checked,
// undoable edit behind the portrait command.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::places {

//! One portrait as the list answers it.
struct PersonPortrait {
  std::int64_t person_id = 0;  //!< the person
  std::int64_t media_id = 0;   //!< the media item
  std::string file_name;       //!< the item's stored file name
  std::string guid;            //!< the item's content key
  std::string edits;           //!< the item's `edits_json` exactly as stored
  bool is_private = false;     //!< the item or its link is private

  bool operator==(const PersonPortrait&) const = default;
};

//! The order the snapshots of a person's media links end with: undo and
//! redo write a snapshot's rows in list order, so the links that lose the
//! portrait flag must come before the one that takes it, or the portrait
//! index would see two portraits of the person in between.
inline constexpr std::string_view portrait_snapshot_order = " ORDER BY portrait, id";

//! Writes {"person_id","media_id","file_name","guid","edits","private"}.
void write_json(json::Writer& writer, const PersonPortrait& portrait);

//! Whether the file name, its ASCII letters lower-cased, ends with ".jpg",
//! ".jpeg", ".png", ".gif", ".bmp" or ".webp".
bool is_portrait_image_file(std::string_view file_name);

//! "A portrait must be a picture (jpg, jpeg, png, gif, bmp, webp)."
std::string portrait_picture_message();

//! The person a media import is asked to make its item the portrait of:
//! the target's id. Fails with "Only a person can have a portrait" when the
//! target is absent or no person, with the picture message when the source
//! file name is no picture.
[[nodiscard]] std::expected<std::int64_t, std::string> portrait_request_person(const std::optional<LinkTarget>& target,
                                                                               std::string_view source_file_name);

//! Makes `media_id` the person's only portrait, linking it first when it is
//! not linked yet; without an item clears the person's portrait and keeps
//! the links. Records no history. The first failing statement is returned.
[[nodiscard]] std::expected<void, StoreError> write_portrait_link(TreeDocument& doc, std::int64_t person_id,
                                                                  std::optional<std::int64_t> media_id);

//! The workspace edit around write_portrait_link under `label`, scoped to
//! every media link of the person, so the old and the new portrait link are
//! both in the step. Equal snapshots record no step.
[[nodiscard]] std::expected<void, StoreError> portrait_edit(TreeDocument& doc, std::string_view label,
                                                            std::int64_t person_id,
                                                            std::optional<std::int64_t> media_id);

//! Sets ("Set portrait") or, without an item, removes ("Remove portrait")
//! the person's portrait as one step. Fails with "The selected record no
//! longer exists in this tree", "media item {id} not found", the picture
//! message, or an SQLite error (the edit rolled back).
[[nodiscard]] std::expected<void, StoreError> change_person_portrait(TreeDocument& doc, std::int64_t person_id,
                                                                     std::optional<std::int64_t> media_id);

//! When the person has no portrait, makes the first linked picture (by
//! link order, then link id) the portrait and answers its item id; none
//! when the person has a portrait or no linked picture. Records no history.
[[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> ensure_person_portrait(TreeDocument& doc,
                                                                                            std::int64_t person_id);

//! The portraits of the persons, in the order of the ids, each id once;
//! a person without a portrait, or with a private one while
//! `include_private` is false, gives no row. The first error is returned.
[[nodiscard]] std::expected<std::vector<PersonPortrait>, StoreError> list_person_portraits(
    TreeDocument& doc, std::span<const std::int64_t> person_ids, bool include_private);

}  // namespace qvl::store::places
