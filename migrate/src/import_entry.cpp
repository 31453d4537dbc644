// The front door of GEDCOM import: reading the file (a regular file of a
// size the machine can hold), the cross-reference check made before
// anything is written, the page cache of the bulk write, and the one
// transaction around the import pass.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "import_bulk_indexes.hpp"
#include "import_transaction.hpp"
#include "streamed_gedcom.hpp"
#include "qvl/core/file_descriptor.hpp"
#include "qvl/core/regular_file.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/streaming_reader.hpp"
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

namespace {

template <class Record>
RecordsOfFile<Record> records_held(const std::vector<Record>& all) {
  RecordsOfFile<Record> records;
  records.xrefs.reserve(all.size());
  for (const auto& record : all) records.xrefs.push_back(record.xref);
  records.each_group = [&all](std::size_t group_size, const RecordGroupVisitor<Record>& visit) -> Outcome {
    for (std::size_t start = 0; start < all.size(); start += group_size)
      QVL_CHECK(visit(std::span(all).subspan(start, std::min(group_size, all.size() - start))));
    return {};
  };
  return records;
}

}  // namespace

GroupedRecords grouped_records_of(const gedcom::GedcomDocument& document) {
  return GroupedRecords{records_held(document.individuals), records_held(document.families)};
}

std::expected<ImportTally, std::string> import_gedcom_records(store::TreeDocument& doc,
                                                              const gedcom::GedcomDocument& document,
                                                              const std::string& base_folder, OutsideMedia outside,
                                                              IndexBuild build) {
  return import_gedcom_records(doc, document, grouped_records_of(document), base_folder, outside, build);
}

