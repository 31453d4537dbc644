// The media commands of the Media workspace and the record panels: the
// media list with each file's state and use count, linking a media item to
// a record and unlinking it, editing an item's metadata, and the records
// that use an item. The edits announce "tree-changed" after every success,
// also when nothing changed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/attachments/usage_rows.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::app::commands {

//! One media item of the media list.
struct MediaListItem {
  std::int64_t id = 0;                     //!< the item
  std::string file_name;                   //!< as stored
  std::optional<std::string> caption;      //!< caption
  std::optional<std::string> description;  //!< description
  std::optional<std::string> date_text;    //!< date as entered
  bool is_private = false;                 //!< the stored flag is not 0
  std::string guid;                        //!< content key
  bool exists = false;                     //!< the name resolves to a regular file
  std::optional<std::uint64_t> size;       //!< its length, when it could be read
  std::int64_t uses = 0;                   //!< links of the item
  std::string edits;                       //!< `edits_json` as stored

  bool operator==(const MediaListItem&) const = default;
};

//! Writes {"id","file_name","caption","description","date_text","private",
//! "guid","exists","size","uses","edits"}.
void write_json(json::Writer& writer, const MediaListItem& item);

//! Every media item, by caption (none first), then id; a failed query
//! answers SQLite's own text.
[[nodiscard]] std::expected<std::vector<MediaListItem>, std::string> list_media(AppState& state);

//! Links media item `id` to `target` ("Link media").
[[nodiscard]] std::expected<void, std::string> media_link(std::int64_t id, store::LinkTarget target, AppState& state,
                                                          const AppHandle& app);

//! Saves media item `id`'s caption, description, date (normalised first:
//! an invalid one is refused before the tree is taken, an empty one stored
//! as none) and privacy ("Edit media metadata").
[[nodiscard]] std::expected<void, std::string> save_media(std::int64_t id, std::optional<std::string> caption,
                                                          std::optional<std::string> description,
                                                          std::optional<std::string> date_text, bool is_private,
                                                          AppState& state, const AppHandle& app);

//! The records that link media item `id`; a failed query answers SQLite's
//! own text.
[[nodiscard]] std::expected<std::vector<store::UsageRow>, std::string> media_usage(std::int64_t id, AppState& state);

//! Removes the link of media item `media_id` to `target` ("Unlink media").
[[nodiscard]] std::expected<void, std::string> media_remove_link(std::int64_t media_id, store::LinkTarget target,
                                                                 AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
