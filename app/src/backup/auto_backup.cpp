// Automatic backup runs, their names, the verified listing and the pruning.
// The listing reads every recognised archive once to hash it; the process
// cache then spares the deep verification of archives whose digest has not
// changed since they were last verified.
#include "qvl/app/backup/auto_backup.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/backup/digest.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/backup/verify.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/zip/file.hpp"

namespace qvl::app::backup {
namespace fs = std::filesystem;

namespace {

// What the last verification of an archive found, keyed by its full path.
struct CachedOutcome {
  std::array<std::uint8_t, 32> digest{};  //!< SHA-256 of the whole file
  std::optional<Manifest> manifest;       //!< absent: the archive was invalid
  std::string invalid_reason;             //!< why it was invalid
};

// The process-wide cache of verified archives; emptied once it holds more
// than 1000 entries. The mutex guards `entries` and is never held while a
// file is hashed or verified.
struct VerifiedBackupCache {
  std::mutex mutex;
  std::map<std::string, CachedOutcome> entries;
};

constexpr std::size_t cache_limit = 1000;

// The function-local static is built once, on first use, even when threads race for it.
VerifiedBackupCache& verified_backup_cache() {
  static VerifiedBackupCache cache;
  return cache;
}

// Only the ends are trimmed: "..a.b." gives "a.b". The result is a view into the caller's text and
// must not outlive it.
std::string_view trim_dots(std::string_view text) {
  while (!text.empty() && text.front() == '.') text.remove_prefix(1);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

// The age key: a greater time text, then a greater n, is newer.
struct Aged {
  AutomaticBackupName name;
  std::size_t order = 0;  // position in the folder listing, for equal keys
};

// Plain text comparison orders the times because they have a fixed width with the largest unit
// first: "20240101-000000" is greater than "20231231-235959". Equal keys give false both ways, as
// a sort's comparison must.
bool newer(const AutomaticBackupName& a, const AutomaticBackupName& b) {
  if (a.time != b.time) return a.time > b.time;
  return a.n > b.n;
}

// Decides whether an archive may be listed, and so pruned, for this tree. A manual backup, an
// unknown format or a missing tree id all count as not owned.
bool owned_by(const Manifest& manifest, const std::string& tree_id) {
  return (manifest.format == backup_format || manifest.format == earlier_backup_format) && manifest.auto_backup &&
         manifest.tree_id && *manifest.tree_id == tree_id;
}

// Keeps a failed read apart from an absent value. Failure gives nullopt, which leads to an empty
// listing and no pruning. An absent id becomes "unknown", the same word the manifest gets at
// creation, so the two still compare equal.
std::optional<std::string> tree_identifier(store::TreeDocument& tree) {
  auto value = store::read_metadata(tree, "tree_id");
  if (!value) return std::nullopt;
  return value->value_or("unknown");
}

}  // namespace

// A preferred folder gets a subfolder for each stem. The default "backups" folder beside the tree
// is shared by the trees in that directory, which is why the listing also matches the stem in the
// name and the id in the manifest.
fs::path resolve_backup_folder(const fs::path& tree_path, const BackupPrefs& prefs) {
  if (!prefs.folder.empty()) return fs::path(prefs.folder) / backup_name_stem(tree_path);
  return parent_or_current(tree_path) / "backups";
}

// Writing and listing must both take the stem from here, since the listing recognises archives by
// this exact prefix.
std::string backup_name_stem(const fs::path& tree_path) {
  std::string stem = path_text(tree_path.filename().stem());
  stem = app::sanitize_file_name(stem);
  std::string_view text = core::trim_ascii_space(stem);
  // Removing dots can expose further spaces, hence the second trim: ".. Oak .." becomes " Oak "
  // and then "Oak". If nothing is left, the name falls back to "Tree".
  text = core::trim_ascii_space(trim_dots(text));
  return text.empty() ? std::string("Tree") : std::string(text);
}

// Reads `now` as Unix seconds and formats it in UTC, so neither the local time zone nor daylight
// saving disturbs the order of names. With stem "Oak", now 90061 and n 1 the result is
// "Oak_AutoBackup_19700102-010101.qvlb".
std::string automatic_backup_name(std::string_view stem, std::uint64_t now, unsigned n) {
  using namespace std::chrono;
  const auto seconds = sys_seconds(std::chrono::seconds(static_cast<std::int64_t>(now)));
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss clock{seconds - day};
  std::string name = fmt::format("{}_AutoBackup_{:04}{:02}{:02}-{:02}{:02}{:02}", stem, static_cast<int>(date.year()),
                                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                 clock.hours().count(), clock.minutes().count(), clock.seconds().count());
  // The first backup of a second has no number; the parser reads a missing one as 1.
  if (n >= 2) name += fmt::format("-{}", n);
  name += ".qvlb";
  return name;
}

// The inverse of automatic_backup_name: "Oak_AutoBackup_20240305-140709-3.qvlb" with stem "Oak"
// gives the time "20240305-140709" and n 3. The name must be used up to its last character, so
// another tree's longer stem does not match. Digits are checked for position only, not for forming
// a real date.
std::optional<AutomaticBackupName> parse_automatic_backup_name(std::string_view stem, std::string_view name) {
  if (!name.starts_with(stem)) return std::nullopt;
  name.remove_prefix(stem.size());
  if (!name.starts_with("_AutoBackup_")) return std::nullopt;
  // 12 is the length of "_AutoBackup_".
  name.remove_prefix(12);
  if (name.size() < 15) return std::nullopt;
  for (std::size_t i = 0; i < 15; ++i) {
    // Eight date digits, a dash at index 8 and six time digits make up the 15 characters.
    if (i == 8 ? name[i] != '-' : !core::is_ascii_digit(name[i])) return std::nullopt;
  }
  AutomaticBackupName parsed{std::string(name.substr(0, 15)), 1};
  name.remove_prefix(15);
  if (name.starts_with("-")) {
    name.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < name.size() && core::is_ascii_digit(name[digits])) ++digits;
    // The zero test comes first because the name may be empty here, and name[0] must then not be
    // read. Refusing a leading zero gives each number one spelling, and four digits keep n at 9999
    // or below, far from overflow.
    if (digits == 0 || digits > 4 || name[0] == '0') return std::nullopt;
    unsigned n = 0;
    for (std::size_t i = 0; i < digits; ++i) n = n * 10 + static_cast<unsigned>(name[i] - '0');
    if (n < 2) return std::nullopt;
    parsed.n = n;
    name.remove_prefix(digits);
  }
  // Both extensions are recognised, though new archives are named with ".qvlb" only. A further
  // suffix, as in ".qvlb.partial", is refused.
  if (name != ".qvlb" && name != ".vtlob") return std::nullopt;
  return parsed;
}

// Works in passes: gather the matching names, judge each archive, then sort newest first and split
// into backups and unverified ones. Without a tree id, or with a folder that cannot be opened, the
// listing is empty, which leaves pruning nothing to remove.
AutomaticBackupListing list_automatic_backups(const fs::path& folder, const fs::path& tree_path,
                                              const std::optional<std::string>& tree_id, const PartProgress& done) {
  AutomaticBackupListing listing;
  if (!tree_id) return listing;
  const std::string stem = backup_name_stem(tree_path);
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return listing;

  struct Found {
    fs::path path;
    AutomaticBackupName name;
    std::optional<std::string> problem;  // set: unverified with this reason
    bool damaged = false;                // no valid backup
  };
  // Named first, so the progress knows how many archives are read.
  std::vector<std::pair<fs::path, AutomaticBackupName>> named;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    fs::path path = it->path();
    std::error_code status_error;
    // symlink_status does not follow links, so a link with a fitting name is skipped and never
    // reaches the pruning.
    const fs::file_status status = fs::symlink_status(path, status_error);
    if (status_error || !fs::is_regular_file(status)) continue;
    auto name = parse_automatic_backup_name(stem, path_text(path.filename()));
    if (name) named.emplace_back(std::move(path), std::move(*name));
  }
  std::vector<Found> found;
  for (std::size_t i = 0; i < named.size(); ++i) {
    const fs::path& path = named[i].first;
    const AutomaticBackupName* name = &named[i].second;
    const double share = 1.0 / static_cast<double>(named.size());
    // Each archive gets an equal slice of the progress: with four archives, the third covers 0.5
    // to 0.75.
    const PartProgress archive_done = progress_part(done, i * share, (i + 1) * share);
    // The same open handle is hashed and then verified, so both see one file even if the path is
    // replaced in between.
    auto file = zip::File::open_read(path);
    if (!file) {
      // A read failure says nothing about the contents, so the archive is not marked damaged and
      // nothing is cached; the next listing tries again.
      found.push_back({path, *name, "cannot read the backup: " + system_error_text(file.error()), false});
      continue;
    }
    auto digest = sha256_of_open_file(*file);
    if (!digest) {
      found.push_back({path, *name, "cannot read the backup: " + system_error_text(digest.error()), false});
      continue;
    }
    const std::string key = path.string();
    std::optional<CachedOutcome> cached;
    {
      auto& cache = verified_backup_cache();
      std::lock_guard lock(cache.mutex);
      auto at = cache.entries.find(key);
      // The outcome is copied while the lock is held, because another thread may clear or replace
      // the entry once it is released. A digest that differs means the file has changed, and the
      // entry is ignored.
      if (at != cache.entries.end() && at->second.digest == *digest) cached = at->second;
    }
    std::optional<Manifest> manifest;
    std::optional<std::string> problem;
    if (cached) {
      // An entry without a manifest records an invalid archive; its stored reason is shown again
      // without another verification.
      if (!cached->manifest) {
        found.push_back({path, *name, cached->invalid_reason, true});
        continue;
      }
      manifest = cached->manifest;
    } else {
      auto verified = verify_backup_file(std::move(*file), system_temp_folder(), archive_done);
      // Called for the two conclusive outcomes only, valid and invalid.
      auto remember = [&](std::optional<Manifest> outcome, std::string invalid_reason) {
        auto& cache = verified_backup_cache();
        std::lock_guard lock(cache.mutex);
        // The map may hold 1001 entries; the next call then empties it and inserts its own,
        // leaving one. Cleared entries cost only a fresh verification.
        if (cache.entries.size() >= cache_limit + 1) cache.entries.clear();
        cache.entries.insert_or_assign(key, CachedOutcome{*digest, std::move(outcome), std::move(invalid_reason)});
      };
      if (verified) {
        // This copy has to come before the next line, which moves the manifest out of `verified`.
        manifest = *verified;
        remember(std::move(*verified), {});
      } else if (verified.error().kind == BackupCheckError::Kind::Invalid) {
        // Its name is the tree's and nothing in it can say otherwise.
        std::string reason = "could not verify the backup: " + verified.error().message;
        remember(std::nullopt, reason);
        found.push_back({path, *name, std::move(reason), true});
        continue;
      } else {
        // The check could not be completed, so the outcome is not cached and will be tried again.
        // The error may still carry a manifest, which then serves the ownership test below.
        problem = check_error_text(verified.error());
        manifest = verified.error().manifest;
      }
    }
    // An archive known to belong elsewhere is dropped without a word, even if it also had a
    // problem. One without a manifest cannot be ruled out and stays, listed as unverified.
    if (manifest && !owned_by(*manifest, *tree_id)) continue;
    found.push_back({path, *name, problem, false});
  }

