// Media import: checks, digest, copy and the "Add media" edit. The copy is
// hashed as it is written, so the stored digest is always that of the bytes
// in the media folder, even when the source changes between the check and
// the copy; the copy reads at most one byte past the limit to notice a
// source that grew meanwhile.
#include "qvl/store/media/media_import.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/file_descriptor.hpp"
#include "qvl/core/private_folders.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/core/regular_file.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/media/media_path.hpp"
#include "qvl/store/media/portraits.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/db/uuid.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

constexpr std::size_t read_chunk = 65'536;

struct DigestDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

MediaError io_error(int err) { return {MediaError::Kind::Io, os_error_text(err)}; }
MediaError media_message(std::string text) { return {MediaError::Kind::Media, std::move(text)}; }

// Gives null both when the context cannot be allocated and when SHA-256 cannot be set up; callers
// must test for it, and they report either case as ENOMEM.
Digest new_digest() {
  Digest ctx(EVP_MD_CTX_new());
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) ctx.reset();
  return ctx;
}

// Finalises the context, so no more data may be added to it afterwards. Each byte becomes two
// digits, 10 giving "0a", which makes a SHA-256 digest 64 characters long.
std::string hex_digest(EVP_MD_CTX* ctx) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, bytes, &length);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", bytes[i]);
  return hex;
}

std::string size_message(std::uint64_t size) {
  // Integer division rounds both figures down to whole MiB: 3,670,016 bytes, or 3.5 MiB, is shown
  // as 3.
  return fmt::format("file is {} MiB; limit is {} MiB", size / 1'048'576, media_size_limit / 1'048'576);
}

// Why a media file could not be opened (see core::open_regular_file: a
// FIFO, device or socket is refused before anything blocks on it).
// Whether the path's last component ends in one of the media extensions,
// in any letter case.
bool has_media_extension(const std::filesystem::path& path) {
  // The name's extension is lower-cased before the lookup, so "IMG.JPG" is searched for as "jpg";
  // entries in media_extensions have to be lower case to match.
  const std::string extension = core::to_lower(media_path_extension(path).value_or(""));
  return std::ranges::find(media_extensions, extension) != media_extensions.end();
}

MediaError open_error(const std::error_code& error) {
  // Only a system-category error carries an errno value that io_error can put into words; for
  // others the category's own message is used.
  if (error.category() == std::system_category()) return io_error(error.value());
  return media_message(error.message());
}

