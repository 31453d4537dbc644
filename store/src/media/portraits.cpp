// Person portraits: choosing, changing, clearing and listing them. The
// statements are run through the connection's statement cache because the
// import calls ensure_person_portrait once per person and list views ask
// for many persons at once.
#include "qvl/store/media/portraits.hpp"

#include <array>
#include <unordered_set>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::places {

namespace {

// Keeps one of a person's media links flagged as the portrait. Changes here end in
// write_portrait_link, which clears the old flag, makes sure the link exists and flags it.
// change_person_portrait checks the person and the picture, then goes through portrait_edit, which
// runs that write in a labelled workspace frame with a snapshot. ensure_person_portrait calls it
// directly, and only where no portrait is set. list_person_portraits reads the flagged links back,
// joined with their media rows.
constexpr std::array<std::string_view, 6> portrait_extensions = {"jpg", "jpeg", "png", "gif", "bmp", "webp"};

struct LinkedMedia {
  std::int64_t id = 0;
  std::string file_name;
};

}  // namespace

void write_json(json::Writer& writer, const PersonPortrait& portrait) {
  writer.begin_object();
  writer.member("person_id", portrait.person_id);
  writer.member("media_id", portrait.media_id);
  writer.member("file_name", portrait.file_name);
  writer.member("guid", portrait.guid);
  writer.member("edits", portrait.edits);
  writer.member("private", portrait.is_private);
  writer.end_object();
}

bool is_portrait_image_file(std::string_view file_name) {
  std::string lower = core::ascii_to_lower(file_name);
  for (std::string_view extension : portrait_extensions) {
    // Requires a dot right before the extension: for "a.jpg" the index is 5 - 3 - 1 = 1, the dot,
    // while "ajpg" has a letter there. The size test comes first because a bare "jpg" would make
    // the unsigned subtraction wrap.
    if (lower.size() > extension.size() && lower.ends_with(extension) &&
        lower[lower.size() - extension.size() - 1] == '.')
      return true;
  }
  return false;
}

// Built from the same list as the check, so the message names exactly the accepted extensions.
std::string portrait_picture_message() {
  return fmt::format("A portrait must be a picture ({}).", fmt::join(portrait_extensions, ", "));
}

// Judges by the target and the file name alone; no file is opened and no database row read. A
// missing target is refused like one of another kind.
std::expected<std::int64_t, std::string> portrait_request_person(const std::optional<LinkTarget>& target,
                                                                 std::string_view source_file_name) {
  if (!target || target->kind != core::TargetKind::Person)
    return std::unexpected(std::string("Only a person can have a portrait"));
  if (!is_portrait_image_file(source_file_name)) return std::unexpected(portrait_picture_message());
  return target->id;
}

std::expected<void, StoreError> write_portrait_link(TreeDocument& doc, std::int64_t person_id,
                                                    std::optional<std::int64_t> media_id) {
  // The old flag goes first, because the portrait index allows a person only one flagged row. The
  // link itself stays, so the picture remains among the person's media.
  QVL_CHECK(execute_sql(doc,
                        "UPDATE media_link SET portrait = 0\n"
                        "  WHERE target_kind = 'person' AND target_id = ?1 AND portrait = 1",
                        {person_id}));
  if (!media_id) return {};
  // Ignored when the link already exists, so the flag is set by a separate UPDATE that covers old
  // and new links alike.
  QVL_CHECK(execute_sql(doc,
                        "INSERT OR IGNORE INTO media_link(media_item_id, target_kind, target_id) "
                        "VALUES(?1, 'person', ?2)",
                        {*media_id, person_id}));
  QVL_CHECK(execute_sql(doc,
                        "UPDATE media_link SET portrait = 1\n"
                        "  WHERE media_item_id = ?1 AND target_kind = 'person' AND target_id = ?2",
                        {*media_id, person_id}));
  return {};
}

std::expected<void, StoreError> portrait_edit(TreeDocument& doc, std::string_view label, std::int64_t person_id,
                                              std::optional<std::int64_t> media_id) {
  // Covers the person's media links in general, not just the flagged one, since the write can
  // unflag one row and flag or insert another.
  const std::string clause =
      std::string("target_kind='person' AND target_id=?1") + std::string(portrait_snapshot_order);
  auto scope = [&clause, person_id](TreeDocument& d) { return snapshot_rows(d, "media_link", clause, {person_id}); };
  return run_workspace_frame(doc, label, scope,
                             [&](TreeDocument& d) { return write_portrait_link(d, person_id, media_id); });
}

