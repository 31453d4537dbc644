// The checks and the careful write of report and chart files. Paths are
// POSIX paths; the temporary name carries the process id and the time, so
// two instances exporting into one folder do not meet on it.
#include "qvl/store/tools/report_export.hpp"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "qvl/core/unicode.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store::tools {

namespace {

// The path cut into its components: "." and empty ones (repeated or
// trailing separators) dropped.
struct PathParts {
  // Kept apart because the split drops the empty component before a leading slash; folder_of puts
  // the "/" back from this flag.
  bool absolute = false;
  // Views into the string given to split_path, which must outlive them. ".." stays in as an
  // ordinary component.
  std::vector<std::string_view> components;
};

// "/a//b/./r.csv" becomes absolute, with the components a, b and r.csv.
PathParts split_path(std::string_view path) {
  PathParts parts;
  parts.absolute = path.starts_with('/');
  std::size_t start = 0;
  // start may equal the size, after a trailing slash or with an empty path; substr then yields an
  // empty component, which is dropped. Beyond the size substr would throw, so the loop ends there.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") parts.components.push_back(component);
    start = end + 1;
  }
  return parts;
}

// The folder the destination lies in; "." for a bare file name.
std::string folder_of(const PathParts& parts) {
  std::string folder = parts.absolute ? "/" : "";
  // Written as i + 1 because size() - 1 would wrap around for an empty list. "/a/r.csv" gives
  // "/a", and "/r.csv" gives "/".
  for (std::size_t i = 0; i + 1 < parts.components.size(); ++i) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += parts.components[i];
  }
  return folder.empty() ? "." : folder;
}

// The text after the last dot: "r.tar.csv" gives "csv" and "r." an empty extension, while ".csv"
// has none because its only dot comes first.
std::optional<std::string_view> extension_of(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// write() may take fewer bytes than offered, so the loop goes on with the rest, offering at most 1
// MiB per call. On false, errno still holds the cause for the caller.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Forces the folder's entries (the new name) to disk; a failure here cannot
// be undone and is not reported.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The file sits in the destination's own folder because link() and rename() work only within one
// file system. Folder "/a", file r.csv, process 42 and time 1000 give "/a/.r.csv.42-1000.part".
// The folder must not be empty, as back() is called on it; folder_of answers at least ".".
std::string temporary_name(const std::string& folder, std::string_view file_name) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  std::string name = folder;
  if (name.back() != '/') name += '/';
  name += '.';
  name += file_name;
  name += '.' + std::to_string(::getpid()) + '-' + std::to_string(nanoseconds < 0 ? 0 : nanoseconds) + ".part";
  return name;
}

// EEXIST gets the same text as the first check in write_report_export, so a destination that
// appears during the write is answered like one that was there before.
std::string failure_text(int err) { return err == EEXIST ? std::string(confirm_overwrite_text) : os_error_text(err); }

// Gives the written temporary file its final name; 0 or the errno.
int move_into_place(const std::string& temp, const std::string& destination, bool overwrite) {
  // rename() swaps the name in one step, so a reader finds either the old file or the whole new
  // one.
  if (overwrite) return ::rename(temp.c_str(), destination.c_str()) == 0 ? 0 : errno;
  // link() never replaces an existing name, so a file created since the
  // first check is left alone.
  if (::link(temp.c_str(), destination.c_str()) == 0) {
    (void)::unlink(temp.c_str());
    return 0;
  }
  // Saved at once, since the calls below may change errno.
  const int err = errno;
  if (err == EEXIST) return EEXIST;
  // A file system without hard links: check again, then rename.
  if (path_exists(destination)) return EEXIST;
  return ::rename(temp.c_str(), destination.c_str()) == 0 ? 0 : errno;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The cast matters for bytes above 127: where char is signed, '\x89' is -119 and would not equal
// the byte 137.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// The size test comes first because the subtraction would wrap around for input shorter than the
// suffix.
bool ends_with(std::span<const std::uint8_t> bytes, std::string_view suffix) {
  return bytes.size() >= suffix.size() && starts_with(bytes.subspan(bytes.size() - suffix.size()), suffix);
}

}  // namespace

// No name for "", "/", "." or "a/..", where the path ends in no file name.
std::optional<std::string> export_file_name(std::string_view path) {
  const PathParts parts = split_path(path);
  if (parts.components.empty() || parts.components.back() == "..") return std::nullopt;
  return std::string(parts.components.back());
}

