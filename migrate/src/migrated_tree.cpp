// Migrated tree creation. Every check that needs no file comes first; then
// the temporary folder ".quorvel-import-{ns}" holds the scratch document
// "tree.qvl" and, for an archive, a separate "archive" folder with what was
// unpacked, so that no entry can ever land on the scratch document. The
// folder is removed whatever happens; the destination is removed again only
// when it was written and the very last step failed.
#include "qvl/migrate/migrated_tree.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "qvl/core/unicode.hpp"
#include "qvl/migrate/archive_source.hpp"
#include "qvl/migrate/migration_preview.hpp"
#include "qvl/store/schema/record_counts.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/save_copy.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view tree_extensions[] = {"qvl"};

std::string tree_title(const fs::path& destination) {
  std::string stem = destination.stem().string();
  if (!destination.has_filename() || stem.empty() || !core::is_valid_utf8(stem)) return "Imported tree";
  return stem;
}

fs::path temporary_folder_for(const fs::path& destination) {
  fs::path parent = destination.parent_path();
  if (parent.empty()) parent = ".";
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return parent / (".quorvel-import-" + std::to_string(nanoseconds < 0 ? 0 : nanoseconds));
}

// The names of the media folder beside the destination, before anything
// is copied there.
std::set<std::string> media_folder_names(const fs::path& destination) {
  std::set<std::string> names;
  std::error_code error;
  fs::path parent = destination.parent_path();
  for (fs::directory_iterator it((parent.empty() ? fs::path(".") : parent) / "media", error), end; !error && it != end;
       it.increment(error))
    names.insert(it->path().filename().string());
  return names;
}

// Removes the media files that writing the destination copied beside it:
// the ones its rows name that were not in the media folder before.
void remove_copied_media(const fs::path& destination, const std::set<std::string>& before) {
  auto doc = store::TreeDocument::open_raw(destination.string(), store::OpenMode::ReadOnly, {.untrusted = true});
  if (!doc) return;
  auto names = store::prepare_statement(*doc, "SELECT file_name FROM media_item");
  if (!names) return;
  fs::path folder = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  for (;;) {
    auto more = names->step();
    if (!more || !*more) break;
    auto name = names->row().get_text(0);
    if (!name || !name->starts_with("media/")) continue;
    std::string file = name->substr(6);
    if (file.empty() || file.find('/') != std::string::npos || before.contains(file)) continue;
    std::error_code ignored;
    fs::remove(folder / "media" / file, ignored);
  }
}

// A media file the archive did not hold got a name inside the unpacking
// folder, which is removed once the tree is built; such a name goes back to
// the FILE text as written, which still says what the file was.
[[nodiscard]] std::expected<void, MigrateError> forget_unpacked_names(store::TreeDocument& doc,
                                                                      const fs::path& unpacked) {
  std::error_code error;
  const std::string prefix = fs::canonical(unpacked, error).string() + "/";
  if (error) return std::unexpected(MigrateError::io(error.value()));
  using Item = std::pair<std::int64_t, std::string>;
  auto items =
      store::collect_rows<Item>(doc, "SELECT id, file_name FROM media_item WHERE substr(file_name, 1, length(?1)) = ?1",
                                {prefix}, [](const store::Row& row) -> std::expected<Item, store::StoreError> {
                                  auto id = row.get_i64(0);
                                  if (!id) return std::unexpected(id.error());
                                  auto name = row.get_text(1);
                                  if (!name) return std::unexpected(name.error());
                                  return Item{*id, std::move(*name)};
                                });
  if (!items) return std::unexpected(MigrateError::from_store(items.error()));
  for (const auto& [id, name] : *items) {
    if (fs::is_regular_file(name, error)) continue;
    auto reset = store::execute_sql(doc,
                                    "UPDATE media_item SET file_name = (SELECT json_extract(value, '$.file') FROM "
                                    "setting WHERE name = 'gedcom_media_file:' || ?1) WHERE id = ?1 AND EXISTS "
                                    "(SELECT 1 FROM setting WHERE name = 'gedcom_media_file:' || ?1)",
                                    {id});
    if (!reset) return std::unexpected(MigrateError::from_store(reset.error()));
  }
  return {};
}

struct BuildInputs {
  fs::path destination;         //!< where the tree goes
  fs::path temp_document;       //!< the scratch document
  fs::path temp_folder;         //!< the folder holding it
  std::string source;           //!< the source path
  std::string expected_sha256;  //!< the fingerprint the preview showed
  OutsideMedia outside;         //!< whether media outside the source's folder are linked
};