  // Cached and unreadable archives report no progress of their own, so the end is reported here.
  if (done) done(1.0);
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return newer(a.name, b.name); });
  for (auto& entry : found) {
    if (entry.problem)
      listing.unverified.push_back({{path_text(entry.path), *entry.problem}, entry.damaged});
    else
      listing.backups.push_back(entry.path);
  }
  return listing;
}

// Only verified backups count towards `keep` or are removed; unverified ones are left in place and
// at most named in the warning. A failed removal does not stop the others.
PruneResult prune_automatic_backups(const fs::path& folder, const fs::path& tree_path,
                                    const std::optional<std::string>& tree_id, std::uint64_t keep,
                                    const fs::path& just_written, const PartProgress& done) {
  PruneResult result;
  const AutomaticBackupListing listing = list_automatic_backups(folder, tree_path, tree_id, done);
  // Zero is raised to 1 so that the newest backup survives. With keep 5 and seven backups, indexes
  // 5 and 6 are removed.
  const std::uint64_t kept = keep == 0 ? 1 : keep;
  std::vector<std::string> failures;
  for (std::size_t i = kept; i < listing.backups.size(); ++i) {
    const fs::path& path = listing.backups[i];
    // If the clock was set back, the new archive may sort among the oldest; it is kept all the
    // same, in addition to the `kept` newest.
    if (path == just_written) continue;
    std::error_code error;
    if (fs::remove(path, error) && !error)
      result.removed.push_back(path_text(path));
    else
      failures.push_back(fmt::format("{}: {}", path_text(path), system_error_text(error)));
  }
  std::vector<std::string> parts;
  if (!failures.empty())
    parts.push_back(fmt::format("Could not remove old automatic backups: {}", fmt::join(failures, "; ")));
  // Damaged archives are not checked again until they change; the listing
  // shows them, the warning of every later run does not repeat them.
  std::vector<std::string> entries;
  for (const auto& unverified : listing.unverified) {
    if (!unverified.damaged)
      entries.push_back(fmt::format("{}: {}", unverified.problem.path, unverified.problem.reason));
  }
  if (!entries.empty()) {
    parts.push_back(fmt::format("Could not verify {} automatic backup(s); they were kept and will be checked again: {}",
                                entries.size(), fmt::join(entries, "; ")));
  }
  if (!parts.empty()) result.warning = fmt::format("{}", fmt::join(parts, ". "));
  return result;
}

