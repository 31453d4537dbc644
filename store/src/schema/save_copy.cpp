// Save a copy: VACUUM INTO a held partial file beside the destination (the
// stale partial files of interrupted exports there are removed first), open it
// as a tree, make its media portable, empty its history, flush it and put it
// in place without replacing anything. Every failure removes what was made.
#include "qvl/store/schema/save_copy.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "qvl/core/private_folders.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/media/media_import.hpp"
#include "qvl/store/media/media_path.hpp"
#include "qvl/store/schema/export_partial.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/db/uuid.hpp"

namespace qvl::store {

namespace fs = std::filesystem;

namespace {

fs::path parent_folder(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The absolute, lexically normal form used when a file cannot be compared by
// identity: links of the existing part resolved, the rest normalised.
std::optional<fs::path> normalised(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return std::nullopt;
  fs::path canonical = fs::weakly_canonical(absolute, error);
  if (error) return std::nullopt;
  return canonical.lexically_normal();
}

bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  auto na = normalised(a);
  auto nb = normalised(b);
  return na && nb && *na == *nb;
}

bool something_at(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void remove_quietly(const fs::path& path) { ::unlink(path.c_str()); }

void remove_temporary(const fs::path& temp) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) remove_quietly(temp.string() + suffix);
}

// Flushes a folder's entries to disk, so a link or rename in it is durable.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

StoreError cannot_create(const fs::path& destination, int err) {
  return StoreError::message(fmt::format("cannot create {}: {}", destination.string(), os_error_text(err)));
}

// Copies `from` into the new file `to` (created exclusively with `mode`)
// and flushes it. Gives 0 or the errno of the failure; a partly written `to`
// is removed.
int copy_exclusive(const fs::path& from, const fs::path& to, mode_t mode, bool* existed) {
  *existed = false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) {
    *existed = errno == EEXIST;
    return errno;
  }
  int failure = 0;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) failure = errno;
  char buffer[1 << 16];
  while (failure == 0) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got && failure == 0;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno != EINTR) failure = errno;
      } else {
        done += put;
      }
    }
  }
  if (failure == 0 && ::fsync(out) != 0) failure = errno;
  if (in >= 0) ::close(in);
  if (::close(out) != 0 && failure == 0) failure = errno;
  if (failure != 0) remove_quietly(to);
  return failure;
}

// The extension a copied media file keeps: the text after the last "." of
// its name; "bin" when there is none, the name starts with its only ".", is
// "..", ends in a dot (no usable extension) or the extension is not text.
std::string media_extension(const fs::path& found) {
  const std::string name = found.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == ".." || dot + 1 == name.size()) return "bin";
  std::string extension = name.substr(dot + 1);
  if (!core::is_valid_utf8(extension)) return "bin";
  return extension;
}

[[nodiscard]] std::expected<void, StoreError> run(TreeDocument& doc, std::string_view sql,
                                                  std::span<const SqlParam> params = {}) {
  auto done = execute_cached(doc, sql, params);
  if (!done) return std::unexpected(done.error());
  return {};
}

[[nodiscard]] std::expected<void, StoreError> vacuum_into(TreeDocument& doc, const fs::path& target) {
  const std::string target_text = target.string();
  const SqlParam params[] = {target_text};
  return run(doc, "VACUUM INTO ?1", params);
}

// VACUUM INTO on a connection of its own to the tree file at `path`, which
// gives the copy the document's own connection would, page for page. The
// connection may write, though the VACUUM only reads: SQLite packs the
// indexes of a copy made from a read-only one less tightly.
[[nodiscard]] std::expected<void, StoreError> vacuum_into_on_own_connection(const std::string& path,
                                                                            const fs::path& target) {
  auto reader = TreeDocument::open_raw(path, OpenMode::ReadWrite);
  if (!reader) return std::unexpected(reader.error());
  return vacuum_into(*reader, target);
}

