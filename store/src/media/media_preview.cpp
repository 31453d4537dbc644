// Preview and file bytes of media items, and their presentation. The file
// is opened without following a final symbolic link and must be a regular
// file on the opened descriptor, so a FIFO cannot block the tree lock and a
// swapped-in link cannot lead the read outside the media folder.
#include "qvl/store/media/media_preview.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/media/media_preview_json.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/media/media_import.hpp"
#include "qvl/store/media/media_path.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// Turns a media item id into file bytes, and reads, checks and saves an item's categories and
// image edits. For a preview, the stored name is looked up, resolved to a path, filtered by
// extension and size, and only then opened, where type and size are tested again on the
// descriptor. Stored JSON is read leniently, falling back to empty or default values, while saving
// is strict: edits must pass check_image_edits before the row is touched. The Describe records at
// the end tell the JSON layer which fields a reader needs.
constexpr std::string_view edits_refused =
    "Crop must leave a nonempty image; rotation must be 0, 90, 180 or 270 degrees.";

struct MimeType {
  std::string_view extension;
  std::string_view mime;
};

// Keys are lower case without a dot, so lookups must go through lower_extension. An extension
// absent from this table has no preview at all.
constexpr MimeType mime_types[] = {{"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"}, {"png", "image/png"},
                                   {"gif", "image/gif"},       {"bmp", "image/bmp"},   {"webp", "image/webp"},
                                   {"pdf", "application/pdf"}, {"txt", "text/plain"},  {"md", "text/plain"}};

std::string lower_extension(const std::filesystem::path& path) {
  return core::to_lower(media_path_extension(path).value_or(""));
}

// Errors come back as text, unlike the StoreError of the save path, because the callers mix them
// with file errors. An id without a row is an error, not an empty name.
[[nodiscard]] std::expected<std::string, std::string> stored_file_name(TreeDocument& doc, std::int64_t id) {
  auto statement = doc.cached("SELECT file_name FROM media_item WHERE id=?1");
  if (!statement) return std::unexpected(statement.error().text());
  if (auto bound = (*statement)->bind(id); !bound) return std::unexpected(bound.error().text());
  auto has_row = (*statement)->step();
  if (!has_row) return std::unexpected(has_row.error().text());
  if (!*has_row) return std::unexpected(StoreError::no_rows().text());
  auto name = (*statement)->row().get_text(0);
  if (!name) return std::unexpected(name.error().text());
  return std::move(*name);
}

[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> read_regular_file(
    const std::filesystem::path& path) {
  // With O_NOFOLLOW a link as the last component fails with ELOOP, which the next line reports
  // like a missing file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::unexpected(errno == ELOOP ? std::string("File not found") : os_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("File not found"));
  // Refuses by the reported size before any byte is read; a file of exactly the limit passes.
  if (static_cast<std::uint64_t>(st.st_size) > media_preview_limit)
    return std::unexpected(std::string("Preview limit is 16 MiB"));
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65'536];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    if (got == 0) return bytes;
    // The file can grow after fstat, so the limit is applied again to the bytes really read,
    // before they are added.
    if (bytes.size() + static_cast<std::size_t>(got) > media_preview_limit)
      return std::unexpected(std::string("Preview limit is 16 MiB"));
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}

// Yields the list only if the text is a JSON array holding nothing but strings. One other element
// drops the whole list: ["a", 1] gives an empty result, not "a" alone.
std::vector<std::string> parse_categories(std::string_view text) {
  // The false argument turns off exceptions: bad text gives a discarded value, which is not an
  // array and so ends in the empty list.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) return {};
  std::vector<std::string> list;
  for (const auto& element : parsed) {
    if (!element.is_string()) return {};
    list.push_back(element.get<std::string>());
  }
  return list;
}

// The range runs from 0 up to but excluding 1, as a single side cropped by 1 would leave no image.
// NaN and infinities fail isfinite.
bool valid_fraction(double value) { return std::isfinite(value) && value >= 0 && value < 1; }

}  // namespace

