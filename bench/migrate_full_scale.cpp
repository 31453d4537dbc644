// What a user waits for with a large file, at 10,000 / 100,000 persons (and
// 1,000,000 with QVL_BENCH_MILLION=1): a GEDCOM file on disk read, parsed and
// imported into a new tree file on disk and committed; that tree exported to
// a 7.0 and a 5.5.1 file; one session's import and both exports, for its
// peak of memory; the tree opened with every check the open makes, and the
// checks alone, from a cold page cache; the first page of the people list; a
// full-text search. Beside the import runs its floor: bare prepared inserts
// of the same persons, names, facts, citations, families and child links
// into the same schema (so the same full-text index) on disk, in one
// transaction, again with the rows of kept GEDCOM details the import
// writes for every person, fact, citation and couple, and once more with
// the change-log rows it writes for them besides (then every row the
// import writes, the same rows). A new tree made from the file, as the user
// waits for it (built in a scratch document, then published at its
// destination), runs beside the same rows inserted into a scratch document
// with its settings and published by VACUUM INTO, flush and rename.
// Beside the export runs its floor: bare prepared reads of the
// rows it writes from, each row written as a line, the text written to a
// file on disk. Beside the checks runs theirs: SQLite's own integrity check
// and foreign-key check of the same file on a plain connection, cold.
// Goals: import at least as fast as its floor, export 100,000 persons/s,
// open of 1,000,000 in 5 s cold and its checks within 1.1 times their floor,
// the first page in 20 ms, a search in 50 ms, peak memory of the session
// under 2 GiB at 1,000,000. The export reports its own peak of resident
// memory beside what the process held before it (`export_peak_mib`,
// `rss_before_mib`), every memory step the run's peak so far
// (`run_peak_mib`).
// Besides the generated sizes, a file of a real tree's size and shape
// (4,683 persons, mostly undated marriages, shared and inline notes,
// sources, 2,600 places): its import and both exports beside the bare
// inserts of every row the import wrote and the export's bare reads, in
// the same run; with QVL_BENCH_GRAMPS naming the Gramps program, the same
// file imported by Gramps in each run beside it, paired.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/migrated_tree.hpp"
#include "qvl/migrate/migration_preview.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/tools/person_search.hpp"
#include "tree_scale.hpp"

namespace {

using namespace qvl;

std::vector<std::int64_t> sizes() { return bench::sizes_with_million({10000, 100000}); }

double max_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The peak of the process's resident memory since the last reset (Linux
// keeps it per process and lets a process reset it), so that one step's
// peak can be told apart from the steps before it.
void reset_peak_memory() {
  if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", file);
    std::fclose(file);
  }
}

// A line of /proc/self/status in MiB: "VmHWM" the peak, "VmRSS" now.
double status_mib(const char* field) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (!file) return 0;
  const std::string format = std::string(field) + ": %lf kB";
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, file))
    if (std::sscanf(line, format.c_str(), &kib) == 1) break;
  std::fclose(file);
  return kib / 1024.0;
}

// The highest peak of the run: each step resets the kernel's peak to see
// its own, so the run's is kept here, taken before every reset and after
// every step.
double run_peak_mib() {
  static double peak = 0;
  peak = std::max(peak, status_mib("VmHWM"));
  return peak;
}

double file_mib(const std::filesystem::path& path) {
  std::error_code ignored;
  return static_cast<double>(std::filesystem::file_size(path, ignored)) / (1024.0 * 1024.0);
}

// A private folder beside the working folder (a real disk, not a memory file
// system), removed with everything in it unless QVL_BENCH_KEEP_TREES is set
// (to time other work, a backup say, on the trees made).
class Folder {
 public:
  Folder() {
    char pattern[] = "./qvl-bench-scale-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = std::filesystem::absolute(pattern);
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty() && !std::getenv("QVL_BENCH_KEEP_TREES")) std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The shape of the generated persons, shared by the file and the floor.
std::string given_name(int i) { return "Given" + std::to_string(i); }
std::string surname(int i) { return "Surname" + std::to_string(i % 997); }
std::string birth_date(int i) { return std::to_string(1 + i % 28) + " MAR " + std::to_string(1700 + i % 300); }
std::string birth_place(int i) { return "Town" + std::to_string(i % 500); }
std::string death_place(int i) { return "Town" + std::to_string((i * 7) % 500); }
bool has_death(int i) { return i % 3 != 0; }
bool has_note(int i) { return i % 10 == 0; }
int family_count(int persons) { return persons / 2; }
// Couple f is persons 2f-1 and 2f; its two children are one of couple 2f
// and one of couple 2f+1, while those exist.
std::vector<int> children_of(int f, int persons) {
  std::vector<int> children;
  for (int child : {4 * f - 1, 4 * f + 1})
    if (child <= persons) children.push_back(child);
  return children;
}

// Names, sex, a birth with a date, a place and a citation with a page, a
// death with a place on two persons of three, a note with a continuation
// line on one in ten, families with a marriage and two children.
void write_generated_file(const std::filesystem::path& path, int persons) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!out) std::abort();
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @S1@ SOUR\n1 TITL Parish register\n";
  auto flush = [&] {
    std::fwrite(text.data(), 1, text.size(), out.get());
    text.clear();
  };
  for (int i = 1; i <= persons; ++i) {
    const std::string id = std::to_string(i);
    text += "0 @I" + id + "@ INDI\n1 NAME " + given_name(i) + " /" + surname(i) + "/\n";
    text += i % 2 ? "1 SEX M\n" : "1 SEX F\n";
    text += "1 BIRT\n2 DATE " + birth_date(i) + "\n2 PLAC " + birth_place(i) + "\n2 SOUR @S1@\n3 PAGE p. " + id + "\n";
    if (has_death(i)) text += "1 DEAT\n2 PLAC " + death_place(i) + "\n";
    if (has_note(i)) text += "1 NOTE A note on person " + id + "\n2 CONT and its second line\n";
    if (text.size() > (1 << 20)) flush();
  }
  for (int f = 1; f <= family_count(persons); ++f) {
    text += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @I" + std::to_string(2 * f - 1) + "@\n1 WIFE @I" +
            std::to_string(2 * f) + "@\n1 MARR\n2 DATE " + std::to_string(1720 + f % 280) + "\n";
    for (int child : children_of(f, persons)) text += "1 CHIL @I" + std::to_string(child) + "@\n";
    if (text.size() > (1 << 20)) flush();
  }
  text += "0 TRLR\n";
  flush();
}

