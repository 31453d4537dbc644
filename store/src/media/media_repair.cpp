// Repair proposals for media items whose files are missing. Candidates are
// hashed at most once per call (a digest cache) and only for items that
// recorded a digest, and only accepted media files of at most 64 MiB are
// ever candidates, so a call's reading is bounded.
#include "qvl/store/media/media_repair.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_map>

#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/media/media_repair_json.hpp"
#include "qvl/store/media/media_import.hpp"
#include "qvl/store/media/media_path.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"

namespace qvl::store {

namespace {

// Pairs missing media items with files from a given folder, then copies accepted files into the
// tree and rewrites the items' rows. media_repair_preview keeps the items whose file does not
// resolve, indexes the folder by lower-cased file name and builds one proposal per item.
// media_repair_batch takes proposals back, checks names and digests afresh, copies the files first
// and then updates the rows in one edit. media_repair does this for a single item without
// comparing digests. A failure after copying removes the copies made so far.
struct StoredItem {
  std::int64_t id = 0;
  std::string file_name;
  std::string guid;
};

using FolderIndex = std::map<std::string, std::vector<std::filesystem::path>>;
using DigestCache = std::unordered_map<std::string, std::optional<std::string>>;

// The guid column holds either a content digest or another kind of id, and only the shape tells
// them apart: 64 hex digits are taken as a SHA-256, which the repairs below store there. The UUID
// given by insert_media_item is shorter and fails.
bool is_recorded_digest(std::string_view guid) {
  return guid.size() == 64 && std::all_of(guid.begin(), guid.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// Cuts at either kind of slash, so a Windows path works too: "C:\Pics\Anna.JPG" becomes
// "anna.jpg". It must fold case just as index_folder does for its keys, or lookups miss.
std::string match_key(std::string_view file_name) {
  std::size_t cut = file_name.find_last_of("/\\");
  std::string_view base = cut == std::string_view::npos ? file_name : file_name.substr(cut + 1);
  return core::to_lower(base);
}

[[nodiscard]] std::expected<std::vector<StoredItem>, std::string> read_items(TreeDocument& doc) {
  std::vector<StoredItem> items;
  auto read = for_each_row(doc, "SELECT id,file_name,guid FROM media_item ORDER BY id", {},
                           [&](const Row& row) -> std::expected<void, StoreError> {
                             auto id = row.get_i64(0);
                             auto name = row.get_text(1);
                             auto guid = row.get_text(2);
                             if (!id) return std::unexpected(id.error());
                             if (!name) return std::unexpected(name.error());
                             if (!guid) return std::unexpected(guid.error());
                             items.push_back({*id, std::move(*name), std::move(*guid)});
                             return {};
                           });
  if (!read) return std::unexpected(read.error().text());
  return items;
}

// Lists only the folder's own entries, not those of subfolders. Files whose names differ only in
// case, such as A.jpg and a.jpg, share one key and become joint candidates.
[[nodiscard]] std::expected<FolderIndex, std::string> index_folder(const std::filesystem::path& folder) {
  FolderIndex index;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::unexpected(os_error_text(error.value()));
  for (auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
    if (error) return std::unexpected(os_error_text(error.value()));
    std::filesystem::path path = folder / entries->path().filename();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!check_media_extension(path)) continue;
    std::string name = entries->path().filename().string();
    // Names go out later as text in proposals, so one that is not valid UTF-8 is left out.
    if (!core::is_valid_utf8(name)) continue;
    index[core::to_lower(name)].push_back(std::move(path));
  }
  // A failed increment turns the iterator into the end iterator and so leaves the loop as if the
  // folder were done. This test keeps a partial listing from passing as complete.
  if (error) return std::unexpected(os_error_text(error.value()));
  // Directory order is unspecified; sorting makes the candidate order, and so the first matching
  // copy, repeatable.
  for (auto& [key, paths] : index) std::sort(paths.begin(), paths.end());
  return index;
}

// Matches by file name first, then uses the digest if the item has one. With a digest the outcome
// is Verified or Mismatch, however many candidates there are. Without one, a single candidate is
// Unverified and several are Ambiguous. With no candidate the proposal keeps its default status
// and gets no source_path.
RepairProposal propose_media_repair(const StoredItem& item, const FolderIndex& index, DigestCache& cache) {
  RepairProposal proposal;
  proposal.id = item.id;
  proposal.expected_path = item.file_name;
  auto found = index.find(match_key(item.file_name));
  if (found == index.end()) return proposal;
  for (const auto& path : found->second) proposal.candidates.push_back(path.string());
  if (is_recorded_digest(item.guid)) {
    proposal.status = RepairStatus::Mismatch;
    for (const std::string& candidate : proposal.candidates) {
      auto cached = cache.find(candidate);
      if (cached == cache.end()) {
        auto digest = hash_media_file(candidate);
        // A failed hash is cached as nullopt, so an unreadable file is not tried again for the
        // next item with the same file name.
        cached = cache.emplace(candidate, digest ? std::optional<std::string>(*digest) : std::nullopt).first;
      }
      if (cached->second && *cached->second == item.guid) {
        proposal.status = RepairStatus::Verified;
        proposal.source_path = candidate;
        break;
      }
    }
    return proposal;
  }
  // The index creates a key only together with its first path, so the list is not empty here and
  // the else branch means two or more.
  if (proposal.candidates.size() == 1) {
    proposal.status = RepairStatus::Unverified;
    proposal.source_path = proposal.candidates.front();
  } else {
    proposal.status = RepairStatus::Ambiguous;
  }
  return proposal;
}

constexpr std::string_view path_changed = "A media path changed. Preview repairs again.";

void remove_copies(const std::filesystem::path& tree_folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::error_code ignored;
    std::filesystem::remove(tree_folder / name, ignored);
  }
}

}  // namespace

// Both write_json and the JSON enumeration at the end take their spellings from here, so written
// and read values cannot drift apart.
std::string_view repair_status_text(RepairStatus status) {
  switch (status) {
    case RepairStatus::Verified: return "verified";
    case RepairStatus::Unverified: return "unverified";
    case RepairStatus::Mismatch: return "mismatch";
    case RepairStatus::Ambiguous: return "ambiguous";
    case RepairStatus::Missing: return "missing";
  }
  return {};
}

void write_json(json::Writer& writer, const RepairProposal& proposal) {
  writer.begin_object();
  writer.member("id", proposal.id);
  writer.member("expected_path", proposal.expected_path);
  writer.member("source_path", proposal.source_path);
  writer.member("candidates", proposal.candidates);
  writer.member("status", repair_status_text(proposal.status));
  writer.member("chosen", proposal.chosen);
  writer.end_object();
}

std::expected<std::vector<RepairProposal>, std::string> media_repair_preview(TreeDocument& doc,
                                                                             const std::filesystem::path& tree_folder,
                                                                             std::string_view folder) {
  struct stat st {};
  if (folder.empty() || ::stat(std::string(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::unexpected(std::string("Choose an existing folder"));
  auto items = read_items(doc);
  if (!items) return std::unexpected(items.error());
  std::vector<StoredItem> missing;
  for (StoredItem& item : *items)
    // Missing as the media lists show it: a file named by an absolute path
    // that exists is served where it lies.
    if (!media_file_path(tree_folder, item.file_name, true)) missing.push_back(std::move(item));

  auto index = index_folder(std::filesystem::path(std::string(folder)));
  if (!index) return std::unexpected(index.error());
  DigestCache cache;
  std::vector<RepairProposal> proposals;
  std::map<std::string, int> uses;
  for (const StoredItem& item : missing) {
    proposals.push_back(propose_media_repair(item, *index, cache));
    if (proposals.back().source_path) ++uses[*proposals.back().source_path];
  }
  // Needs the complete counts, hence a second pass. Two missing items a/x.jpg and b/x.jpg without
  // digests both propose the folder's x.jpg; its count is 2, so both become Ambiguous and lose
  // their source. Verified items keep theirs, as the digest vouches for the contents, but they
  // still count against an Unverified one.
  for (RepairProposal& proposal : proposals) {
    if (proposal.status == RepairStatus::Unverified && uses[*proposal.source_path] > 1) {
      proposal.status = RepairStatus::Ambiguous;
      proposal.source_path.reset();
    }
  }
  return proposals;
}

std::expected<std::int64_t, StoreError> repair_media_paths_edit(TreeDocument& doc,
                                                                const std::vector<MediaRelink>& relinks) {
  // The ids are packed into one JSON text so that a single bound parameter can name any number of
  // rows for the snapshot.
  nlohmann::json ids = nlohmann::json::array();
  for (const MediaRelink& relink : relinks) ids.push_back(relink.id);
  const std::string ids_text = ids.dump();
  auto scope = [&ids_text](TreeDocument& d) {
    return snapshot_rows(d, "media_item", "id IN (SELECT value FROM json_each(?1))", {ids_text});
  };
  return run_workspace_edit(
      doc, "Repair media paths", scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        for (std::size_t i = 0; i < relinks.size(); ++i) {
          const MediaRelink& relink = relinks[i];
          // The file_name test in the UPDATE would not catch a repeated id whose new name equals
          // the old one, so repeats are refused outright.
          bool repeated = std::any_of(relinks.begin(), relinks.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const MediaRelink& earlier) { return earlier.id == relink.id; });
          if (repeated) return std::unexpected(StoreError::message(std::string(path_changed)));
          // Matching the old name as well as the id makes the update hit nothing if the row was
          // renamed since the proposal was made.
          QVL_TRY(changed,
                  execute_cached(d, "UPDATE media_item SET file_name=?1,guid=?2 WHERE id=?3 AND file_name=?4",
                                 Params{relink.file_name, relink.guid, relink.id, relink.old_file_name}.span()));
          if (changed != 1) return std::unexpected(StoreError::message(std::string(path_changed)));
        }
        return static_cast<std::int64_t>(relinks.size());
      });
}

// The copy is made before the edit because the row needs the copy's name and digest, so a failed
// edit must delete it again.
std::expected<void, std::string> media_repair(TreeDocument& doc, const std::filesystem::path& tree_folder,
                                              std::int64_t id, const std::filesystem::path& source) {
  auto imported = import_media_file(source, tree_folder);
  if (!imported) return std::unexpected(media_path_error_text(imported.error()));
  auto scope = [id](TreeDocument& d) { return snapshot_rows(d, "media_item", "id=?1", {id}); };
  // An id that names no item would otherwise answer success for a repair
  // that was dropped and leave an orphan copy behind.
  auto edited =
      run_workspace_edit(doc, "Repair media path", scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
        QVL_TRY(changed, execute_cached(d, "UPDATE media_item SET file_name=?1,guid=?2 WHERE id=?3",
                                        Params{imported->file_name, imported->sha256, id}.span()));
        if (changed == 0) return std::unexpected(StoreError::message("Media no longer exists"));
        return {};
      });
  if (!edited) {
    remove_copies(tree_folder, {imported->file_name});
    return std::unexpected(format_store_error(edited.error()));
  }
  return {};
}

std::expected<std::int64_t, std::string> media_repair_batch(TreeDocument& doc, const std::filesystem::path& tree_folder,
                                                            const std::vector<RepairProposal>& rows) {
  auto items = read_items(doc);
  if (!items) return std::unexpected(items.error());
  std::map<std::int64_t, StoredItem> by_id;
  for (StoredItem& item : *items) by_id.emplace(item.id, std::move(item));

  std::map<std::string, int> uses;
  for (const RepairProposal& row : rows) {
    // Refused before anything is copied, so a plain return is enough; failures in the copy loop
    // and after it must go through fail.
    if (!row.source_path) return std::unexpected(std::string("A replacement file is required"));
    // Lower-cased so that two spellings of one path on a disk that ignores case count as the same
    // source.
    ++uses[core::to_lower(*row.source_path)];
  }
  std::vector<std::string> copied;
  std::vector<MediaRelink> relinks;
  auto fail = [&](std::string text) -> std::expected<std::int64_t, std::string> {
    remove_copies(tree_folder, copied);
    return std::unexpected(std::move(text));
  };
  for (const RepairProposal& row : rows) {
    auto stored = by_id.find(row.id);
    if (stored == by_id.end() || stored->second.file_name != row.expected_path) return fail(std::string(path_changed));
    auto imported = import_media_file(*row.source_path, tree_folder);
    if (!imported) return fail(media_path_error_text(imported.error()));
    // Noted before the checks below, so that fail also removes the copy of the row being refused.
    copied.push_back(imported->file_name);
    // Verification uses the digest of the bytes just imported, not the status sent with the row,
    // since the source may have changed after the preview. A recorded digest that differs is
    // accepted only with chosen set.
    bool recorded = is_recorded_digest(stored->second.guid);
    bool verified = recorded && imported->sha256 == stored->second.guid;
    if (recorded && !verified && !row.chosen)
      return fail(*row.source_path + " does not have the original contents of " + stored->second.file_name +
                  ". Choose it explicitly to use it anyway.");
    // Sharing one source is accepted for verified rows, whose digest matches, and for rows chosen
    // explicitly; a name match alone is not enough.
    if (uses[core::to_lower(*row.source_path)] > 1 && !verified && !row.chosen)
      return fail("Several missing items would be relinked to " + *row.source_path + ". Choose the file for each one.");
    relinks.push_back({row.expected_path, imported->file_name, imported->sha256, row.id});
  }
  auto done = repair_media_paths_edit(doc, relinks);
  if (!done) return fail(format_store_error(done.error()));
  return *done;
}

}  // namespace qvl::store

