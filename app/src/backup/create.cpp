// Backup creation, step by step: integrity check, sweep, temporary archive,
// snapshot with VACUUM INTO (the path bound as a parameter, never spliced
// into the SQL), media, manifest, finish, flush and fsync, self-check
// through the same handle. Every failure after the archive exists removes
// it again.
#include "qvl/app/backup/create.hpp"

#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "qvl/app/app_data/records.hpp"
#include "qvl/app/backup/digest.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/backup/verify.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/media/media_path.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/zip/zip_writer.hpp"

namespace qvl::app::backup {
namespace fs = std::filesystem;

namespace {

// Builds a backup in a held temporary file and gives it its final name only after it has passed
// its own check. Errors travel back as text to create_backup_archive, which unlinks the partial
// archive; after success the caller must publish the file and remove the temporary name. The
// automatic and the manual path share all of this and differ in how they pick a target. The query
// below also takes names from the history's before and after states, so an undo can find its
// media, and UNION drops duplicates.
constexpr std::string_view media_query =
    "SELECT file_name FROM media_item UNION SELECT json_extract(j.value,'$.file_name') FROM op_history "
    "h,json_each(h.before_json,'$.media_item') j UNION SELECT json_extract(j.value,'$.file_name') FROM "
    "op_history h,json_each(h.after_json,'$.media_item') j";

// An empty hook or a zero code means no fault. It is asked after the real step has run, so the
// cleanup meets the same state as after a true failure.
std::error_code injected(const BackupFaults& faults, BackupStep step) {
  return faults ? faults(step) : std::error_code{};
}

std::string writing_failed(std::string_view what, const zip::ZipError& error) {
  return fmt::format("Backup failed while writing {}: {}", what, zip::fmt_zip_error(error));
}

// The media files that the tree's rows name now and the archive does not
// hold: gone from the disk, outside the media folder (an absolute name, or a
// link inside the folder leading out), or a name no archive may hold. Names
// that only the history brings back are left to the undo that needs them.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> media_left_out(
    store::TreeDocument& tree, const std::set<std::string, std::less<>>& added) {
  std::vector<std::string> missing;
  // DISTINCT with ORDER BY names each file once and keeps the manifest's list in a stable order.
  auto read = store::for_each_row(tree, "SELECT DISTINCT file_name FROM media_item ORDER BY file_name", {},
                                  [&](const store::Row& row) -> std::expected<void, store::StoreError> {
                                    auto name = row.get_text(0);
                                    if (!name) return std::unexpected(name.error());
                                    if (!added.contains(*name)) missing.push_back(std::move(*name));
                                    return {};
                                  });
  if (!read) return std::unexpected(read.error().text());
  return missing;
}

// VACUUM INTO the empty file `snapshot` (its path bound as a parameter).
// `copied` hears the snapshot's size against the pages in use in the tree,
// which is about what VACUUM INTO writes.
std::expected<std::int64_t, store::StoreError> vacuum_into(store::TreeDocument& tree, const fs::path& snapshot,
                                                           const PartProgress& copied) {
  // Declared outside the block so that it lives through the VACUUM below; its callback refers to
  // `copied` and `snapshot`, which outlive it.
  std::optional<store::ProgressTicks> ticks;
  if (copied) {
    // Free pages are not copied: 1000 pages with 200 free at 4096 bytes give an expected 3276800
    // bytes. The lower bound of 1 keeps the later division away from zero.
    const std::int64_t pages = store::query_count(tree, "PRAGMA page_count").value_or(0) -
                               store::query_count(tree, "PRAGMA freelist_count").value_or(0);
    const double expected = static_cast<double>(
        std::max<std::int64_t>(1, pages * store::query_count(tree, "PRAGMA page_size").value_or(4096)));
    ticks.emplace(tree, [&copied, &snapshot, expected](std::uint64_t) {
      std::error_code unknown;
      const std::uintmax_t size = fs::file_size(snapshot, unknown);
      // The expected size is an estimate that the file may pass, so 1.0 is left for the successful
      // end.
      if (!unknown) copied(std::min(0.99, static_cast<double>(size) / expected));
    });
  }
  auto vacuumed = store::execute_cached(tree, "VACUUM INTO ?1", std::array{store::SqlParam(snapshot.string())});
  if (vacuumed && copied) copied(1.0);
  return vacuumed;
}

// The body of create_backup_archive after the temporary archive exists; the
// caller removes the archive when this fails.
[[nodiscard]] std::expected<Manifest, std::string> write_archive(store::TreeDocument& tree, const fs::path& tree_path,
                                                                 bool include_media, bool auto_backup, zip::File file,
                                                                 const BackupFaults& faults,
                                                                 const BackupProgress& progress) {
  // Used both for the snapshot and for resolving media names.
  const fs::path tree_folder = parent_or_current(tree_path);

  auto writer = zip::new_zip_writer(zip::BufferedOutput(std::move(file)));
  if (auto fault = injected(faults, BackupStep::StartWriter)) writer = std::unexpected(zip::ZipError::io_error(fault));
  if (!writer) return std::unexpected(writing_failed("the archive", writer.error()));

  // VACUUM INTO fills an empty file as it finds it: made first, the
  // snapshot is as private as the tree it copies, and held until it is gone.
  auto snapshot_file = create_held_temp_file(tree_folder, ".backup-snapshot-", ".tmp");
  if (!snapshot_file) return std::unexpected("VACUUM INTO failed: " + snapshot_file.error());
  const fs::path snapshot = snapshot_file->held.path();
  auto vacuumed = vacuum_into(tree, snapshot, phase_progress(progress, BackupPhase::CopyingTree));
  // A fault replaces only a success, so a real error keeps its own text.
  if (auto fault = injected(faults, BackupStep::Snapshot); vacuumed && fault)
    vacuumed = std::unexpected(store::StoreError::os_error("", fault.value()));
  if (!vacuumed) {
    remove_staged_file(snapshot);
    return std::unexpected("VACUUM INTO failed: " + vacuumed.error().text());
  }
  auto tree_entry = add_file_entry(*writer, "tree.db", snapshot, phase_progress(progress, BackupPhase::Compressing));
  // Removed before the result is looked at, so a failed add leaves no snapshot behind either.
  remove_staged_file(snapshot);
  if (auto fault = injected(faults, BackupStep::AddTree); tree_entry && fault)
    tree_entry = std::unexpected(writing_failed("tree.db", zip::ZipError::io_error(fault)));
  if (!tree_entry) return std::unexpected(tree_entry.error());

  std::vector<ManifestEntry> entries{std::move(*tree_entry)};
  std::vector<std::string> missing;
  if (include_media) {
    auto statement = store::prepare_statement(tree, media_query);
    if (!statement) return std::unexpected(statement.error().text());
    // Named first, so the phase knows how many files it adds.
    std::set<std::string, std::less<>> added;
    std::vector<std::pair<std::string, fs::path>> media;
    for (;;) {
      auto more = statement->step();
      if (!more) return std::unexpected(more.error().text());
      if (!*more) break;
      auto name = statement->row().get_text(0);
      if (!name) return std::unexpected(name.error().text());
      auto source = store::media_file_path(tree_folder, *name, false);
      // The insert comes last on purpose: `added` must hold only names that resolved and may stand
      // in an archive, because media_left_out reports every current name not found in it. The
      // insert also refuses a repeated name.
      if (!source || !zip::is_safe_entry_name(*name) || !added.insert(*name).second) continue;
      media.emplace_back(std::move(*name), std::move(*source));
    }
    const PartProgress media_done = phase_progress(progress, BackupPhase::AddingMedia);
    for (std::size_t i = 0; i < media.size(); ++i) {
      const auto& [name, source] = media[i];
      const double share = 1.0 / static_cast<double>(media.size());
      auto entry = add_file_entry(*writer, name, source, progress_part(media_done, i * share, (i + 1) * share));
      if (auto fault = injected(faults, BackupStep::AddMedia); entry && fault)
        entry = std::unexpected(writing_failed(name, zip::ZipError::io_error(fault)));
      // A file that resolved above but cannot be read now fails the whole backup; it is not listed
      // as left out.
      if (!entry) return std::unexpected(entry.error());
      entries.push_back(std::move(*entry));
    }
    // With no media the loop reports nothing, so the phase is completed here.
    if (media_done) media_done(1.0);
    // Only a backup that includes media fills this list. Without media it stays empty, and
    // includes_media tells the two cases apart.
    auto left_out = media_left_out(tree, added);
    if (!left_out) return std::unexpected(left_out.error());
    missing = std::move(*left_out);
  }

  Manifest manifest;
  manifest.format = std::string(backup_format);
  manifest.version = 1;
  manifest.created_at = fmt::format("unix:{}", app_data::unix_now());
  manifest.app_version = std::string(store::app_version);
  manifest.tree_file = path_text(tree_path.filename());
  manifest.includes_media = include_media;
  manifest.entries = std::move(entries);
  // A failed read does not fail the backup but leaves the id absent, and the automatic listing
  // then does not count the archive as this tree's.
  if (auto tree_id = store::read_metadata(tree, "tree_id")) manifest.tree_id = tree_id->value_or("unknown");
  manifest.auto_backup = auto_backup;
  manifest.media_left_out = std::move(missing);

  const std::string text = write_backup_manifest(manifest);
  std::size_t offset = 0;
  // Hands out the text piece by piece and returns 0 at its end: ten bytes through a four-byte
  // buffer go as 4, 4, 2 and 0. `offset` never passes the size, so the subtraction cannot wrap.
  auto source = [&](std::span<std::uint8_t> out) -> std::expected<std::size_t, std::error_code> {
    std::size_t n = std::min(out.size(), text.size() - offset);
    std::copy_n(text.data() + offset, n, out.data());
    offset += n;
    return n;
  };
  // Added last because it holds the digests and sizes of the other entries, known only once they
  // are written. It does not list itself.
  auto added = zip::add_zip_entry(*writer, "manifest.json", true, source, text.size());
  if (auto fault = injected(faults, BackupStep::AddManifest); added && fault)
    added = std::unexpected(zip::ZipError::io_error(fault));
  if (!added) return std::unexpected(writing_failed("manifest.json", added.error()));

  // Uses up the writer and gives back the buffered output, which the steps below still need.
  auto output = zip::finish_zip_archive(std::move(*writer));
  if (auto fault = injected(faults, BackupStep::Finish); output && fault)
    output = std::unexpected(zip::ZipError::io_error(fault));
  if (!output) return std::unexpected(writing_failed("the archive", output.error()));

  // Flush must come before sync: bytes still in the buffer have not reached the file, and a sync
  // would miss them.
  auto flushed = output->flush();
  if (auto fault = injected(faults, BackupStep::Flush); flushed && fault) flushed = std::unexpected(fault);
  if (!flushed) return std::unexpected("Backup write failed: " + system_error_text(flushed.error()));
  auto synced = output->file().sync();
  if (auto fault = injected(faults, BackupStep::Sync); synced && fault) synced = std::unexpected(fault);
  if (!synced) return std::unexpected("Backup write failed: " + system_error_text(synced.error()));

  // Taking the file out of the output ends the writing; the archive is then read back and checked
  // as any other backup would be.
  auto archive = zip::open_zip_archive_file(std::move(*output).into_file());
  auto checked = archive ? verify_backup_archive(*archive, phase_progress(progress, BackupPhase::CheckingBackup))
                         : std::unexpected(check_error_from_zip(archive.error()));
  if (!checked)
    return std::unexpected("The backup failed its own check and was not saved: " + check_error_text(checked.error()));
  // This is the manifest as built above, not one read back from the archive.
  return manifest;
}

}  // namespace