// The generated file of each size, written once for the whole run.
struct GeneratedFile {
  Folder folder;
  std::filesystem::path path;
};

const std::filesystem::path& generated_file(int persons) {
  static std::map<int, std::unique_ptr<GeneratedFile>> files;
  auto& file = files[persons];
  if (!file) {
    file = std::make_unique<GeneratedFile>();
    file->path = file->folder.path() / ("persons-" + std::to_string(persons) + ".ged");
    write_generated_file(file->path, persons);
  }
  return file->path;
}

// Drops the file's pages from the page cache, as after a restart.
void drop_cached_pages(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// An imported tree of each size, closed and checkpointed, for the benchmarks
// that read it; the import benchmark leaves its last tree here.
struct ImportedTree {
  Folder folder;
  std::filesystem::path path;
};

std::map<int, std::unique_ptr<ImportedTree>>& imported_trees() {
  static std::map<int, std::unique_ptr<ImportedTree>> trees;
  return trees;
}

std::expected<migrate::GedcomImportStats, std::string> import_into_new_tree(const std::filesystem::path& tree,
                                                                            int persons) {
  auto doc = store::create_tree(tree.string(), "Bench");
  if (!doc) return std::unexpected(doc.error().text());
  auto stats = migrate::import_gedcom_file(*doc, generated_file(persons).string());
  if (auto closed = store::checkpoint_and_close(std::move(*doc)); stats && !closed)
    return std::unexpected(closed.error().text());
  return stats;
}

const std::filesystem::path* imported_tree(int persons) {
  auto& tree = imported_trees()[persons];
  if (!tree) {
    tree = std::make_unique<ImportedTree>();
    tree->path = tree->folder.path() / "tree.qvl";
    if (!import_into_new_tree(tree->path, persons)) {
      tree.reset();
      return nullptr;
    }
  }
  return &tree->path;
}

// The whole path: read, parse, import and commit. The checkpoint and close
// that follow are timed apart (`close_ms`), as the user waits for them at
// the next save or close.
void BM_ImportFile(benchmark::State& state) {
  const int persons = static_cast<int>(state.range(0));
  const auto& file = generated_file(persons);
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<ImportedTree>();
    tree->path = tree->folder.path() / "tree.qvl";
    auto doc = store::create_tree(tree->path.string(), "Bench");
    if (!doc) {
      state.SkipWithError("no tree");
      return;
    }
    state.ResumeTiming();
    auto stats = migrate::import_gedcom_file(*doc, file.string());
    state.PauseTiming();
    if (!stats || stats->individuals != static_cast<std::uint64_t>(persons)) {
      state.SkipWithError(stats ? "wrong count" : stats.error().c_str());
      return;
    }
    auto kept = store::query_count(*doc, "SELECT COALESCE(SUM(LENGTH(name) + LENGTH(value)), 0) FROM setting");
    auto logged = store::query_count(
        *doc,
        "SELECT COALESCE(SUM(LENGTH(entity) + LENGTH(action) + LENGTH(COALESCE(detail, '')) + 24), 0) "
        "FROM change_log");
    if (kept) state.counters["setting_mib"] = static_cast<double>(*kept) / (1024.0 * 1024.0);
    if (logged) state.counters["change_log_mib"] = static_cast<double>(*logged) / (1024.0 * 1024.0);
    if (!store::checkpoint_and_close(std::move(*doc))) state.SkipWithError("checkpoint failed");
    state.counters["tree_mib"] = file_mib(tree->path);
    imported_trees()[persons] = std::move(tree);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * persons);
  state.counters["file_mib"] = file_mib(file);
  state.counters["max_rss_mib"] = max_rss_mib();
  state.counters["run_peak_mib"] = run_peak_mib();
}
BENCHMARK(BM_ImportFile)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(1);

// Imports `file` into the open tree; false, the benchmark skipped, when it
// fails or imports another count of persons.
bool import_all(benchmark::State& state, store::TreeDocument& doc, const std::filesystem::path& file, int persons) {
  auto stats = migrate::import_gedcom_file(doc, file.string());
  if (stats && stats->individuals == static_cast<std::uint64_t>(persons)) return true;
  state.SkipWithError(stats ? "wrong count" : stats.error().c_str());
  return false;
}

// Exports the open tree as 7.0 and as 5.5.1 into `folder`, in that order;
// the milliseconds of each, or none, the benchmark skipped, when one fails
// or writes another count of persons.
std::optional<std::array<double, 2>> export_both(benchmark::State& state, store::TreeDocument& doc,
                                                 const std::filesystem::path& folder, int persons) {
  std::array<double, 2> ms{};
  for (const bool gedcom7 : {true, false}) {
    migrate::ExportOptions options;
    options.gedcom7 = gedcom7;
    const auto out = folder / (gedcom7 ? "export-70.ged" : "export-551.ged");
    const auto start = std::chrono::steady_clock::now();
    auto summary = migrate::export_gedcom_file(doc, out.string(), options);
    ms[gedcom7 ? 0 : 1] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!summary || summary->individuals != static_cast<std::uint64_t>(persons)) {
      state.SkipWithError(summary ? "wrong count" : summary.error().c_str());
      return std::nullopt;
    }
  }
  return ms;
}

