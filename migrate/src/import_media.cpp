// Import of media links and media records: one media item per file of a
// media object, made once per import and linked to every record that names
// it, with the file's kept form, the object's kept details, its album
// titles as categories and the link's own kept lines.
#include <algorithm>
#include <string>
#include <tuple>

#include "import_context.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/migrate/exchange_records.hpp"
#include "qvl/migrate/media_paths.hpp"
#include "qvl/store/media/media_item.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/db/tree_document.hpp"

#include <nlohmann/json.hpp>

namespace qvl::migrate::detail {
namespace {

// The stored name of one file and the report lines it gives.
std::string media_file_name(ImportContext& context, const gedcom::GMediaObject& object,
                            const gedcom::GMediaFile& file) {
  // An empty path still yields an item: the empty name goes back to make_media_item, which inserts
  // the row all the same. The report names it by the file's title, else the object's id, else
  // "untitled".
  if (file.file.empty()) {
    context.tally.report.push_back("media item without a file: " + file.title.value_or(object.id.value_or("untitled")));
    return {};
  }
  ResolvedMediaPath resolved = resolve_media_path(file.file, context.base_folder, context.outside_media);
  // The cases decide only what is reported. Whatever the kind, the resolver's file_name is
  // returned below, so a missing or refused file also gets its item, and a Link passes without a
  // report line.
  switch (resolved.kind) {
    case ResolvedMediaPath::Kind::Link: break;
    case ResolvedMediaPath::Kind::Found:
      if (resolved.outside_folder)
        context.tally.report.push_back("media file taken from outside the GEDCOM file's folder: " + resolved.file_name);
      break;
    case ResolvedMediaPath::Kind::Missing: context.tally.report.push_back("missing media file: " + file.file); break;
    case ResolvedMediaPath::Kind::Refused:
    case ResolvedMediaPath::Kind::Outside:
      context.tally.report.push_back("media file not linked: " + file.file + " (" + resolved.refusal + ")");
      break;
  }
  return resolved.file_name;
}

// Makes the item of one file of the object; index must be below object.files.size(). The row is
// inserted first because the caption update, the setting key and the kept extras all need its id.
// The caller has to enter that id in context.media_items, or the next link to the same file makes
// a second item.
[[nodiscard]] std::expected<std::int64_t, std::string> make_media_item(ImportContext& context,
                                                                       const gedcom::GMediaObject& object,
                                                                       std::size_t index) {
  const gedcom::GMediaFile& file = object.files[index];
  std::string name = media_file_name(context, object, file);
  QVL_TRY_AS(id, store::insert_media_item(context.doc, name, std::nullopt), store::format_store_error);
  // The caption is this file's title, null when it has none; own_title_line later compares the
  // titles of other links with it.
  QVL_CHECK_AS(store::execute_sql(context.doc, "UPDATE media_item SET caption=?1, description=?2 WHERE id=?3",
                                  {file.title, object.description, id}),
               store::format_store_error);
  // The file's full form is kept under a key that holds the item id, such as gedcom_media_file:17
  // for item 17.
  QVL_CHECK_AS(
      store::upsert_setting(context.doc, "gedcom_media_file:" + std::to_string(id), serialize_gmedia_file(file)),
      store::format_store_error);
  gedcom::ExchangeExtras extras = media_item_extras(object);
  // An object with several files gives several items from the same extras, so each copy is cut
  // down to the lines nested under its own file.
  if (object.files.size() >= 2) keep_file_nested_unknown(extras, static_cast<unsigned>(index));
  QVL_CHECK(store_gedcom_extras(context, core::TargetKind::MediaItem, id, extras));
  // Marks the record as done, so that import_unlinked_media passes over it.
  if (object.id) context.imported_objects.insert(*object.id);
  ++context.tally.media;
  return id;
}

// Adds the album's title to the item's categories, kept sorted and unique.
[[nodiscard]] Outcome add_category(ImportContext& context, std::int64_t item, const std::string& title) {
  QVL_TRY_AS(stored,
             store::query_optional_text(context.doc, "SELECT categories_json FROM media_item WHERE id=?1", {item}),
             store::format_store_error);
  std::vector<std::string> categories;
  if (stored) {
    // Parsing with exceptions off turns malformed text into a value that is no array, so the check
    // below treats it, like an array holding anything but strings, as an empty list.
    nlohmann::json parsed = nlohmann::json::parse(*stored, nullptr, false);
    if (parsed.is_array() && std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_string(); }))
      categories = parsed.get<std::vector<std::string>>();
  }
  if (std::find(categories.begin(), categories.end(), title) != categories.end()) return {};
  categories.push_back(title);
  // Sorting after each addition keeps the stored text independent of the order in which albums are
  // met: "Wedding" and then "Army" is stored as Army, Wedding.
  std::sort(categories.begin(), categories.end());
  QVL_CHECK_AS(store::execute_sql(context.doc, "UPDATE media_item SET categories_json=?1 WHERE id=?2",
                                  {compact_json_text(nlohmann::json(categories)), item}),
               store::format_store_error);
  return {};
}