std::expected<ImportTally, std::string> import_gedcom_records(store::TreeDocument& doc,
                                                              const gedcom::GedcomDocument& document,
                                                              const GroupedRecords& grouped,
                                                              const std::string& base_folder, OutsideMedia outside,
                                                              IndexBuild build) {
  ImportContext context{doc, document, grouped, base_folder, outside, {}, {}, {}, 0,  {}, {}, {}, {}, {},
                        {},  {},       {},      {},          {},      {}, {}, {}, {}, {}, {}, {}, {}, {}};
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

  // The bulk of the rows, those of the sources, persons and families, goes
  // into a new tree without the indexes no phase before the spouse orders
  // reads; they are made once those rows are in, the change-log rows held
  // back until then among them.
  QVL_TRY(aside, BulkIndexes::set_aside(doc, build));
  // Every phase writes change-log rows; held back, they cost a statement
  // per group instead of one each. Nothing in the pass reads the log.
  store::ChangeLogHold held_log(doc);
  QVL_CHECK(detail::import_sources_phase(context));
  QVL_CHECK(detail::import_persons_phase(context));
  QVL_CHECK(detail::import_families_phase(context));
  held_log.write_held();
  QVL_CHECK(aside.restore(doc));
  QVL_CHECK(detail::import_spouse_orders(context));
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
  // A FIFO would otherwise wait for a writer that never comes.
  const auto file = core::open_regular_file(path);
  if (!file) {
    const std::error_code& error = file.error();
    if (error == std::error_code(EISDIR, std::system_category()))
      return std::unexpected(path + " is a folder, not a file");
    if (error.category() == std::system_category())
      return std::unexpected("cannot read " + path + ": " + store::os_error_text(error.value()));
    return std::unexpected("cannot read " + path + ": " + error.message());
  }
  const int fd = file->get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected("cannot read " + path + ": " + store::os_error_text(errno));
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
[[nodiscard]] std::expected<GedcomImportStats, std::string> import_in_transaction(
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

// The import in its transaction. The pages of a failed import stay in the
// log after the rollback, tens of megabytes on a large file, and on a
// nearly full disk every later write and backup would fail for want of
// them until the tree closes: the log is checkpointed and truncated at
// once. A reader that holds the log keeps it until the next checkpoint.
[[nodiscard]] std::expected<GedcomImportStats, std::string> run_import_transaction(
    store::TreeDocument& doc, const gedcom::GedcomDocument& document, const detail::ImportBody& body) {
  auto result = import_in_transaction(doc, document, body);
  if (!result) (void)store::checkpoint_wal(doc);
  return result;
}

}  // namespace

namespace {

std::optional<DuplicateXref> duplicate_xref(const gedcom::GedcomDocument& document,
                                            const detail::GroupedRecords& grouped) {
  std::set<std::pair<std::string_view, std::string>> seen;
  std::optional<DuplicateXref> found;
  auto add = [&](std::string_view kind, const std::string& xref) {
    if (!found && !xref.empty() && !seen.emplace(kind, xref).second) found = DuplicateXref{std::string(kind), xref};
  };
  for (const auto& xref : grouped.persons.xrefs) add("INDI", xref);
  for (const auto& xref : grouped.families.xrefs) add("FAM", xref);
  for (const auto& record : document.sources) add("SOUR", record.xref);
  for (const auto& record : document.repositories) add("REPO", record.xref);
  for (const auto& record : document.notes) add("NOTE", record.xref);
  for (const auto& record : document.media) add("OBJE", record.id.value_or(""));
  for (const auto& record : document.unknown_records)
    if (record.xref) add("custom", gedcom::strip_at_signs(*record.xref));
  return found;
}

[[nodiscard]] Outcome check_xrefs(const gedcom::GedcomDocument& document, const detail::GroupedRecords& grouped) {
  if (auto duplicate = duplicate_xref(document, grouped))
    return std::unexpected("Duplicate GEDCOM cross-reference @" + duplicate->xref + "@: the file has two " +
                           duplicate->kind + " records with this identifier");
  return {};
}

}  // namespace

std::optional<DuplicateXref> first_duplicate_xref(const gedcom::GedcomDocument& document) {
  return duplicate_xref(document, detail::grouped_records_of(document));
}

std::optional<DuplicateXref> detail::first_duplicate_xref(const gedcom::GedcomDocument& document,
                                                          const GroupedRecords& grouped) {
  return duplicate_xref(document, grouped);
}

std::expected<void, std::string> check_gedcom_xrefs(const gedcom::GedcomDocument& document) {
  return check_xrefs(document, detail::grouped_records_of(document));
}

std::string import_base_folder(const std::string& path) {
  std::filesystem::path file(path);
  if (!file.has_filename() || path.empty()) return ".";
  return file.parent_path().string();
}

std::expected<GedcomImportStats, std::string> detail::run_checked_import(store::TreeDocument& doc,
                                                                         const gedcom::GedcomDocument& document,
                                                                         const ImportBody& body) {
  return run_checked_import(doc, document, grouped_records_of(document), body);
}

std::expected<GedcomImportStats, std::string> detail::run_checked_import(store::TreeDocument& doc,
                                                                         const gedcom::GedcomDocument& document,
                                                                         const GroupedRecords& grouped,
                                                                         const ImportBody& body) {
  QVL_CHECK(check_xrefs(document, grouped));
  auto cache = store::query_count(doc, "PRAGMA cache_size");
  if (!cache) return std::unexpected(cache.error().text());
  // The whole import is one transaction, written once at COMMIT with a large
  // page cache: 512 MiB holds all the pages a 100,000-person file writes
  // (about 330 MiB, half of them kept details), so none is written out and
  // read back before the commit, and on a larger file it keeps more of the
  // indexes' pages at hand; the old size given back afterwards frees what
  // the cache held beyond it. The sync setting stays as the tree has it:
  // the checkpoint that a large commit sets off copies pages into the
  // user's own file, and without its syncs a power loss soon after could
  // leave that file corrupt.
  if (auto set = doc.execute_batch("PRAGMA cache_size=-524288"); !set) return std::unexpected(set.error().text());
  auto result = run_import_transaction(doc, document, body);
  (void)doc.execute_batch("PRAGMA cache_size=" + std::to_string(*cache));
  return result;
}

std::expected<GedcomImportStats, std::string> import_gedcom_document(store::TreeDocument& doc,
                                                                     const gedcom::GedcomDocument& document,
                                                                     const std::string& base_folder,
                                                                     OutsideMedia outside) {
  return detail::run_checked_import(doc, document,
                                    [&] { return detail::import_gedcom_records(doc, document, base_folder, outside); });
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

namespace {

// The records of one kind read on a pass of their own over the file's text,
// a group at a time.
template <class Record>
detail::RecordsOfFile<Record> records_streamed(const std::string& bytes, const gedcom::StreamingReader& reader,
                                               const std::vector<std::string>& xrefs,
                                               bool (*is_kind)(const gedcom::Node&),
                                               Record (gedcom::StreamingReader::*read)(gedcom::Node&&) const) {
  detail::RecordsOfFile<Record> records;
  records.xrefs = xrefs;
  records.each_group = [&bytes, &reader, is_kind, read](std::size_t group_size,
                                                        const detail::RecordGroupVisitor<Record>& visit) -> Outcome {
    std::vector<Record> group;
    group.reserve(group_size);
    Outcome outcome;
    auto lexed = gedcom::parse_gedcom_nodes(bytes, [&](gedcom::Node&& record) {
      if (!outcome || !is_kind(record)) return;
      group.push_back((reader.*read)(std::move(record)));
      if (group.size() < group_size) return;
      outcome = visit(group);
      group.clear();
    });
    if (!lexed) return std::unexpected("parse error: " + lexed.error().message);
    if (outcome && !group.empty()) outcome = visit(group);
    return outcome;
  };
  return records;
}

}  // namespace

std::expected<std::unique_ptr<detail::StreamedGedcom>, std::string> detail::stream_gedcom_text(std::string bytes) {
  auto streamed = std::make_unique<StreamedGedcom>();
  streamed->bytes = std::move(bytes);
  gedcom::StreamingReader& reader = streamed->reader;
  auto rest = gedcom::parse_gedcom_nodes(streamed->bytes,
                                         [&](gedcom::Node&& record) { reader.take_record(std::move(record)); });
  if (!rest) return std::unexpected("parse error: " + rest.error().message);
  streamed->problems = rest->problems;
  streamed->document = reader.finish(std::move(*rest));
  streamed->grouped = {records_streamed(streamed->bytes, reader, reader.person_xrefs(),
                                        &gedcom::StreamingReader::is_person, &gedcom::StreamingReader::read_person),
                       records_streamed(streamed->bytes, reader, reader.family_xrefs(),
                                        &gedcom::StreamingReader::is_family, &gedcom::StreamingReader::read_family)};
  return streamed;
}

namespace {

std::expected<GedcomImportStats, std::string> import_file_records(store::TreeDocument& doc, const std::string& path,
                                                                  OutsideMedia outside) {
  // The persons and families, most of a file, are read on passes of their
  // own as they are written: the bytes stay, but neither the lines nor the
  // document of all of them are ever held at once.
  QVL_TRY(bytes, read_gedcom_bytes(path));
  QVL_TRY(streamed, detail::stream_gedcom_text(std::move(bytes)));
  const gedcom::GedcomDocument& document = streamed->document;
  const detail::GroupedRecords& grouped = streamed->grouped;
  const std::string base_folder = import_base_folder(path);
  return detail::run_checked_import(doc, document, grouped, [&] {
    return detail::import_gedcom_records(doc, document, grouped, base_folder, outside);
  });
}

}  // namespace

std::expected<GedcomImportStats, std::string> import_gedcom_file(store::TreeDocument& doc, const std::string& path,
                                                                 OutsideMedia outside) {
  auto stats = import_file_records(doc, path, outside);
  // A large file's bytes and the import's working sets are gone now; the
  // allocator would keep hundreds of MiB of them from the system, under
  // whatever the program does next (an export of the tree, say).
  ::malloc_trim(0);
  return stats;
}

}  // namespace qvl::migrate