// Hashes the bytes as the ZIP writer pulls them, in a single pass, so the digest describes exactly
// what was stored even if the file changes meanwhile. The recorded size is likewise the writer's
// own count.
std::expected<ManifestEntry, std::string> add_file_entry(zip::ZipWriter& writer, std::string_view name,
                                                         const fs::path& source, const PartProgress& read_part) {
  auto file = zip::File::open_read(source);
  if (!file)
    return std::unexpected(fmt::format("cannot read {}: {}", path_text(source), system_error_text(file.error())));
  // Only a hint: if the size cannot be read it is 0, and report_bytes then stays silent until the
  // final 1.0.
  const std::uint64_t size_hint = file->size().value_or(0);
  HashingReader reader(*file);
  std::uint64_t read = 0;
  auto added = zip::add_zip_entry(
      writer, name, true,
      [&](std::span<std::uint8_t> out) {
        auto got = reader.read(out);
        // A failed read is not counted and goes on to the ZIP writer as it is.
        if (got) report_bytes(read_part, read += *got, size_hint);
        return got;
      },
      size_hint);
  if (!added) return std::unexpected(writing_failed(name, added.error()));
  if (read_part) read_part(1.0);
  return ManifestEntry{std::string(name), reader.finish_hex(), added->uncompressed_size};
}

