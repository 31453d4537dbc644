// Facts: writes with their derived date and place columns, the preferred
// fact of a tag, and the fact list of a record or of every record of a kind.
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/facts/facts_of_kind.hpp"
#include "qvl/core/date_json.hpp"
#include "qvl/json/writer.hpp"

#include <algorithm>
#include <compare>
#include <tuple>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/fact_types.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

[[nodiscard]] std::expected<void, StoreError> make_only_preferred(TreeDocument& doc, std::string_view kind_text,
                                                                  std::int64_t owner_id, std::string_view tag,
                                                                  std::int64_t fact_id) {
  // Only rows whose flag really changes are written.
  QVL_CHECK(execute_sql(doc,
                        "UPDATE fact SET preferred=0 WHERE target_kind=?1 AND target_id=?2 AND tag=?3 "
                        "AND id<>?4 AND preferred<>0",
                        {kind_text, owner_id, tag, fact_id}));
  QVL_CHECK(execute_sql(doc, "UPDATE fact SET preferred=1 WHERE id=?1 AND preferred IS NOT 1", {fact_id}));
  return {};
}

// The columns of a fact view, in the order fact_view_from_row reads them:
// the fact, its counts of attachments, its type's name, its place's name
// and its owner's id. The order of a record's facts follows.
constexpr std::string_view kFactViewColumns =
    "SELECT f.id, f.tag, f.date_text, f.place_id, f.description, f.status, f.preferred, f.private, "
    "(SELECT COUNT(*) FROM citation_link c WHERE c.target_kind='fact' AND c.target_id=f.id), "
    "(SELECT COUNT(*) FROM note n WHERE n.target_kind='fact' AND n.target_id=f.id), "
    "(SELECT COUNT(*) FROM media_link m WHERE m.target_kind='fact' AND m.target_id=f.id), "
    "(SELECT COUNT(*) FROM web_link w WHERE w.target_kind='fact' AND w.target_id=f.id), "
    "(SELECT COUNT(*) FROM task t WHERE t.target_kind='fact' AND t.target_id=f.id), "
    "(SELECT ft.name FROM fact_type ft WHERE ft.tag=f.tag), "
    "(SELECT pl.name FROM place pl WHERE pl.id=f.place_id), f.target_id ";
constexpr int kOwnerColumn = 15;
constexpr std::string_view kFactOrder = "f.date_sort1 IS NULL, f.date_sort1, f.id";

// A fact view from a row of kFactViewColumns. A place whose name cannot be
// read leaves the view without one.
[[nodiscard]] std::expected<FactView, StoreError> fact_view_from_row(const LinkTarget& owner, const Row& row) {
  FactView view;
  view.owner = owner;
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(tag, row.get_text(1));
  QVL_TRY(date_text, row.get_optional_text(2));
  QVL_TRY(place_id, row.get_optional_i64(3));
  QVL_TRY(description, row.get_optional_text(4));
  QVL_TRY(status, row.get_optional_text(5));
  QVL_TRY(preferred, row.get_bool(6));
  QVL_TRY(is_private, row.get_bool(7));
  QVL_TRY(citations, row.get_i64(8));
  QVL_TRY(notes, row.get_i64(9));
  QVL_TRY(media, row.get_i64(10));
  QVL_TRY(web_links, row.get_i64(11));
  QVL_TRY(tasks, row.get_i64(12));
  auto type_name = row.get_optional_text(13);
  view.id = id;
  view.name = type_name && *type_name ? **type_name : core::fact_type_name(tag);
  view.tag = std::move(tag);
  if (date_text) view.date = core::parse_date(*date_text);
  view.date_raw = std::move(date_text);
  view.place_id = place_id;
  if (place_id) {
    auto name = row.get_optional_text(14);
    if (name) view.place = std::move(*name);
  }
  view.description = std::move(description);
  view.status = std::move(status);
  view.preferred = preferred;
  view.is_private = is_private;
  view.citation_count = citations;
  view.note_count = notes;
  view.media_count = media;
  view.web_link_count = web_links;
  view.task_count = tasks;
  return view;
}

// The trimmed date text and its sort keys; nothing for a blank date.
DerivedFact derived_date_columns(const FactInput& input) {
  DerivedFact out;
  if (!input.date_text) return out;
  std::string_view trimmed = core::trim_white_space(*input.date_text);
  if (trimmed.empty()) return out;
  out.date_text = std::string(trimmed);
  auto bounds = core::date_sort_bounds(core::parse_date(trimmed));
  out.sort1 = std::move(bounds.first);
  out.sort2 = std::move(bounds.second);
  return out;
}

}  // namespace

