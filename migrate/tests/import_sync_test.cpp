// What an import and a merge leave to chance on a power loss: the open tree
// keeps synchronous=NORMAL in WAL mode while they run, so the checkpoint
// that their large commit sets off syncs the log before it copies pages into
// the tree file and the tree file after. A counting file layer in front of
// SQLite's own sees every sync.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "import_fixture.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

// Syncs of the files SQLite opens through the layer while it is the
// process's default; counted for the main file and for the WAL.
struct SyncCounts {
  int tree = 0;
  int wal = 0;
};

// Open files hold pointers into this object, so it is reset by assignment in place and has to
// outlive every connection opened through the layer.
SyncCounts counts;
// Set in SetUp before the layer is registered. The forwarding functions are plain function
// pointers without captures, so they can reach the real layer only through a global.
sqlite3_vfs* below = nullptr;
sqlite3_vfs counting{};
sqlite3_io_methods counting_methods{};

// The file as SQLite sees it: ours in front, the real one right behind.
struct CountedFile {
  // Has to stay the first member: SQLite hands back a sqlite3_file pointer, and counted() casts it
  // straight to CountedFile.
  sqlite3_file base;
  // Null for a file that is neither the main database nor its WAL, such as a journal or a
  // temporary file; its syncs are forwarded uncounted.
  int* syncs;
  // The real file's state starts in the byte after this struct. That memory exists only because
  // SetUp adds sizeof(CountedFile) to szOsFile, the size SQLite allocates for each file.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

CountedFile* counted(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file); }

// Every method but the sync goes straight to the real file.
void fill_counting_methods() {
  // Version 2 adds the xShm methods, which WAL mode needs for its shared index, and version 3 adds
  // xFetch and xUnfetch, so all of them have to be filled in below.
  counting_methods.iVersion = 3;
  counting_methods.xClose = [](sqlite3_file* f) { return counted(f)->real()->pMethods->xClose(counted(f)->real()); };
  counting_methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return counted(f)->real()->pMethods->xRead(counted(f)->real(), p, n, o);
  };
  counting_methods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    return counted(f)->real()->pMethods->xWrite(counted(f)->real(), p, n, o);
  };
  counting_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
    return counted(f)->real()->pMethods->xTruncate(counted(f)->real(), n);
  };
  counting_methods.xSync = [](sqlite3_file* f, int flags) {
    // Counted before forwarding, so a sync that fails counts as well.
    if (counted(f)->syncs != nullptr) ++*counted(f)->syncs;
    return counted(f)->real()->pMethods->xSync(counted(f)->real(), flags);
  };
  counting_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
    return counted(f)->real()->pMethods->xFileSize(counted(f)->real(), n);
  };
  counting_methods.xLock = [](sqlite3_file* f, int l) {
    return counted(f)->real()->pMethods->xLock(counted(f)->real(), l);
  };
  counting_methods.xUnlock = [](sqlite3_file* f, int l) {
    return counted(f)->real()->pMethods->xUnlock(counted(f)->real(), l);
  };
  counting_methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
    return counted(f)->real()->pMethods->xCheckReservedLock(counted(f)->real(), r);
  };
  counting_methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
    return counted(f)->real()->pMethods->xFileControl(counted(f)->real(), op, a);
  };
  counting_methods.xSectorSize = [](sqlite3_file* f) {
    return counted(f)->real()->pMethods->xSectorSize(counted(f)->real());
  };
  counting_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
    return counted(f)->real()->pMethods->xDeviceCharacteristics(counted(f)->real());
  };
  counting_methods.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
    return counted(f)->real()->pMethods->xShmMap(counted(f)->real(), r, s, e, p);
  };
  counting_methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
    return counted(f)->real()->pMethods->xShmLock(counted(f)->real(), o, n, fl);
  };
  counting_methods.xShmBarrier = [](sqlite3_file* f) { counted(f)->real()->pMethods->xShmBarrier(counted(f)->real()); };
  counting_methods.xShmUnmap = [](sqlite3_file* f, int d) {
    return counted(f)->real()->pMethods->xShmUnmap(counted(f)->real(), d);
  };
  counting_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return counted(f)->real()->pMethods->xFetch(counted(f)->real(), o, n, p);
  };
  counting_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
    return counted(f)->real()->pMethods->xUnfetch(counted(f)->real(), o, p);
  };
}

int counted_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  CountedFile* mine = counted(file);
  // SQLite calls xClose even after a failed open if pMethods is set. Null until the real file is
  // open keeps it from closing a file that never opened.
  mine->base.pMethods = nullptr;
  // The real layer gets its own VFS pointer and its own part of the allocation, so it works as if
  // nothing stood in front of it.
  const int rc = below->xOpen(below, name, mine->real(), flags, out_flags);
  if (rc != SQLITE_OK || mine->real()->pMethods == nullptr) return rc;
  // SQLite tells the kind of file in the open flags, so no file name has to be inspected.
  mine->syncs = (flags & SQLITE_OPEN_MAIN_DB) != 0 ? &counts.tree
                : (flags & SQLITE_OPEN_WAL) != 0   ? &counts.wal
                                                   : nullptr;
  mine->base.pMethods = &counting_methods;
  return rc;
}

