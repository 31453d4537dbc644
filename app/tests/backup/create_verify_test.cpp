// Backup creation with its manifest and digests, its failures at every write
// step, and the verification of sound, changed, truncated and foreign
// archives with their exact texts.
#include "qvl/app/backup/create.hpp"
#include "qvl/app/backup/restore.hpp"
#include "qvl/app/backup/verify.hpp"

#include "backup_test_support.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include "qvl/app/backup/archive_info.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/zip/zip_reader.hpp"

namespace qvl::app::backup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Each test starts with a fresh folder holding one media file the tree refers to, one that only
// its undo history names, and an open tree. The tree stays open while backups run, so they copy a
// live database with its -wal and -shm files beside it. Members are destroyed in reverse order, so
// the tree closes before the folder object goes; keep dir declared first.
class BackupCreation : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_file(dir / "media" / "a.jpg", "portrait bytes");
    testing::write_file(dir / "media" / "old" / "b.png", "deleted but undoable");
    tree_path = dir / "Smith.qvl";
    // Four references cover the ways a media row can turn out: a.jpg twice must give one archive
    // entry, while gone.jpg does not exist and /etc/hostname is an absolute path, so both must end
    // up in media_left_out.
    tree.emplace(testing::make_tree(tree_path, {"media/a.jpg", "media/a.jpg", "media/gone.jpg", "/etc/hostname"}));
    // A media row removed by an edit can come back through undo, so its
    // file belongs in the backup.
    testing::exec(*tree,
                  "INSERT INTO op_history (kind, before_json, after_json) VALUES ('edit', "
                  "'{\"media_item\":[{\"id\":9,\"file_name\":\"media/old/b.png\"}]}', '{}')");
  }

  TempDir dir;
  fs::path tree_path;
  // Optional only because the document is made in SetUp, after the fixture itself is constructed.
  std::optional<store::TreeDocument> tree;
};

TEST_F(BackupCreation, ManualBackupHoldsTreeMediaAndDigests) {
  TempDir out;
  auto manifest = write_manual_backup(*tree, tree_path, out / "smith.qvlb", true);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->format, "quorvel-backup");
  EXPECT_EQ(manifest->version, 1u);
  // The two prefixes accept ten-digit second counts from 1,700,000,000 up to 1,899,999,999, so the
  // check needs no fixed clock.
  EXPECT_TRUE(manifest->created_at.starts_with("unix:17") || manifest->created_at.starts_with("unix:18"));
  EXPECT_EQ(manifest->tree_file, "Smith.qvl");
  EXPECT_TRUE(manifest->includes_media);
  EXPECT_FALSE(manifest->auto_backup);
  EXPECT_EQ(manifest->tree_id, *store::read_tree_id(*tree));
  ASSERT_EQ(manifest->entries.size(), 3u);
  // Only the name of the tree entry is checked here, because its size and digest depend on the
  // snapshot. The digest is compared further down with the bytes that are really in the archive.
  EXPECT_EQ(manifest->entries[0].name, "tree.db");
  EXPECT_EQ(manifest->entries[1], testing::entry_for("media/a.jpg", "portrait bytes"));
  EXPECT_EQ(manifest->entries[2], testing::entry_for("media/old/b.png", "deleted but undoable"));
  // The list comes back in byte order, not in the order of the tree's rows: '/' sorts before 'm',
  // although gone.jpg was referred to first.
  EXPECT_EQ(manifest->media_left_out, (std::vector<std::string>{"/etc/hostname", "media/gone.jpg"}));

  // The archive holds exactly the listed entries and the manifest text the
  // call returned; nothing temporary stays in either folder.
  auto archive = zip::open_zip_archive(out / "smith.qvlb");
  ASSERT_TRUE(archive);
  std::vector<std::string> names;
  for (const auto& e : archive->entries) names.push_back(e.name);
  // The manifest is written last, since it carries the digests of the entries before it, and it
  // does not list itself: four archive entries against three in the manifest. The reads by index
  // below rely on this order, with 0 for the tree and 3 for the manifest.
  EXPECT_EQ(names, (std::vector<std::string>{"tree.db", "media/a.jpg", "media/old/b.png", "manifest.json"}));
  auto stored = zip::read_zip_entry_bytes(*archive, 3);
  EXPECT_EQ(std::string(stored->begin(), stored->end()), write_backup_manifest(*manifest));
  auto tree_bytes = zip::read_zip_entry_bytes(*archive, 0);
  EXPECT_EQ(testing::sha256_hex(std::string(tree_bytes->begin(), tree_bytes->end())), manifest->entries[0].sha256);
  EXPECT_EQ(testing::folder_names(out.path()), std::vector<std::string>{"smith.qvlb"});
  // The -shm and -wal files belong to the tree the fixture still holds open, so they are expected
  // here and are not leftovers of the snapshot.
  EXPECT_EQ(testing::folder_names(dir.path()),
            (std::vector<std::string>{"Smith.qvl", "Smith.qvl-shm", "Smith.qvl-wal", "media"}));
  EXPECT_EQ(backup_info(out / "smith.qvlb"), *manifest);
}