[[nodiscard]] std::expected<MigrationResult, MigrateError> build_migrated_tree(const BuildInputs& in,
                                                                               PreviewWithReferences preview,
                                                                               bool& destination_written) {
  auto created = store::create_tree(in.temp_document.string(), tree_title(in.destination));
  if (!created) return std::unexpected(MigrateError::from_store(created.error()));
  store::TreeDocument temp = std::move(*created);
  // A scratch file whose loss costs nothing: no syncs, no journal on disk.
  if (auto set = temp.execute_batch("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA cache_size=-262144");
      !set)
    return std::unexpected(MigrateError::from_store(set.error()));

  MigrationResult result;
  // Media names of the tree resolve beside this path when the copy is made.
  fs::path media_base = in.temp_document;
  if (!std::holds_alternative<ArchiveSource>(preview.preview.source_format)) {
    auto migrated = execute_migration(temp, in.source, in.outside);
    if (!migrated) return std::unexpected(migrated.error());
    result = std::move(*migrated);
  } else {
    const fs::path unpacked = in.temp_folder / "archive";
    std::error_code made;
    fs::create_directory(unpacked, made);
    if (made) return std::unexpected(MigrateError::io(made.value()));
    auto extracted = extract_archive_source(in.source, unpacked, preview.media_references);
    if (!extracted) return std::unexpected(extracted.error());
    auto imported = import_gedcom_file(temp, extracted->gedcom_file.string(), in.outside);
    if (!imported) return std::unexpected(MigrateError::store(imported.error()));
    if (auto forgotten = forget_unpacked_names(temp, unpacked); !forgotten) return std::unexpected(forgotten.error());
    media_base = unpacked / "tree.qvl";
    result.source_path = display_path(in.source);
    result.source_format = preview.preview.source_format;
    result.source_sha256 = preview.preview.sha256;
    result.import = std::move(*imported);
    result.message = "Imported GEDCOM from archive.";
  }

  auto counts = store::count_tree_records(temp);
  if (!counts) return std::unexpected(MigrateError::from_store(counts.error()));
  if (!result.import) return std::unexpected(MigrateError::unsupported("No records imported"));
  const GedcomImportStats& stats = *result.import;
  if (static_cast<std::int64_t>(stats.individuals) != counts->persons ||
      static_cast<std::int64_t>(stats.families) != counts->relationships)
    return std::unexpected(MigrateError::store(fmt::format(
        "Imported database counts differ from the report: people expected {}, found {}; relationships expected "
        "{}, found {}",
        stats.individuals, counts->persons, stats.families, counts->relationships)));

  auto after = hash_source_file(in.source);
  if (!after) return std::unexpected(after.error());
  if (*after != in.expected_sha256)
    return std::unexpected(MigrateError::unsupported("Source changed during migration"));

  if (auto saved = store::save_copy(temp, media_base, in.destination, true, store::CopiedFile::Private); !saved)
    return std::unexpected(MigrateError::from_store(saved.error()));
  destination_written = true;
  if (auto closed = store::checkpoint_and_close(std::move(temp)); !closed)
    return std::unexpected(MigrateError::from_store(closed.error()));
  return result;
}

}  // namespace

std::expected<MigrationResult, MigrateError> create_migrated_tree(const std::string& source,
                                                                  const std::string& destination,
                                                                  const std::string& expected_sha256,
                                                                  OutsideMedia outside) {
  // A link counts as something there, even one that leads nowhere.
  struct stat st {};
  if (::lstat(destination.c_str(), &st) == 0)
    return std::unexpected(MigrateError::unsupported("Destination already exists. Choose a new .qvl path."));
  if (!has_extension_in(destination, tree_extensions))
    return std::unexpected(MigrateError::unsupported("Destination must end in .qvl"));
  auto preview = preview_migration(source);
  if (!preview) return std::unexpected(preview.error());
  if (!preview->preview.readable)
    return std::unexpected(
        MigrateError::unsupported("No readable genealogy records. Export GEDCOM from Family Tree Maker first."));
  if (preview->preview.sha256 != expected_sha256)
    return std::unexpected(MigrateError::unsupported("Source changed since preview. Preview it again."));

  const fs::path target(destination);
  const fs::path folder = temporary_folder_for(target);
  if (::mkdir(folder.c_str(), 0700) != 0) return std::unexpected(MigrateError::io(errno));

  const std::set<std::string> media_before = media_folder_names(target);
  bool destination_written = false;
  auto result = build_migrated_tree({target, folder / "tree.qvl", folder, source, expected_sha256, outside},
                                    std::move(*preview), destination_written);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (!result && destination_written) {
    remove_copied_media(target, media_before);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(destination + suffix, ignored);
  }
  return result;
}

}  // namespace qvl::migrate