// The expected extension comes without its dot and ASCII case is ignored, so "R.CSV" passes for
// "csv".
bool has_export_extension(std::string_view path, std::string_view expected) {
  const auto name = export_file_name(path);
  if (!name) return false;
  const auto extension = extension_of(*name);
  return extension && core::ascii_iequals(*extension, expected);
}

std::expected<void, std::string> write_report_export(std::string_view path, std::span<const std::uint8_t> content,
                                                     bool overwrite) {
  const PathParts parts = split_path(path);
  const auto file_name = export_file_name(path);
  if (!file_name) return std::unexpected(std::string("Choose a file name"));
  const std::string destination(path);
  // Saves writing the content when the answer is already known; move_into_place looks again at the
  // end.
  if (!overwrite && path_exists(destination)) return std::unexpected(std::string(confirm_overwrite_text));

  const std::string folder = folder_of(parts);
  const std::string temp = temporary_name(folder, *file_name);
  // O_EXCL makes the call fail if the name is taken, so no other file is written into.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(failure_text(errno));
  int err = 0;
  // The content must reach the disk before the file gets its final name, or a crash could leave
  // that name on incomplete data.
  if (!write_all(fd, content) || ::fsync(fd) != 0) err = errno;
  // The descriptor is closed in either case, but an earlier error is kept, being the first cause.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0) err = move_into_place(temp, destination, overwrite);
  if (err != 0) {
    (void)::unlink(temp.c_str());
    return std::unexpected(failure_text(err));
  }
  sync_folder(folder);
  return {};
}

std::expected<void, std::string> report_export_csv(std::string_view path, std::string_view csv, bool overwrite) {
  if (!has_export_extension(path, "csv")) return std::unexpected(std::string("Use a .csv filename"));
  if (csv.size() > max_csv_export_bytes) return std::unexpected(std::string("Report is too large to export"));
  return write_report_export(path, bytes_of(csv), overwrite);
}

std::expected<void, std::string> report_export_pdf(std::string_view path, std::span<const std::uint8_t> bytes,
                                                   bool overwrite) {
  if (!has_export_extension(path, "pdf")) return std::unexpected(std::string("Use a .pdf filename"));
  // Both ends are compared, so a PDF cut off while being produced is refused. The final newline is
  // required too.
  if (bytes.size() < 6 || !starts_with(bytes, "%PDF-") || !ends_with(bytes, "%%EOF\n"))
    return std::unexpected(std::string("The report is not a complete PDF"));
  if (bytes.size() > max_pdf_export_bytes) return std::unexpected(std::string("Report is too large to export"));
  return write_report_export(path, bytes, overwrite);
}

std::expected<void, std::string> chart_export(std::string_view path, std::string_view svg, bool overwrite) {
  // Here the content is checked before the name, and the text must open with the svg element
  // itself: a leading XML declaration or blank is refused.
  if (svg.size() < 4 || !svg.starts_with("<svg") || svg.size() > max_svg_export_bytes)
    return std::unexpected(std::string("Invalid or oversized SVG chart"));
  if (!has_export_extension(path, "svg")) return std::unexpected(std::string("Use an .svg filename"));
  return write_report_export(path, bytes_of(svg), overwrite);
}

std::expected<void, std::string> chart_export_png(std::string_view path, std::span<const std::uint8_t> bytes,
                                                  bool overwrite) {
  if (!has_export_extension(path, "png")) return std::unexpected(std::string("Use a .png filename"));
  static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
  if (!starts_with(bytes, signature)) return std::unexpected(std::string("The chart is not a PNG image"));
  if (bytes.size() > max_png_export_bytes) return std::unexpected(std::string("Chart image is too large to export"));
  return write_report_export(path, bytes, overwrite);
}

// The question is answered just for the four export extensions; another path gives an error, not
// false.
std::expected<bool, std::string> export_path_exists(std::string_view path) {
  const bool known = has_export_extension(path, "pdf") || has_export_extension(path, "csv") ||
                     has_export_extension(path, "svg") || has_export_extension(path, "png");
  if (!known) return std::unexpected(std::string("Not an export file"));
  return path_exists(std::string(path));
}

}  // namespace qvl::store::tools
