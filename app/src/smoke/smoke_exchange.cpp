// The self-check's two GEDCOM modes. "self-test" imports a built-in fixture
// into a tree held in memory; "gedcom-exchange" migrates the fixture into a
// new tree document, exports that tree again and previews the export, and
// checks that the counts agree all the way round. Both work in a scratch
// folder of their own that is removed at the end, whatever happened.
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "qvl/json/writer.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/migrated_tree.hpp"
#include "qvl/migrate/migration_preview.hpp"
#include "qvl/store/schema/record_counts.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "smoke/smoke_modes.hpp"

namespace qvl::app {
namespace {

namespace fs = std::filesystem;

// The warnings as a bracketed list of quoted texts.
std::string quoted_list(const std::vector<std::string>& texts) {
  // Inside a text only the quote and the backslash get a backslash in front; every other byte is
  // copied as it is. The texts a"b and c give ["a\"b", "c"], and an empty vector gives [].
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (char c : texts[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

}  // namespace

int smoke_self_test(const fs::path& folder) {
  ScratchFolder scratch{folder};
  // The error is not looked at here because a folder that could not be made shows up in the next
  // step: write_fixture then cannot open its file and the run ends with that message.
  std::error_code ignored;
  fs::create_directories(scratch.path, ignored);
  auto fixture = write_fixture(scratch.path);
  if (!fixture) return smoke_fail(fmt::format("smoke: cannot write fixture: {}\n", fixture.error()));
  // Declared after the scratch folder, so the in-memory tree is destroyed before the folder is
  // removed.
  auto tree = store::open_connection(":memory:");
  if (!tree) return smoke_fail(fmt::format("smoke: open failed: {}\n", store::format_store_error(tree.error())));
  auto imported = migrate::import_gedcom_file(*tree, fixture->string());
  if (!imported) return smoke_fail(fmt::format("smoke: import failed: {}\n", imported.error()));
  json::Writer writer;
  writer.begin_object();
  write_import_and_counts(writer, *imported, *tree);
  writer.end_object();
  if (!print_result_line(writer.take())) return smoke_stopped;
  return 0;
}

int smoke_gedcom_exchange(const fs::path& folder) {
  // Gives every failure from the first preview onwards the same prefix. The result is
  // smoke_fail's: 1, or smoke_stopped when standard error cannot be written.
  auto exchange_failed = [](const std::string& text) {
    return smoke_fail("smoke: GEDCOM exchange failed: " + text + "\n");
  };
  ScratchFolder scratch{folder};
  std::error_code made;
  fs::create_directories(scratch.path, made);
  if (made) return smoke_fail(fmt::format("smoke: cannot create temp dir: {}\n", made.message()));
  auto fixture = write_fixture(scratch.path);
  if (!fixture) return smoke_fail(fmt::format("smoke: cannot write fixture: {}\n", fixture.error()));
  // Both files lie inside the scratch folder, so the early returns below need no clean-up of their
  // own.
  const fs::path imported_path = scratch.path / "imported.qvl";
  const fs::path exported_path = scratch.path / "exported.ged";

  auto first = migrate::preview_migration_summary(fixture->string());
  if (!first) return exchange_failed(migrate::fmt_migrate_error(first.error()));
  if (!first->readable) return exchange_failed("preview not readable: " + quoted_list(first->warnings));
  // The migration is handed the digest that the preview reported, which is why the preview has to
  // run first and succeed.
  auto migrated = migrate::create_migrated_tree(fixture->string(), imported_path.string(), first->sha256);
  if (!migrated) return exchange_failed(migrate::fmt_migrate_error(migrated.error()));
  auto tree = store::open_tree_file(imported_path.string());
  if (!tree) return exchange_failed(store::format_store_error(tree.error()));
  // Taken while the tree is still open. These counts are the yardstick for both comparisons
  // further down, after the document has been given up.
  auto counts = store::count_tree_records(*tree);
  if (!counts) return exchange_failed(store::format_store_error(counts.error()));
  migrate::ExportOptions options;
  options.gedcom7 = false;
  auto exported = migrate::export_gedcom_file(*tree, exported_path.string(), options);
  if (!exported) return exchange_failed(exported.error());
  // The document is moved away here, so nothing below may use the tree; what is still needed from
  // it has already been copied into counts and exported.
  if (auto closed = store::checkpoint_and_close(std::move(*tree)); !closed)
    return exchange_failed(store::format_store_error(closed.error()));
  auto second = migrate::preview_migration_summary(exported_path.string());
  if (!second) return exchange_failed(migrate::fmt_migrate_error(second.error()));

  // Missing statistics count as disagreement. Individuals are held against persons and families
  // against relationships: the fixture's 10 INDI and 3 FAM records, fully imported, must be
  // matched by 10 persons and 3 relationships. The casts bring both sides to the same signed type.
  auto agrees = [&](const std::optional<migrate::GedcomImportStats>& stats) {
    return stats && static_cast<std::int64_t>(stats->individuals) == counts->persons &&
           static_cast<std::int64_t>(stats->families) == counts->relationships;
  };
  // Requiring at least one person keeps an import that lost everything from passing with zeros on
  // all sides. The first preview's records are printed below but take no part in this verdict.
  const bool verified = counts->persons > 0 && agrees(migrated->import) && second->readable && agrees(second->records);

  // The result line is written before the verdict is acted on, so a run whose counts disagree
  // still shows them. The keys are written by hand in ascending byte order, and a new one has to
  // be put in its place.
  json::Writer writer;
  writer.begin_object();
  writer.key("export");
  writer.begin_object();
  writer.member("families", exported->families);
  writer.member("individuals", exported->individuals);
  writer.end_object();
  writer.member("import", migrated->message);
  writer.key("preview_records");
  write_sorted(writer, first->records);
  writer.key("reimport_preview");
  write_sorted(writer, second->records);
  writer.key("stats");
  write_sorted(writer, std::optional<store::TreeCounts>(*counts));
  writer.end_object();
  if (!print_result_line(writer.take())) return smoke_stopped;
  if (!verified) return smoke_fail("smoke: GEDCOM exchange verification failed\n");
  return 0;
}

}  // namespace qvl::app