std::expected<DerivedFact, StoreError> derive_fact_columns(TreeDocument& doc, const FactInput& input) {
  DerivedFact out = derived_date_columns(input);
  if (input.place) {
    QVL_TRY(place_id, get_or_create_place(doc, *input.place));
    out.place_id = place_id;
  }
  return out;
}

std::expected<DerivedFact, StoreError> derive_fact_columns(PlaceResolver& places, const FactInput& input) {
  DerivedFact out = derived_date_columns(input);
  if (input.place) {
    QVL_TRY(place_id, places.get_or_create(*input.place));
    out.place_id = place_id;
  }
  return out;
}

std::expected<std::int64_t, StoreError> insert_fact(TreeDocument& doc, const FactInput& input) {
  QVL_TRY(derived, derive_fact_columns(doc, input));
  std::string_view kind_text = core::target_kind_text(input.owner.kind);
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO fact(target_kind, target_id, tag, date_text, date_sort1, date_sort2, "
                        "place_id, description, status, preferred, private) "
                        "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)",
                        {kind_text, input.owner.id, input.tag, derived.date_text, derived.sort1, derived.sort2,
                         derived.place_id, input.description, input.status, input.preferred, input.is_private}));
  std::int64_t id = doc.last_insert_rowid();
  if (input.preferred) {
    // The new row was inserted preferred; only the others lose the mark.
    QVL_CHECK(execute_sql(doc,
                          "UPDATE fact SET preferred=0 WHERE target_kind=?1 AND target_id=?2 AND tag=?3 "
                          "AND id<>?4 AND preferred<>0",
                          {kind_text, input.owner.id, input.tag, id}));
  }
  log_change(doc, "fact", id, "create", input.tag);
  return id;
}

std::expected<std::int64_t, StoreError> insert_fact_and_refresh(TreeDocument& doc, const FactInput& input) {
  QVL_TRY(id, insert_fact(doc, input));
  if (input.owner.kind == core::TargetKind::Person) QVL_CHECK(refresh_person_summary(doc, input.owner.id));
  return id;
}

std::expected<void, StoreError> update_fact_row(TreeDocument& doc, std::int64_t fact_id, const FactInput& input) {
  QVL_TRY(count, query_integer(doc, "SELECT COUNT(*) FROM fact WHERE id=?1", {fact_id}));
  if (count == 0) return std::unexpected(StoreError::message("fact not found"));
  QVL_TRY(derived, derive_fact_columns(doc, input));
  QVL_CHECK(execute_sql(doc,
                        "UPDATE fact SET tag=?2, date_text=?3, date_sort1=?4, date_sort2=?5, place_id=?6, "
                        "description=?7, status=?8, private=?9, updated_at=datetime('now') WHERE id=?1",
                        {fact_id, input.tag, derived.date_text, derived.sort1, derived.sort2, derived.place_id,
                         input.description, input.status, input.is_private}));
  return {};
}

std::expected<void, StoreError> reassert_preferred_fact(TreeDocument& doc, const LinkTarget& owner,
                                                        std::int64_t fact_id) {
  QVL_TRY(preferred, query_integer(doc, "SELECT preferred FROM fact WHERE id=?1", {fact_id}));
  if (preferred != 0) QVL_CHECK(set_preferred_fact_row(doc, fact_id));
  if (owner.kind == core::TargetKind::Person) QVL_CHECK(refresh_person_summary(doc, owner.id));
  return {};
}

std::expected<void, StoreError> set_preferred_fact_row(TreeDocument& doc, std::int64_t fact_id) {
  struct Identity {
    std::string kind;
    std::int64_t owner_id;
    std::string tag;
  };
  QVL_TRY(identity,
          query_row_or_message<Identity>(doc, "SELECT target_kind, target_id, tag FROM fact WHERE id=?1", {fact_id},
                                         "fact not found", [](const Row& row) -> std::expected<Identity, StoreError> {
                                           QVL_TRY(kind, row.get_text(0));
                                           QVL_TRY(owner_id, row.get_i64(1));
                                           QVL_TRY(tag, row.get_text(2));
                                           return Identity{std::move(kind), owner_id, std::move(tag)};
                                         }));
  QVL_CHECK(make_only_preferred(doc, identity.kind, identity.owner_id, identity.tag, fact_id));
  if (core::parse_target_kind(identity.kind) == core::TargetKind::Person)
    QVL_CHECK(refresh_person_summary(doc, identity.owner_id));
  return {};
}