// One session's memory: a new tree, the file imported, then the open tree
// exported as 7.0 and as 5.5.1. `peak_mib` is the peak of resident memory
// over the three, `rss_before_mib` what the process held before them.
void BM_ImportThenBothExports(benchmark::State& state) {
  const int persons = static_cast<int>(state.range(0));
  const auto& file = generated_file(persons);
  for (auto _ : state) {
    Folder folder;
    auto doc = store::create_tree((folder.path() / "tree.qvl").string(), "Bench");
    if (!doc) {
      state.SkipWithError("no tree");
      return;
    }
    run_peak_mib();
    reset_peak_memory();
    state.counters["rss_before_mib"] = status_mib("VmRSS");
    if (!import_all(state, *doc, file, persons) || !export_both(state, *doc, folder.path(), persons)) return;
    state.counters["peak_mib"] = status_mib("VmHWM");
    state.counters["run_peak_mib"] = run_peak_mib();
    state.PauseTiming();
    (void)store::checkpoint_and_close(std::move(*doc));
    state.ResumeTiming();
  }
  state.counters["file_mib"] = file_mib(file);
}
BENCHMARK(BM_ImportThenBothExports)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the same rows through bare prepared statements.
class Inserter {
 public:
  Inserter(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) std::abort();
  }
  ~Inserter() { sqlite3_finalize(stmt_); }
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  Inserter& bind(int column, const std::string& text) {
    sqlite3_bind_text(stmt_, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Inserter& bind(int column, std::int64_t value) {
    sqlite3_bind_int64(stmt_, column, value);
    return *this;
  }
  std::int64_t run() {
    if (sqlite3_step(stmt_) != SQLITE_DONE) std::abort();
    sqlite3_reset(stmt_);
    return sqlite3_last_insert_rowid(db_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The rows a floor writes besides the persons, names, facts, citations,
// notes, couples and child links.
enum class FloorExtras {
  None,
  KeptDetails,        // the row of kept GEDCOM details of each person, fact, citation and couple
  KeptDetailsAndLog,  // those and the change-log row of each person, fact, citation, couple and child link
};

// The kept details are the text the import stores when nothing was kept;
// the change-log rows those the import writes, with one time stamp.
void insert_floor_rows(sqlite3* db, int persons, FloorExtras extras) {
  Inserter kept(db, "INSERT INTO setting (name, value) VALUES (?1, ?2)");
  const std::string nothing_kept = migrate::extras_to_json_text(gedcom::ExchangeExtras{});
  auto keep = [&](const char* kind, std::int64_t id) {
    if (extras != FloorExtras::None)
      kept.bind(1, "gedcom-extra:" + std::string(kind) + ":" + std::to_string(id)).bind(2, nothing_kept).run();
    return id;
  };
  Inserter logged(db, "INSERT INTO change_log (ts, entity, entity_id, action, detail) VALUES (?1, ?2, ?3, ?4, ?5)");
  const std::string stamp = "2026-01-01 00:00:00";
  auto log = [&](const char* entity, std::int64_t id, const char* action, const std::string& detail) {
    if (extras == FloorExtras::KeptDetailsAndLog)
      logged.bind(1, stamp).bind(2, std::string(entity)).bind(3, id).bind(4, std::string(action)).bind(5, detail).run();
    return id;
  };
  Inserter place(db, "INSERT INTO place (name) VALUES (?1)");
  Inserter source(db, "INSERT INTO master_source (title) VALUES ('Parish register')");
  Inserter person(
      db, "INSERT INTO person (guid, display_name, sex, birth_display, birth_sort) VALUES (?1, ?2, ?3, ?4, ?5)");
  Inserter name(db, "INSERT INTO person_name (person_id, given, surname, preferred) VALUES (?1, ?2, ?3, 1)");
  Inserter fact(db,
                "INSERT INTO fact (target_kind, target_id, tag, date_text, place_id, preferred) "
                "VALUES (?1, ?2, ?3, ?4, ?5, 1)");
  Inserter citation(db, "INSERT INTO citation (master_source_id, page_number) VALUES (?1, ?2)");
  Inserter citation_link(db, "INSERT INTO citation_link (citation_id, target_kind, target_id) VALUES (?1, 'fact', ?2)");
  Inserter note(db, "INSERT INTO note (target_kind, target_id, text) VALUES ('person', ?1, ?2)");
  Inserter couple(db, "INSERT INTO relationship (person1_id, person2_id) VALUES (?1, ?2)");
  Inserter child(db, "INSERT INTO child_link (child_id, relationship_id, preferred) VALUES (?1, ?2, 1)");

  std::vector<std::int64_t> places;
  for (int p = 0; p < 500; ++p) places.push_back(place.bind(1, "Town" + std::to_string(p)).run());
  const std::int64_t source_id = log("master_source", source.run(), "create", "Parish register");
  std::vector<std::int64_t> ids(static_cast<std::size_t>(persons) + 1);
  for (int i = 1; i <= persons; ++i) {
    const std::string display = given_name(i) + " " + surname(i);
    person.bind(2, display).bind(3, std::string(i % 2 ? "M" : "F"));
    person.bind(4, birth_date(i)).bind(5, std::to_string(1700 + i % 300));
    const std::string guid = "guid-" + std::to_string(i);
    person.bind(1, guid);
    const std::int64_t id = log("person", person.run(), "create", guid);
    ids[static_cast<std::size_t>(i)] = keep("person", id);
    name.bind(1, id).bind(2, given_name(i)).bind(3, surname(i)).run();
    const std::int64_t birth = fact.bind(1, std::string("person"))
                                   .bind(2, id)
                                   .bind(3, std::string("BIRT"))
                                   .bind(4, birth_date(i))
                                   .bind(5, places[static_cast<std::size_t>(i % 500)])
                                   .run();
    keep("fact", log("fact", birth, "create", "BIRT"));
    const std::int64_t cited =
        keep("citation",
             log("citation", citation.bind(1, source_id).bind(2, "p. " + std::to_string(i)).run(), "create", ""));
    citation_link.bind(1, cited).bind(2, birth).run();
    if (has_death(i))
      keep("fact", log("fact",
                       fact.bind(1, std::string("person"))
                           .bind(2, id)
                           .bind(3, std::string("DEAT"))
                           .bind(4, std::string())
                           .bind(5, places[static_cast<std::size_t>((i * 7) % 500)])
                           .run(),
                       "create", "DEAT"));
    if (has_note(i)) note.bind(1, id).bind(2, "A note on person " + std::to_string(i) + "\nand its second line").run();
  }
  for (int f = 1; f <= family_count(persons); ++f) {
    const std::int64_t rel = keep("relationship", log("relationship",
                                                      couple.bind(1, ids[static_cast<std::size_t>(2 * f - 1)])
                                                          .bind(2, ids[static_cast<std::size_t>(2 * f)])
                                                          .run(),
                                                      "create", ""));
    keep("fact", log("fact",
                     fact.bind(1, std::string("relationship"))
                         .bind(2, rel)
                         .bind(3, std::string("MARR"))
                         .bind(4, std::to_string(1720 + f % 280))
                         .bind(5, places[0])
                         .run(),
                     "create", "MARR"));
    for (int c : children_of(f, persons)) {
      child.bind(1, ids[static_cast<std::size_t>(c)]).bind(2, rel).run();
      log("child_link", ids[static_cast<std::size_t>(c)], "add", std::to_string(rel));
    }
  }
}

// Where a floor writes: into a tree on disk as an import into the open tree
// does, or into a scratch document as a new tree is built (no syncs, the
// journal in memory, its page cache), which is then published: VACUUM INTO
// a file beside the destination, flushed, renamed into place, the folder
// flushed.
enum class FloorTarget { OpenTree, ScratchThenPublished };

void publish_floor_copy(sqlite3* db, const std::filesystem::path& destination) {
  const std::string partial = destination.string() + ".partial";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &stmt, nullptr) != SQLITE_OK) std::abort();
  sqlite3_bind_text(stmt, 1, partial.data(), static_cast<int>(partial.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(stmt) != SQLITE_DONE) std::abort();
  sqlite3_finalize(stmt);
  for (const std::string& path : {partial, destination.parent_path().string()}) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) std::abort();
    ::close(fd);
    if (path == partial && std::rename(partial.c_str(), destination.c_str()) != 0) std::abort();
  }
}

void run_floor_inserts(benchmark::State& state, FloorExtras extras, FloorTarget target = FloorTarget::OpenTree) {
  const int persons = static_cast<int>(state.range(0));
  const bool scratch = target == FloorTarget::ScratchThenPublished;
  double build_ms = 0, publish_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    auto doc = store::create_tree((folder.path() / "floor.qvl").string(), "Floor");
    if (!doc) {
      state.SkipWithError("no tree");
      return;
    }
    // The page cache the import sets for its own transaction, or the
    // scratch document's settings.
    if (!doc->execute_batch(scratch ? "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA cache_size=-262144"
                                    : "PRAGMA cache_size=-524288"))
      std::abort();
    run_peak_mib();
    reset_peak_memory();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!doc->execute_batch("BEGIN IMMEDIATE")) std::abort();
    insert_floor_rows(doc->handle(), persons, extras);
    if (!doc->execute_batch("COMMIT")) std::abort();
    const auto built = std::chrono::steady_clock::now();
    if (scratch) publish_floor_copy(doc->handle(), folder.path() / "published.qvl");
    build_ms = std::chrono::duration<double, std::milli>(built - start).count();
    publish_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
    state.PauseTiming();
    state.counters["peak_mib"] = status_mib("VmHWM");
    if (scratch) state.counters["tree_mib"] = file_mib(folder.path() / "published.qvl");
    doc->close();
    state.ResumeTiming();
  }
  if (scratch) {
    state.counters["build_ms"] = build_ms;
    state.counters["publish_ms"] = publish_ms;
  }
  state.counters["run_peak_mib"] = run_peak_mib();
  state.SetItemsProcessed(state.iterations() * persons);
}
void BM_FloorPreparedInserts(benchmark::State& state) { run_floor_inserts(state, FloorExtras::None); }
BENCHMARK(BM_FloorPreparedInserts)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(1);