// An empty optional means that no item has this guid, while a failed query comes back as the
// error, so callers can tell the two apart.
[[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> media_item_with_guid(TreeDocument& doc,
                                                                                          std::string_view guid) {
  QVL_TRY(lookup, doc.cached("SELECT id FROM media_item WHERE guid=?1 LIMIT 1"));
  QVL_CHECK(lookup->bind(guid));
  QVL_TRY(has_row, lookup->step());
  if (!has_row) return std::optional<std::int64_t>{};
  QVL_TRY(id, lookup->row().get_i64(0));
  return std::optional<std::int64_t>{id};
}

}  // namespace

std::optional<std::string> media_path_extension(const std::filesystem::path& path) {
  std::string piece = path.filename().string();
  // Without this test the second dot of ".." would count as the start of an empty extension.
  if (piece == "..") return std::nullopt;
  std::size_t dot = piece.rfind('.');
  // A leading dot marks a hidden file, so ".jpg" has no extension. "scan.tar.gz" gives "gz", and
  // "scan." gives an empty string rather than nullopt.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string extension = piece.substr(dot + 1);
  if (!core::is_valid_utf8(extension)) return std::nullopt;
  return extension;
}

std::string media_path_error_text(const MediaError& error) {
  return (error.kind == MediaError::Kind::Io ? "io: " : "media: ") + error.text;
}

std::expected<void, std::string> check_media_extension(const std::filesystem::path& source) {
  struct stat st {};
  // stat follows links, so the directory and size tests below apply to the file a link leads to.
  if (::stat(source.c_str(), &st) != 0)
    return std::unexpected(fmt::format("cannot read {}: {}", source.string(), os_error_text(errno)));
  if (S_ISDIR(st.st_mode)) return std::unexpected(std::string("media path is a directory"));
  auto size = static_cast<std::uint64_t>(st.st_size);
  // A file of exactly the limit passes; the copy loop in import_media_file draws the line at the
  // same place.
  if (size > media_size_limit) return std::unexpected(size_message(size));
  if (!has_media_extension(source)) {
    std::string allowed;
    for (std::string_view known : media_extensions) {
      if (!allowed.empty()) allowed += ", ";
      allowed += known;
    }
    return std::unexpected(fmt::format("unsupported file type '.{}' (allowed: {})",
                                       core::to_lower(media_path_extension(source).value_or("")), allowed));
  }
  // A link's own name says nothing of what it leads to: "photo.jpg" can lead
  // to the user's private key, whose bytes the media commands would then
  // copy into the tree and hand out. What the link leads to must itself be
  // a picture, sound, video or document file.
  struct stat link {};
  // lstat looks at the link itself, where the stat above has already followed it.
  if (::lstat(source.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code failed;
    // Resolves the whole chain of links, so the extension tested is that of the final file and not
    // of a link in between. The error code overload turns a failure into a refusal instead of an
    // exception.
    const std::filesystem::path target = std::filesystem::canonical(source, failed);
    if (failed || !has_media_extension(target))
      return std::unexpected(fmt::format("{} is a link to {}, which is not a picture, sound, video or document file",
                                         source.string(),
                                         failed ? std::string("a file that cannot be read") : target.string()));
  }
  return {};
}

std::expected<std::string, MediaError> hash_media_file(const std::filesystem::path& path) {
  auto fd = core::open_regular_file(path);
  if (!fd) return std::unexpected(open_error(fd.error()));
  Digest ctx = new_digest();
  if (!ctx) return std::unexpected(io_error(ENOMEM));
  std::vector<unsigned char> buffer(read_chunk);
  while (true) {
    ssize_t got = ::read(fd->get(), buffer.data(), buffer.size());
    if (got < 0) {
      // A signal arrived before any byte was read; nothing is lost and the read is simply
      // repeated.
      if (errno == EINTR) continue;
      return std::unexpected(io_error(errno));
    }
    // Zero bytes read is the end of the file. An empty file gets here at once and yields the
    // digest of no data.
    if (got == 0) return hex_digest(ctx.get());
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(got));
  }
}

std::expected<ImportedMedia, MediaError> import_media_file(const std::filesystem::path& source,
                                                           const std::filesystem::path& tree_folder) {
  if (auto checked = check_media_extension(source); !checked) return std::unexpected(media_message(checked.error()));
  std::string extension = core::to_lower(media_path_extension(source).value_or(""));
  // The copy is named after a fresh UUID, so sources with the same file name do not collide in the
  // media folder.
  auto uuid = new_uuid_v4();
  if (!uuid) return std::unexpected(io_error(EIO));
  std::filesystem::path folder = tree_folder / "media";
  if (std::error_code made = core::create_private_folders(folder)) return std::unexpected(io_error(made.value()));

  auto opened = core::open_regular_file(source);
  if (!opened) return std::unexpected(open_error(opened.error()));
  const core::FileDescriptor& in = *opened;
  struct stat source_stat {};
  // Asks the open descriptor and not the path, so the mode belongs to the very file being copied
  // even if the path is replaced meanwhile.
  if (::fstat(in.get(), &source_stat) != 0) return std::unexpected(io_error(errno));
  std::string name = *uuid + "." + extension;
  std::filesystem::path destination = folder / name;
  // O_EXCL makes the open fail when the name is already taken, so a file that exists is never
  // overwritten, and the copy that fail unlinks is one this call created.
  core::FileDescriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                  media_copy_mode(source_stat.st_mode)));
  if (out.get() < 0) return std::unexpected(io_error(errno));

  // Once the destination exists, every error return has to go through here, or a partial copy
  // would stay in the media folder.
  auto fail = [&](MediaError error) -> std::expected<ImportedMedia, MediaError> {
    ::unlink(destination.c_str());
    return std::unexpected(std::move(error));
  };
  Digest ctx = new_digest();
  if (!ctx) return fail(io_error(ENOMEM));
  std::vector<unsigned char> buffer(read_chunk);
  std::uint64_t copied = 0;
  while (copied <= media_size_limit) {
    // Caps the total at one byte past the limit. With a limit of 100 and a buffer of 64, the reads
    // ask for 64 and then min(64, 101 - 64) = 37 bytes; a total of 101 proves the source too
    // large, while 100 followed by a read of zero is accepted.
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), media_size_limit + 1 - copied));
    ssize_t got = ::read(in.get(), buffer.data(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(io_error(errno));
    }
    if (got == 0) break;
    copied += static_cast<std::uint64_t>(got);
    if (copied > media_size_limit) {
      struct stat st {};
      std::uint64_t size = ::fstat(in.get(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : copied;
      // The source may have grown or shrunk since, so the message names the larger of its present
      // size and the bytes already read, which is always above the limit.
      return fail(media_message(size_message(std::max(size, copied))));
    }
    // write may take fewer bytes than it is given, so the loop carries on from the first unwritten
    // byte until the whole chunk is out.
    for (ssize_t written = 0; written < got;) {
      ssize_t put = ::write(out.get(), buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return fail(io_error(errno));
      }
      written += put;
    }
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(got));
  }
  // The data must reach the disk before the caller records the file in the database; a failure
  // here discards the copy.
  if (::fsync(out.get()) != 0) return fail(io_error(errno));
  core::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Syncing the folder makes the new directory entry durable as well. This is best effort: a
  // failure does not undo the import.
  if (dir.get() >= 0) ::fsync(dir.get());
  return ImportedMedia{"media/" + name, hex_digest(ctx.get())};
}