std::expected<std::vector<FactView>, StoreError> facts_of_target(TreeDocument& doc, const LinkTarget& owner) {
  return collect_rows<FactView>(
      doc,
      std::string(kFactViewColumns) + "FROM fact f WHERE f.target_kind=?1 AND f.target_id=?2 ORDER BY " +
          std::string(kFactOrder),
      {core::target_kind_text(owner.kind), owner.id}, [&](const Row& row) { return fact_view_from_row(owner, row); });
}

namespace {

// The columns of kFactViewColumns for every fact of a kind at once: the
// place name joined (looked up by its key), the type name left NULL and
// taken from fact_type_names, the attachment counts left at 0 and filled
// from fact_attachment_counts, so no subquery runs for each fact.
constexpr std::string_view kFactRowsOfKind =
    "SELECT f.id, f.tag, f.date_text, f.place_id, f.description, f.status, f.preferred, f.private, "
    "0, 0, 0, 0, 0, NULL, pl.name, f.target_id, f.date_sort1 FROM fact f "
    "LEFT JOIN place pl ON pl.id=f.place_id WHERE f.target_kind=?1 ORDER BY f.target_id, f.id";
constexpr int kDateKeyColumn = 16;

// A fact's place among its owner's facts by kFactOrder: undated last, the
// stored keys as SQLite orders them (numbers, then texts and blobs by their
// bytes), ties in id order. The whole-tree read sorts each owner's few
// facts itself: SQLite would sort every fact of the tree.
struct FactDateKey {
  int rank = 0;
  double number = 0;
  std::string bytes;

  auto operator<=>(const FactDateKey& other) const {
    return std::tie(rank, number, bytes) <=> std::tie(other.rank, other.number, other.bytes);
  }
  bool operator==(const FactDateKey& other) const = default;
};

[[nodiscard]] std::expected<FactDateKey, StoreError> fact_date_key(const Row& row) {
  QVL_TRY(type, row.type(kDateKeyColumn));
  switch (type) {
    case StorageClass::Null: return FactDateKey{3, 0, {}};
    case StorageClass::Integer:
    case StorageClass::Real: {
      QVL_TRY(number, row.get_f64(kDateKeyColumn));
      return FactDateKey{0, number, {}};
    }
    case StorageClass::Text:
    case StorageClass::Blob: break;
  }
  QVL_TRY(bytes, row.get_blob(kDateKeyColumn));
  return FactDateKey{type == StorageClass::Text ? 1 : 2, 0, std::string(bytes.begin(), bytes.end())};
}

// Puts one owner's facts, read in id order, in the order of their keys.
void order_by_date(std::vector<FactView>& facts, const std::vector<FactDateKey>& keys) {
  if (std::ranges::is_sorted(keys)) return;
  std::vector<std::size_t> order(facts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(order, {}, [&](std::size_t i) -> const FactDateKey& { return keys[i]; });
  std::vector<FactView> sorted;
  sorted.reserve(facts.size());
  for (std::size_t i : order) sorted.push_back(std::move(facts[i]));
  facts = std::move(sorted);
}

// The name of each fact type by tag. The table is small and every fact
// names one of its rows, so it is read once instead of searched by text
// for each fact. A row whose texts cannot be read names no type, as a
// name that cannot be read leaves one fact with the built-in name.
[[nodiscard]] std::expected<std::unordered_map<std::string, std::string>, StoreError> fact_type_names(
    TreeDocument& doc) {
  std::unordered_map<std::string, std::string> names;
  QVL_CHECK(for_each_row(
      doc, "SELECT tag, name FROM fact_type", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        auto tag = row.get_text(0);
        auto name = row.get_text(1);
        if (tag && name) names.emplace(std::move(*tag), std::move(*name));
        return {};
      },
      StatementSource::Plain));
  return names;
}

// The count of rows attached to each fact in one attachment table, by fact.
[[nodiscard]] std::expected<std::unordered_map<std::int64_t, std::int64_t>, StoreError> fact_attachment_counts(
    TreeDocument& doc, std::string_view table) {
  std::unordered_map<std::int64_t, std::int64_t> counts;
  QVL_CHECK(for_each_row(
      doc, "SELECT target_id, COUNT(*) FROM " + std::string(table) + " WHERE target_kind='fact' GROUP BY target_id", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(fact, row.get_i64(0));
        QVL_TRY(count, row.get_i64(1));
        counts.emplace(fact, count);
        return {};
      },
      StatementSource::Plain));
  return counts;
}

}  // namespace