// The same floor with the rows of kept details the import writes too: the
// floor of the same rows.
void BM_FloorPreparedInsertsKeptDetails(benchmark::State& state) { run_floor_inserts(state, FloorExtras::KeptDetails); }
BENCHMARK(BM_FloorPreparedInsertsKeptDetails)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(1);

// And with the change-log rows besides: every row the import writes.
void BM_FloorPreparedInsertsKeptDetailsAndLog(benchmark::State& state) {
  run_floor_inserts(state, FloorExtras::KeptDetailsAndLog);
}
BENCHMARK(BM_FloorPreparedInsertsKeptDetailsAndLog)
    ->ArgsProduct({sizes()})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The floor of a new tree made from the file: every row the import writes,
// into a scratch document with its settings, then published.
void BM_FloorPreparedInsertsScratchPublished(benchmark::State& state) {
  run_floor_inserts(state, FloorExtras::KeptDetailsAndLog, FloorTarget::ScratchThenPublished);
}
BENCHMARK(BM_FloorPreparedInsertsScratchPublished)
    ->ArgsProduct({sizes()})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// When the first entry of a folder with each of the given prefixes
// appeared, the folder listed every millisecond on a thread of its own:
// the phases of a call that reports none, told by the files it makes.
class FirstEntries {
 public:
  FirstEntries(std::filesystem::path folder, std::vector<std::string> prefixes)
      : seen_(prefixes.size()), watcher_([this, folder = std::move(folder), prefixes](std::stop_token stop) {
          while (!stop.stop_requested()) {
            std::error_code error;
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
              for (std::size_t p = 0; p < prefixes.size(); ++p)
                if (!seen_[p] && it->path().filename().string().starts_with(prefixes[p]))
                  seen_[p] = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}

  // Stops watching; the moment each prefix was first seen, if it was.
  std::vector<std::optional<std::chrono::steady_clock::time_point>> stop() {
    watcher_.request_stop();
    watcher_.join();
    return seen_;
  }

 private:
  std::vector<std::optional<std::chrono::steady_clock::time_point>> seen_;
  std::jthread watcher_;
};

// The process's resident memory, anonymous and mapped from files apart,
// sampled every 5 ms on a thread of its own: the kernel keeps one peak of
// both together, and the pages of a tree file that SQLite maps for a check
// count there though they are the system's file cache. Gives the highest
// of each between two moments of the run.
class ResidentSampler {
 public:
  ResidentSampler()
      : sampler_([this](std::stop_token stop) {
          while (!stop.stop_requested()) {
            samples_.push_back({std::chrono::steady_clock::now(), status_mib("RssAnon"), status_mib("RssFile")});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}

  struct Peaks {
    double anon_mib = 0;  //!< the highest anonymous memory
    double file_mib = 0;  //!< the highest memory mapped from files
    double both_mib = 0;  //!< the highest of both together
  };

  void stop() {
    sampler_.request_stop();
    sampler_.join();
  }

  // After stop: the peaks of the samples taken between `from` and `to`.
  Peaks between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) const {
    Peaks peaks;
    for (const Sample& sample : samples_)
      if (sample.at >= from && sample.at <= to) {
        peaks.anon_mib = std::max(peaks.anon_mib, sample.anon_mib);
        peaks.file_mib = std::max(peaks.file_mib, sample.file_mib);
        peaks.both_mib = std::max(peaks.both_mib, sample.anon_mib + sample.file_mib);
      }
    return peaks;
  }

 private:
  struct Sample {
    std::chrono::steady_clock::time_point at;
    double anon_mib;
    double file_mib;
  };
  std::vector<Sample> samples_;
  std::jthread sampler_;
};

// The preview the user reads before making a new tree from the file: the
// file read, hashed and its records counted, with its own peak of memory.
void BM_MigrationPreview(benchmark::State& state) {
  const int persons = static_cast<int>(state.range(0));
  const auto& file = generated_file(persons);
  for (auto _ : state) {
    state.PauseTiming();
    run_peak_mib();
    reset_peak_memory();
    state.counters["rss_before_mib"] = status_mib("VmRSS");
    state.ResumeTiming();
    auto preview = migrate::preview_migration_summary(file.string());
    state.PauseTiming();
    if (!preview || !preview->readable) {
      state.SkipWithError("no preview");
      return;
    }
    state.counters["peak_mib"] = status_mib("VmHWM");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * persons);
  state.counters["run_peak_mib"] = run_peak_mib();
}
BENCHMARK(BM_MigrationPreview)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(1);

// What the user waits for making a new tree from the file: the whole
// creation of a migrated tree, from the file to the closed tree at its
// destination (the preview before it, which gives the file's digest, is
// not timed). Its phases, told by the files it makes beside the
// destination: `preview_ms` the file read, hashed and parsed again until
// the scratch folder appears; `build_ms` the import into the scratch
// document, its counts and the file hashed again, until the held partial
// copy appears; `publish_ms` the scratch document's integrity check with
// the VACUUM INTO the copy beside it, the copy's open with every check,
// flush and move into place.
// Each phase's highest anonymous and file-mapped memory are sampled
// (`{phase}_anon_mib`, `{phase}_mapped_mib`).
void BM_CreateMigratedTree(benchmark::State& state) {
  const int persons = static_cast<int>(state.range(0));
  const auto& file = generated_file(persons);
  auto preview = migrate::preview_migration_summary(file.string());
  if (!preview) {
    state.SkipWithError("no preview");
    return;
  }
  auto ms_between = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    const auto destination = folder.path() / "tree.qvl";
    run_peak_mib();
    reset_peak_memory();
    state.counters["rss_before_mib"] = status_mib("VmRSS");
    FirstEntries phases(folder.path(), {".quorvel-import-", ".quorvel-export-"});
    ResidentSampler resident;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    auto made = migrate::create_migrated_tree(file.string(), destination.string(), preview->sha256);
    const auto end = std::chrono::steady_clock::now();
    state.PauseTiming();
    const auto seen = phases.stop();
    resident.stop();
    if (!made || !made->import || made->import->individuals != static_cast<std::uint64_t>(persons)) {
      state.SkipWithError(made ? "wrong count" : migrate::fmt_migrate_error(made.error()).c_str());
      return;
    }
    state.counters["peak_mib"] = status_mib("VmHWM");
    if (seen[0] && seen[1]) {
      state.counters["preview_ms"] = ms_between(start, *seen[0]);
      state.counters["build_ms"] = ms_between(*seen[0], *seen[1]);
      state.counters["publish_ms"] = ms_between(*seen[1], end);
      const std::pair<const char*, ResidentSampler::Peaks> peaks[] = {{"preview", resident.between(start, *seen[0])},
                                                                      {"build", resident.between(*seen[0], *seen[1])},
                                                                      {"publish", resident.between(*seen[1], end)}};
      for (const auto& [phase, peak] : peaks) {
        state.counters[std::string(phase) + "_anon_mib"] = peak.anon_mib;
        state.counters[std::string(phase) + "_mapped_mib"] = peak.file_mib;
      }
    }
    state.counters["tree_mib"] = file_mib(destination);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * persons);
  state.counters["file_mib"] = file_mib(file);
  state.counters["run_peak_mib"] = run_peak_mib();
}
BENCHMARK(BM_CreateMigratedTree)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(1);

// The imported tree, opened; the benchmark is skipped when there is none.
std::optional<store::TreeDocument> open_imported_tree(benchmark::State& state, const std::filesystem::path* tree) {
  auto doc = tree ? store::open_tree_file(tree->string()) : std::unexpected(store::StoreError::message("no tree"));
  if (!doc) {
    state.SkipWithError("no tree");
    return std::nullopt;
  }
  return std::move(*doc);
}

// The second argument is the version written: 7 for 7.0, 5 for 5.5.1.
void BM_ExportFile(benchmark::State& state) {
  const int persons = static_cast<int>(state.range(0));
  migrate::ExportOptions options;
  options.gedcom7 = state.range(1) == 7;
  const std::filesystem::path* tree = imported_tree(persons);
  auto doc = open_imported_tree(state, tree);
  if (!doc) return;
  int written = 0;
  run_peak_mib();
  reset_peak_memory();
  state.counters["rss_before_mib"] = status_mib("VmRSS");
  for (auto _ : state) {
    const auto out = tree->parent_path() / ("export-" + std::to_string(++written) + ".ged");
    auto summary = migrate::export_gedcom_file(*doc, out.string(), options);
    if (!summary || summary->individuals != static_cast<std::uint64_t>(persons)) {
      state.SkipWithError(summary ? "wrong count" : summary.error().c_str());
      return;
    }
    state.PauseTiming();
    state.counters["export_mib"] = file_mib(out);
    std::filesystem::remove(out);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * persons);
  state.counters["export_peak_mib"] = status_mib("VmHWM");
  state.counters["run_peak_mib"] = run_peak_mib();
}
BENCHMARK(BM_ExportFile)->ArgsProduct({sizes(), {7, 5}})->Unit(benchmark::kMillisecond)->Iterations(1);

// The export's floor: the same tree's rows the export writes from (persons,
// names, facts with their places, citations, notes, couples and child
// links) read with bare prepared statements, each row written as one text
// line, and the text written to `out` on disk.
void write_floor_export(sqlite3* db, const std::filesystem::path& out) {
  static constexpr const char* queries[] = {
      "SELECT id, sex FROM person ORDER BY id",
      "SELECT person_id, given, surname FROM person_name ORDER BY id",
      "SELECT f.target_id, f.tag, f.date_text, p.name FROM fact f LEFT JOIN place p ON p.id = f.place_id ORDER BY f.id",
      "SELECT l.target_id, c.master_source_id, c.page_number FROM citation_link l JOIN citation c ON c.id = "
      "l.citation_id ORDER BY l.id",
      "SELECT target_id, text FROM note ORDER BY id",
      "SELECT id, person1_id, person2_id FROM relationship ORDER BY id",
      "SELECT relationship_id, child_id FROM child_link ORDER BY id"};
  std::string text;
  for (const char* sql : queries) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) std::abort();
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      text += '1';
      for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
        text += ' ';
        if (const auto* value = sqlite3_column_text(stmt, column)) text += reinterpret_cast<const char*>(value);
      }
      text += '\n';
    }
    sqlite3_finalize(stmt);
  }
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(out.c_str(), "wb"), &std::fclose);
  if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) std::abort();
}