std::expected<void, StoreError> change_person_portrait(TreeDocument& doc, std::int64_t person_id,
                                                       std::optional<std::int64_t> media_id) {
  // Checked for removal too, so clearing the portrait of an unknown person is an error rather than
  // a silent no-op.
  QVL_CHECK(target_exists(doc, LinkTarget{core::TargetKind::Person, person_id}));
  std::string_view label = "Remove portrait";
  if (media_id) {
    QVL_TRY(file_name, query_row_or_message<std::string>(doc, "SELECT file_name FROM media_item WHERE id = ?1",
                                                         {*media_id}, fmt::format("media item {} not found", *media_id),
                                                         [](const Row& row) { return row.get_text(0); }));
    if (!is_portrait_image_file(file_name)) return std::unexpected(StoreError::message(portrait_picture_message()));
    label = "Set portrait";
  }
  return portrait_edit(doc, label, person_id, media_id);
}

// Gives the person the first linked picture if none is flagged yet. An id comes back only when
// this call set a portrait; nullopt means either that one existed or that no link is a picture.
// With links to scan.pdf and then anna.png, the second is chosen.
std::expected<std::optional<std::int64_t>, StoreError> ensure_person_portrait(TreeDocument& doc,
                                                                              std::int64_t person_id) {
  QVL_TRY(has_portrait, query_integer(doc,
                                      "SELECT EXISTS(SELECT 1 FROM media_link WHERE target_kind='person' AND "
                                      "target_id=?1 AND portrait=1)",
                                      {person_id}));
  if (has_portrait != 0) return std::optional<std::int64_t>{};
  // The rows are collected in full before the write, which changes the same table. Ordering by id
  // after link_order keeps the choice stable when orders tie.
  QVL_TRY(linked, collect_rows<LinkedMedia>(
                      doc,
                      "SELECT m.id, m.file_name FROM media_link l JOIN media_item m ON m.id = l.media_item_id\n"
                      "  WHERE l.target_kind = 'person' AND l.target_id = ?1 ORDER BY l.link_order, l.id",
                      {person_id}, [](const Row& row) -> std::expected<LinkedMedia, StoreError> {
                        QVL_TRY(id, row.get_i64(0));
                        QVL_TRY(file_name, row.get_text(1));
                        return LinkedMedia{id, std::move(file_name)};
                      }));
  for (const LinkedMedia& media : linked) {
    if (!is_portrait_image_file(media.file_name)) continue;
    QVL_CHECK(write_portrait_link(doc, person_id, media.id));
    return std::optional<std::int64_t>{media.id};
  }
  return std::optional<std::int64_t>{};
}

// Results follow the order of person_ids, and a person without a visible portrait has no entry, so
// the result can be shorter than the request and must be matched by person_id. Asking for 7, 3, 7
// looks up 7 and 3 once each.
std::expected<std::vector<PersonPortrait>, StoreError> list_person_portraits(TreeDocument& doc,
                                                                             std::span<const std::int64_t> person_ids,
                                                                             bool include_private) {
  std::vector<PersonPortrait> portraits;
  std::unordered_set<std::int64_t> seen;
  for (std::int64_t person_id : person_ids) {
    if (!seen.insert(person_id).second) continue;
    // The portrait index allows one row per person at most.
    QVL_TRY(found,
            collect_rows<PersonPortrait>(
                doc,
                "SELECT m.id, m.file_name, m.guid, m.edits_json, (m.private <> 0 OR l.private <> 0)\n"
                "  FROM media_link l\n"
                "  JOIN media_item m ON m.id = l.media_item_id\n"
                "  WHERE l.target_kind = 'person' AND l.target_id = ?1 AND l.portrait = 1\n"
                "  AND (?2 OR (m.private = 0 AND l.private = 0))",
                {person_id, include_private}, [person_id](const Row& row) -> std::expected<PersonPortrait, StoreError> {
                  PersonPortrait portrait;
                  portrait.person_id = person_id;
                  QVL_TRY(media_id, row.get_i64(0));
                  QVL_TRY(file_name, row.get_text(1));
                  QVL_TRY(guid, row.get_text(2));
                  QVL_TRY(edits, row.get_text(3));
                  // True if either the media item or the link is private. Without include_private
                  // the SQL filters such rows out, so the value is then false.
                  QVL_TRY(is_private, row.get_bool(4));
                  portrait.media_id = media_id;
                  portrait.file_name = std::move(file_name);
                  portrait.guid = std::move(guid);
                  portrait.edits = std::move(edits);
                  portrait.is_private = is_private;
                  return portrait;
                }));
    for (PersonPortrait& portrait : found) portraits.push_back(std::move(portrait));
  }
  return portraits;
}

}  // namespace qvl::store::places