std::expected<std::unordered_map<std::int64_t, std::vector<FactView>>, StoreError> facts_of_kind(
    TreeDocument& doc, core::TargetKind kind) {
  QVL_TRY(citations, fact_attachment_counts(doc, "citation_link"));
  QVL_TRY(notes, fact_attachment_counts(doc, "note"));
  QVL_TRY(media, fact_attachment_counts(doc, "media_link"));
  QVL_TRY(web_links, fact_attachment_counts(doc, "web_link"));
  QVL_TRY(tasks, fact_attachment_counts(doc, "task"));
  QVL_TRY(type_names, fact_type_names(doc));
  auto count_of = [](const std::unordered_map<std::int64_t, std::int64_t>& counts, std::int64_t fact) {
    auto found = counts.find(fact);
    return found == counts.end() ? std::int64_t{0} : found->second;
  };
  std::unordered_map<std::int64_t, std::vector<FactView>> facts;
  // The rows come by owner; the keys are those of the current owner's facts.
  std::vector<FactView>* owner_facts = nullptr;
  std::vector<FactDateKey> keys;
  auto finish_owner = [&] {
    if (owner_facts != nullptr) order_by_date(*owner_facts, keys);
    keys.clear();
  };
  QVL_CHECK(for_each_row(
      doc, kFactRowsOfKind, {core::target_kind_text(kind)},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(owner, row.get_i64(kOwnerColumn));
        QVL_TRY(view, fact_view_from_row(LinkTarget{kind, owner}, row));
        QVL_TRY(key, fact_date_key(row));
        if (auto type = type_names.find(view.tag); type != type_names.end()) view.name = type->second;
        view.citation_count = count_of(citations, view.id);
        view.note_count = count_of(notes, view.id);
        view.media_count = count_of(media, view.id);
        view.web_link_count = count_of(web_links, view.id);
        view.task_count = count_of(tasks, view.id);
        std::vector<FactView>& list = facts[owner];
        if (&list != owner_facts) {
          finish_owner();
          owner_facts = &list;
        }
        list.push_back(std::move(view));
        keys.push_back(std::move(key));
        return {};
      },
      StatementSource::Plain));
  finish_owner();
  return facts;
}

std::expected<std::vector<FactTypeRow>, StoreError> list_fact_type_rows(TreeDocument& doc) {
  return collect_rows<FactTypeRow>(doc, "SELECT tag, name, class FROM fact_type ORDER BY name COLLATE NOCASE", {},
                                   [](const Row& row) -> std::expected<FactTypeRow, StoreError> {
                                     QVL_TRY(tag, row.get_text(0));
                                     QVL_TRY(name, row.get_text(1));
                                     QVL_TRY(fact_class, row.get_text(2));
                                     return FactTypeRow{std::move(tag), std::move(name), std::move(fact_class)};
                                   });
}

namespace {

// The fixed part of a fact's text: its keys, punctuation, numbers, flags
// and its date's members, rounded up.
constexpr std::size_t fact_share = 560;

std::size_t fact_text_length(const std::optional<std::string>& text) { return text ? text->size() : 0; }

}  // namespace

std::size_t json_size_hint(const FactView& view) {
  return fact_share + view.tag.size() + view.name.size() + 2 * fact_text_length(view.date_raw) +
         fact_text_length(view.place) + fact_text_length(view.description) + fact_text_length(view.status);
}

void write_json(json::Writer& writer, const FactView& view) {
  writer.begin_object();
  writer.member("id", view.id);
  writer.member("owner", view.owner);
  writer.member("tag", view.tag);
  writer.member("name", view.name);
  writer.member("date", view.date);
  writer.member("date_raw", view.date_raw);
  writer.member("place_id", view.place_id);
  writer.member("place", view.place);
  writer.member("description", view.description);
  writer.member("status", view.status);
  writer.member("preferred", view.preferred);
  writer.member("private", view.is_private);
  writer.member("citation_count", view.citation_count);
  writer.member("note_count", view.note_count);
  writer.member("media_count", view.media_count);
  writer.member("web_link_count", view.web_link_count);
  writer.member("task_count", view.task_count);
  writer.end_object();
}

}  // namespace qvl::store