// Album lines can stand on the link or among the unknown lines of the object, so both are read;
// when the link holds its own files, the two are the same object. A value that matches no scanned
// album is passed over without a report.
[[nodiscard]] Outcome add_album_categories(ImportContext& context, std::int64_t item, const gedcom::GMediaObject& link,
                                           const gedcom::GMediaObject& object) {
  if (context.albums.empty()) return {};
  for (const auto* lines : {&link.link_lines, &object.extras.unknown}) {
    for (const auto& line : *lines) {
      if (line.tag != "_ALBUM" || !line.value) continue;
      auto album = context.albums.find(*line.value);
      if (album != context.albums.end()) QVL_CHECK(add_category(context, item, album->second));
    }
  }
  return {};
}

// Links the item to the target; a link that already exists takes the link
// lines it does not hold yet.
[[nodiscard]] Outcome link_media_item(ImportContext& context, std::int64_t item, core::TargetKind kind,
                                      std::int64_t target_id, const std::vector<gedcom::Node>& link_lines) {
  const std::string kind_text(core::target_kind_text(kind));
  std::optional<std::string> kept;
  if (!link_lines.empty()) kept = compact_json_text(nodes_to_json(link_lines));
  // The count of links the target already has is the new link's place: 0 for the first, 2 for the
  // third. It must be read before the insert, which would otherwise count itself.
  QVL_TRY_AS(order,
             store::query_integer(context.doc, "SELECT COUNT(*) FROM media_link WHERE target_kind=?1 AND target_id=?2",
                                  {kind_text, target_id}),
             store::format_store_error);
  QVL_TRY_AS(inserted,
             store::execute_sql(context.doc,
                                "INSERT OR IGNORE INTO media_link(media_item_id, target_kind, target_id, "
                                "link_order, gedcom_extra) VALUES(?1,?2,?3,?4,?5)",
                                {item, kind_text, target_id, order, kept}),
             store::format_store_error);
  // Zero inserted rows means the link was already there, and its stored lines need reading only
  // when this link brings lines of its own.
  if (inserted > 0 || link_lines.empty()) return {};
  QVL_TRY_AS(
      stored,
      store::query_optional_text(context.doc,
                                 "SELECT gedcom_extra FROM media_link WHERE media_item_id=?1 AND target_kind=?2 AND "
                                 "target_id=?3",
                                 {item, kind_text, target_id}),
      store::format_store_error);
  std::vector<gedcom::Node> lines;
  if (stored)
    if (auto read = parse_node_list_json(*stored)) lines = std::move(*read);
  bool grown = false;
  for (const auto& line : link_lines) {
    // Lines are compared as whole nodes, so a line with the same tag but another value is added,
    // while a repeat within link_lines is added once.
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) continue;
    lines.push_back(line);
    grown = true;
  }
  if (!grown) return {};
  QVL_CHECK_AS(store::execute_sql(
                   context.doc,
                   "UPDATE media_link SET gedcom_extra=?1 WHERE media_item_id=?2 AND target_kind=?3 AND target_id=?4",
                   {compact_json_text(nodes_to_json(lines)), item, kind_text, target_id}),
               store::format_store_error);
  return {};
}

}  // namespace

// Maps each album record's xref to its trimmed title, for add_album_categories to look up. Records
// without an xref or a title with text are left out, and of two records with the same xref the
// later title stays.
std::unordered_map<std::string, std::string> scan_album_records(const std::vector<gedcom::Node>& records) {
  std::unordered_map<std::string, std::string> albums;
  for (const auto& record : records) {
    if ((record.tag != "_ALBUM" && record.tag != "ALBUM") || !record.xref || record.children.empty()) continue;
    const gedcom::Node* title = gedcom::first_child(record, "TITL");
    if (!title) continue;
    std::optional<std::string> text = gedcom::node_value_text(*title);
    if (text && !trim_text(*text).empty()) albums[*record.xref] = std::string(trim_text(*text));
  }
  return albums;
}

namespace {

// A link that names a file an earlier link made an item of shares that
// item, whose caption is the earlier link's title: a title of its own is
// kept as the link's TITL line (none when the titles agree). The store's
// text on failure.
[[nodiscard]] std::expected<std::vector<gedcom::Node>, std::string> own_title_line(ImportContext& context,
                                                                                   std::int64_t item,
                                                                                   const gedcom::GMediaFile& file) {
  std::vector<gedcom::Node> lines;
  if (!file.title) return lines;
  QVL_TRY_AS(caption, store::query_optional_text(context.doc, "SELECT caption FROM media_item WHERE id=?1", {item}),
             store::format_store_error);
  // Both sides are optional, so an item without a caption differs from a file with a title, and
  // the title is kept.
  if (caption == file.title) return lines;
  gedcom::Node title;
  title.level = 1;
  title.tag = "TITL";
  title.value = file.title;
  lines.push_back(std::move(title));
  return lines;
}

}  // namespace