// The copy made on a thread of its own beside the caller's work; none when
// the system gives no thread, and the caller copies after its work.
std::optional<std::future<std::expected<void, StoreError>>> copy_on_own_thread(const std::string& path,
                                                                               const fs::path& target) {
  try {
    return std::async(std::launch::async, [path, &target] { return vacuum_into_on_own_connection(path, target); });
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

// Checks `doc` while its copy into `target` is made on a connection of its
// own to its file at `path` (after the check, on `doc`'s, when the system
// gives no thread); the check's failure comes first.
[[nodiscard]] std::expected<void, StoreError> check_while_copying(TreeDocument& doc, const std::string& path,
                                                                  const fs::path& target) {
  auto copying = copy_on_own_thread(path, target);
  auto checked = check_integrity(doc);
  if (!copying) return checked ? vacuum_into(doc, target) : checked;
  auto copied = copying->get();
  return checked ? copied : checked;
}

}  // namespace

OutputPathState classify_output_path(const fs::path& destination, std::span<const fs::path> forbidden) {
  if (normalised(destination)) {
    for (const fs::path& path : forbidden) {
      if (same_file(destination, path)) return OutputPathState::SameFile;
    }
  }
  return something_at(destination) ? OutputPathState::Exists : OutputPathState::Free;
}

std::expected<fs::path, StoreError> export_temp_path(const fs::path& destination) {
  auto uuid = new_uuid_v4();
  if (!uuid) return std::unexpected(uuid.error());
  return parent_folder(destination) / (".quorvel-export-" + *uuid + ".partial");
}

std::string save_copy_target_error(const SaveCopyRefusal& refusal) {
  switch (refusal.kind) {
    case SaveCopyRefusal::Kind::SameFile:
      return fmt::format("cannot write to {}: it is the file being exported; choose a new path", refusal.text);
    case SaveCopyRefusal::Kind::Exists:
      return fmt::format("cannot create {}: a file with that name already exists; choose a new path", refusal.text);
    case SaveCopyRefusal::Kind::Message: return refusal.text;
  }
  return refusal.text;
}

std::expected<PlaceResult, StoreError> move_into_place(const fs::path& temp, const fs::path& destination) {
  const fs::path folder = parent_folder(destination);
  if (::link(temp.c_str(), destination.c_str()) == 0) {
    sync_folder(folder);
    return PlaceResult::Done;
  }
  if (errno == EEXIST) return PlaceResult::Exists;
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
    sync_folder(folder);
    return PlaceResult::Done;
  }
  if (errno == EEXIST) return PlaceResult::Exists;
  bool existed = false;
  // The copy is a tree: private, as the tree itself.
  if (const int err = copy_exclusive(temp, destination, 0600, &existed); err != 0) {
    if (existed) return PlaceResult::Exists;
    return std::unexpected(cannot_create(destination, err));
  }
  sync_folder(folder);
  return PlaceResult::Done;
}

std::expected<PlaceResult, StoreError> finish_into_place(const fs::path& temp, const fs::path& destination) {
  auto result = move_into_place(temp, destination);
  remove_quietly(temp);
  return result;
}

std::expected<std::vector<fs::path>, StoreError> make_media_portable(TreeDocument& copy, const fs::path& source_tree,
                                                                     const fs::path& destination, bool allow_absolute,
                                                                     StagingEntry& journal) {
  const fs::path source_folder = parent_folder(source_tree);
  const fs::path destination_folder = parent_folder(destination);

  std::vector<std::pair<std::int64_t, std::string>> media;
  auto read = for_each_row(
      copy, "SELECT id,file_name FROM media_item", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        auto id = row.get_i64(0);
        if (!id) return std::unexpected(id.error());
        auto name = row.get_text(1);
        if (!name) return std::unexpected(name.error());
        media.emplace_back(*id, std::move(*name));
        return {};
      },
      StatementSource::Plain);
  if (!read) return std::unexpected(read.error());
  auto frame = Transaction::savepoint(copy, "portable_media");
  if (!frame) return std::unexpected(frame.error());

  std::vector<fs::path> created;
  auto undo = [&](StoreError error) -> std::expected<std::vector<fs::path>, StoreError> {
    frame->roll_back();
    for (const fs::path& file : created) remove_quietly(file);
    return std::unexpected(std::move(error));
  };
  auto rename_row = [&](std::int64_t id, const std::string& name) {
    const SqlParam params[] = {name, id};
    return run(copy, "UPDATE media_item SET file_name=?1 WHERE id=?2", params);
  };

  for (const auto& [id, stored] : media) {
    if (auto found = media_file_path(source_folder, stored, allow_absolute)) {
      auto uuid = new_uuid_v4();
      if (!uuid) return undo(uuid.error());
      const std::string new_name = "media/" + *uuid + "." + media_extension(*found);
      if (std::error_code error = core::create_private_folders(destination_folder / "media"))
        return undo(StoreError::os_error("", error.value()));
      struct stat source {};
      if (::stat(found->c_str(), &source) != 0) return undo(StoreError::os_error("", errno));
      const fs::path target = destination_folder / new_name;
      bool existed = false;
      journal.record_copy(target);
      if (const int err = copy_exclusive(*found, target, media_copy_mode(source.st_mode), &existed); err != 0) {
        if (existed) journal.forget_copy(target);
        return undo(StoreError::os_error("", err));
      }
      created.push_back(target);
      if (auto done = rename_row(id, new_name); !done) return undo(done.error());
    } else if (classify_media_name(stored) == MediaNameClass::Portable && something_at(destination_folder / stored)) {
      // The copy must not take over an unrelated file that happens to sit
      // where the missing file would be beside the destination.
      auto uuid = new_uuid_v4();
      if (!uuid) return undo(uuid.error());
      const std::string new_name = "media/" + *uuid + "/" + stored.substr(stored.rfind('/') + 1);
      if (auto done = rename_row(id, new_name); !done) return undo(done.error());
    }
  }
  // A failed RELEASE is rolled back already; the files it named go too.
  if (auto released = frame->commit(); !released) return undo(released.error());
  return created;
}