void BM_FloorExportReads(benchmark::State& state) {
  const int persons = static_cast<int>(state.range(0));
  const std::filesystem::path* tree = imported_tree(persons);
  auto doc = open_imported_tree(state, tree);
  if (!doc) return;
  int written = 0;
  for (auto _ : state) {
    const auto out = tree->parent_path() / ("floor-" + std::to_string(++written) + ".ged");
    write_floor_export(doc->handle(), out);
    state.PauseTiming();
    state.counters["floor_mib"] = file_mib(out);
    std::filesystem::remove(out);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * persons);
}
BENCHMARK(BM_FloorExportReads)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(1);

// A file of the shape of a real tree of 4,683 persons: 300 sources, 700
// shared notes of two lines, 2,600 places of three levels, for everyone a
// birth with a date and a place and on half of them a citation with a
// page, a dated death on three in five, a shared note on three in ten, an
// inline note and an occupation on one in five each, and 1,700 couples
// whose marriages are mostly undated (a date and a place on three in ten),
// each with up to three children. A fixed seed: every run reads the same
// file.
void write_real_shape_file(const std::filesystem::path& path) {
  constexpr int persons = 4683, sources = 300, shared_notes = 700, places = 2600, couples = 1700;
  static constexpr const char* men[] = {"John",  "William", "George", "Henry",     "Charles", "Edward", "Thomas",
                                        "James", "Richard", "Robert", "Frederick", "Louis",   "Philip"};
  static constexpr const char* women[] = {"Mary",      "Anne",   "Elizabeth", "Catherine", "Margaret", "Sophia",
                                          "Charlotte", "Louise", "Victoria",  "Maria",     "Isabella", "Jane"};
  static constexpr const char* surnames[] = {"Hanover", "Tudor",    "Stuart", "Windsor", "Bourbon",     "Habsburg",
                                             "Medici",  "Hartley",  "Holmes", "Wettin",  "Romanov",     "Oldenburg",
                                             "Savoy",   "Braganza", "Orange", "Nassau",  "Wittelsbach", "Hohenzollern"};
  static constexpr const char* countries[] = {"England", "France", "Germany", "Italy", "Spain", "Denmark"};
  static constexpr const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::mt19937 random(7);
  auto below = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  auto one_in_hundred = [&](int share) { return below(100) < share; };
  auto place = [&] {
    const int p = below(places);
    return "Town" + std::to_string(p) + ", County" + std::to_string(p % 97) + ", " + countries[p % 6];
  };
  std::string text = "0 HEAD\n1 SOUR GEN\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAR\n1 CHAR UTF-8\n";
  for (int s = 0; s < sources; ++s) {
    const std::string n = std::to_string(s);
    text += "0 @S" + n + "@ SOUR\n1 TITL Parish register " + n + "\n1 AUTH Clerk " + n + "\n1 PUBL Archive " +
            std::to_string(s % 20) + "\n";
  }
  for (int n = 0; n < shared_notes; ++n)
    text += "0 @N" + std::to_string(n) + "@ NOTE Research note " + std::to_string(n) +
            " about the family line\n1 CONT second line of the note\n";
  for (int i = 0; i < persons; ++i) {
    const bool man = i % 2 == 0;
    text += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME " + (man ? men[below(13)] : women[below(12)]) + " /" +
            surnames[below(18)] + "/\n1 SEX " + (man ? "M" : "F") + "\n";
    const int year = 1500 + below(401);
    text += "1 BIRT\n2 DATE " + std::to_string(1 + below(28)) + " " + months[below(12)] + " " + std::to_string(year) +
            "\n2 PLAC " + place() + "\n";
    if (one_in_hundred(50))
      text += "2 SOUR @S" + std::to_string(below(sources)) + "@\n3 PAGE p. " + std::to_string(1 + below(400)) + "\n";
    if (one_in_hundred(60))
      text += "1 DEAT\n2 DATE " + std::to_string(year + 1 + below(80)) + "\n2 PLAC " + place() + "\n";
    if (one_in_hundred(30)) text += "1 NOTE @N" + std::to_string(below(shared_notes)) + "@\n";
    if (one_in_hundred(20)) text += "1 NOTE Inline note on person " + std::to_string(i) + "\n";
    if (one_in_hundred(20)) text += "1 OCCU Courtier\n";
  }
  for (int f = 0; f < couples; ++f) {
    text += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @I" + std::to_string(2 * below(persons / 2 + 1)) +
            "@\n1 WIFE @I" + std::to_string(1 + 2 * below(persons / 2)) + "@\n1 MARR\n";
    if (one_in_hundred(30)) text += "2 DATE " + std::to_string(1500 + below(401)) + "\n2 PLAC " + place() + "\n";
    for (int c = below(4); c > 0; --c) text += "1 CHIL @I" + std::to_string(below(persons)) + "@\n";
  }
  text += "0 TRLR\n";
  std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size()) std::abort();
}

