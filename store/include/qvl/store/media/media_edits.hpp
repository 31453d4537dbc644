// The workspace edits of media links and media metadata: linking a media
// item to a record, removing such a link, and saving an item's caption,
// description, date and privacy. Each is one history step when it changed
// a row and none when it did not.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Links media item `media_id` to `target` ("Link media"). Fails with "The
//! selected record no longer exists in this tree" before the frame; a
//! missing item fails on the link's foreign key. An existing link, or a
//! kind the link table does not take, stores nothing and records no step.
[[nodiscard]] std::expected<void, StoreError> link_media_edit(TreeDocument& doc, std::int64_t media_id,
                                                              const LinkTarget& target);

//! Removes the link of media item `media_id` to `target` under `label`; no
//! such link records no step. An item that does not exist fails with "Media
//! no longer exists"; otherwise it fails only with an SQLite error, rolled
//! back.
[[nodiscard]] std::expected<void, StoreError> unlink_media_edit(TreeDocument& doc, std::string_view label,
                                                                std::int64_t media_id, const LinkTarget& target);

//! What a media item's metadata edit writes; absent texts are stored NULL.
struct MediaMetadata {
  std::optional<std::string_view> caption;      //!< as typed
  std::optional<std::string_view> description;  //!< as typed
  std::optional<std::string_view> date_text;    //!< already normalised
  bool is_private = false;                      //!< the item is private
};

//! Writes `metadata` over media item `id` ("Edit media metadata"); an
//! unknown id changes nothing and records no step. Fails only with an
//! SQLite error, rolled back.
[[nodiscard]] std::expected<void, StoreError> media_metadata_edit(TreeDocument& doc, std::int64_t id,
                                                                  const MediaMetadata& metadata);

}  // namespace qvl::store