// The member names must stay equal to those in the ImageEdits record below, or a written object
// could not be read back.
void write_json(json::Writer& writer, const ImageEdits& edits) {
  writer.begin_object();
  writer.member("rotation", edits.rotation);
  writer.member("left", edits.left);
  writer.member("top", edits.top);
  writer.member("right", edits.right);
  writer.member("bottom", edits.bottom);
  writer.end_object();
}

void write_json(json::Writer& writer, const Presentation& presentation) {
  writer.begin_object();
  writer.member("id", presentation.id);
  writer.member("categories", presentation.categories);
  writer.member("edits", presentation.edits);
  writer.end_object();
}

void write_json(json::Writer& writer, const MediaPreview& preview) {
  writer.begin_object();
  writer.member("edits", preview.edits);
  writer.member("mime", preview.mime);
  writer.key("bytes");
  writer.bytes(preview.bytes);
  writer.end_object();
}

// A path without an extension is looked up as an empty string, which matches no entry and gives
// nullopt.
std::optional<std::string_view> preview_mime_type(const std::filesystem::path& path) {
  std::string extension = lower_extension(path);
  for (const MimeType& type : mime_types)
    if (extension == type.extension) return type.mime;
  return std::nullopt;
}

bool is_previewable_file(const std::filesystem::path& path) { return preview_mime_type(path).has_value(); }

std::expected<std::filesystem::path, std::string> resolve_preview_file(const std::filesystem::path& tree_folder,
                                                                       std::string_view file_name) {
  // An absolute name is served when it names an existing regular file: an
  // imported tree names its pictures where they lie on the user's disk.
  auto path = media_file_path(tree_folder, file_name, true);
  if (!path) return std::unexpected(std::string("File not found"));
  if (!is_previewable_file(*path)) return std::unexpected(std::string("Preview unavailable for this format"));
  struct stat st {};
  // Measures the size first so that an oversized file is refused without being opened;
  // read_regular_file repeats the test because the file can change in between.
  if (::stat(path->c_str(), &st) != 0) return std::unexpected(os_error_text(errno));
  if (static_cast<std::uint64_t>(st.st_size) > media_preview_limit)
    return std::unexpected(std::string("Preview limit is 16 MiB"));
  return *path;
}

std::expected<std::vector<std::uint8_t>, std::string> media_file_bytes(TreeDocument& doc,
                                                                       const std::filesystem::path& tree_folder,
                                                                       std::int64_t id) {
  QVL_TRY(name, stored_file_name(doc, id));
  QVL_TRY(path, resolve_preview_file(tree_folder, name));
  return read_regular_file(path);
}

std::expected<MediaPreview, std::string> media_preview(TreeDocument& doc, const std::filesystem::path& tree_folder,
                                                       std::int64_t id) {
  QVL_TRY(name, stored_file_name(doc, id));
  QVL_TRY(path, resolve_preview_file(tree_folder, name));
  auto mime = preview_mime_type(path);
  if (!mime) return std::unexpected(std::string("Preview unavailable for this format"));
  auto statement = doc.cached("SELECT edits_json FROM media_item WHERE id=?1");
  if (!statement) return std::unexpected(statement.error().text());
  if (auto bound = (*statement)->bind(id); !bound) return std::unexpected(bound.error().text());
  auto has_row = (*statement)->step();
  if (!has_row) return std::unexpected(has_row.error().text());
  if (!*has_row) return std::unexpected(StoreError::no_rows().text());
  auto edits_text = (*statement)->row().get_text(0);
  if (!edits_text) return std::unexpected(edits_text.error().text());
  MediaPreview preview;
  preview.edits = parse_image_edits(*edits_text);
  preview.mime = std::string(*mime);
  // The file is read last, so a failing query costs no file read.
  QVL_TRY(bytes, read_regular_file(path));
  preview.bytes = std::move(bytes);
  return preview;
}

ImageEdits parse_image_edits(std::string_view text) {
  // A stored text that does not read shows the item unedited.
  return json::read_text<ImageEdits>(text).value_or(ImageEdits{});
}