std::expected<CreatedBackup, std::string> create_backup_archive(store::TreeDocument& tree, const fs::path& tree_path,
                                                                bool include_media, bool auto_backup,
                                                                const fs::path& folder, const BackupFaults& faults,
                                                                const BackupProgress& progress) {
  // A tree that fails its check stops here, before anything in the folder is swept or created.
  if (auto checked = store::check_integrity(tree, phase_progress(progress, BackupPhase::CheckingTree)); !checked)
    return std::unexpected(store::format_store_error(checked.error()));
  // Sweeping comes before the new temporary file is made, so this run's own archive is not among
  // the candidates.
  sweep_stale_temp_files(folder, is_stale_backup_name);
  sweep_unheld_staged_files(folder);

  // A backup is a copy of the tree, private as the tree is, wherever the
  // user keeps it; held while it is written, so a sweep tells it from the
  // leftover of a run that died.
  auto created = create_held_temp_file(folder, ".quorvel-backup-", ".partial");
  if (!created)
    return std::unexpected(fmt::format("Cannot write backup in {}: {}", path_text(folder), created.error()));
  // A copy of the path, still usable after `held` is moved into the result.
  const fs::path temp = created->held.path();
  if (auto fault = injected(faults, BackupStep::CreateArchive)) {
    (void)created->file.close();  // the partial file is removed next; its close error changes nothing
    ::unlink(temp.c_str());
    return std::unexpected(fmt::format("Cannot write backup in {}: {}", path_text(folder), system_error_text(fault)));
  }

  // The file handle moves into write_archive, while `held` stays here until the archive is either
  // unlinked or handed over.
  auto manifest =
      write_archive(tree, tree_path, include_media, auto_backup, std::move(created->file), faults, progress);
  if (!manifest) {
    ::unlink(temp.c_str());
    return std::unexpected(manifest.error());
  }
  // From here the caller answers for the temporary file; `held` goes along and keeps marking it as
  // in use.
  return CreatedBackup{std::move(*manifest), temp, std::move(created->held)};
}

