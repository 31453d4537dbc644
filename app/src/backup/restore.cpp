// Restore: refusals first (target exists, unreadable or invalid archive),
// then the staged tree, the media one by one, a last digest test of the
// staged tree and its publication. Every failure from the staging on rolls
// back what this run created.
#include "qvl/app/backup/restore.hpp"

#include <fmt/core.h>

#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "qvl/app/backup/digest.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/backup/verify.hpp"
#include "qvl/core/private_folders.hpp"
#include "qvl/zip/file.hpp"

namespace qvl::app::backup {
namespace fs = std::filesystem;

namespace {

// Restores a backup archive to a new tree path and its media folder without overwriting existing
// files. restore_backup() verifies the archive, then restore_into() stages the tree, publishes the
// media through restore_media_file() and publishes the tree last, so the tree's name appears only
// once its media are in place. `staged_tree` and `created` belong to restore_backup() and are
// filled by reference, which lets it clean up after an early return at any step.
constexpr std::string_view destination_exists = "Restore destination exists. Choose a new .qvl path.";

// Writes one media entry to a staged file beside `target` and publishes it.
// Gives true when this run created the target, false when an identical file
// was already there; the staged file is gone afterwards.
[[nodiscard]] std::expected<bool, std::string> restore_media_file(zip::ZipArchive& archive, std::size_t index,
                                                                  const ManifestEntry& entry, const fs::path& target,
                                                                  store::StagingEntry& journal) {
  // Staging in the target's own folder keeps both names on one file system, which link and rename
  // need.
  const fs::path folder = parent_or_current(target);
  auto token = new_temp_token();
  if (!token) return std::unexpected(token.error());
  // The name must keep the pattern the sweep knows, ".restore-", a 36-character token and ".tmp",
  // or leftovers of a crash would stay behind.
  const fs::path staged = folder / (".restore-" + *token + ".tmp");
  // `created` has to live until the function returns: its hold keeps a concurrent sweep from
  // removing the staged file, even after the descriptor used for writing is closed.
  auto created = create_staged_file(staged);
  if (!created) return std::unexpected(system_error_text(created.error()));
  zip::File* file = &created->file;
  auto fail = [&](std::string text) -> std::expected<bool, std::string> {
    (void)file->close();  // the partial file is removed next; its close error changes nothing
    remove_staged_file(staged);
    return std::unexpected(std::move(text));
  };
  Sha256 digest;
  auto copied = zip::copy_zip_entry(archive, index,
                                    [&](std::span<const std::uint8_t> chunk) -> std::expected<void, zip::ZipError> {
                                      if (auto wrote = file->write_all(chunk); !wrote)
                                        return std::unexpected(zip::ZipError::io_error(wrote.error()));
                                      // Digests the same chunks that were written, so the media
                                      // need not be read a second time.
                                      digest.update(chunk);
                                      return {};
                                    });
  if (!copied) return fail(zip::fmt_zip_error(copied.error()));
  // The data is synced before the target name exists, so a crash cannot leave a published name
  // with unwritten content.
  if (auto synced = file->sync(); !synced) return fail(system_error_text(synced.error()));
  if (auto closed = file->close(); !closed) return fail(system_error_text(closed.error()));
  // The archive was verified earlier but is read again here; this comparison catches content that
  // changed in between.
  if (digest.finish_hex() != entry.sha256) return fail("Backup media changed during restore");

  // Noted before it is published: it goes after a crash unless the tree does.
  journal.record_copy(target);
  auto published = publish_file(staged, target);
  if (published) {
    // After a link the staged name is still a second name for the same file. After a rename it is
    // already gone and the removal finds nothing.
    remove_staged_file(staged);
    return true;
  }
  // Nothing was published, so a file at the target is not this run's and must not be deleted as
  // its copy.
  journal.forget_copy(target);
  // The target can appear after the caller's existence check. Identical content is accepted, and
  // false keeps the file out of the rollback list.
  if (published.error() == std::errc::file_exists) {
    auto existing = file_sha256_hex(target);
    if (!existing) return fail(system_error_text(existing.error()));
    if (*existing == entry.sha256) {
      remove_staged_file(staged);
      return false;
    }
    return fail(fmt::format("Media path conflict: {}", entry.name));
  }
  return fail(fmt::format("Cannot write {}: {}", path_text(target), system_error_text(published.error())));
}

// Steps 5 to 9 of a restore; `created` collects the media files published.
[[nodiscard]] std::expected<void, std::string> restore_into(zip::ZipArchive& archive, const Manifest& manifest,
                                                            const ManifestEntry& tree_entry,
                                                            const fs::path& target_tree, bool include_media,
                                                            std::optional<store::HeldPartial>& staged_tree,
                                                            std::vector<fs::path>& created) {
  const fs::path target_folder = parent_or_current(target_tree);
  const auto index = entry_name_index(archive);
  // Sweeping before the space check lets the space of removed leftovers count as free.
  sweep_unheld_staged_files(target_folder);
  // Sums the tree and the declared media sizes: 40 for the tree with media of 10 and 5 needs 55.
  // Media already present are counted too. An overflowing sum becomes the largest value, so the
  // space check refuses it instead of seeing a small wrapped number.
  std::uint64_t needed = tree_entry.size;
  if (include_media && manifest.includes_media) {
    for (const auto& entry : manifest.entries)
      if (entry.name.starts_with("media/") && __builtin_add_overflow(needed, entry.size, &needed))
        needed = std::numeric_limits<std::uint64_t>::max();
  }
  if (auto room = check_free_space(target_folder, needed); !room)
    return std::unexpected(fmt::format("Cannot write {}: {}", path_text(target_tree), system_error_text(room.error())));
  auto staged = stage_tree_copy(archive, manifest.entries, target_folder);
  if (!staged) return std::unexpected(check_error_text(staged.error()));
  // Handed to the caller before any later step can fail, so the staged tree is removed whatever
  // happens next.
  staged_tree.emplace(std::move(*staged));
  staged_tree->journal().record_target(target_tree);

  if (include_media && manifest.includes_media) {
    std::set<fs::path> prepared;
    for (const auto& entry : manifest.entries) {
      if (!entry.name.starts_with("media/")) continue;
      // Checked before the name is joined to the folder, since ".." parts could lead outside it.
      if (!zip::is_safe_entry_name(entry.name)) return std::unexpected(std::string("Unsafe media path"));
      auto at = index.find(entry.name);
      if (at == index.end()) return std::unexpected(std::string("Missing media entry"));
      const fs::path target = target_folder / fs::path(entry.name);
      // An identical file already there is kept and not added to `created`, so a later failure
      // does not delete it. Different content stops the restore.
      if (path_exists(target)) {
        auto existing = file_sha256_hex(target);
        if (!existing) return std::unexpected(system_error_text(existing.error()));
        if (*existing == entry.sha256) continue;
        return std::unexpected(fmt::format("Media path conflict: {}", entry.name));
      }
      const fs::path folder = parent_or_current(target);
      // insert() reports true only for a folder's first file, so with media/a.jpg and media/b.jpg
      // the folder is created and swept once.
      if (prepared.insert(folder).second) {
        if (std::error_code error = core::create_private_folders(folder))
          return std::unexpected(system_error_text(error));
        sweep_unheld_staged_files(folder);
      }
      auto restored = restore_media_file(archive, at->second, entry, target, staged_tree->journal());
      if (!restored) return std::unexpected(restored.error());
      if (*restored) created.push_back(target);
    }
  }

  // Reads the staged tree back from disk after the media work, so what is published is compared
  // with the manifest just beforehand.
  auto digest = file_sha256_hex(staged_tree->path());
  if (!digest) return std::unexpected(system_error_text(digest.error()));
  if (*digest != tree_entry.sha256) return std::unexpected(std::string("Backup changed during restore"));
  auto published = publish_file(staged_tree->path(), target_tree);
  if (!published) {
    // The path was free when the restore began; something else has created it since.
    if (published.error() == std::errc::file_exists) return std::unexpected(std::string(destination_exists));
    return std::unexpected(
        fmt::format("Cannot write {}: {}", path_text(target_tree), system_error_text(published.error())));
  }
  return {};
}

}  // namespace

std::expected<Manifest, std::string> restore_backup(const fs::path& backup_path, const fs::path& target_tree,
                                                    bool include_media) {
  // Refuses early, before the archive is read. publish_file() still refuses an existing target
  // later, which covers one created in the meantime.
  if (path_exists(target_tree)) return std::unexpected(std::string(destination_exists));
  auto archive = open_backup_archive(backup_path);
  if (!archive) return std::unexpected(archive.error());
  auto manifest = verify_backup_archive(*archive);
  if (!manifest) return std::unexpected(check_error_text(manifest.error()));
  // Points into manifest->entries, so the manifest must stay unchanged and unmoved until
  // restore_into() returns.
  const ManifestEntry* tree_entry = nullptr;
  for (const auto& entry : manifest->entries) {
    if (entry.name == "tree.db") {
      tree_entry = &entry;
      break;
    }
  }
  if (tree_entry == nullptr) return std::unexpected(std::string("Undeclared tree.db"));

  std::optional<store::HeldPartial> staged_tree;
  std::vector<fs::path> created;
  auto restored = restore_into(*archive, *manifest, *tree_entry, target_tree, include_media, staged_tree, created);
  // Needed after success too, as publishing by link or copy leaves the staged name in place.
  if (staged_tree) remove_staged_file(staged_tree->path());
  if (!restored) {
    // Removal errors are ignored so that the caller gets the failure that stopped the restore.
    for (const auto& path : created) {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
    return std::unexpected("Restore failed; original documents preserved: " + restored.error());
  }
  return std::move(*manifest);
}

}  // namespace qvl::app::backup