// Puts the counting layer in place as the default VFS for one test, with a temporary folder for
// its trees, and restores the former default afterwards. Connections have to be closed before
// TearDown, since their files still call through the layer.
class CountedSyncs : public ::testing::Test {
 protected:
  void SetUp() override {
    below = sqlite3_vfs_find(nullptr);
    ASSERT_NE(below, nullptr);
    // Copying the whole struct keeps the methods that are not replaced below, such as those for
    // time and randomness.
    counting = *below;
    counting.iVersion = std::min(below->iVersion, 3);
    counting.zName = "qvl-counted-syncs";
    // Room for both parts: with a 16-byte front and a real file of 120 bytes, SQLite would
    // allocate 136.
    counting.szOsFile = static_cast<int>(sizeof(CountedFile)) + below->szOsFile;
    counting.pNext = nullptr;
    counting.xOpen = counted_open;
    fill_counting_methods();
    counting.xDelete = [](sqlite3_vfs*, const char* n, int s) { return below->xDelete(below, n, s); };
    counting.xAccess = [](sqlite3_vfs*, const char* n, int f, int* r) { return below->xAccess(below, n, f, r); };
    counting.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
      return below->xFullPathname(below, n, size, out);
    };
    // The 1 makes it the default, so a connection that names no VFS goes through it.
    ASSERT_EQ(sqlite3_vfs_register(&counting, 1), SQLITE_OK);
    // A writable array, because mkdtemp replaces the XXXXXX in place.
    char pattern[] = "/tmp/qvl-sync-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    sqlite3_vfs_unregister(&counting);
    // Registering a VFS again is allowed and is how SQLite changes its default.
    sqlite3_vfs_register(below, 1);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// A GEDCOM text of `persons` persons with a name and a birth each.
std::string persons_text(int persons) {
  std::string text = "0 HEAD\n";
  // Days run from 1 to 28 and start over, so each date exists in March: person 27 gets 28, person
  // 28 gets 1.
  for (int i = 0; i < persons; ++i)
    text += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Given" + std::to_string(i) + " /Name/\n1 BIRT\n2 DATE " +
            std::to_string(1 + i % 28) + " MAR 1890\n";
  return text + "0 TRLR\n";
}

TEST_F(CountedSyncs, ImportAndMergeCommitsAreSyncedByTheirCheckpoint) {
  // One signature for both writers, so import and merge go through the same checks.
  const struct {
    const char* name;
    std::function<std::expected<GedcomImportStats, std::string>(store::TreeDocument&, const gedcom::GedcomDocument&)>
        run;
  } writers[] = {
      {"import",
       [](store::TreeDocument& doc, const gedcom::GedcomDocument& g) { return import_gedcom_document(doc, g, "."); }},
      {"merge", [](store::TreeDocument& doc,
                   const gedcom::GedcomDocument& g) { return merge_gedcom_document(doc, g, ".", "Merge"); }},
  };
  auto parsed = gedcom::parse_gedcom_nodes(persons_text(400));
  ASSERT_TRUE(parsed.has_value());
  const gedcom::GedcomDocument document = gedcom::read_gedcom_document(std::move(*parsed));
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    // A file on disk for each writer, as an in-memory database has no WAL to sync.
    const std::string path = (dir_ / (std::string(writer.name) + ".qvl")).string();
    auto doc = store::create_tree(path, "Synced");
    ASSERT_TRUE(doc.has_value()) << doc.error().text();
    // Any commit of a page or more sets the checkpoint off.
    ASSERT_TRUE(doc->execute_batch("PRAGMA wal_autocheckpoint = 1").has_value());
    // Drops the syncs made while the tree was created, so what is counted from here on comes from
    // the writer.
    counts = {};
    auto written = writer.run(*doc, document);
    ASSERT_TRUE(written.has_value()) << written.error();
    // Under NORMAL a commit in WAL mode does not sync the log by itself; the checkpoint does. With
    // synchronous=OFF both counts would stay 0.
    EXPECT_GE(counts.wal, 1) << "the log is synced before its pages are copied";
    EXPECT_GE(counts.tree, 1) << "the tree file is synced after the copy";
    auto sync = store::query_count(*doc, "PRAGMA synchronous");
    ASSERT_TRUE(sync.has_value());
    EXPECT_EQ(*sync, 1) << "NORMAL again afterwards";
  }
}

}  // namespace
}  // namespace qvl::migrate