std::expected<void, StoreError> save_copy(TreeDocument& doc, const fs::path& current_path, const fs::path& destination,
                                          bool allow_absolute, CopiedFile copied) {
  auto own_file = tree_file_path(doc);
  if (!own_file) return std::unexpected(own_file.error());
  std::vector<fs::path> forbidden = {current_path};
  if (*own_file) forbidden.emplace_back(**own_file);

  switch (classify_output_path(destination, forbidden)) {
    case OutputPathState::SameFile:
      return std::unexpected(
          StoreError::message(save_copy_target_error({SaveCopyRefusal::Kind::SameFile, destination.string()})));
    case OutputPathState::Exists:
      return std::unexpected(
          StoreError::message(save_copy_target_error({SaveCopyRefusal::Kind::Exists, destination.string()})));
    case OutputPathState::Free: break;
  }
  if (auto done = checkpoint_wal(doc); !done) return done;
  // The check of the document and the VACUUM INTO that copies it only read
  // it, so the copy of a private scratch file is made on a connection of its
  // own while the document's connection checks it: the two take as long as
  // the longer of them. The check's failure still comes first, and the copy
  // made meanwhile goes. A tree a person opened is checked first and then
  // copied, both on its own connection: its path may have been moved or
  // replaced meanwhile, and a second connection would copy whatever is there
  // now. So is a document with no file, or inside a transaction.
  const bool copy_beside_check = copied == CopiedFile::Private && *own_file && doc.is_autocommit();
  if (!copy_beside_check) {
    if (auto done = check_integrity(doc); !done) return done;
  }
  auto check_then = [&](StoreError error) -> std::expected<void, StoreError> {
    if (copy_beside_check) {
      if (auto done = check_integrity(doc); !done) return done;
    }
    return std::unexpected(std::move(error));
  };

  // Absolute, so that SQLite can never read the name as a URI.
  std::error_code error;
  const fs::path absolute_destination = fs::absolute(destination, error);
  if (error) return check_then(StoreError::os_error("", error.value()));
  sweep_stale_export_partials(parent_folder(absolute_destination));
  // VACUUM INTO fills the held file, which is still empty; the connection
  // to the copy is closed before the hold ends.
  auto partial = create_export_partial(absolute_destination, "", 0600);
  if (!partial) return check_then(partial.error());
  const fs::path& temp = partial->path();
  // The media copied for it stay after a crash once the copy is in place.
  partial->journal().record_target(absolute_destination);

  std::vector<fs::path> created;
  auto build = [&]() -> std::expected<void, StoreError> {
    auto copied = copy_beside_check ? check_while_copying(doc, **own_file, temp) : vacuum_into(doc, temp);
    if (!copied) return copied;
    auto copy = open_tree_file(temp.string(), {.kept_descriptor = partial->fd()});
    if (!copy) return std::unexpected(copy.error());
    auto media = make_media_portable(*copy, current_path, destination, allow_absolute, partial->journal());
    if (!media) return std::unexpected(media.error());
    created = std::move(*media);
    if (auto done = run(*copy, "DELETE FROM op_history"); !done) return done;
    if (auto done = checkpoint_and_close(std::move(*copy)); !done) return done;
    if (::fsync(partial->fd()) != 0) return std::unexpected(StoreError::os_error("", errno));
    auto placed = finish_into_place(temp, destination);
    if (!placed) return std::unexpected(placed.error());
    if (*placed == PlaceResult::Exists) {
      return std::unexpected(
          StoreError::message(save_copy_target_error({SaveCopyRefusal::Kind::Exists, destination.string()})));
    }
    return {};
  };
  auto result = build();
  if (!result) {
    remove_temporary(temp);
    for (const fs::path& file : created) remove_quietly(file);
  }
  return result;
}

}  // namespace qvl::store
