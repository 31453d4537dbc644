// The media list, link and metadata command bodies. Saving the metadata of
// an item that is not there is refused, so no change is announced.
#include "qvl/app/commands/media/media_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/core/date_entry.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/history/workspace_edit.hpp"
#include "qvl/store/media/media_edits.hpp"
#include "qvl/store/media/media_path.hpp"

namespace qvl::app::commands {

namespace {

// Lists the tree's media items with their file state, and links, unlinks and edits them. Reads and
// edits pass through the tree_work helpers, except list_media, which takes the tree itself because
// it also needs the tree's folder to look up each file. That listing runs in two passes:
// media_list_row builds an item from the database columns, then the loop adds size and existence
// from disk. Edits hand a lambda to edit_open_tree, and their arguments are captured by reference,
// so they must outlive that call.
std::expected<MediaListItem, store::StoreError> media_list_row(const store::Row& row) {
  MediaListItem item;
  // The numbers are positions in the SELECT of list_media. A column added or moved there has to be
  // moved here as well, or a field silently takes its neighbour's value.
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(file_name, row.get_text(1));
  QVL_TRY(caption, row.get_optional_text(2));
  QVL_TRY(description, row.get_optional_text(3));
  QVL_TRY(date_text, row.get_optional_text(4));
  QVL_TRY(is_private, row.get_i64(5));
  QVL_TRY(guid, row.get_text(6));
  QVL_TRY(uses, row.get_i64(7));
  QVL_TRY(edits, row.get_text(8));
  item.id = id;
  item.file_name = std::move(file_name);
  item.caption = std::move(caption);
  item.description = std::move(description);
  item.date_text = std::move(date_text);
  item.is_private = is_private != 0;
  item.guid = std::move(guid);
  item.uses = uses;
  item.edits = std::move(edits);
  return item;
}

// The view borrows the characters of the given string, so that string must outlive it and stay
// unchanged. An absent text stays absent, while an empty text becomes an empty view, which keeps
// the two apart for the edit.
std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

// The keys are what the reader of the JSON depends on, and one differs from its field: is_private
// is written as "private".
void write_json(json::Writer& writer, const MediaListItem& item) {
  writer.begin_object();
  writer.member("id", item.id);
  writer.member("file_name", item.file_name);
  writer.member("caption", item.caption);
  writer.member("description", item.description);
  writer.member("date_text", item.date_text);
  writer.member("private", item.is_private);
  writer.member("guid", item.guid);
  writer.member("exists", item.exists);
  writer.member("size", item.size);
  writer.member("uses", item.uses);
  writer.member("edits", item.edits);
  writer.end_object();
}

// The tree is taken before the folder is asked for, and it stays held while the files are looked
// up, so rows and folder belong to the same tree.
std::expected<std::vector<MediaListItem>, std::string> list_media(AppState& state) {
  auto tree = lock_open_tree(state);
  if (!tree) return std::unexpected(std::move(tree.error()));
  QVL_TRY(folder, tree_folder(state));
  // The link count is a subquery rather than a join, so an item without links is still listed,
  // with 0 uses. The id in the ordering settles items that share a caption, and SQLite puts those
  // without a caption first.
  QVL_TRY_AS(items,
             store::collect_rows<MediaListItem>(
                 tree->document(),
                 "SELECT m.id,m.file_name,m.caption,m.description,m.date_text,m.private,m.guid,(SELECT COUNT(*) "
                 "FROM media_link l WHERE l.media_item_id=m.id),m.edits_json FROM media_item m ORDER BY "
                 "m.caption,m.id",
                 {}, media_list_row),
             database_text);
  // Present means served: only the media folder is, so a file that an
  // older tree or an imported GEDCOM names by an absolute path is listed as
  // missing, for the path repair to copy it in.
  for (MediaListItem& item : items) {
    // Existence is read from the size lookup: no size means missing, while a size of 0 would still
    // count as present.
    item.size = store::media_file_size(folder, item.file_name);
    item.exists = item.size.has_value();
  }
  return items;
}

std::expected<void, std::string> media_link(std::int64_t id, store::LinkTarget target, AppState& state,
                                            const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::link_media_edit(doc, id, target); });
}

std::expected<void, std::string> save_media(std::int64_t id, std::optional<std::string> caption,
                                            std::optional<std::string> description,
                                            std::optional<std::string> date_text, bool is_private, AppState& state,
                                            const AppHandle& app) {
  // Declared outside the branch because the metadata below keeps a view of it. It stays empty when
  // no date was given, and a date that cannot be normalized ends the call before the tree is
  // taken.
  std::optional<std::string> date;
  if (date_text) {
    QVL_TRY(normalized, core::normalize_date_input(*date_text));
    date = std::move(normalized);
  }
  // The metadata owns no text: it views the two parameters and the normalized date, all of which
  // live until this function returns.
  const store::MediaMetadata metadata{view_of(caption), view_of(description), view_of(date), is_private};
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    // The check and the edit run in one operation on the same document; a failed check returns
    // from the lambda before the edit is reached.
    QVL_CHECK(store::require_record(doc, "media_item", id, "Media"));
    return store::media_metadata_edit(doc, id, metadata);
  });
}

// The third argument has database_text word a store failure, where calls without it take the
// conversion read_open_tree uses by itself.
std::expected<std::vector<store::UsageRow>, std::string> media_usage(std::int64_t id, AppState& state) {
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::query_usage_rows(doc, store::UsageLinks::Media, id); },
      &database_text);
}

std::expected<void, std::string> media_remove_link(std::int64_t media_id, store::LinkTarget target, AppState& state,
                                                   const AppHandle& app) {
  // Takes the same pair as media_link, an item id and the record it hangs on, so one link is
  // addressed and not the item as a whole.
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    return store::unlink_media_edit(doc, "Unlink media", media_id, target);
  });
}

}  // namespace qvl::app::commands