// Keeps a taken name apart from other failures, since callers treat them differently: the
// automatic run tries its next name, the manual one asks for another path.
PublishOutcome publish_backup(const fs::path& temp_archive, const fs::path& target) {
  auto published = publish_file(temp_archive, target);
  if (published) return {PublishOutcome::Kind::Published, {}};
  if (published.error() == std::errc::file_exists) return {PublishOutcome::Kind::TargetExists, path_text(target)};
  return {PublishOutcome::Kind::Failed,
          fmt::format("Cannot publish backup {}: {}", path_text(target), system_error_text(published.error()))};
}

std::expected<Manifest, std::string> write_manual_backup(store::TreeDocument& tree, const fs::path& tree_path,
                                                         const fs::path& target, bool include_media,
                                                         const BackupFaults& faults) {
  // This early test only spares the work of building an archive in vain. The target may still
  // appear during the build, so TargetExists below gives the same message.
  if (path_exists(target))
    return std::unexpected(fmt::format("Choose a new backup path: {} already exists", path_text(target)));
  // The temporary archive is built in the target's own folder, so publishing stays within one
  // directory.
  auto created = create_backup_archive(tree, tree_path, include_media, false, parent_or_current(target), faults);
  if (!created) return std::unexpected(created.error());
  PublishOutcome outcome = publish_backup(created->temp_archive, target);
  std::error_code ignored;
  // Done before the switch so that each outcome passes through it; an error in removing does not
  // change the result.
  fs::remove(created->temp_archive, ignored);
  switch (outcome.kind) {
    case PublishOutcome::Kind::Published: return std::move(created->manifest);
    case PublishOutcome::Kind::TargetExists:
      return std::unexpected(fmt::format("Choose a new backup path: {} already exists", path_text(target)));
    // Leaves the switch for the return below, which passes on the text that publish_backup
    // composed.
    case PublishOutcome::Kind::Failed: break;
  }
  return std::unexpected(outcome.text);
}

}  // namespace qvl::app::backup