// The rows of one table, read to be written again.
struct TableRows {
  struct FreeValue {
    void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
  };
  std::string insert;  // a prepared insert of one row, by column
  int columns = 0;
  std::vector<std::unique_ptr<sqlite3_value, FreeValue>> values;  // row after row
};

std::vector<std::string> column_names(sqlite3* db, const char* sql, const std::string& argument) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) std::abort();
  sqlite3_bind_text(stmt, 1, argument.data(), static_cast<int>(argument.size()), SQLITE_TRANSIENT);
  std::vector<std::string> names;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  return names;
}

// Every row of the tree's ordinary tables, in the order the schema made
// them, each table's rows in its own order; the full-text index's tables,
// which the schema's triggers fill, are left out, and generated columns.
std::vector<TableRows> rows_of_tree(sqlite3* db) {
  std::vector<TableRows> tables;
  const auto names = column_names(db,
                                  "SELECT m.name FROM sqlite_schema m JOIN pragma_table_list l ON l.schema = ?1 "
                                  "AND l.name = m.name WHERE m.type = 'table' AND l.type = 'table' AND m.name NOT "
                                  "LIKE 'sqlite_%' ORDER BY m.rowid",
                                  "main");
  for (const std::string& table : names) {
    const auto columns =
        column_names(db, "SELECT name FROM pragma_table_xinfo(?1) WHERE hidden = 0 ORDER BY cid", table);
    std::string list, slots;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      list += (c ? ", \"" : "\"") + columns[c] + "\"";
      slots += (c ? ", ?" : "?") + std::to_string(c + 1);
    }
    TableRows rows{"INSERT OR IGNORE INTO \"" + table + "\" (" + list + ") VALUES (" + slots + ")",
                   static_cast<int>(columns.size()),
                   {}};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT " + list + " FROM \"" + table + "\"").c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      std::abort();
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int c = 0; c < rows.columns; ++c) rows.values.emplace_back(sqlite3_value_dup(sqlite3_column_value(stmt, c)));
    sqlite3_finalize(stmt);
    if (!rows.values.empty()) tables.push_back(std::move(rows));
  }
  return tables;
}