TEST_F(BackupCreation, AManualBackupIsPrivateWhereverItIsWritten) {
  TempDir out;
  // With this umask a file created with mode 0666 would come out as 0664, readable by others. The
  // 0600 expected below must therefore come from the backup code. The umask belongs to the whole
  // process, so it is put back before any assertion can leave the test early.
  const mode_t umask_before = ::umask(002);
  auto manifest = write_manual_backup(*tree, tree_path, out / "smith.qvlb", false);
  ::umask(umask_before);
  ASSERT_TRUE(manifest) << manifest.error();
  struct stat info {};
  ASSERT_EQ(::stat((out / "smith.qvlb").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(BackupCreation, WithoutMediaOrWithoutMediaFilesTheManifestListsTheTreeAlone) {
  TempDir out;
  auto without = write_manual_backup(*tree, tree_path, out / "a.qvlb", false);
  ASSERT_TRUE(without) << without.error();
  EXPECT_FALSE(without->includes_media);
  EXPECT_EQ(without->entries.size(), 1u);

  const auto bare_path = dir / "Bare.qvl";
  auto bare = testing::make_tree(bare_path);
  // Without this row the tree has no id to copy, and the manifest must fall back to "unknown"
  // instead of failing the backup.
  testing::exec(bare, "DELETE FROM qvl_metadata WHERE key = 'tree_id'");
  auto with = write_manual_backup(bare, bare_path, out / "b.qvlb", true);
  ASSERT_TRUE(with) << with.error();
  // The flag records what was asked for, not what was found: it is true here although the tree has
  // no media and tree.db is the only entry.
  EXPECT_TRUE(with->includes_media);
  EXPECT_EQ(with->entries.size(), 1u);
  EXPECT_EQ(with->tree_id, "unknown");
}

TEST_F(BackupCreation, RefusesAnExistingTargetBeforeWritingAnything) {
  TempDir out;
  testing::write_file(out / "taken.qvlb", "keep me");
  // A link to a missing file counts as taken too. A check that follows links would report that
  // nothing exists there, so the refusal has to look at the link itself.
  fs::create_symlink(out / "nowhere", out / "dangling.qvlb");
  for (const char* name : {"taken.qvlb", "dangling.qvlb"}) {
    auto result = write_manual_backup(*tree, tree_path, out / name, false);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Choose a new backup path: " + (out / name).string() + " already exists");
  }
  EXPECT_EQ(testing::read_file(out / "taken.qvlb"), "keep me");
  EXPECT_EQ(testing::folder_names(out.path()), (std::vector<std::string>{"dangling.qvlb", "taken.qvlb"}));
}

TEST_F(BackupCreation, AFailureAtAnyWriteStepLeavesNothingBehind) {
  struct Case {
    BackupStep step;
    std::string expected;
  };
  // The same full disk reads differently by layer. Steps that go through the ZIP writer give "io:
  // " and the error code's message, while direct system calls give the strerror text with its
  // number, 28 for ENOSPC on Linux.
  const std::string enospc = "io: " + std::make_error_code(std::errc::no_space_on_device).message();
  const std::string os = std::string(std::strerror(ENOSPC)) + " (os error 28)";
  // One case per write step, in the order a backup goes through them. {out} stands for the target
  // folder, which is filled in later because each case gets a folder of its own.
  const Case cases[] = {
      {BackupStep::CreateArchive, "Cannot write backup in {out}: " + os},
      {BackupStep::StartWriter, "Backup failed while writing the archive: " + enospc},
      {BackupStep::Snapshot, "VACUUM INTO failed: " + os},
      {BackupStep::AddTree, "Backup failed while writing tree.db: " + enospc},
      {BackupStep::AddMedia, "Backup failed while writing media/a.jpg: " + enospc},
      {BackupStep::AddManifest, "Backup failed while writing manifest.json: " + enospc},
      {BackupStep::Finish, "Backup failed while writing the archive: " + enospc},
      {BackupStep::Flush, "Backup write failed: " + os},
      {BackupStep::Sync, "Backup write failed: " + os},
  };
  // Taken while the tree is open, so its -shm and -wal files are part of the baseline, and any
  // snapshot file left beside the tree would show up as a difference.
  const auto tree_folder_before = testing::folder_names(dir.path());
  for (const auto& c : cases) {
    TempDir out;
    // The hook is asked at each step and fails just the one under test, so the steps before it
    // really run. For AddMedia, tree.db is already in the temporary archive when a.jpg fails, and
    // that partial file must be removed as well.
    BackupFaults faults = [&](BackupStep step) {
      return step == c.step ? std::make_error_code(std::errc::no_space_on_device) : std::error_code{};
    };
    auto result = write_manual_backup(*tree, tree_path, out / "b.qvlb", true, faults);
    ASSERT_FALSE(result) << static_cast<int>(c.step);
    std::string expected = c.expected;
    if (auto at = expected.find("{out}"); at != std::string::npos) expected.replace(at, 5, out.path().string());
    EXPECT_EQ(result.error(), expected);
    EXPECT_TRUE(testing::folder_names(out.path()).empty()) << result.error();
    EXPECT_EQ(testing::folder_names(dir.path()), tree_folder_before) << result.error();
  }
}

TEST_F(BackupCreation, UnreadableMediaAndFailedChecksAreReported) {
  TempDir out;
  fs::permissions(dir / "media" / "a.jpg", fs::perms::none);
  // Root reads files whatever their mode, so the backup would succeed there and the test would
  // prove nothing. Asking access() whether the file is still readable covers other kinds of
  // override as well.
  if (::access((dir / "media" / "a.jpg").c_str(), R_OK) == 0) GTEST_SKIP() << "running with permission override";
  auto result = write_manual_backup(*tree, tree_path, out / "b.qvlb", true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "cannot read " + (dir / "media" / "a.jpg").string() + ": " + std::strerror(EACCES) + " (os error 13)");
  EXPECT_TRUE(testing::folder_names(out.path()).empty());
}

// A temporary archive no running backup holds is a leftover, however
// fresh; one a live backup holds stays.
TEST_F(BackupCreation, SweepsTemporaryArchivesNoRunningBackupHolds) {
  TempDir out;
  const auto stale = out / ".quorvel-backup-0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.partial";
  const auto fresh = out / ".quorvel-backup-1f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.partial";
  const auto live = out / ".quorvel-backup-2f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.partial";
  // A leftover under a different name prefix must be swept like the others.
  const auto earlier = out / ".vantrelo-backup-3f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.partial";
  testing::write_file(stale, "x");
  testing::write_file(fresh, "x");
  testing::write_file(earlier, "x");
  testing::age_file(stale, 25);
  testing::age_file(fresh, 1);
  testing::age_file(earlier, 25);
  // The returned handle is what marks this file as in use, so it has to outlive the backup call
  // below. Dropping the result at once would make the file a leftover like the other three.
  auto held = create_staged_file(live);
  ASSERT_TRUE(held);
  // The sweep is part of writing a backup and covers the target's folder, so one ordinary backup
  // is enough to trigger it.
  ASSERT_TRUE(write_manual_backup(*tree, tree_path, out / "b.qvlb", false));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(earlier));
  EXPECT_TRUE(fs::exists(live));
}

TEST(BackupSnapshot, ATreeFolderWithAQuoteInItsNameIsCopied) {
  TempDir dir;
  // A single quote ends an SQL string literal unless it is doubled, and the snapshot is made with
  // VACUUM INTO. The target archive lies outside this folder, so the tree's own path is the only
  // one with quotes in it.
  const auto folder = dir / "O'Brien's trees";
  fs::create_directory(folder);
  auto tree = testing::make_tree(folder / "t.qvl");
  auto manifest = write_manual_backup(tree, folder / "t.qvl", dir / "t.qvlb", false);
  ASSERT_TRUE(manifest) << manifest.error();
}

// Hand-made archives for the verifier, each with one fault.
class Verification : public ::testing::Test {
 protected:
  // Bytes of a real database, because the tree entry is checked for its SQLite header and not just
  // for its digest.
  const std::string tree_data = testing::small_database_bytes();
  const std::string media_data = "media bytes";

  // Builds an archive from a manifest and raw entries that need not agree, which is how a test
  // plants a fault. An empty list stands for the two default entries, so an archive without any
  // data entry cannot be made this way. The manifest is appended last, as a real backup does, and
  // the counter gives each archive its own name: a1.qvlb, a2.qvlb and so on.
  fs::path archive(const Manifest& manifest, std::vector<testing::RawEntry> entries = {}) {
    if (entries.empty()) entries = {{"tree.db", tree_data}, {"media/x.jpg", media_data}};
    entries.push_back({"manifest.json", write_backup_manifest(manifest)});
    const fs::path path = dir / ("a" + std::to_string(++count) + ".qvlb");
    testing::write_archive(path, entries);
    return path;
  }
  // Describes the default entries of archive() correctly, so a test that changes one field has
  // exactly that one fault.
  Manifest good() {
    return testing::manifest_for(
        {testing::entry_for("tree.db", tree_data), testing::entry_for("media/x.jpg", media_data)});
  }
  // Folds success into the word "accepted", so that a test can compare one string whether the
  // archive was refused or not.
  std::string info_error(const fs::path& path) {
    auto info = backup_info(path);
    return info ? std::string("accepted") : info.error();
  }

  TempDir dir;
  int count = 0;
};

TEST_F(Verification, AcceptsASoundArchiveWithUnlistedExtras) {
  // A file the manifest does not mention is no fault: the check goes from the manifest to the
  // archive, not the other way round.
  auto path = archive(good(), {{"tree.db", tree_data}, {"media/x.jpg", media_data}, {"notes.txt", "extra"}});
  EXPECT_EQ(backup_info(path), good());
}

TEST_F(Verification, RefusesEachManifestFaultWithItsText) {
  struct Case {
    std::function<void(Manifest&)> change;
    std::string expected;
  };
  // The format is compared exactly, so a trailing space or capitals are refused. Both a second
  // tree.db and a missing one break the rule of exactly one, and share a text.
  const Case cases[] = {
      {[](Manifest& m) { m.format = "quorvel-backup "; }, "not an Quorvel backup (format: quorvel-backup )"},
      {[](Manifest& m) { m.format = "QUORVEL-BACKUP"; }, "not an Quorvel backup (format: QUORVEL-BACKUP)"},
      {[](Manifest& m) { m.version = 2; }, "Unsupported backup version"},
      {[](Manifest& m) { m.entries.push_back(m.entries[0]); }, "Backup must declare exactly one tree.db"},
      {[](Manifest& m) { m.entries.erase(m.entries.begin()); }, "Backup must declare exactly one tree.db"},
      {[](Manifest& m) {
         m.entries.push_back({"media/missing.jpg", std::string(64, '0'), 1});
       },
       "backup is missing entry media/missing.jpg"},
      // The unsafe name is found before the missing entry listed earlier.
      {[](Manifest& m) {
         m.entries.insert(m.entries.begin() + 1, {"media/absent.jpg", std::string(64, '0'), 1});
         m.entries.push_back({"media/../../etc/passwd", std::string(64, '0'), 1});
       },
       "Backup contains an unsafe entry path"},
      {[](Manifest& m) { m.entries[1].size += 1; }, "entry media/x.jpg size mismatch"},
      {[](Manifest& m) { m.entries[1].sha256[0] = m.entries[1].sha256[0] == 'a' ? 'b' : 'a'; },
       "entry media/x.jpg failed integrity check"},
      {[](Manifest& m) {
         // The digest keeps its value and changes only its letter case. It is still refused, so
         // digests are compared as lower-case text.
         for (auto& c : m.entries[1].sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       "entry media/x.jpg failed integrity check"},
  };
  for (const auto& c : cases) {
    // Each case changes a fresh manifest, and archive() adds the unchanged default entries, so the
    // fault lies in the manifest alone.
    Manifest m = good();
    c.change(m);
    EXPECT_EQ(info_error(archive(m)), c.expected);
  }
}

// A tree entry is looked at before it is inflated: one that cannot be the
// database it claims to be (64 MiB that compress to a few hundred KiB, with
// a manifest that matches them) is refused after its first page.
TEST_F(Verification, ATreeEntryThatOnlyClaimsToBeADatabaseIsRefusedAtItsFirstPage) {
  const std::string zeros(64 << 20, '\0');
  std::string header_then_zeros = tree_data;
  // The genuine header still states the small database's page count, so the 64 MiB of zeros behind
  // it contradict the header, not the manifest.
  header_then_zeros.resize(tree_data.size() + (64 << 20), '\0');
  // A database is a whole number of pages, so a single extra byte is already a mismatch.
  std::string odd_length = tree_data;
  odd_length.push_back('\0');
  struct Case {
    std::string tree;
    std::string expected;
  };
  // The second case is 15 characters long: the real signature has a sixteenth byte, a NUL, which
  // the string made from the literal does not include.
  const Case cases[] = {
      {zeros, "entry tree.db is not an SQLite database"},
      {"SQLite format 3", "entry tree.db is not an SQLite database"},
      {header_then_zeros, "entry tree.db size mismatch"},
      {odd_length, "entry tree.db size mismatch"},
  };
  for (const auto& c : cases) {
    // Size and digest are computed from the very bytes stored, so they match and the refusal must
    // come from looking at the database header.
    Manifest m = testing::manifest_for({testing::entry_for("tree.db", c.tree)});
    EXPECT_EQ(info_error(archive(m, {{"tree.db", c.tree}})), c.expected) << c.tree.size();
  }
}

// A valid database header that claims many pages (131,072 of 512 bytes), in
// front of zeros that deflate to a sliver of their size, with a manifest
// that matches them: refused at the first page's b-tree header by the check
// and by a restore, which writes nothing.
TEST_F(Verification, AHeaderClaimingManyPagesBeforeZerosIsRefusedAtItsFirstPage) {
  constexpr std::uint32_t pages = 131'072;
  std::string claimed(tree_data.substr(0, 100));
  claimed[16] = 0x02;  // page size 512
  claimed[17] = 0x00;
  for (int i = 0; i < 4; ++i) {
    // Stores the count big-endian: 131,072 is 0x00020000, so the four bytes become 00 02 00 00.
    // SQLite trusts this count only if the change counter at offset 24 equals the copy at offset
    // 92, which is why the next line makes them equal.
    claimed[28 + i] = static_cast<char>(pages >> (8 * (3 - i)));
    claimed[92 + i] = claimed[24 + i];  // the page count is current
  }
  // Gives 131,072 * 512 = 67,108,864 bytes, exactly what the header claims, so the length check
  // passes. Byte 100, where the first page's b-tree header starts, is now zero, which is no valid
  // page type.
  claimed.resize(std::size_t{pages} * 512, '\0');
  Manifest m = testing::manifest_for({testing::entry_for("tree.db", claimed)});
  const fs::path crafted = archive(m, {{"tree.db", claimed}});
  const fs::path sound = archive(good());
  // The times are printed for comparison and not asserted, so a slow machine cannot fail the test.
  const auto timed = [](auto&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  };
  const auto refused = timed([&] { EXPECT_EQ(info_error(crafted), "entry tree.db is not an SQLite database"); });
  const auto floor = timed([&] { EXPECT_EQ(info_error(sound), "accepted"); });
  std::cout << "backup_info of the crafted archive: " << refused
            << " us; of a sound two-entry archive (floor): " << floor << " us\n";
  const fs::path target = dir / "restored" / "Smith.qvl";
  // The folder is made beforehand, so the emptiness check at the end sees only what the restore
  // itself might have left there.
  fs::create_directories(target.parent_path());
  auto restored = restore_backup(crafted, target, true);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error(), "entry tree.db is not an SQLite database");
  EXPECT_TRUE(fs::is_empty(target.parent_path()));
}

TEST(FreeSpace, AWriterThatKnowsItsSizeIsRefusedWhereItCannotFit) {
  TempDir dir;
  EXPECT_TRUE(check_free_space(dir.path(), 1));
  // 2^62 bytes is about 4.6 * 10^18, more than a real volume has free. The shift is done on a
  // 64-bit type because an int could not hold it.
  auto refused = check_free_space(dir.path(), std::uint64_t{1} << 62);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::errc::no_space_on_device);
}

TEST_F(Verification, RefusesArchivesWithoutAReadableManifest) {
  // replace_extension changes only the returned path, not the file, so a1.none names nothing on
  // disk. The name a1 relies on this being the first archive of the test.
  EXPECT_EQ(info_error(archive(good(), {{"tree.db", tree_data}}).replace_extension("none")),
            "cannot read " + (dir / "a1.none").string() + ": " + std::strerror(ENOENT) + " (os error 2)");
  const fs::path no_manifest = dir / "b.qvlb";
  testing::write_archive(no_manifest, {{"tree.db", tree_data}});
  EXPECT_EQ(info_error(no_manifest), "backup has no manifest.json");
  const fs::path broken = dir / "c.qvlb";
  testing::write_archive(broken, {{"tree.db", tree_data}, {"manifest.json", "{\"format\":\"quorvel-backup\"}"}});
  // The position is the end of the text: the JSON is 27 characters long, and a missing field is
  // noticed only at the closing brace.
  EXPECT_EQ(info_error(broken), "bad manifest: missing field `version` at line 1 column 27");
  const fs::path text = dir / "d.txt";
  testing::write_file(text, "just some text\n");
  EXPECT_EQ(info_error(text), "invalid backup: not a ZIP archive (missing end-of-central-directory)");
}

// A FIFO named as a backup or archive is refused at once: opening it to
// read would wait for a writer that never comes, holding the thread that
// asked (for backup_info, the main thread of every window).
TEST_F(Verification, AFifoIsRefusedAtOnceAsABackupAndAsAnArchive) {
  const fs::path fifo = dir / "pipe.qvlb";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::function<std::string()> readers[] = {
      [&] { return info_error(fifo); },
      [&] {
        auto described = describe_archive(fifo);
        return described ? std::string("accepted") : described.error();
      },
  };
  for (const auto& read : readers) {
    auto answer = std::async(std::launch::async, read);
    // The wait is bounded because a reader stuck in open would otherwise hang the whole run. After
    // a timeout the reader must still be released: both get() and the destructor of a future from
    // std::async wait for its thread to finish.
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the FIFO held the reading thread";
      // A writer lets the waiting open go, so the test can end.
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_NE(answer.get().find("not a regular file"), std::string::npos);
  }
}

TEST_F(Verification, DetectsAChangedByteAndATruncatedArchive) {
  Manifest m = good();
  // Four thousand equal bytes give the entry a real deflated stream to damage. The manifest entry
  // is replaced to match, and the archive is checked as sound first, so the later refusals come
  // from the damage alone.
  m.entries[1] = testing::entry_for("media/x.jpg", std::string(4000, 'm'));
  const fs::path sound = archive(m, {{"tree.db", tree_data}, {"media/x.jpg", std::string(4000, 'm')}});
  ASSERT_EQ(info_error(sound), "accepted");

  // Flip one byte inside the deflated media data: the CRC-32 no longer holds.
  std::string bytes = testing::read_file(sound);
  // The first match of the name is in the entry's local header, which stands directly before its
  // data. Stepping over the 11 characters of the name and two more bytes lands on the third byte
  // of the deflated stream, as long as the header has no extra field.
  const std::size_t at = bytes.find("media/x.jpg") + std::string("media/x.jpg").size() + 2;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  const fs::path changed = dir / "changed.qvlb";
  testing::write_file(changed, bytes);
  const std::string error = info_error(changed);
  // Both texts are right: the flipped bit may leave a stream that inflates to other bytes, caught
  // by the CRC, or one that cannot be inflated at all.
  EXPECT_TRUE(error.starts_with("CRC mismatch for entry media/x.jpg") || error.starts_with("corrupt archive: "))
      << error;

  const std::string whole = testing::read_file(sound);
  const fs::path truncated = dir / "truncated.qvlb";
  // The end-of-central-directory record is 22 bytes long without a comment, so cutting 30 removes
  // all of it and the tail of the directory before it.
  testing::write_file(truncated, whole.substr(0, whole.size() - 30));
  EXPECT_EQ(info_error(truncated), "invalid backup: not a ZIP archive (missing end-of-central-directory)");
}

// Invalid means the backup itself is bad; Unverifiable means that the check could not be carried
// out, which says nothing about the backup.
TEST(CheckErrors, SortStoreAndZipFailuresIntoInvalidAndUnverifiable) {
  using K = BackupCheckError::Kind;
  struct Case {
    store::StoreError error;
    K kind;
  };
  // The extended code has to be looked at before it is reduced: SQLITE_ERROR_MISSING_COLLSEQ has
  // SQLITE_ERROR as its low byte, yet the plain code is Invalid and the extended one Unverifiable.
  const Case cases[] = {
      {store::StoreError::message("not a Quorvel tree"), K::Invalid},
      {store::StoreError::no_rows(), K::Invalid},
      {store::StoreError::sqlite(SQLITE_CORRUPT, "malformed"), K::Invalid},
      {store::StoreError::sqlite(SQLITE_NOTADB, "not a database"), K::Invalid},
      {store::StoreError::sqlite(SQLITE_ERROR, "no such table"), K::Invalid},
      {store::StoreError::sqlite(SQLITE_ERROR_MISSING_COLLSEQ, "collation"), K::Unverifiable},
      {store::StoreError::sqlite(SQLITE_CANTOPEN, "unable to open"), K::Unverifiable},
      {store::StoreError::sqlite(SQLITE_IOERR_READ, "disk I/O error"), K::Unverifiable},
      {store::StoreError::sqlite(SQLITE_BUSY, "locked"), K::Unverifiable},
  };
  for (const auto& c : cases) {
    const BackupCheckError error = check_error_from_store(c.error);
    EXPECT_EQ(error.kind, c.kind) << c.error.text();
    EXPECT_EQ(error.message, store::format_store_error(c.error));
  }
  const BackupCheckError io = check_error_from_zip(zip::ZipError::io_error(std::make_error_code(std::errc::io_error)));
  EXPECT_EQ(io.kind, K::Unverifiable);
  EXPECT_EQ(check_error_text(io), "could not verify the backup: cannot read the backup: " +
                                      std::string(std::strerror(EIO)) + " (os error 5)");
  EXPECT_EQ(check_error_from_zip(zip::ZipError::not_zip()).kind, K::Invalid);
}

TEST(DeepVerification, TestsTheTreeInsideAndNeedsAWritableTemporaryFolder) {
  TempDir dir;
  auto tree = testing::make_tree(dir / "t.qvl");
  ASSERT_TRUE(write_manual_backup(tree, dir / "t.qvl", dir / "good.qvlb", false));
  auto file = zip::File::open_read(dir / "good.qvlb");
  EXPECT_TRUE(verify_backup_file(std::move(*file), dir.path()));
  // The staged copy of the tree goes into the folder given as second argument, here the one
  // listed, so this shows that the check removes it again.
  EXPECT_EQ(testing::folder_names(dir.path()),
            (std::vector<std::string>{"good.qvlb", "t.qvl", "t.qvl-shm", "t.qvl-wal"}));

  // Starts with the visible part of the SQLite signature but has a space where the NUL belongs.
  // Its manifest is correct, so only the look at the tree can refuse it.
  const std::string not_a_tree = "SQLite format 3 but not really";
  Manifest m = testing::manifest_for({testing::entry_for("tree.db", not_a_tree)});
  testing::write_archive(dir / "foreign.qvlb", {{"tree.db", not_a_tree}, {"manifest.json", write_backup_manifest(m)}});
  auto foreign = verify_backup_file(std::move(*zip::File::open_read(dir / "foreign.qvlb")), dir.path());
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().kind, BackupCheckError::Kind::Invalid);

  // A temporary folder that cannot take the staged copy (here: a file).
  const auto blocked = dir / "blocked";
  testing::write_file(blocked, "x");
  // The same archive passed above, so the failure is the folder's and must not be reported as a
  // bad backup. The manifest has been read by the time the copy is staged, and the error carries
  // it along for the caller.
  auto refused = verify_backup_file(std::move(*zip::File::open_read(dir / "good.qvlb")), blocked);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, BackupCheckError::Kind::Unverifiable);
  EXPECT_TRUE(refused.error().manifest.has_value());
  EXPECT_EQ(check_error_text(refused.error()), "could not verify the backup: cannot create a staged copy in " +
                                                   blocked.string() + ": " + std::strerror(ENOTDIR) + " (os error 20)");
}

}  // namespace
}  // namespace qvl::app::backup