// Accepts the four quarter turns and crops whose opposite sides sum to less than 1. Left 0.25 with
// right 0.5 sums to 0.75 and passes; 0.5 with 0.5 leaves no width and is refused, though each
// value is valid alone. A rotation of 360 or -90 is refused too, not normalised.
std::expected<void, std::string> check_image_edits(const ImageEdits& edits) {
  bool quarter = edits.rotation == 0 || edits.rotation == 90 || edits.rotation == 180 || edits.rotation == 270;
  bool fractions = valid_fraction(edits.left) && valid_fraction(edits.top) && valid_fraction(edits.right) &&
                   valid_fraction(edits.bottom);
  if (!quarter || !fractions || !(edits.left + edits.right < 1) || !(edits.top + edits.bottom < 1))
    return std::unexpected(std::string(edits_refused));
  return {};
}

std::expected<std::vector<Presentation>, StoreError> media_presentation_rows(TreeDocument& doc) {
  std::vector<Presentation> rows;
  QVL_CHECK(for_each_row(doc, "SELECT id,categories_json,edits_json FROM media_item", {},
                         [&](const Row& row) -> std::expected<void, StoreError> {
                           QVL_TRY(id, row.get_i64(0));
                           QVL_TRY(categories, row.get_text(1));
                           QVL_TRY(edits, row.get_text(2));
                           // Neither parser reports an error, so a row with unreadable JSON
                           // appears with empty categories or default edits instead of failing the
                           // whole list. Only database errors do that.
                           rows.push_back(Presentation{id, parse_categories(categories), parse_image_edits(edits)});
                           return {};
                         }));
  return rows;
}

// Categories are stored as a trimmed, sorted list without blanks or duplicates: " b", "a", "b" and
// " " become ["a","b"]. The comparison is exact, so "A" and "a" both stay.
std::expected<void, StoreError> save_media_presentation(TreeDocument& doc, const Presentation& presentation) {
  if (auto checked = check_image_edits(presentation.edits); !checked)
    return std::unexpected(StoreError::message(checked.error()));
  std::vector<std::string> categories;
  for (const std::string& category : presentation.categories) {
    std::string_view trimmed = core::trim_white_space(category);
    if (!trimmed.empty()) categories.emplace_back(trimmed);
  }
  std::sort(categories.begin(), categories.end());
  // unique drops only neighbouring equals, so the sort has to come first.
  categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
  const ImageEdits& e = presentation.edits;
  // ordered_json keeps the keys in this order, where plain json would sort them by name.
  nlohmann::ordered_json edits = {
      {"rotation", e.rotation}, {"left", e.left}, {"top", e.top}, {"right", e.right}, {"bottom", e.bottom}};
  std::string categories_text = nlohmann::json(categories).dump();
  std::string edits_text = edits.dump();
  const std::int64_t id = presentation.id;
  auto scope = [id](TreeDocument& d) { return snapshot_rows(d, "media_item", "id=?1", {id}); };
  return run_workspace_edit(
      doc, "Edit media categories and image", scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
        QVL_TRY(changed, execute_cached(d, "UPDATE media_item SET categories_json=?1,edits_json=?2 WHERE id=?3",
                                        Params{categories_text, edits_text, id}.span()));
        // SQLite counts matched rows even if their values do not change, so zero means the id
        // names no row.
        if (changed == 0) return std::unexpected(StoreError::message("Media no longer exists"));
        return {};
      });
}

}  // namespace qvl::store

namespace qvl::json {

// All five fields are required, so a stored text lacking one fails to read and parse_image_edits
// falls back to default edits. Adding another required field would make texts saved before it read
// as unedited.
const Record<store::ImageEdits>& Describe<store::ImageEdits>::record() {
  using store::ImageEdits;
  static const Record<ImageEdits> r{"ImageEdits",
                                    {
                                        required<&ImageEdits::rotation>("rotation"),
                                        required<&ImageEdits::left>("left"),
                                        required<&ImageEdits::top>("top"),
                                        required<&ImageEdits::right>("right"),
                                        required<&ImageEdits::bottom>("bottom"),
                                    }};
  return r;
}

const Record<store::Presentation>& Describe<store::Presentation>::record() {
  using store::Presentation;
  static const Record<Presentation> r{"Presentation",
                                      {
                                          required<&Presentation::id>("id"),
                                          required<&Presentation::categories>("categories"),
                                          required<&Presentation::edits>("edits"),
                                      }};
  return r;
}

}  // namespace qvl::json
