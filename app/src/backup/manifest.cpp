// Writing and reading "manifest.json". The reading rules come from the
// declarative record reader: `tree_id` may be absent or null, `auto_backup`
// and `media_left_out` absent, and the array form may stop after the seventh
// element. `media_left_out` names the media files of the tree that a backup
// with media could not hold, so that it never claims what it did not copy;
// readers that do not know the member skip it.
#include "qvl/app/backup/manifest.hpp"

#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::json {

template <>
struct Describe<app::backup::ManifestEntry> {
  static const Record<app::backup::ManifestEntry>& record() {
    using E = app::backup::ManifestEntry;
    static const Record<E> r{"ManifestEntry",
                             {
                                 required<&E::name>("name"),
                                 required<&E::sha256>("sha256"),
                                 required<&E::size>("size"),
                             }};
    return r;
  }
};

template <>
struct Describe<app::backup::Manifest> {
  static const Record<app::backup::Manifest>& record() {
    using M = app::backup::Manifest;
    static const Record<M> r{"Manifest",
                             {
                                 required<&M::format>("format"),
                                 required<&M::version>("version"),
                                 required<&M::created_at>("created_at"),
                                 required<&M::app_version>("app_version"),
                                 required<&M::tree_file>("tree_file"),
                                 required<&M::includes_media>("includes_media"),
                                 required<&M::entries>("entries"),
                                 defaulted<&M::tree_id>("tree_id"),
                                 defaulted<&M::auto_backup>("auto_backup"),
                                 defaulted<&M::media_left_out>("media_left_out"),
                             }};
    return r;
  }
};

}  // namespace qvl::json

namespace qvl::app::backup {

void write_manifest_entries(json::Writer& writer, const std::vector<ManifestEntry>& entries) {
  writer.begin_array();
  for (const auto& entry : entries) {
    writer.begin_object();
    writer.member("name", entry.name);
    writer.member("sha256", entry.sha256);
    writer.member("size", entry.size);
    writer.end_object();
  }
  writer.end_array();
}

void write_json(json::Writer& writer, const Manifest& manifest) {
  writer.begin_object();
  writer.member("format", manifest.format);
  writer.member("version", manifest.version);
  writer.member("created_at", manifest.created_at);
  writer.member("app_version", manifest.app_version);
  writer.member("tree_file", manifest.tree_file);
  writer.member("includes_media", manifest.includes_media);
  writer.key("entries");
  write_manifest_entries(writer, manifest.entries);
  if (manifest.tree_id) writer.member("tree_id", *manifest.tree_id);
  if (manifest.auto_backup) writer.member("auto_backup", true);
  if (!manifest.media_left_out.empty()) {
    writer.key("media_left_out");
    writer.begin_array();
    for (const auto& name : manifest.media_left_out) writer.value(name);
    writer.end_array();
  }
  writer.end_object();
}

std::string write_backup_manifest(const Manifest& manifest) { return json::encode_compact(manifest); }

std::expected<Manifest, std::string> read_backup_manifest(std::string_view text) {
  return json::read_text<Manifest>(text);
}

}  // namespace qvl::app::backup