// The floor of an import: the rows, through bare prepared inserts in one
// transaction with the import's page cache, into a new tree of the same
// schema (the rows a new tree has already left as they are); the rows
// written.
std::int64_t insert_rows(store::TreeDocument& doc, const std::vector<TableRows>& tables) {
  if (!doc.execute_batch("PRAGMA cache_size=-524288; BEGIN IMMEDIATE; PRAGMA defer_foreign_keys=ON")) std::abort();
  std::int64_t written = 0;
  for (const TableRows& rows : tables) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(doc.handle(), rows.insert.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
      std::abort();
    for (std::size_t at = 0; at < rows.values.size(); at += static_cast<std::size_t>(rows.columns)) {
      for (int c = 0; c < rows.columns; ++c) sqlite3_bind_value(stmt, c + 1, rows.values[at + c].get());
      if (sqlite3_step(stmt) != SQLITE_DONE) std::abort();
      written += sqlite3_changes(doc.handle());
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
  }
  if (!doc.execute_batch("COMMIT")) std::abort();
  return written;
}

// Gramps' own command-line import of `file` into a new family tree, with
// its settings and trees in `home` (never the user's): the milliseconds it
// took, or none when it could not be started or failed. Its output goes to
// /dev/null; without a display it stays on the command line.
std::optional<double> gramps_import_ms(const char* gramps, const std::filesystem::path& home,
                                       const std::filesystem::path& file) {
  const std::string home_entry = "HOME=" + home.string();
  std::vector<char*> env;
  for (char** entry = ::environ; *entry; ++entry) {
    const std::string_view text(*entry);
    if (!text.starts_with("HOME=") && !text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY="))
      env.push_back(*entry);
  }
  env.push_back(const_cast<char*>(home_entry.c_str()));
  env.push_back(nullptr);
  std::string program = gramps, create = "-C", tree = "bench", import = "-i", path = file.string(), quiet = "-q",
              yes = "-y";
  std::array<char*, 8> argv{program.data(), create.data(), tree.data(), import.data(),
                            path.data(),    quiet.data(),  yes.data(),  nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, gramps, &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median_of(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0 : values[values.size() / 2];
}

// A real file's size and shape: the import into a new tree and both
// exports of it as one session makes them (the time reported), beside the
// floor of the same run: every row the import wrote inserted again through
// bare prepared statements into a new tree (`floor_insert_ms`), and the
// export's floor of bare reads written to a file (`floor_export_ms`, once
// for each export). The floor follows each run of the import, so a busy
// machine weighs on both alike; each figure is the median of the runs.
// With QVL_BENCH_GRAMPS, Gramps imports the same file after each run
// (`gramps_import_ms`), and `gramps_ratio` is its median over ours.
void BM_RealShapeImportAndExports(benchmark::State& state) {
  constexpr int persons = 4683;
  Folder input;
  const auto file = input.path() / "real-shape.ged";
  write_real_shape_file(file);
  std::vector<TableRows> rows;
  const char* gramps = std::getenv("QVL_BENCH_GRAMPS");
  std::vector<double> import_ms, export70_ms, export551_ms, floor_insert_ms, floor_export_ms, total_ms, floor_ms,
      peer_ms;
  std::int64_t floor_rows = 0;
  auto ms_since = [](auto start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    Folder run;
    auto doc = store::create_tree((run.path() / "tree.qvl").string(), "Bench");
    if (!doc) {
      state.SkipWithError("no tree");
      return;
    }
    auto start = std::chrono::steady_clock::now();
    if (!import_all(state, *doc, file, persons)) return;
    import_ms.push_back(ms_since(start));
    const auto exported = export_both(state, *doc, run.path(), persons);
    if (!exported) return;
    export70_ms.push_back((*exported)[0]);
    export551_ms.push_back((*exported)[1]);
    start = std::chrono::steady_clock::now();
    write_floor_export(doc->handle(), run.path() / "floor.ged");
    floor_export_ms.push_back(ms_since(start));
    if (rows.empty()) rows = rows_of_tree(doc->handle());
    (void)store::checkpoint_and_close(std::move(*doc));
    auto floor = store::create_tree((run.path() / "floor.qvl").string(), "Floor");
    if (!floor) {
      state.SkipWithError("no floor tree");
      return;
    }
    start = std::chrono::steady_clock::now();
    floor_rows = insert_rows(*floor, rows);
    floor_insert_ms.push_back(ms_since(start));
    floor->close();
    total_ms.push_back(import_ms.back() + export70_ms.back() + export551_ms.back());
    floor_ms.push_back(floor_insert_ms.back() + 2 * floor_export_ms.back());
    state.SetIterationTime(total_ms.back() / 1000.0);
    if (gramps) {
      const auto peer = gramps_import_ms(gramps, run.path(), file);
      if (!peer) {
        state.SkipWithError("Gramps did not import the file");
        return;
      }
      peer_ms.push_back(*peer);
    }
  }
  state.counters["import_ms"] = median_of(import_ms);
  state.counters["export70_ms"] = median_of(export70_ms);
  state.counters["export551_ms"] = median_of(export551_ms);
  state.counters["floor_insert_ms"] = median_of(floor_insert_ms);
  state.counters["floor_export_ms"] = median_of(floor_export_ms);
  state.counters["import_ratio"] = median_of(import_ms) / median_of(floor_insert_ms);
  state.counters["total_ratio"] = median_of(total_ms) / median_of(floor_ms);
  state.counters["floor_rows"] = static_cast<double>(floor_rows);
  if (gramps) {
    state.counters["gramps_import_ms"] = median_of(peer_ms);
    state.counters["gramps_ratio"] = median_of(peer_ms) / median_of(total_ms);
  }
  state.counters["file_mib"] = file_mib(file);
}
BENCHMARK(BM_RealShapeImportAndExports)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs `step` on the imported tree, its pages dropped from the page cache
// before each run; a step's error text ends the benchmark, and a step may
// pause the timing for what it does after its part.
template <class Step>
void run_on_cold_tree(benchmark::State& state, Step step) {
  const auto* tree = imported_tree(static_cast<int>(state.range(0)));
  if (!tree) {
    state.SkipWithError("no tree");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    drop_cached_pages(*tree);
    state.ResumeTiming();
    if (const std::string error = step(*tree, state); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["tree_mib"] = file_mib(*tree);
}

// The open with its checks (magic, version, integrity, foreign keys), the
// connection settings and the metadata touch, from a cold page cache.
void BM_OpenTreeCold(benchmark::State& state) {
  run_on_cold_tree(state, [](const std::filesystem::path& tree, benchmark::State& timing) {
    auto doc = store::open_tree_file(tree.string());
    if (!doc) return doc.error().text();
    timing.PauseTiming();
    (void)store::checkpoint_and_close(std::move(*doc));
    timing.ResumeTiming();
    return std::string();
  });
}
BENCHMARK(BM_OpenTreeCold)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

// The open's checks alone (magic, version, integrity, foreign keys), cold.
void BM_OpenChecksCold(benchmark::State& state) {
  run_on_cold_tree(state, [](const std::filesystem::path& tree, benchmark::State&) {
    auto checked = store::check_tree_file(tree.string());
    return checked ? std::string() : checked.error().text();
  });
}
BENCHMARK(BM_OpenChecksCold)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

// Their floor: SQLite's own integrity check and foreign-key check on the
// same file, cold, on a plain read-only connection with SQLite's defaults.
void BM_FloorIntegrityCheckCold(benchmark::State& state) {
  run_on_cold_tree(state, [](const std::filesystem::path& tree, benchmark::State&) {
    bench::run_sqlite_own_checks(tree.string());
    return std::string();
  });
}
BENCHMARK(BM_FloorIntegrityCheckCold)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

// The open tree shared by the two reads below.
store::TreeDocument* opened_tree(int persons) {
  static std::map<int, std::optional<store::TreeDocument>> docs;
  auto& doc = docs[persons];
  if (!doc) {
    const auto* tree = imported_tree(persons);
    if (!tree) return nullptr;
    auto opened = store::open_tree_file(tree->string());
    if (!opened) return nullptr;
    doc.emplace(std::move(*opened));
  }
  return &*doc;
}

void BM_FirstPageOfPeople(benchmark::State& state) {
  auto* doc = opened_tree(static_cast<int>(state.range(0)));
  if (!doc) {
    state.SkipWithError("no tree");
    return;
  }
  for (auto _ : state) {
    auto rows = store::list_person_summaries(*doc, "", 500, 0, false, std::nullopt);
    if (!rows || rows->size() != 500) state.SkipWithError("wrong page");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_FirstPageOfPeople)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond);

void BM_FullTextSearch(benchmark::State& state) {
  auto* doc = opened_tree(static_cast<int>(state.range(0)));
  if (!doc) {
    state.SkipWithError("no tree");
    return;
  }
  for (auto _ : state) {
    auto rows = store::tools::search_person_rows(*doc, "Surname123", 100);
    if (!rows || rows->empty()) state.SkipWithError("nothing found");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_FullTextSearch)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond);

}  // namespace
