// Media path repair, first half: for every media item whose file is gone,
// propose a replacement from one folder the user chose, matched by file
// name without regard to case and, where the item recorded a SHA-256
// digest, checked against the file's content. Nothing is written.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! How a proposal was reached.
enum class RepairStatus : std::uint8_t { Verified, Unverified, Mismatch, Ambiguous, Missing };

//! "verified", "unverified", "mismatch", "ambiguous" or "missing".
std::string_view repair_status_text(RepairStatus status);

//! One missing item and the file proposed for it.
struct RepairProposal {
  std::int64_t id = 0;                          //!< the media item
  std::string expected_path;                    //!< its stored file name
  std::optional<std::string> source_path;       //!< the proposed file, when one
  std::vector<std::string> candidates;          //!< every file of that name, by path
  RepairStatus status = RepairStatus::Missing;  //!< how the proposal was reached
  bool chosen = false;                          //!< set by the user's explicit pick

  bool operator==(const RepairProposal&) const = default;
};

//! Writes {"id","expected_path","source_path","candidates","status","chosen"},
//! the status as its text.
void write_json(json::Writer& writer, const RepairProposal& proposal);

//! The proposals for the tree in `tree_folder`, by ascending item id, from
//! the regular, accepted media files directly inside `folder`. Fails with
//! "Choose an existing folder", the database's error text or the system's
//! text of a failed listing.
[[nodiscard]] std::expected<std::vector<RepairProposal>, std::string> media_repair_preview(
    TreeDocument& doc, const std::filesystem::path& tree_folder, std::string_view folder);

//! One relink handed to the store.
struct MediaRelink {
  std::string old_file_name;  //!< the stored name the item must still have
  std::string file_name;      //!< its new stored name
  std::string guid;           //!< the new content digest
  std::int64_t id = 0;        //!< the media item
};

//! Relinks every item in one step "Repair media paths"; answers the number
//! of relinks. Fails, rolled back, with "A media path changed. Preview
//! repairs again." when an id repeats or an item no longer has its old
//! name, or with an SQLite error.
[[nodiscard]] std::expected<std::int64_t, StoreError> repair_media_paths_edit(TreeDocument& doc,
                                                                              const std::vector<MediaRelink>& relinks);

//! Copies `source` into the media folder and points item `id` at the copy
//! (step "Repair media path"). Fails with the copy's display text, "Media
//! no longer exists" for an id that names no item, or the store error text;
//! after a failure the copy is removed.
[[nodiscard]] std::expected<void, std::string> media_repair(TreeDocument& doc, const std::filesystem::path& tree_folder,
                                                            std::int64_t id, const std::filesystem::path& source);

//! Copies the accepted proposals' files and relinks their items in one
//! step; answers the number relinked. Fails with "A replacement file is
//! required", "A media path changed. Preview repairs again.", a copy's
//! display text, the contents or shared-file message of an unverified row
//! that was not chosen, or the store error text; every copy is removed then.
[[nodiscard]] std::expected<std::int64_t, std::string> media_repair_batch(TreeDocument& doc,
                                                                          const std::filesystem::path& tree_folder,
                                                                          const std::vector<RepairProposal>& rows);

}  // namespace qvl::store