// Reports its outcome through the returned record instead of an error value. `ok` is set to true
// only after the archive has its final name; pruning comes after that and cannot undo it.
app_data::BackupRecord run_automatic_backup(store::TreeDocument& tree, const fs::path& tree_path,
                                            const BackupPrefs& prefs, std::string_view reason, std::uint64_t now,
                                            const BackupFaults& faults, const BackupProgress& progress) {
  app_data::BackupRecord record;
  record.kind = "auto";
  record.reason = std::string(reason);
  record.time = now;

  const fs::path folder = resolve_backup_folder(tree_path, prefs);
  // Backups are copies of the tree: a folder made for them is private.
  if (std::error_code error = app_data::create_private_folders(folder)) {
    record.error = fmt::format("Cannot create backup folder {}: {}", path_text(folder), system_error_text(error));
    return record;
  }
  const std::string stem = backup_name_stem(tree_path);
  std::vector<fs::path> free_names;
  // Free names are gathered before the costly archive is made, so a run with none left ends early.
  // They stay in ascending order, and the lowest free number is tried first.
  for (unsigned n = 1; n <= max_backup_sequence; ++n) {
    fs::path candidate = folder / automatic_backup_name(stem, now, n);
    if (!path_exists(candidate)) free_names.push_back(std::move(candidate));
  }
  const std::string no_free_name = "Automatic backup failed: no free backup name";
  if (free_names.empty()) {
    record.error = no_free_name;
    return record;
  }
  auto created = create_backup_archive(tree, tree_path, prefs.include_media, true, folder, faults, progress);
  if (!created) {
    record.error = "Automatic backup failed: " + created.error();
    return record;
  }
  std::optional<fs::path> published;
  for (const auto& candidate : free_names) {
    // A name that was free above may have been taken since. TargetExists moves on to the next
    // candidate, while a real failure ends the loop.
    PublishOutcome outcome = publish_backup(created->temp_archive, candidate);
    if (outcome.kind == PublishOutcome::Kind::Published) {
      published = candidate;
      break;
    }
    if (outcome.kind == PublishOutcome::Kind::Failed) {
      record.error = "Automatic backup failed: " + outcome.text;
      break;
    }
  }
  std::error_code ignored;
  // The temporary archive goes whatever the outcome was, and before the early return below.
  fs::remove(created->temp_archive, ignored);
  if (!published) {
    // No error so far means that each candidate had been taken in the meantime.
    if (!record.error) record.error = no_free_name;
    return record;
  }
  record.ok = true;
  record.path = path_text(*published);
  const std::optional<std::string> tree_id = tree_identifier(tree);
  // Without a readable tree id the run still counts as a success, only without pruning.
  if (!tree_id) return record;
  PruneResult pruned = prune_automatic_backups(folder, tree_path, tree_id, prefs.keep, *published,
                                               phase_progress(progress, BackupPhase::CheckingEarlierBackups));
  record.pruned = std::move(pruned.removed);
  // A successful record can therefore carry error text, namely the pruning's warning; success has
  // to be read from `ok`.
  record.error = std::move(pruned.warning);
  return record;
}

}  // namespace qvl::app::backup