// Two files with equal keys share one item. Objects without an id that both name a.jpg as their
// first file get the same key even if their titles differ, which is why own_title_line exists.
// Without a path the title takes its place, so that untraceable files with different titles stay
// apart.
MediaKey media_key_of(const gedcom::GMediaObject& object, std::size_t index) {
  const gedcom::GMediaFile& file = object.files[index];
  return {object.id, index, file.file.empty() ? file.title.value_or("") : file.file};
}

// Returns a copy, which make_media_item can trim for one file while the object keeps its extras
// for the next.
gedcom::ExchangeExtras media_item_extras(const gedcom::GMediaObject& object) { return object.extras; }

// Reduces the extras to those of one file and renumbers them, as the item has a single file. For
// index 1, FILE entries of occurrence 0 are dropped and those of occurrence 1 become 0. The
// removal must come first, since after renumbering the files could not be told apart. Entries
// under other tags stay with every item.
void keep_file_nested_unknown(gedcom::ExchangeExtras& extras, unsigned index) {
  std::erase_if(extras.nested_unknown, [&](const gedcom::NestedUnknown& nested) {
    return nested.tag == "FILE" && nested.occurrence != index;
  });
  for (auto& nested : extras.nested_unknown)
    if (nested.tag == "FILE") nested.occurrence = 0;
}

// Gives the target one link per file of each media object. A link with files is its own object;
// one without is looked up by id among the media records. Links that lead nowhere are reported and
// skipped, while a store failure ends the import.
Outcome import_gedcom_media(ImportContext& context, const std::vector<gedcom::GMediaObject>& links,
                            core::TargetKind kind, std::int64_t target_id) {
  for (const auto& link : links) {
    const gedcom::GMediaObject* object = &link;
    if (link.files.empty()) {
      if (!link.id) {
        context.tally.report.push_back("a media object names no file and was left out");
        continue;
      }
      auto record = context.media_objects.find(*link.id);
      if (record == context.media_objects.end()) {
        context.tally.report.push_back("dangling media reference @" + *link.id + "@");
        continue;
      }
      object = record->second;
    }
    for (std::size_t index = 0; index < object->files.size(); ++index) {
      MediaKey key = media_key_of(*object, index);
      std::int64_t item = 0;
      std::vector<gedcom::Node> own_title;
      if (auto found = context.media_items.find(key); found != context.media_items.end()) {
        item = found->second;
        // Only a link that carries its files itself can bring a differing title; a reference uses
        // the record's own files. The title goes with the first file, as the link lines do.
        if (index == 0 && object == &link) {
          QVL_TRY(title, own_title_line(context, item, link.files[0]));
          own_title = std::move(title);
        }
      } else {
        QVL_TRY(made, make_media_item(context, *object, index));
        item = made;
        context.media_items.emplace(std::move(key), item);
      }
      // Runs for reused items too, because a later link may name further albums, and before the
      // NoKind test, so that unlinked records also get their categories.
      QVL_CHECK(add_album_categories(context, item, link, *object));
      if (kind == core::TargetKind::NoKind) continue;
      static const std::vector<gedcom::Node> no_lines;
      if (!own_title.empty()) {
        own_title.insert(own_title.begin(), link.link_lines.begin(), link.link_lines.end());
        QVL_CHECK(link_media_item(context, item, kind, target_id, own_title));
      } else {
        // The link's lines are stored once, on the first file's link; the links of further files
        // get none.
        QVL_CHECK(link_media_item(context, item, kind, target_id, index == 0 ? link.link_lines : no_lines));
      }
    }
  }
  return {};
}

// Call this after all linked media are imported, since imported_objects must be full by then.
// NoKind makes the items and their categories without a link row.
Outcome import_unlinked_media(ImportContext& context) {
  for (const auto& object : context.document.media) {
    // A record without an identifier cannot have been linked.
    if (object.id && context.imported_objects.count(*object.id)) continue;
    QVL_CHECK(import_gedcom_media(context, {object}, core::TargetKind::NoKind, 0));
  }
  // Every media record now has its items; kept lines pointing at one are
  // pointed at the item of its first file, which the export writes as the
  // record.
  for (const auto& object : context.document.media) {
    if (!object.id || object.id->empty() || object.files.empty()) continue;
    auto item = context.media_items.find(media_key_of(object, 0));
    // For a record O1 whose first file became item 12, "@O1@" is mapped to "@M12@"; try_emplace
    // leaves a mapping that is already there.
    if (item != context.media_items.end())
      context.pointers.try_emplace("@" + *object.id + "@", "@M" + std::to_string(item->second) + "@");
  }
  return {};
}

}  // namespace qvl::migrate::detail
