// The export's output: the document written as text, its preview, and the
// file written beside its final name (a held partial file), flushed, then
// moved into place without ever replacing an existing file.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "qvl/gedcom/writer.hpp"
#include "export_records.hpp"
#include "qvl/migrate/exchange_records.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/export_partial.hpp"
#include "qvl/store/schema/save_copy.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

// The user's details for the header; anything unreadable leaves them empty.
gedcom::Submitter read_submitter(store::TreeDocument& doc) {
  auto value = store::query_setting_value(doc, "ui:user.info");
  if (!value || !*value) return {};
  auto submitter = parse_submitter_json(**value);
  return submitter ? *submitter : gedcom::Submitter{};
}

std::string system_text(int err) { return store::os_error_text(err); }

// Writes all bytes to the descriptor, retrying short writes.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 8192));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The destination is checked before anything is built and again when the
// finished file is linked into place, so a file that appears meanwhile is
// never replaced either.
[[nodiscard]] std::expected<void, std::string> check_export_destination(store::TreeDocument& doc,
                                                                        const std::string& path) {
  auto tree_file = store::tree_file_path(doc);
  if (!tree_file) return std::unexpected(store::format_store_error(tree_file.error()));
  std::vector<std::filesystem::path> protected_paths;
  if (*tree_file) protected_paths.emplace_back(**tree_file);
  using Kind = store::SaveCopyRefusal::Kind;
  switch (store::classify_output_path(path, protected_paths)) {
    case store::OutputPathState::Free: return {};
    case store::OutputPathState::SameFile:
      return std::unexpected(store::save_copy_target_error({Kind::SameFile, path}));
    case store::OutputPathState::Exists: break;
  }
  return std::unexpected(store::save_copy_target_error({Kind::Exists, path}));
}

// The folder named in the write messages: the destination's, or ".".
std::string folder_text(const std::string& path) {
  std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// The text goes into a held partial file beside the destination as it is
// finished; the partial files of interrupted exports in that folder are
// removed first. The partial file is removed again unless the export is
// placed: whatever fails, nothing is left behind.
class PartialFileTarget final : public ExportTextTarget {
 public:
  explicit PartialFileTarget(std::string path) : path_(std::move(path)) {}
  ~PartialFileTarget() override {
    if (partial_ && !placed_) ::unlink(partial_->path().c_str());
  }
  PartialFileTarget(const PartialFileTarget&) = delete;
  PartialFileTarget& operator=(const PartialFileTarget&) = delete;

  std::expected<void, std::string> open() override {
    const std::string folder = folder_text(path_);
    store::sweep_stale_export_partials(folder);
    auto partial = store::create_export_partial(path_, "cannot write in " + folder + ": ");
    if (!partial) return std::unexpected(store::format_store_error(partial.error()));
    partial_.emplace(std::move(*partial));
    return {};
  }

  // The first failure is kept; what follows it is not written.
  void write(std::string_view bytes) override {
    if (failure_.empty() && !write_all(partial_->fd(), bytes)) failure_ = system_text(errno);
  }

  void fail(std::string reason) override {
    if (failure_.empty()) failure_ = std::move(reason);
  }

  std::filesystem::path spill_folder() const override { return folder_text(path_); }

  // Flushes the whole text to disk and moves it into place.
  [[nodiscard]] std::expected<void, std::string> place() {
    if (failure_.empty() && ::fsync(partial_->fd()) != 0) failure_ = system_text(errno);
    if (!failure_.empty()) return std::unexpected("writing " + path_ + " failed: " + failure_);
    auto placed = store::finish_into_place(partial_->path(), path_);
    placed_ = true;  // the partial name is gone either way
    if (!placed) return std::unexpected(store::format_store_error(placed.error()));
    if (*placed == store::PlaceResult::Exists)
      return std::unexpected(store::save_copy_target_error({store::SaveCopyRefusal::Kind::Exists, path_}));
    return {};
  }

 private:
  std::string path_;
  std::optional<store::HeldPartial> partial_;
  std::string failure_;  // the first write failure's text
  bool placed_ = false;  // finish_into_place took the partial name
};

// The folder of the tree's database file, resolved; none for a tree
// without a file.
[[nodiscard]] std::expected<std::optional<std::filesystem::path>, std::string> tree_folder(store::TreeDocument& doc) {
  auto file = store::query_row<std::string>(doc, "SELECT file FROM pragma_database_list WHERE name='main'", {},
                                            [](const store::Row& row) { return row.get_text(0); });
  if (!file) return std::unexpected(file.error().text());
  if (file->empty()) return std::nullopt;
  std::error_code error;
  auto folder = std::filesystem::canonical(std::filesystem::path(*file).parent_path(), error);
  if (error) return std::unexpected(system_text(error.value()));
  return folder;
}

// The fitting of media references to a file written at `path`.
[[nodiscard]] std::expected<MediaFit, std::string> relocation_for(store::TreeDocument& doc, const std::string& path) {
  auto tree = tree_folder(doc);
  if (!tree) return std::unexpected(tree.error());
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(folder, error);
  if (error) return std::unexpected(system_text(error.value()));
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return std::unexpected(system_text(error.value()));
  return [tree = *tree, canonical, absolute](std::vector<gedcom::GMediaObject>& media) {
    relocate_media_paths(tree, canonical, absolute, media);
  };
}

}  // namespace

std::vector<std::string> undeclared_tags_warning(const gedcom::GedcomWriteOutput& output) {
  std::vector<std::string> warnings = output.warnings;
  std::size_t n = output.undeclared_tags.size();
  if (n == 0) return warnings;
  std::string tags;
  for (const auto& tag : output.undeclared_tags) tags += (tags.empty() ? "" : ", ") + tag;
  const char* them = n == 1 ? "it" : "them";
  warnings.push_back("GEDCOM 7.0: " + std::to_string(n) + " extension tag" + (n == 1 ? "" : "s") +
                     " kept from other programs " + (n == 1 ? "has" : "have") +
                     " no published definition, so the file does not declare " + them + " (HEAD.SCHMA): " + tags +
                     ". The data is written unchanged; a validator may list " + them + " as undocumented.");
  return warnings;
}

std::expected<ExportPreview, std::string> preview_gedcom_export(store::TreeDocument& doc,
                                                                const ExportOptions& options) {
  const gedcom::GedcomHeaderInfo header{"Quorvel", "0.5.0", read_submitter(doc), options.gedcom7};
  return write_export_text(
      doc, options, header, [](std::vector<gedcom::GMediaObject>&) {}, nullptr);
}

std::expected<ExportSummary, std::string> export_gedcom_file(store::TreeDocument& doc, const std::string& path,
                                                             const ExportOptions& options) {
  if (auto free = check_export_destination(doc, path); !free) return std::unexpected(free.error());
  auto fit = relocation_for(doc, path);
  if (!fit) return std::unexpected(fit.error());
  const gedcom::GedcomHeaderInfo header{"Quorvel", "0.5.0", read_submitter(doc), options.gedcom7};
  PartialFileTarget target(path);
  auto rendered = write_export_text(doc, options, header, *fit, &target);
  if (!rendered) return std::unexpected(rendered.error());
  if (auto placed = target.place(); !placed) return std::unexpected(placed.error());
  rendered->summary.path = path;
  rendered->summary.warnings.insert(rendered->summary.warnings.end(), rendered->writer_warnings.begin(),
                                    rendered->writer_warnings.end());
  return std::move(rendered->summary);
}

}  // namespace qvl::migrate