std::expected<MediaItem, std::string> add_media_edit(TreeDocument& doc, const std::filesystem::path& tree_folder,
                                                     const std::filesystem::path& source,
                                                     std::optional<LinkTarget> target,
                                                     std::optional<std::string_view> caption,
                                                     std::optional<std::int64_t> portrait_person,
                                                     std::string (*describe_import_failure)(const MediaError&)) {
  if (target) {
    // Tested before the import, so a record that is gone costs no copying and leaves no file to
    // remove.
    if (auto found = target_exists(doc, *target); !found) return std::unexpected(format_store_error(found.error()));
  }
  auto imported = import_media_file(source, tree_folder);
  if (!imported) return std::unexpected(describe_import_failure(imported.error()));
  auto remove_copy = [&] {
    std::error_code ignored;
    std::filesystem::remove(tree_folder / imported->file_name, ignored);
  };

  // The guid column holds the SHA-256 of the content, so this finds an item with the same bytes
  // under whatever name. The digest is known only after copying, hence the copy is made first and
  // removed again for a duplicate.
  auto found = media_item_with_guid(doc, imported->sha256);
  if (!found) {
    remove_copy();
    return std::unexpected(found.error().text());
  }
  const std::optional<std::int64_t> existing = *found;

  // For a new item -1 stands in until the insert, and the first snapshot finds no row for it,
  // since the ids SQLite assigns by itself start at 1.
  std::int64_t media_id = existing.value_or(-1);
  const std::int64_t person_id = portrait_person.value_or(-1);
  // The second half takes in all links of the portrait's person, so changes to them also land in
  // the step. Without a portrait the person id is -1 and that half adds nothing.
  const std::string clause = std::string("media_item_id=?1 OR (target_kind='person' AND target_id=?2)") +
                             std::string(places::portrait_snapshot_order);
  // media_id has to be captured by reference. The first run looks for -1; if the insert then gives
  // id 42, the second run finds row 42 and its links. A copy would look for -1 both times and the
  // new row would be missing from the step.
  auto scope = [&media_id, &clause, person_id](TreeDocument& d) -> std::expected<nlohmann::json, StoreError> {
    QVL_TRY(snapshot, snapshot_rows(d, "media_item", "id=?1", {media_id}));
    QVL_TRY(links, snapshot_rows(d, "media_link", clause, {media_id, person_id}));
    merge_snapshot(snapshot, std::move(links));
    return snapshot;
  };
  std::string_view label = portrait_person ? "Add portrait" : "Add media";
  auto edited = run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    if (!existing) {
      QVL_CHECK(execute_cached(d, "INSERT INTO media_item(file_name,caption,guid) VALUES(?1,?2,?3)",
                               Params{imported->file_name, caption, imported->sha256}.span()));
      // Read straight after the insert, because the link inserts below would change the value.
      media_id = d.last_insert_rowid();
    }
    if (target) {
      // A link that is already there is left alone, so adding the same file to the same record
      // again changes nothing here.
      QVL_CHECK(execute_cached(d,
                               "INSERT OR IGNORE INTO media_link(media_item_id,target_kind,target_id) VALUES(?1,?2,?3)",
                               Params{media_id, core::target_kind_text(target->kind), target->id}.span()));
    }
    if (portrait_person) QVL_CHECK(places::write_portrait_link(d, *portrait_person, media_id));
    return {};
  });
  // An existing item keeps the file it already has, and after a failed edit no row names the new
  // copy, so in both cases it is surplus.
  if (existing || !edited) remove_copy();
  if (!edited) return std::unexpected(format_store_error(edited.error()));

  MediaItem item;
  item.id = media_id;
  item.sha256 = imported->sha256;
  item.duplicate_of = existing;
  item.portrait = portrait_person.has_value();
  // Read back rather than filled from the arguments: for a duplicate, the file name and caption
  // are those stored with the earlier item, not the ones passed in.
  auto read = doc.cached("SELECT file_name,caption,guid FROM media_item WHERE id=?1");
  if (!read) return std::unexpected(read.error().text());
  if (auto bound = (*read)->bind(media_id); !bound) return std::unexpected(bound.error().text());
  auto has_row = (*read)->step();
  if (!has_row) return std::unexpected(has_row.error().text());
  if (!*has_row) return std::unexpected(StoreError::no_rows().text());
  Row row = (*read)->row();
  auto file_name = row.get_text(0);
  auto stored_caption = row.get_optional_text(1);
  auto guid = row.get_text(2);
  if (!file_name) return std::unexpected(file_name.error().text());
  if (!stored_caption) return std::unexpected(stored_caption.error().text());
  if (!guid) return std::unexpected(guid.error().text());
  item.file_name = std::move(*file_name);
  item.caption = std::move(*stored_caption);
  item.guid = std::move(*guid);
  // A path that is refused or cannot be examined is no error: the item is still returned, with
  // exists and size left at their defaults.
  if (auto path = media_file_path(tree_folder, item.file_name, true)) {
    struct stat st {};
    if (::stat(path->c_str(), &st) == 0) {
      item.exists = S_ISREG(st.st_mode);
      item.size = static_cast<std::uint64_t>(st.st_size);
    }
  }
  return item;
}

}  // namespace qvl::store
