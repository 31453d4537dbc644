// The media of one record as its panel shows them, and adding a file to the
// tree's media (a copy in the media folder, the item reused when its content
// is there already), linked to a record and, when asked, made a person's
// portrait. Both work on the calling window's tree and may take long: the
// file is copied and hashed while the tree is held.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/attachments/link_target.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app::commands {

//! A media item of a record's panel, or the one an import answers.
struct MediaPanelItem {
  std::int64_t id = 0;                       //!< the item
  std::string file_name;                     //!< as stored, relative to the tree's folder
  std::optional<std::string> caption;        //!< as stored
  std::string guid;                          //!< the content key
  bool exists = false;                       //!< the file is found and is no folder
  std::optional<std::uint64_t> size;         //!< its size when found
  std::optional<std::string> sha256;         //!< the imported content's digest; none in a listing
  std::optional<std::int64_t> duplicate_of;  //!< the item that held this content already
  bool portrait = false;                     //!< the link's portrait flag, or whether one was asked for

  bool operator==(const MediaPanelItem&) const = default;
};

//! Writes {"id","file_name","caption","guid","exists","size","sha256",
//! "duplicate_of","portrait"}.
void write_json(json::Writer& writer, const MediaPanelItem& item);

//! The media items linked to exactly `target`, by id; empty when none are
//! (also for a record that does not exist).
[[nodiscard]] std::expected<std::vector<MediaPanelItem>, std::string> media_for(store::LinkTarget target,
                                                                                AppState& state);

//! Imports the file at `source_path` ("Add media", or "Add portrait" when
//! `portrait`), linked to `target` when given, and announces "tree-changed".
//! A portrait request is checked before anything is touched ("Only a person
//! can have a portrait", or the picture message). A file the import refuses
//! answers the refusal itself ("unsupported file type '.exe' (allowed: …)",
//! "file is 70 MiB; limit is 64 MiB", "cannot read …"); a failure of the
//! copy answers "media: " and its reason.
[[nodiscard]] std::expected<MediaPanelItem, std::string> media_add(std::string source_path,
                                                                   std::optional<store::LinkTarget> target,
                                                                   std::optional<std::string> caption,
                                                                   std::optional<bool> portrait, AppState& state,
                                                                   const AppHandle& app);

}  // namespace qvl::app::commands
