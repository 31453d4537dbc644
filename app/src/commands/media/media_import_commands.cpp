// The record panel's media list and the media import command.
#include "qvl/app/commands/media/media_import_commands.hpp"

#include <utility>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/media/media_import.hpp"
#include "qvl/store/media/media_path.hpp"
#include "qvl/store/media/portraits.hpp"

namespace qvl::app::commands {

namespace {

// Lists the media linked to one record and imports a new file, both answering MediaPanelItem so
// that one write_json serves them. A listed item is built from its row by linked_item_row and then
// completed from disk, while an imported one is converted from the store's answer by panel_item.
// The import checks a portrait request first, works under the tree lock, and announces the change
// after the lock is let go.
std::expected<MediaPanelItem, store::StoreError> linked_item_row(const store::Row& row) {
  MediaPanelItem item;
  // Positions follow the SELECT in media_for. The last one comes from the link and not from the
  // item, so the same picture can be the portrait of one record and an ordinary item of another.
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(file_name, row.get_text(1));
  QVL_TRY(caption, row.get_optional_text(2));
  QVL_TRY(guid, row.get_text(3));
  QVL_TRY(portrait, row.get_i64(4));
  item.id = id;
  item.file_name = std::move(file_name);
  item.caption = std::move(caption);
  item.guid = std::move(guid);
  item.portrait = portrait != 0;
  return item;
}

// The values are matched to the fields of MediaPanelItem by position, so a change of the field
// order there must be repeated here.
MediaPanelItem panel_item(store::MediaItem imported) {
  return {imported.id,
          std::move(imported.file_name),
          std::move(imported.caption),
          std::move(imported.guid),
          imported.exists,
          imported.size,
          std::move(imported.sha256),
          imported.duplicate_of,
          imported.portrait};
}

// The command speaks to the person who picked the file: a refusal of the
// file says what is wrong with it, without the store's category prefix.
std::string media_add_failure_text(const store::MediaError& error) {
  // A Media error with the text "not a picture" is passed on as it stands; another kind with the
  // text "disk full" becomes "media: disk full".
  return error.kind == store::MediaError::Kind::Media ? error.text : "media: " + error.text;
}

}  // namespace

// The hash and duplicate_of are filled by panel_item alone, so items from media_for are written
// with the defaults of those two fields.
void write_json(json::Writer& writer, const MediaPanelItem& item) {
  writer.begin_object();
  writer.member("id", item.id);
  writer.member("file_name", item.file_name);
  writer.member("caption", item.caption);
  writer.member("guid", item.guid);
  writer.member("exists", item.exists);
  writer.member("size", item.size);
  writer.member("sha256", item.sha256);
  writer.member("duplicate_of", item.duplicate_of);
  writer.member("portrait", item.portrait);
  writer.end_object();
}

std::expected<std::vector<MediaPanelItem>, std::string> media_for(store::LinkTarget target, AppState& state) {
  QVL_TRY(held, lock_open_tree(state));
  QVL_TRY(folder, tree_folder(state));
  // A target is matched on kind and id together, since the same id may occur under several kinds.
  // The kind is bound as its stored text.
  QVL_TRY_AS(items,
             store::collect_rows<MediaPanelItem>(
                 held.document(),
                 "SELECT m.id,m.file_name,m.caption,m.guid,l.portrait FROM media_item m JOIN media_link l ON "
                 "l.media_item_id=m.id WHERE l.target_kind=?1 AND l.target_id=?2 ORDER BY m.id",
                 {core::target_kind_text(target.kind), target.id}, linked_item_row),
             store_error_to_string);
  // The rows say nothing about the disk, so size and existence are added here for each item while
  // the tree is still held.
  for (MediaPanelItem& item : items) {
    item.size = store::media_file_size(folder, item.file_name);
    item.exists = item.size.has_value();
  }
  return items;
}

std::expected<MediaPanelItem, std::string> media_add(std::string source_path, std::optional<store::LinkTarget> target,
                                                     std::optional<std::string> caption, std::optional<bool> portrait,
                                                     AppState& state, const AppHandle& app) {
  // Stays empty unless a portrait was asked for; a missing flag counts as false. The request is
  // settled before the tree is taken, so a refused one leaves the tree untouched.
  std::optional<std::int64_t> portrait_person;
  if (portrait.value_or(false)) {
    QVL_TRY(person, store::places::portrait_request_person(target, source_path));
    portrait_person = person;
  }
  // Declared outside the block so that the answer outlives the lock, which ends with the block.
  MediaPanelItem added;
  {
    QVL_TRY(held, lock_open_tree(state));
    QVL_TRY(folder, tree_folder(state));
    // The caption is passed as a view into the parameter, and a missing caption stays missing
    // rather than turning into an empty one.
    QVL_TRY(imported, store::add_media_edit(held.document(), folder, source_path, target,
                                            caption ? std::optional<std::string_view>(*caption) : std::nullopt,
                                            portrait_person, media_add_failure_text));
    added = panel_item(std::move(imported));
  }
  // Reached after a successful import, since each failure above returns early. The tree is
  // released by now, so whoever reacts to the announcement can take it again.
  emit_tree_changed(app);
  return added;
}

}  // namespace qvl::app::commands
