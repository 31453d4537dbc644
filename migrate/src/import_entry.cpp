// The front door of GEDCOM import: reading the file (a regular file of a
// size the machine can hold), the cross-reference check made before
// anything is written, the page cache of the bulk write, and the one
// transaction around the import pass.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "import_transaction.hpp"
#include "qvl/core/file_descriptor.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/history/change_log_groups.hpp"
#include "qvl/store/db/inserted_id_watch.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/db/uuid.hpp"

namespace qvl::migrate {
namespace {

using detail::ImportContext;
using detail::Outcome;

[[nodiscard]] std::expected<std::string, std::string> new_hex_id() {
  auto uuid = store::new_uuid_v4();
  if (!uuid) return std::unexpected(store::format_store_error(uuid.error()));
  std::string hex;
  for (char c : *uuid)
    if (c != '-') hex.push_back(c);
  return hex;
}

}  // namespace

namespace detail {

std::expected<ImportTally, std::string> import_gedcom_records(store::TreeDocument& doc,
                                                              const gedcom::GedcomDocument& document,
                                                              const std::string& base_folder) {
  ImportContext context{doc, document, base_folder, {}, {}, {}, 0,  {}, {}, {}, {}, {}, {},
                        {},  {},       {},          {}, {}, {}, {}, {}, {}, {}, {}, {}};
  for (const auto& object : document.media)
    if (object.id && !object.id->empty()) context.media_objects.emplace(*object.id, &object);
  QVL_TRY_AS(names,
             store::collect_rows<std::string>(
                 doc, "SELECT name FROM setting WHERE name LIKE 'gedcom-extra:%'", {},
                 [](const store::Row& row) { return row.get_text(0); }, store::StatementSource::Plain),
             store::format_store_error);
  context.kept_names_before.insert(names.begin(), names.end());
  QVL_TRY_AS(mark, store::query_count(doc, "SELECT COALESCE(MAX(id), 0) FROM media_link"), store::format_store_error);
  context.media_link_mark = mark;
  context.albums = detail::scan_album_records(document.unknown_records);
  context.custom_records = document.unknown_records;
  for (auto& record : context.custom_records) {
    if (!record.xref || gedcom::strip_at_signs(*record.xref).empty()) continue;
    auto hex = new_hex_id();
    if (!hex) return std::unexpected(hex.error());
    std::string fresh = "@LX" + *hex + "@";
    context.pointers["@" + gedcom::strip_at_signs(*record.xref) + "@"] = fresh;
    record.xref = fresh;
  }
  auto header = store::new_uuid_v4();
  auto records = store::new_uuid_v4();
  if (!header) return std::unexpected(store::format_store_error(header.error()));
  if (!records) return std::unexpected(store::format_store_error(records.error()));
  context.header_setting = "gedcom-header:" + *header;
  context.records_setting = "gedcom-records:" + *records;
  for (const auto& note : document.notes) context.shared_notes.emplace(note.xref, note.text);

  // Every phase writes change-log rows; held back, they cost a statement
  // per group instead of one each. Nothing in the pass reads the log.
  store::ChangeLogHold held_log(doc);
  QVL_CHECK(detail::import_sources_phase(context));
  QVL_CHECK(detail::import_persons_phase(context));
  QVL_CHECK(detail::import_families_phase(context));
  QVL_CHECK(detail::import_closing_phases(context));
  return std::move(context.tally);
}

}  // namespace detail

namespace {

[[nodiscard]] std::uint64_t gedcom_size_limit() {
  // The parsed nodes take a few times the file's size, so a file beyond the
  // machine's memory cannot be imported whatever happens later.
  constexpr std::uint64_t largest = std::uint64_t{4} << 30;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return largest;
  return std::min(largest, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size));
}

[[nodiscard]] std::expected<std::string, std::string> read_gedcom_bytes(const std::string& path) {
  // Not blocking on the open: a FIFO would otherwise wait for a writer that
  // never comes. What kind of file it is can only be trusted after the open.
  const core::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  const int fd = file.get();
  if (fd < 0) return std::unexpected("cannot read " + path + ": " + store::os_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected("cannot read " + path + ": " + store::os_error_text(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(path + " is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return std::unexpected("cannot read " + path + ": not a regular file");
  const std::uint64_t limit = gedcom_size_limit();
  if (static_cast<std::uint64_t>(st.st_size) > limit)
    return std::unexpected(
        fmt::format("cannot read {}: the file is larger than the {} bytes an import can hold", path, limit));
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected("cannot read " + path + ": " + store::os_error_text(errno));
    if (got == 0) break;  // shortened while being read: what is there is the file
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

// The write lock is taken up front: an import that finds the file busy
// halfway through would have done its parsing and mapping for nothing.
[[nodiscard]] std::expected<GedcomImportStats, std::string> run_import_transaction(
    store::TreeDocument& doc, const gedcom::GedcomDocument& document, const detail::ImportBody& body) {
  auto transaction = store::Transaction::begin(doc, store::BeginMode::Immediate);
  if (!transaction) return std::unexpected(transaction.error().text());
  const store::InsertedIdWatch ids(doc);
  auto tally = body();
  if (!tally) {
    // Rows written one by one take SQLite's next id, and SQLite words the
    // end of the ids as a full disk; the user is told which ids ran out.
    const bool full = ids.last_failure_is_full();
    transaction->roll_back();
    if (auto exhausted = full ? ids.exhausted_table(doc) : std::nullopt) return std::unexpected(exhausted->text());
    return std::unexpected(tally.error());
  }
  for (const auto& warning : document.warnings) tally->report.push_back(warning);
  if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error().text());
  return GedcomImportStats{tally->individuals, tally->families, tally->sources,
                           tally->media,       tally->notes,    std::move(tally->report)};
}

}  // namespace

std::expected<void, std::string> check_gedcom_xrefs(const gedcom::GedcomDocument& document) {
  std::set<std::pair<std::string_view, std::string>> seen;
  auto add = [&](std::string_view kind, const std::string& xref) -> Outcome {
    if (xref.empty()) return {};
    if (!seen.emplace(kind, xref).second)
      return std::unexpected("Duplicate GEDCOM cross-reference @" + xref + "@: the file has two " + std::string(kind) +
                             " records with this identifier");
    return {};
  };
  for (const auto& record : document.individuals) QVL_CHECK(add("INDI", record.xref));
  for (const auto& record : document.families) QVL_CHECK(add("FAM", record.xref));
  for (const auto& record : document.sources) QVL_CHECK(add("SOUR", record.xref));
  for (const auto& record : document.repositories) QVL_CHECK(add("REPO", record.xref));
  for (const auto& record : document.notes) QVL_CHECK(add("NOTE", record.xref));
  for (const auto& record : document.media) QVL_CHECK(add("OBJE", record.id.value_or("")));
  for (const auto& record : document.unknown_records)
    if (record.xref) QVL_CHECK(add("custom", gedcom::strip_at_signs(*record.xref)));
  return {};
}

std::string import_base_folder(const std::string& path) {
  std::filesystem::path file(path);
  if (!file.has_filename() || path.empty()) return ".";
  return file.parent_path().string();
}

std::expected<GedcomImportStats, std::string> detail::run_checked_import(store::TreeDocument& doc,
                                                                         const gedcom::GedcomDocument& document,
                                                                         const ImportBody& body) {
  QVL_CHECK(check_gedcom_xrefs(document));
  auto cache = store::query_count(doc, "PRAGMA cache_size");
  if (!cache) return std::unexpected(cache.error().text());
  // The whole import is one transaction, written once at COMMIT with a large
  // page cache. The sync setting stays as the tree has it: the checkpoint
  // that a large commit sets off copies pages into the user's own file, and
  // without its syncs a power loss soon after could leave that file corrupt.
  if (auto set = doc.execute_batch("PRAGMA cache_size=-262144"); !set) return std::unexpected(set.error().text());
  auto result = run_import_transaction(doc, document, body);
  (void)doc.execute_batch("PRAGMA cache_size=" + std::to_string(*cache));
  return result;
}

std::expected<GedcomImportStats, std::string> import_gedcom_document(store::TreeDocument& doc,
                                                                     const gedcom::GedcomDocument& document,
                                                                     const std::string& base_folder) {
  return detail::run_checked_import(doc, document,
                                    [&] { return detail::import_gedcom_records(doc, document, base_folder); });
}

std::expected<gedcom::GedcomDocument, std::string> detail::read_gedcom_file(const std::string& path) {
  // Parsed in place: a copy of the file's text would only add to the peak.
  // The lines own their text, so the file's bytes go before the records are
  // read from them, at the peak of the whole reading.
  auto parsed = [&]() -> std::expected<gedcom::ParsedGedcom, std::string> {
    QVL_TRY(bytes, read_gedcom_bytes(path));
    auto lines = gedcom::parse_gedcom_nodes(bytes);
    if (!lines) return std::unexpected("parse error: " + lines.error().message);
    return std::move(*lines);
  }();
  if (!parsed) return std::unexpected(parsed.error());
  return gedcom::read_gedcom_document(std::move(*parsed));
}

std::expected<GedcomImportStats, std::string> import_gedcom_file(store::TreeDocument& doc, const std::string& path) {
  auto document = detail::read_gedcom_file(path);
  if (!document) return std::unexpected(document.error());
  return import_gedcom_document(doc, *document, import_base_folder(path));
}

}  // namespace qvl::migrate
