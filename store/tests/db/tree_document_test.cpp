// Creating, checking and opening tree files: header identity, metadata, the
// refusal texts, the earlier format and the clean close.
#include "qvl/store/db/tree_document.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qvl/store/schema/metadata.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::exec;
using test_support::exec_file;
using test_support::scalar;

// Whether `text` has the shape of `pattern`: '9' stands for a digit, 'x' for
// a lower-case hex digit, any other character for itself.
bool has_shape(const std::string& text, const std::string& pattern) {
  // Equal lengths keep pattern[i] in range below, and make an empty text fail each pattern used
  // here.
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    // The nested conditional picks one rule per pattern character. Against "4xxx", "4a0f" passes,
    // while "4A0F" fails at its second character because upper-case hex is not accepted.
    if (pattern[i] == '9' ? !digit : pattern[i] == 'x' ? !(digit || (c >= 'a' && c <= 'f')) : c != pattern[i]) {
      return false;
    }
  }
  return true;
}

TEST(TreeDocumentTest, NewTreeHasItsIdentitySchemaAndMetadata) {
  test_support::TempDir dir;
  const std::string path = dir.file("family.qvl");
  auto doc = create_tree(path, "The Lunds");
  ASSERT_TRUE(doc.has_value()) << doc.error().text();

  EXPECT_EQ(scalar(*doc, "PRAGMA application_id"), "1364610116");
  EXPECT_EQ(scalar(*doc, "PRAGMA user_version"), "20");
  // The journal mode is stored in the file, whereas foreign_keys and synchronous belong to the
  // connection, so these checks also show that create_tree sets up the connection it returns. A
  // synchronous value of 1 is NORMAL.
  EXPECT_EQ(scalar(*doc, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(scalar(*doc, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(scalar(*doc, "PRAGMA synchronous"), "1");
  EXPECT_EQ(scalar(*doc, "SELECT group_concat(version || ':' || name, ',') FROM schema_migrations"),
            "1:migration_1,2:migration_2,3:migration_3,4:migration_4,5:migration_5,6:migration_6,7:migration_7,"
            "8:migration_8,9:migration_9,10:migration_10,11:migration_11,12:migration_12,13:migration_13,"
            "14:migration_14,15:migration_15,16:migration_16,17:migration_17,18:migration_18,19:migration_19,"
            "20:migration_20");

  EXPECT_EQ(read_metadata(*doc, "format_version").value(), "1");
  EXPECT_EQ(read_tree_name(*doc).value(), "The Lunds");
  EXPECT_EQ(read_metadata(*doc, "app_version").value(), "0.5.0");
  // value() unwraps the read itself and value_or() the optional inside it; a missing key becomes
  // "", which then fails the shape check instead of throwing.
  const std::string created = read_metadata(*doc, "created_at").value().value_or("");
  EXPECT_TRUE(has_shape(created, "9999-99-99T99:99:99")) << created;
  EXPECT_EQ(read_metadata(*doc, "modified_at").value(), created);
  const std::string tree_id = read_tree_id(*doc).value();
  EXPECT_TRUE(has_shape(tree_id, "xxxxxxxx-xxxx-4xxx-xxxx-xxxxxxxxxxxx")) << tree_id;
  // Position 19 starts the fourth group: 8 + 4 + 4 digits and three hyphens come before it. In a
  // random UUID its two top bits are 10, which leaves only 8, 9, a or b.
  EXPECT_NE(std::string_view("89ab").find(tree_id[19]), std::string_view::npos) << tree_id;
  // SQLite reports the resolved path, so the expected one is resolved too in case the temporary
  // folder lies behind a symbolic link.
  EXPECT_EQ(tree_file_path(*doc).value(), std::optional<std::string>(std::filesystem::canonical(path).string()));

  ASSERT_TRUE(checkpoint_and_close(std::move(*doc)).has_value());
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
  // Offset 68 of the SQLite header holds application_id, high byte first: 1364610116 is
  // 0x51564C44, the bytes of "QVLD". The raw file is read after the checkpoint, when the header is
  // no longer waiting in the log.
  EXPECT_EQ(test_support::read_file(path).substr(68, 4), "QVLD");
}

// A tree holds living persons: however permissive the umask, the tree and
// the -wal and -shm SQLite keeps beside it are the user's alone, whether
// the tree was made new or SQLite made the file; a tree that exists keeps
// the mode it has.
TEST(TreeDocumentTest, NewTreesAndTheirCompanionsArePrivate) {
  test_support::TempDir dir;
  // With this umask a file asked for as 0666 would come out as 0664, so 0600 has to be set by the
  // store. The umask belongs to the whole process, hence the saved value.
  const mode_t umask_before = ::umask(002);
  auto mode_of = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask drops the file-type bits that st_mode also carries.
    return info.st_mode & 0777;
  };
  const std::string made = dir.file("made.qvl");
  auto doc = create_tree(made, "Made");
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  // A write makes sure the log and its index exist before their modes are read.
  ASSERT_TRUE(doc->execute_batch("CREATE TABLE written(x); INSERT INTO written VALUES(1);").has_value());
  for (const std::string& path : {made, made + "-wal", made + "-shm"}) EXPECT_EQ(mode_of(path), 0600u) << path;

  const std::string opened = dir.file("opened.qvl");
  // The second route to a new file: open_connection creates it when nothing is there, and the
  // companions appear without a write from the test.
  auto connection = open_connection(opened);
  ASSERT_TRUE(connection.has_value()) << connection.error().text();
  for (const std::string& path : {opened, opened + "-wal", opened + "-shm"}) EXPECT_EQ(mode_of(path), 0600u) << path;

  const std::string shared = dir.file("shared.qvl");
  test_support::write_file(shared, "");
  ::chmod(shared.c_str(), 0644);
  // A zero-byte file is a valid empty database to SQLite, so this open succeeds on a file that was
  // there before, and its wider mode must survive.
  auto existing = open_connection(shared);
  ASSERT_TRUE(existing.has_value()) << existing.error().text();
  EXPECT_EQ(mode_of(shared), 0644u);
  ::umask(umask_before);
}

TEST(TreeDocumentTest, OpenRefusesFilesThatAreNotTrees) {
  test_support::TempDir dir;
  const std::string foreign = dir.file("foreign.db");
  exec_file(foreign, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x')");
  const std::string empty = dir.file("empty.qvl");
  // SQLite would take this as a new, empty database. The opener must refuse it and not fill it
  // with a schema, because its application id is not that of a tree.
  test_support::write_file(empty, "");
  const std::string text = dir.file("x.qvl");
  test_support::write_file(text, "These are my notes, not a family tree.\n");
  const std::string newer = dir.file("newer.qvl");
  // Carries the right application id and a version one above the supported 20, so only the version
  // check can refuse it.
  exec_file(newer, "PRAGMA application_id = 1364610116; PRAGMA user_version = 21; CREATE TABLE t (a)");
  const std::string missing = dir.file("missing.qvl");

  const std::pair<std::string, std::string> cases[] = {
      {foreign, "'" + foreign +
                    "' is not an Quorvel family tree file. It may be a different application's database or an "
                    "unrelated SQLite file."},
      {empty, "'" + empty +
                  "' is not an Quorvel family tree file. It may be a different application's database or an "
                  "unrelated SQLite file."},
      {newer,
       "'" + newer + "' was created by a newer version of Quorvel (schema version 21 > 20). Please update Quorvel."},
      {text, "database: file is not a database"},
      {missing, "database: unable to open database file: " + missing},
  };
  for (const auto& [path, shown] : cases) {
    // read_file gives "" for a path that does not exist, so the comparison below holds for the
    // missing file as well; whether one was created needs the separate check after the loop.
    const std::string before = test_support::read_file(path);
    auto doc = open_tree_file(path);
    ASSERT_FALSE(doc.has_value()) << path;
    EXPECT_EQ(format_store_error(doc.error()), shown);
    EXPECT_EQ(test_support::read_file(path), before) << "the check wrote to " << path;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A folder or a FIFO is refused from what it is, before SQLite would open
// it (a FIFO would block the open for ever).
TEST(TreeDocumentTest, OpenRefusesWhatIsNotARegularFile) {
  test_support::TempDir dir;
  const std::string folder = dir.file("folder.qvl");
  std::filesystem::create_directory(folder);
  const std::string fifo = dir.file("pipe.qvl");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Neither text has the "database: " prefix, which marks them as coming from the path check and
  // not from SQLite.
  const std::pair<std::string, std::string> cases[] = {
      {folder, "'" + folder + "' is a folder, not a file"},
      {fifo, "cannot open '" + fifo + "': not a regular file"},
  };
  for (const auto& [path, shown] : cases) {
    auto doc = open_tree_file(path);
    ASSERT_FALSE(doc.has_value()) << path;
    EXPECT_EQ(format_store_error(doc.error()), shown);
  }
}

// A tree on a CD, a share or a mail attachment cannot be written: it is
// refused before SQLite sees it, so no "-wal" or "-shm" appears beside it.
// Mode bits hold for root too, so this runs as any user.
TEST(TreeDocumentTest, ATreeThatCannotBeWrittenIsRefusedAndNothingIsCreatedBesideIt) {
  test_support::TempDir dir;
  const std::filesystem::path folder = std::filesystem::path(dir.file("trees"));
  std::filesystem::create_directory(folder);
  const std::string path = (folder / "tree.qvl").string();
  {
    auto made = create_tree(path, "Kept");
    ASSERT_TRUE(made.has_value()) << made.error().text();
    // Closing with a checkpoint removes the companions, so the folder holds the tree alone and any
    // further name in a later listing comes from the refused open.
    ASSERT_TRUE(checkpoint_and_close(std::move(*made)).has_value());
  }
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  };
  ASSERT_EQ(listing(), std::vector<std::string>{"tree.qvl"});
  // One of the two modes lacks the write bits in each case, and the refusal must name the one at
  // fault: the file or its folder.
  struct Case {
    mode_t file_mode;
    mode_t folder_mode;
    std::string refusal;
  };
  const Case cases[] = {
      {0444, 0755,
       "The tree file " + path +
           " is read-only, so it cannot be opened. Make it writable, or copy it to a folder you can write to and "
           "open the copy."},
      {0644, 0555,
       "The folder of the tree file " + path +
           " is read-only, so the tree cannot be opened there: its working files are kept beside it. Copy the tree "
           "to a folder you can write to and open the copy."},
  };
  for (const auto& c : cases) {
    // Both modes are set in each round, so the second starts with a writable file again after the
    // first made it 0444.
    ASSERT_EQ(::chmod(path.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    // The folder gets its write bit back right after the open, before an assertion can leave the
    // test; TempDir could not empty a 0555 folder.
    auto doc = open_tree_file(path);
    ::chmod(folder.c_str(), 0755);
    ASSERT_FALSE(doc.has_value()) << c.refusal;
    EXPECT_EQ(format_store_error(doc.error()), c.refusal);
    EXPECT_EQ(listing(), std::vector<std::string>{"tree.qvl"});
  }
  ::chmod(path.c_str(), 0644);
  // With the modes restored the same file opens, so the refusals depended on nothing but the
  // permissions.
  EXPECT_TRUE(open_tree_file(path).has_value());
}

// A garbage rollback journal beside a good tree is what the read-write open
// throws away; the check before it must not refuse the tree for it.
TEST(TreeDocumentTest, AStrayRollbackJournalDoesNotKeepTheTreeShut) {
  test_support::TempDir dir;
  const std::string path = dir.file("tree.qvl");
  {
    auto made = create_tree(path, "Kept");
    ASSERT_TRUE(made.has_value()) << made.error().text();
    // A row to look for afterwards: were the journal played back into the tree, this or the
    // integrity check would show it.
    exec(*made, "INSERT INTO person (guid, display_name) VALUES ('g', 'Anna Lund')");
    ASSERT_TRUE(checkpoint_and_close(std::move(*made)).has_value());
  }
  std::string garbage(4096, '\0');
  // A fixed run of bytes beginning 7, 138, 18, which is no valid journal header. The first byte
  // must not be zero, because SQLite does not treat a journal starting with zero as one left over
  // from a crash.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) % 251);
  test_support::write_file(path + "-journal", garbage);
  auto doc = open_tree_file(path);
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  EXPECT_EQ(scalar(*doc, "SELECT display_name FROM person"), "Anna Lund");
  EXPECT_EQ(scalar(*doc, "PRAGMA integrity_check"), "ok");
  // The journal is gone, so the open dealt with it and did not merely step around it.
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

TEST(TreeDocumentTest, CreateNeverTouchesAnExistingFile) {
  test_support::TempDir dir;
  const std::string path = dir.file("taken.qvl");
  test_support::write_file(path, "precious");
  auto doc = create_tree(path, "New");
  ASSERT_FALSE(doc.has_value());
  // The refusal rests on the path being taken, whatever the file holds: "precious" is not a
  // database, yet the error is the system's EEXIST.
  EXPECT_EQ(format_store_error(doc.error()),
            "cannot create '" + path + "'; choose a new path: File exists (os error 17)");
  EXPECT_EQ(test_support::read_file(path), "precious");
}

TEST(TreeDocumentTest, EarlierFormatIsUpgradedAndRestamped) {
  test_support::TempDir dir;
  // An empty earlier-format file, and one an earlier release left at version 17.
  const std::string empty = dir.file("empty.vtlo");
  // Only the earlier application id is set: the version is 0 and there are no tables, so opening
  // has to run the scripts from the first one on.
  exec_file(empty, "PRAGMA application_id = 1448365135");
  const std::string old = dir.file("old.vtlo");
  // Scripts 1 to 17 have run here, so opening it adds 18 to 20. It carries the metadata table
  // under its earlier name, which the next block fills.
  test_support::make_document_at_version(old, 17, earlier_document_magic);
  {
    auto doc = TreeDocument::open_raw(old, OpenMode::ReadWriteCreate);
    ASSERT_TRUE(doc.has_value());
    exec(*doc, "INSERT INTO vtlo_metadata VALUES ('tree_name', 'Old Tree'), ('tree_id', 'kept-id')");
  }
  for (const std::string& path : {empty, old}) {
    auto doc = open_tree_file(path);
    ASSERT_TRUE(doc.has_value()) << path << ": " << doc.error().text();
    EXPECT_EQ(scalar(*doc, "PRAGMA application_id"), "1364610116");
    EXPECT_EQ(scalar(*doc, "PRAGMA user_version"), "20");
    EXPECT_EQ(scalar(*doc, "SELECT COUNT(*) FROM schema_migrations"), "20");
    // The table under its earlier name must be gone; that its rows moved along is checked after
    // the loop, by the name and id of the old tree.
    EXPECT_EQ(scalar(*doc, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'vtlo_metadata'"), "0");
    EXPECT_EQ(read_metadata(*doc, "app_version").value(), "0.5.0");
  }
  // The loop closed its connections, so this is a second open of the old file, now in the current
  // format, and it must find the carried-over values.
  auto doc = open_tree_file(old);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(read_tree_name(*doc).value(), "Old Tree");
  EXPECT_EQ(read_tree_id(*doc).value(), "kept-id");
}

TEST(TreeDocumentTest, OpenStampsTheVersionAndNamesHaveDefaults) {
  test_support::TempDir dir;
  const std::string path = dir.file("t.qvl");
  {
    auto doc = create_tree(path, "T");
    ASSERT_TRUE(doc.has_value());
    // Sets up values that a later open can be told apart by: an old change stamp, an old app
    // version, and no name or id at all.
    exec(*doc,
         "UPDATE qvl_metadata SET value = '2001-01-01T00:00:00' WHERE key = 'modified_at';"
         "UPDATE qvl_metadata SET value = '0.1.0' WHERE key = 'app_version';"
         "DELETE FROM qvl_metadata WHERE key IN ('tree_name', 'tree_id')");
  }
  auto doc = open_tree_file(path);
  ASSERT_TRUE(doc.has_value());
  // Opening is no change: the stamp of the last change stays.
  EXPECT_EQ(read_metadata(*doc, "modified_at").value(), "2001-01-01T00:00:00");
  EXPECT_EQ(read_metadata(*doc, "app_version").value(), "0.5.0");
  // Missing rows are answered with defaults by these two readers, while read_metadata reports an
  // absent key as a successful read of nothing.
  EXPECT_EQ(read_tree_name(*doc).value(), "Untitled Tree");
  EXPECT_EQ(read_tree_id(*doc).value(), "unknown");
  EXPECT_EQ(read_metadata(*doc, "no-such-key").value(), std::nullopt);
}

TEST(TreeDocumentTest, ChecksReportForeignKeyViolations) {
  test_support::TempDir dir;
  const std::string path = dir.file("broken.qvl");
  // The returned document is a temporary, so its connection is closed before the plain one writes
  // to the file.
  ASSERT_TRUE(create_tree(path, "B").has_value());
  // Enforcement is switched off so that a name row can point at person 999, who does not exist.
  // The open then finds it with a check over the whole file.
  exec_file(path, "PRAGMA foreign_keys = OFF; INSERT INTO person_name (person_id) VALUES (999)");
  auto doc = open_tree_file(path);
  ASSERT_FALSE(doc.has_value());
  EXPECT_EQ(doc.error().text(), "SQLite foreign key check failed: 1 violations");
}

TEST(TreeDocumentTest, ChecksReportOnlyTheFirstIntegrityProblem) {
  test_support::TempDir dir;
  const std::string path = dir.file("corrupt.qvl");
  {
    auto doc = create_tree(path, "C");
    ASSERT_TRUE(doc.has_value());
    // Tags and dates differ in both rows, so index entries built from `tag` (BIRT, DEAT) match
    // nothing once the index is declared over `date_text` (a, b).
    exec(*doc,
         "INSERT INTO fact (target_kind, target_id, tag, date_text) VALUES ('person', 1, 'BIRT', 'a'),"
         " ('person', 2, 'DEAT', 'b')");
    ASSERT_TRUE(checkpoint_and_close(std::move(*doc)).has_value());
  }
  // Declaring the index over another column leaves its entries matching no row.
  exec_file(path,
            "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
            "'CREATE INDEX ix_fact_tag ON fact(date_text)' WHERE name = 'ix_fact_tag'");
  auto doc = open_tree_file(path);
  ASSERT_FALSE(doc.has_value());
  // Rows 1 and 2 are both missing from the index, yet the message carries just the first line of
  // SQLite's report.
  EXPECT_EQ(doc.error().text(), "SQLite integrity check failed: row 1 missing from index ix_fact_tag");
}

TEST(TreeDocumentTest, FileNamesAreNeverReadAsUris) {
  test_support::TempDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // Read as a URI this would name a shared in-memory database and leave no file. The name is
  // relative, so the working folder is changed for the call and put back before an assertion can
  // end the test.
  auto doc = create_tree("file:tree.qvl?mode=memory&cache=shared", "U");
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  // The document is the literal file, not an in-memory database.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "file:tree.qvl?mode=memory&cache=shared"));
  EXPECT_TRUE(tree_file_path(*doc).value().has_value());

  // Nor as the name of a database in memory: the tree is kept in a file.
  std::filesystem::current_path(dir.path());
  auto named = create_tree(":memory:", "M");
  // Starts as an error so that a failed create skips the reopen and still leaves something to
  // report. Both calls must run before the working folder is restored, since both use the relative
  // name.
  std::expected<TreeDocument, StoreError> reopened = std::unexpected(StoreError::message("not created"));
  if (named) reopened = open_tree_file(":memory:");
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(named.has_value()) << named.error().text();
  ASSERT_TRUE(reopened.has_value()) << reopened.error().text();
  EXPECT_EQ(tree_file_path(*named).value(), (dir.path() / ":memory:").string());
}

TEST(TreeDocumentTest, UntrustedDocumentsRunWithoutSchemaTrust) {
  test_support::TempDir dir;
  const std::string path = dir.file("outside.qvl");
  {
    auto made = create_tree(path, "O");
    ASSERT_TRUE(made.has_value());
    exec(*made, "INSERT INTO person (guid, display_name) VALUES ('g', 'Anna Lund')");
  }
  auto doc = open_tree_file(path, OpenOptions{.untrusted = true});
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  // Reading the full-text table directly still works, and so does the insert into `place` that
  // follows; the limits below concern what triggers run.
  EXPECT_EQ(scalar(*doc, "SELECT rowid FROM person_fts WHERE person_fts MATCH 'Anna'"), "1");
  exec(*doc, "INSERT INTO place (name) VALUES ('Lund')");
  // This SQLite does not count FTS5 or the JSON functions as harmless, so a
  // schema from outside may not run them from its triggers: person edits and
  // history steps fail until the document is opened as trusted.
  auto person_write = doc->execute_batch("UPDATE person SET display_name = 'Berit' WHERE id = 1");
  ASSERT_FALSE(person_write.has_value());
  EXPECT_EQ(person_write.error().text(), "unsafe use of virtual table \"person_fts\"");
  // `affected` holds a JSON list, which a trigger reads with json_extract(); the refusal inside
  // the trigger makes the whole insert fail.
  auto history_write = doc->execute_batch("INSERT INTO op_history (kind, label, affected) VALUES ('e', 'E', '[1]')");
  ASSERT_FALSE(history_write.has_value());
  EXPECT_EQ(history_write.error().text(), "unsafe use of json_extract()");
  EXPECT_FALSE(doc->execute_batch("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = ''").has_value());
}

TEST(TreeDocumentTest, MemoryTreeHasNoFile) {
  // Unlike create_tree above, open_connection gives this name its usual SQLite meaning, a database
  // in memory, and so there is no path to report.
  auto doc = open_connection(":memory:");
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  EXPECT_EQ(tree_file_path(*doc).value(), std::nullopt);
  // The 65 rows come with the open itself: no create_tree ran, so open_connection applies both the
  // schema and its starting data.
  EXPECT_EQ(scalar(*doc, "SELECT COUNT(*) FROM fact_type"), "65");
}

TEST(TreeDocumentTest, CheckpointBlockedByAReaderStillCloses) {
  test_support::TempDir dir;
  const std::string path = dir.file("busy.qvl");
  auto doc = create_tree(path, "Busy");
  ASSERT_TRUE(doc.has_value());
  auto reader = TreeDocument::open_raw(path, OpenMode::ReadOnly);
  ASSERT_TRUE(reader.has_value());
  // Declared after `reader`, so the statement is finalized before its connection closes.
  auto reading = prepare_statement(*reader, "SELECT id FROM fact_type");
  ASSERT_TRUE(reading.has_value());
  ASSERT_TRUE(reading->step().value_or(false));  // holds a read snapshot of the log
  sqlite3_busy_timeout(doc->handle(), 50);       // no need to wait the full timeout here
  // The new value equals the old one, but SQLite still writes the page. That puts frames in the
  // log after the reader's snapshot, which the checkpoint cannot finish with while the read is
  // open.
  exec(*doc, "UPDATE fact_type SET name = name || '' WHERE tag = 'BIRT'");
  auto closed = checkpoint_and_close(std::move(*doc));
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().text(), "WAL checkpoint is blocked by another connection; close other readers and retry");
}

// The fixed length of 19 characters also rules out fractions of a second and a zone suffix such as
// Z.
TEST(TreeDocumentTest, TimestampIsUtcSecondText) { EXPECT_TRUE(has_shape(now_timestamp(), "9999-99-99T99:99:99")); }

}  // namespace
}  // namespace qvl::store