namespace qvl::json {

const Enumeration<store::RepairStatus>& Describe<store::RepairStatus>::enumeration() {
  using store::RepairStatus;
  static const Enumeration<RepairStatus> e{
      {store::repair_status_text(RepairStatus::Verified), RepairStatus::Verified},
      {store::repair_status_text(RepairStatus::Unverified), RepairStatus::Unverified},
      {store::repair_status_text(RepairStatus::Mismatch), RepairStatus::Mismatch},
      {store::repair_status_text(RepairStatus::Ambiguous), RepairStatus::Ambiguous},
      {store::repair_status_text(RepairStatus::Missing), RepairStatus::Missing},
  };
  return e;
}

// id and expected_path are needed to find the stored row again. source_path may be absent in the
// JSON; media_repair_batch then refuses the batch itself.
const Record<store::RepairProposal>& Describe<store::RepairProposal>::record() {
  using store::RepairProposal;
  static const Record<RepairProposal> r{"RepairProposal",
                                        {
                                            required<&RepairProposal::id>("id"),
                                            required<&RepairProposal::expected_path>("expected_path"),
                                            optional_path<&RepairProposal::source_path>("source_path"),
                                            defaulted<&RepairProposal::candidates>("candidates"),
                                            defaulted<&RepairProposal::status>("status"),
                                            defaulted<&RepairProposal::chosen>("chosen"),
                                        }};
  return r;
}

}  // namespace qvl::json
