// Person detail and the people list (the ancestor tree is read in
// ancestor_tree.cpp).
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/person_detail_table.hpp"
#include "qvl/json/writer.hpp"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <compare>
#include <tuple>
#include <unordered_map>

#include "db/connection_state.hpp"
#include "people/family_order.hpp"
#include "people/summary_columns.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/attachments/notes_of_kind.hpp"
#include "qvl/store/facts/facts_of_kind.hpp"
#include "qvl/store/tools/like_pattern.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/templates/reference_numbers.hpp"
#include "qvl/store/db/side_reads.hpp"
#include "qvl/store/people/family_order_memo.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

// One parent set of a person: the couple and the person's link to it.
struct ParentSet {
  std::int64_t relationship_id = 0;
  std::optional<std::int64_t> person1, person2;
  std::string father_nature, mother_nature;
  bool preferred = false;
  std::int64_t child_order = 0;
  bool link_private = false;
};

[[nodiscard]] std::expected<ParentSet, StoreError> parent_set_from_row(const Row& row) {
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(p1, row.get_optional_i64(1));
  QVL_TRY(p2, row.get_optional_i64(2));
  QVL_TRY(father, row.get_text(3));
  QVL_TRY(mother, row.get_text(4));
  QVL_TRY(preferred, row.get_bool(5));
  QVL_TRY(order, row.get_i64(6));
  QVL_TRY(link_private, row.get_i64(7));
  return ParentSet{id, p1, p2, std::move(father), std::move(mother), preferred, order, link_private != 0};
}

// The summary of a related person, or nothing when it is gone or cannot be
// read: related persons that fail are left out, not errors.
std::optional<PersonSummary> related_summary(TreeDocument& doc, std::int64_t person_id) {
  auto exists = person_exists(doc, person_id);
  if (!exists || !*exists) return std::nullopt;
  auto summary = get_person_summary(doc, person_id);
  if (!summary) return std::nullopt;
  return std::move(*summary);
}

// A name from the columns kind, given, surname, prefix, suffix, nickname,
// preferred and id, in that order.
[[nodiscard]] std::expected<core::PersonName, StoreError> person_name_from_row(const Row& row) {
  core::PersonName name;
  QVL_TRY(kind, row.get_text(0));
  name.kind = kind == "alternate" ? core::NameKind::Alternate : core::NameKind::Primary;
  std::optional<std::string>* parts[] = {&name.given, &name.surname, &name.prefix, &name.suffix, &name.nickname};
  for (int i = 0; i < 5; ++i) {
    QVL_TRY(part, row.get_optional_text(i + 1));
    *parts[i] = std::move(part);
  }
  QVL_TRY(preferred, row.get_i64(6));
  QVL_TRY(id, row.get_i64(7));
  name.preferred = preferred != 0;
  name.id = id;
  return name;
}

constexpr std::string_view kSummaryColumns = "p.id, p.display_name, p.sex, p.birth_display, p.death_display";

// The person's own row: "person not found" when there is none, which is
// the one error a missing person gives.
[[nodiscard]] std::expected<void, StoreError> load_person_row(TreeDocument& doc, std::int64_t person_id,
                                                              PersonDetail& detail) {
  struct Core {
    std::string guid, sex;
    std::int64_t is_private;
  };
  QVL_TRY(core_row,
          query_row_or_message<Core>(doc, "SELECT guid, sex, private FROM person WHERE id=?1", {person_id},
                                     "person not found", [](const Row& row) -> std::expected<Core, StoreError> {
                                       QVL_TRY(guid, row.get_text(0));
                                       QVL_TRY(sex, row.get_text(1));
                                       QVL_TRY(is_private, row.get_i64(2));
                                       return Core{std::move(guid), std::move(sex), is_private};
                                     }));
  detail.guid = std::move(core_row.guid);
  detail.sex = core::parse_sex_letter(core_row.sex);
  detail.is_private = core_row.is_private != 0;
  return {};
}

// What belongs to the person alone: names (the preferred first), facts,
// notes and the count of its citations.
[[nodiscard]] std::expected<void, StoreError> load_own_details(TreeDocument& doc, std::int64_t person_id,
                                                               PersonDetail& detail) {
  QVL_TRY(names, collect_rows<core::PersonName>(
                     doc,
                     "SELECT kind, given, surname, prefix, suffix, nickname, preferred, id FROM person_name "
                     "WHERE person_id=?1 ORDER BY CASE WHEN preferred=1 THEN 0 ELSE 1 END, id",
                     {person_id}, person_name_from_row));
  detail.names = std::move(names);
  QVL_TRY(facts, facts_of_target(doc, {core::TargetKind::Person, person_id}));
  detail.facts = std::move(facts);
  QVL_TRY(notes, notes_of_target(doc, core::TargetKind::Person, person_id));
  detail.notes = std::move(notes);
  QVL_TRY(citations,
          query_integer(doc, "SELECT COUNT(*) FROM citation_link WHERE target_kind='person' AND target_id=?1",
                        {person_id}));
  detail.citation_count = citations;
  return {};
}

// The person's parent sets, the preferred first; read once for the
// parents and the siblings. Rows that do not read are passed over.
[[nodiscard]] std::expected<std::vector<ParentSet>, StoreError> parent_sets_of(TreeDocument& doc,
                                                                               std::int64_t person_id) {
  return collect_rows_lenient<ParentSet>(
      doc,
      "SELECT r.id, r.person1_id, r.person2_id, cl.father_nature, cl.mother_nature, "
      "cl.preferred, cl.child_order, cl.private FROM child_link cl JOIN relationship r "
      "ON r.id = cl.relationship_id WHERE cl.child_id=?1 ORDER BY cl.preferred DESC, cl.id",
      {person_id}, parent_set_from_row);
}

// What a relative's link says beside the relative, as RelativeLink holds
// it; the texts point into the rows it was read from.
struct LinkFields {
  std::int64_t relationship_id = 0;
  std::optional<std::string_view> nature, side, link_side;
  bool preferred = false;
  std::int64_t child_order = 0;
  bool link_private = false;
};

// A partner's link: the couple alone.
LinkFields spouse_link_of(std::int64_t relationship_id) {
  LinkFields fields;
  fields.relationship_id = relationship_id;
  return fields;
}

RelativeLink relative_link(const PersonSummary& person, const LinkFields& fields) {
  RelativeLink link;
  link.person = person;
  link.relationship_id = fields.relationship_id;
  if (fields.nature) link.nature = std::string(*fields.nature);
  if (fields.side) link.side = std::string(*fields.side);
  if (fields.link_side) link.link_side = std::string(*fields.link_side);
  link.preferred = fields.preferred;
  link.child_order = fields.child_order;
  link.link_private = fields.link_private;
  return link;
}

// Both partners of each parent set as parents, each handed to `visit` with
// the person's link to the set; a parent that is gone is left out.
// `summary_of` gives a related person's summary (anything with `sex`), or
// nothing when it is gone or cannot be read.
template <class SummaryOf, class Visit>
void for_each_parent_of_sets(const std::vector<ParentSet>& parent_sets, SummaryOf&& summary_of, Visit&& visit) {
  for (const ParentSet& set : parent_sets) {
    struct Slot {
      std::optional<std::int64_t> id;
      const std::string* nature;
      std::string_view link_side;
    };
    for (const Slot& slot :
         {Slot{set.person1, &set.father_nature, "father"}, Slot{set.person2, &set.mother_nature, "mother"}}) {
      if (!slot.id) continue;
      const auto& parent = summary_of(*slot.id);
      if (!parent) continue;
      visit(*parent, LinkFields{set.relationship_id, *slot.nature, parent_role_label(parent->sex), slot.link_side,
                                set.preferred, set.child_order, set.link_private});
    }
  }
}

template <class SummaryOf>
void add_parents_of_sets(const std::vector<ParentSet>& parent_sets, PersonDetail& detail, SummaryOf&& summary_of) {
  for_each_parent_of_sets(parent_sets, summary_of, [&](const PersonSummary& parent, const LinkFields& fields) {
    detail.parents.push_back(relative_link(parent, fields));
  });
}

// The other children of the parent sets, each once, in the sets' order
// and then by child order.
[[nodiscard]] std::expected<void, StoreError> load_siblings(TreeDocument& doc, std::int64_t person_id,
                                                            const std::vector<ParentSet>& parent_sets,
                                                            PersonDetail& detail) {
  std::unordered_set<std::int64_t> seen;
  for (const ParentSet& set : parent_sets) {
    QVL_TRY(siblings,
            collect_rows<PersonSummary>(doc,
                                        "SELECT " + std::string(kSummaryColumns) +
                                            " FROM child_link cl JOIN person p ON p.id = cl.child_id "
                                            "WHERE cl.relationship_id=?1 AND cl.child_id <> ?2 ORDER BY cl.child_order",
                                        {set.relationship_id, person_id}, person_summary_from_row));
    for (PersonSummary& sibling : siblings)
      if (seen.insert(sibling.id).second) detail.siblings.push_back(std::move(sibling));
  }
  return {};
}

// The partner of one of the person's couples as a spouse, when there is
// one that can be read.
template <class SummaryOf>
void add_spouse(std::int64_t relationship_id, std::optional<std::int64_t> partner, PersonDetail& detail,
                SummaryOf&& summary_of) {
  if (!partner) return;
  if (const std::optional<PersonSummary>& summary = summary_of(*partner))
    detail.spouses.push_back(relative_link(*summary, spouse_link_of(relationship_id)));
}

// What a couple's link to one child says, apart from the child itself.
struct ChildLinkFields {
  std::string father_nature, mother_nature;
  bool preferred = false;
  std::int64_t child_order = 0;
  bool link_private = false;
};

// One child link of a couple with the child's summary.
struct ChildRow {
  PersonSummary person;
  ChildLinkFields link;
};

// The columns child_row_from_row reads, from child_link cl joined to the
// child's person p.
constexpr std::string_view kChildColumns =
    "p.id, p.display_name, p.sex, p.birth_display, p.death_display, cl.father_nature, cl.mother_nature, "
    "cl.preferred, cl.child_order, cl.private";

// The link columns father_nature, mother_nature, preferred, child_order
// and private, from the place of the first on.
[[nodiscard]] std::expected<ChildLinkFields, StoreError> child_link_fields_at(const Row& row, int first) {
  QVL_TRY(father, row.get_text(first));
  QVL_TRY(mother, row.get_text(first + 1));
  QVL_TRY(preferred, row.get_bool(first + 2));
  QVL_TRY(order, row.get_i64(first + 3));
  QVL_TRY(link_private, row.get_i64(first + 4));
  return ChildLinkFields{std::move(father), std::move(mother), preferred, order, link_private != 0};
}

[[nodiscard]] std::expected<ChildRow, StoreError> child_row_from_row(const Row& row) {
  QVL_TRY(child, person_summary_at(row, {}));
  QVL_TRY(link, child_link_fields_at(row, 5));
  return ChildRow{std::move(child), std::move(link)};
}

// The link of a child of one of the person's couples, with its nature on
// the person's side of the couple.
LinkFields child_link_of(const ChildLinkFields& fields, std::int64_t relationship_id, bool is_first) {
  return LinkFields{relationship_id,    is_first ? fields.father_nature : fields.mother_nature,
                    std::nullopt,       is_first ? "father" : "mother",
                    fields.preferred,   fields.child_order,
                    fields.link_private};
}

// The children of one of the person's couples.
[[nodiscard]] std::expected<void, StoreError> load_children(TreeDocument& doc, std::int64_t relationship_id,
                                                            bool is_first, PersonDetail& detail) {
  QVL_TRY(children, collect_rows<ChildRow>(doc,
                                           "SELECT " + std::string(kChildColumns) +
                                               " FROM child_link cl JOIN person p ON p.id=cl.child_id "
                                               "WHERE cl.relationship_id=?1 ORDER BY cl.child_order, cl.id",
                                           {relationship_id}, child_row_from_row));
  for (const ChildRow& child : children)
    detail.children.push_back(relative_link(child.person, child_link_of(child.link, relationship_id, is_first)));
  return {};
}

}  // namespace

std::string_view parent_role_label(core::Sex sex) {
  switch (sex) {
    case core::Sex::Male: return "father";
    case core::Sex::Female: return "mother";
    default: return "parent";
  }
}

std::expected<PersonDetail, StoreError> load_person_detail(TreeDocument& doc, std::int64_t person_id,
                                                           bool with_siblings) {
  PersonDetail detail;
  detail.id = person_id;
  QVL_CHECK(load_person_row(doc, person_id, detail));
  QVL_CHECK(load_own_details(doc, person_id, detail));
  QVL_TRY(parent_sets, parent_sets_of(doc, person_id));
  auto summary_of = [&doc](std::int64_t id) { return related_summary(doc, id); };
  add_parents_of_sets(parent_sets, detail, summary_of);
  if (with_siblings) QVL_CHECK(load_siblings(doc, person_id, parent_sets, detail));
  QVL_TRY(relationships, relationships_of_person(doc, person_id));
  for (const RelationshipRow& rel : relationships) {
    const bool is_first = rel.person1_id == person_id;
    add_spouse(rel.id, is_first ? rel.person2_id : rel.person1_id, detail, summary_of);
    QVL_CHECK(load_children(doc, rel.id, is_first, detail));
  }
  return detail;
}

std::expected<PersonDetail, StoreError> load_person(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(detail, load_person_detail(doc, person_id, true));
  QVL_TRY(reference, templates::reference_number_of(doc, person_id, core::TargetKind::Person));
  detail.auto_reference = std::move(reference);
  return detail;
}

// What the whole-tree read gathers, each by owner id, so that every
// person's record is put together from memory. A summary is held once, in
// `summaries`; the couples' children name theirs by id. The siblings come
// from the couples' children in child order and then link order, which is
// the order the one-person read's statement (by child order over the
// couple's links in link order) gives equal places.
struct TreePersonRows {
  struct Head {
    std::int64_t id = 0;
    std::string guid;
    core::Sex sex = core::Sex::Unknown;
    bool is_private = false;
    std::optional<std::string> auto_reference;
  };
  std::vector<Head> heads;  // every person, by id
  std::unordered_map<std::int64_t, std::optional<PersonSummary>> summaries;
  std::unordered_map<std::int64_t, std::vector<core::PersonName>> names;
  std::unordered_map<std::int64_t, std::vector<FactView>> facts;
  std::unordered_map<std::int64_t, std::vector<Note>> notes;
  std::unordered_map<std::int64_t, std::int64_t> citation_counts;
  std::unordered_map<std::int64_t, std::vector<ParentSet>> parent_sets;
  // Per person its couples with its own place in each, then by id.
  struct Couple {
    std::int64_t place = 0;
    std::int64_t id = 0;
    std::optional<std::int64_t> person1, person2;
    auto operator<=>(const Couple& other) const { return std::tie(place, id) <=> std::tie(other.place, other.id); }
    bool operator==(const Couple& other) const { return place == other.place && id == other.id; }
  };
  std::unordered_map<std::int64_t, std::vector<Couple>> couples;
  struct Child {
    std::int64_t id = 0;
    ChildLinkFields link;
  };
  std::unordered_map<std::int64_t, std::vector<Child>> children;  // by couple
};

namespace {

[[nodiscard]] std::expected<void, StoreError> read_persons(TreeDocument& doc, TreePersonRows& rows) {
  return for_each_row(
      doc,
      "SELECT p.id, p.display_name, p.sex, p.birth_display, p.death_display, p.guid, p.private FROM person p "
      "ORDER BY p.id",
      {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        auto summary = person_summary_at(row, {});
        rows.summaries.emplace(id, summary ? std::optional(std::move(*summary)) : std::nullopt);
        QVL_TRY(sex, row.get_text(2));
        QVL_TRY(guid, row.get_text(5));
        QVL_TRY(is_private, row.get_i64(6));
        rows.heads.push_back({id, std::move(guid), core::parse_sex_letter(sex), is_private != 0, std::nullopt});
        return {};
      },
      StatementSource::Plain);
}
// The names come in the order of the index by person, each person's by id;
// the names stored as preferred (1) are put before the others as they come,
// which gives the one-person read's order without sorting every name.
[[nodiscard]] std::expected<void, StoreError> read_names_and_counts(TreeDocument& doc, TreePersonRows& rows) {
  std::size_t preferred_names = 0;
  QVL_CHECK(for_each_row(
      doc,
      "SELECT kind, given, surname, prefix, suffix, nickname, preferred, id, person_id "
      "FROM person_name ORDER BY person_id, id",
      {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(person, row.get_i64(8));
        QVL_TRY(stored_preferred, row.get_i64(6));
        QVL_TRY(name, person_name_from_row(row));
        std::vector<core::PersonName>& names = rows.names[person];
        if (names.empty()) preferred_names = 0;
        if (stored_preferred == 1)
          names.insert(names.begin() + static_cast<std::ptrdiff_t>(preferred_names++), std::move(name));
        else
          names.push_back(std::move(name));
        return {};
      },
      StatementSource::Plain));
  return for_each_row(
      doc, "SELECT target_id, COUNT(*) FROM citation_link WHERE target_kind='person' GROUP BY target_id", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(person, row.get_i64(0));
        QVL_TRY(count, row.get_i64(1));
        rows.citation_counts.emplace(person, count);
        return {};
      },
      StatementSource::Plain);
}

// Every child link once, in link order: the columns of parent_set_from_row
// (the couple's NULL when it is gone), then the child's summary columns
// (NULL when the child is gone), the child and the couple.
constexpr std::string_view kChildLinkRows =
    "SELECT r.id, r.person1_id, r.person2_id, cl.father_nature, cl.mother_nature, cl.preferred, cl.child_order, "
    "cl.private, p.id, p.display_name, p.sex, p.birth_display, p.death_display, cl.child_id, cl.relationship_id "
    "FROM child_link cl LEFT JOIN relationship r ON r.id = cl.relationship_id "
    "LEFT JOIN person p ON p.id = cl.child_id ORDER BY cl.id";
constexpr SummaryColumns kChildLinkSummary{8, 9, 10, 11, 12};
constexpr int kChildLinkChild = 13;
constexpr int kChildLinkCouple = 14;

// Parent sets and children from one pass over the child links. A link is
// a parent set of its child when its couple exists, read leniently as for
// one person (a row that does not read is passed over), and a child of its
// couple when its child exists, read strictly. Each list is then put in
// the order the one-person reads give: parent sets preferred first (by
// the stored value), children by child order, ties in link order.
[[nodiscard]] std::expected<void, StoreError> read_child_links(TreeDocument& doc, TreePersonRows& rows) {
  struct ChildSet {
    std::int64_t child = 0;
    std::int64_t preferred = 0;
    ParentSet set;
  };
  std::vector<ChildSet> sets;
  QVL_CHECK(for_each_row(
      doc, kChildLinkRows, {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        auto child = row.get_i64(kChildLinkChild);
        auto preferred = row.get_i64(5);
        if (auto set = parent_set_from_row(row); set && child && preferred)
          sets.push_back({*child, *preferred, std::move(*set)});
        QVL_TRY(child_exists, row.get_optional_i64(kChildLinkSummary.id));
        if (!child_exists) return {};
        QVL_TRY(couple, row.get_i64(kChildLinkCouple));
        QVL_TRY(summary, person_summary_at(row, kChildLinkSummary));
        QVL_TRY(link, child_link_fields_at(row, 3));
        rows.children[couple].push_back({summary.id, std::move(link)});
        return {};
      },
      StatementSource::Plain));
  std::ranges::stable_sort(sets, [](const ChildSet& a, const ChildSet& b) {
    return a.child != b.child ? a.child < b.child : a.preferred > b.preferred;
  });
  for (ChildSet& entry : sets) rows.parent_sets[entry.child].push_back(std::move(entry.set));
  for (auto& [couple, children] : rows.children)
    std::ranges::stable_sort(children, {}, [](const TreePersonRows::Child& child) { return child.link.child_order; });
  return {};
}

// Parent sets, couples and children.
[[nodiscard]] std::expected<void, StoreError> read_families(TreeDocument& doc, TreePersonRows& rows) {
  QVL_CHECK(read_child_links(doc, rows));
  // Every couple of a person is read whole, as for one person, so a couple
  // that does not read fails the read the same way.
  QVL_CHECK(for_each_row(
      doc, "SELECT id, person1_id, person2_id, rel_type, status, nature, order1, order2, private FROM relationship", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(person1, row.get_optional_i64(1));
        QVL_TRY(person2, row.get_optional_i64(2));
        if (!person1 && !person2) return {};
        QVL_TRY(couple, relationship_at(row, {}));
        if (person1) rows.couples[*person1].push_back({couple.order1, couple.id, person1, person2});
        if (person2 && person2 != person1)
          rows.couples[*person2].push_back({couple.order2, couple.id, person1, person2});
        return {};
      },
      StatementSource::Plain));
  for (auto& [person, list] : rows.couples) std::ranges::sort(list);
  return {};
}

// The rows of `id` in `map`, or none.
template <class T>
const T& rows_of(const std::unordered_map<std::int64_t, T>& map, std::int64_t id) {
  static const T none{};
  auto found = map.find(id);
  return found == map.end() ? none : found->second;
}

// The relatives of the person `id` from the whole tree's rows, in the
// orders of its record. Each hands every relative to `visit` as
// `summary_of` gives it (the relatives that give nothing are left out),
// with its link where the record has one.
template <class SummaryOf, class Visit>
void for_each_table_parent(const TreePersonRows& rows, std::int64_t id, SummaryOf&& summary_of, Visit&& visit) {
  for_each_parent_of_sets(rows_of(rows.parent_sets, id), summary_of, visit);
}

// The other children of the parent sets, each once.
template <class SummaryOf, class Visit>
void for_each_table_sibling(const TreePersonRows& rows, std::int64_t id, SummaryOf&& summary_of, Visit&& visit) {
  std::unordered_set<std::int64_t> seen;
  for (const ParentSet& set : rows_of(rows.parent_sets, id))
    for (const TreePersonRows::Child& child : rows_of(rows.children, set.relationship_id))
      if (const auto& sibling = summary_of(child.id); sibling && child.id != id && seen.insert(child.id).second)
        visit(*sibling);
}

template <class SummaryOf, class Visit>
void for_each_table_spouse(const TreePersonRows& rows, std::int64_t id, SummaryOf&& summary_of, Visit&& visit) {
  for (const TreePersonRows::Couple& couple : rows_of(rows.couples, id)) {
    const std::optional<std::int64_t> partner = couple.person1 == id ? couple.person2 : couple.person1;
    if (!partner) continue;
    if (const auto& summary = summary_of(*partner)) visit(*summary, spouse_link_of(couple.id));
  }
}

template <class SummaryOf, class Visit>
void for_each_table_child(const TreePersonRows& rows, std::int64_t id, SummaryOf&& summary_of, Visit&& visit) {
  for (const TreePersonRows::Couple& couple : rows_of(rows.couples, id)) {
    const bool is_first = couple.person1 == id;
    for (const TreePersonRows::Child& child : rows_of(rows.children, couple.id))
      if (const auto& summary = summary_of(child.id)) visit(*summary, child_link_of(child.link, couple.id, is_first));
  }
}

}  // namespace

PersonDetailTable::PersonDetailTable() : rows_(std::make_unique<TreePersonRows>()) {}
PersonDetailTable::PersonDetailTable(std::unique_ptr<TreePersonRows> rows) : rows_(std::move(rows)) {}
PersonDetailTable::PersonDetailTable(PersonDetailTable&&) noexcept = default;
PersonDetailTable& PersonDetailTable::operator=(PersonDetailTable&&) noexcept = default;
PersonDetailTable::~PersonDetailTable() = default;

std::expected<PersonDetailTable, StoreError> PersonDetailTable::load(TreeDocument& doc, SideReads* side,
                                                                     std::span<const SideReads::Part> beside) {
  auto rows = std::make_unique<TreePersonRows>();
  // Each part fills members of its own, so the parts may run at once; the
  // first failure in this order is the answer, as when they run in turn.
  std::expected<void, StoreError> done[4];
  std::vector<SideReads::Part> parts = {
      [&](TreeDocument& reader) { done[0] = read_persons(reader, *rows); },
      [&](TreeDocument& reader) { done[1] = read_names_and_counts(reader, *rows); },
      [&](TreeDocument& reader) {
        auto facts = facts_of_kind(reader, core::TargetKind::Person);
        if (!facts) {
          done[2] = std::unexpected(std::move(facts).error());
          return;
        }
        rows->facts = std::move(*facts);
        auto notes = notes_of_kind(reader, core::TargetKind::Person);
        if (!notes) {
          done[2] = std::unexpected(std::move(notes).error());
          return;
        }
        rows->notes = std::move(*notes);
      },
      [&](TreeDocument& reader) { done[3] = read_families(reader, *rows); },
  };
  parts.insert(parts.end(), beside.begin(), beside.end());
  if (side != nullptr)
    side->run(doc, parts);
  else
    run_in_turn(doc, parts);
  for (auto& part : done)
    if (!part) return std::unexpected(std::move(part).error());
  return PersonDetailTable(std::move(rows));
}

std::size_t PersonDetailTable::size() const { return rows_->heads.size(); }

std::int64_t PersonDetailTable::id(std::size_t index) const { return rows_->heads.at(index).id; }

const std::vector<core::PersonName>& PersonDetailTable::names(std::size_t index) const {
  return rows_of(rows_->names, id(index));
}

PersonDetail PersonDetailTable::detail(std::size_t index) const {
  PersonDetail detail;
  fill(index, detail);
  return detail;
}

void PersonDetailTable::fill(std::size_t index, PersonDetail& into) const {
  const TreePersonRows& rows = *rows_;
  const TreePersonRows::Head& head = rows.heads.at(index);
  into.id = head.id;
  into.guid = head.guid;
  into.sex = head.sex;
  into.is_private = head.is_private;
  into.auto_reference = head.auto_reference;
  into.names = rows_of(rows.names, head.id);
  into.facts = rows_of(rows.facts, head.id);
  into.notes = rows_of(rows.notes, head.id);
  auto count = rows.citation_counts.find(head.id);
  into.citation_count = count == rows.citation_counts.end() ? 0 : count->second;
  into.parents.clear();
  into.siblings.clear();
  into.spouses.clear();
  into.children.clear();

  auto summary_of = [&rows](std::int64_t id) -> const std::optional<PersonSummary>& {
    return rows_of(rows.summaries, id);
  };
  auto add_to = [](std::vector<RelativeLink>& links) {
    return [&links](const PersonSummary& person, const LinkFields& fields) {
      links.push_back(relative_link(person, fields));
    };
  };
  for_each_table_parent(rows, head.id, summary_of, add_to(into.parents));
  for_each_table_sibling(rows, head.id, summary_of,
                         [&into](const PersonSummary& sibling) { into.siblings.push_back(sibling); });
  for_each_table_spouse(rows, head.id, summary_of, add_to(into.spouses));
  for_each_table_child(rows, head.id, summary_of, add_to(into.children));
}

void PersonDetailTable::set_auto_reference(std::size_t index, std::optional<std::string> number) {
  rows_->heads.at(index).auto_reference = std::move(number);
}

void PersonDetailTable::replace_names(const std::unordered_map<std::int64_t, core::PersonName>& names) {
  for (const auto& [id, name] : names) {
    rows_->names[id] = {name};
    if (auto summary = rows_->summaries.find(id); summary != rows_->summaries.end() && summary->second)
      summary->second->display_name = core::person_name_display(name);
  }
}

void PersonDetailTable::edit_facts(const std::function<void(FactView&)>& edit) {
  for (auto& [owner, facts] : rows_->facts)
    for (FactView& fact : facts) edit(fact);
}

namespace {

// A person's summary as the table writes it: its ready text, and the sex
// a parent's side is named by.
struct ReadySummary {
  json::ReadyJson json;
  core::Sex sex = core::Sex::Unknown;
};

void write_json(json::Writer& writer, const ReadySummary& summary) { writer.value(summary.json); }

// Every readable summary of the table written once, since each is copied
// into the record of every parent, partner, child and sibling.
class ReadySummaries {
 public:
  explicit ReadySummaries(const TreePersonRows& rows) {
    struct Place {
      std::int64_t id;
      std::size_t offset, size;
      core::Sex sex;
    };
    std::vector<Place> places;
    places.reserve(rows.summaries.size());
    json::Writer writer;
    for (const auto& [id, summary] : rows.summaries) {
      if (!summary) continue;
      const std::size_t offset = writer.text().size();
      writer.value(*summary);
      places.push_back({id, offset, writer.text().size() - offset, summary->sex});
    }
    text_ = writer.take();
    by_id_.reserve(places.size());
    for (const Place& place : places)
      by_id_.emplace(place.id, ReadySummary{{std::string_view(text_).substr(place.offset, place.size)}, place.sex});
  }

  // The summary of `id`, or null when it has none.
  const ReadySummary* of(std::int64_t id) const {
    auto found = by_id_.find(id);
    return found == by_id_.end() ? nullptr : &found->second;
  }

 private:
  std::string text_;
  std::unordered_map<std::int64_t, ReadySummary> by_id_;
};

// The members of a person's record in their order; `relatives` writes the
// four lists of relatives between the facts and the notes.
struct PersonParts {
  std::int64_t id = 0;
  const std::string& guid;
  core::Sex sex = core::Sex::Unknown;
  bool is_private = false;
  const std::vector<core::PersonName>& names;
  const std::vector<FactView>& facts;
  const std::vector<Note>& notes;
  std::int64_t citation_count = 0;
  const std::optional<std::string>& auto_reference;
};

template <class Relatives>
void write_person_parts(json::Writer& writer, const PersonParts& parts, Relatives&& relatives) {
  writer.begin_object();
  writer.member("id", parts.id);
  writer.member("guid", parts.guid);
  writer.member("sex", parts.sex);
  writer.member("private", parts.is_private);
  writer.member("names", parts.names);
  writer.member("facts", parts.facts);
  relatives();
  writer.member("notes", parts.notes);
  writer.member("citation_count", parts.citation_count);
  writer.member("auto_reference", parts.auto_reference);
  writer.end_object();
}

// The members of a relative link after its person, in their order.
template <class Person>
void write_relative_link(json::Writer& writer, const Person& person, const LinkFields& fields) {
  writer.begin_object();
  writer.member("person", person);
  writer.member("relationship_id", fields.relationship_id);
  writer.member("nature", fields.nature);
  writer.member("side", fields.side);
  writer.member("link_side", fields.link_side);
  writer.member("preferred", fields.preferred);
  writer.member("child_order", fields.child_order);
  writer.member("link_private", fields.link_private);
  writer.end_object();
}

LinkFields fields_of(const RelativeLink& link) {
  return LinkFields{link.relationship_id, link.nature,      link.side,        link.link_side,
                    link.preferred,       link.child_order, link.link_private};
}

// One person of the table, written from its rows as its record would be.
void write_table_person(json::Writer& writer, const TreePersonRows& rows, const TreePersonRows::Head& head,
                        const ReadySummaries& summaries) {
  auto count = rows.citation_counts.find(head.id);
  const PersonParts parts{head.id,
                          head.guid,
                          head.sex,
                          head.is_private,
                          rows_of(rows.names, head.id),
                          rows_of(rows.facts, head.id),
                          rows_of(rows.notes, head.id),
                          count == rows.citation_counts.end() ? 0 : count->second,
                          head.auto_reference};
  auto summary_of = [&summaries](std::int64_t id) { return summaries.of(id); };
  auto write_link = [&writer](const ReadySummary& person, const LinkFields& fields) {
    write_relative_link(writer, person, fields);
  };
  write_person_parts(writer, parts, [&] {
    writer.key("parents");
    writer.begin_array();
    for_each_table_parent(rows, head.id, summary_of, write_link);
    writer.end_array();
    writer.key("siblings");
    writer.begin_array();
    for_each_table_sibling(rows, head.id, summary_of,
                           [&writer](const ReadySummary& sibling) { writer.value(sibling); });
    writer.end_array();
    writer.key("spouses");
    writer.begin_array();
    for_each_table_spouse(rows, head.id, summary_of, write_link);
    writer.end_array();
    writer.key("children");
    writer.begin_array();
    for_each_table_child(rows, head.id, summary_of, write_link);
    writer.end_array();
  });
}

}  // namespace

void write_json(json::Writer& writer, const PersonDetailTable& table) {
  const TreePersonRows& rows = *table.rows_;
  const ReadySummaries summaries(rows);
  writer.begin_array();
  for (const TreePersonRows::Head& head : rows.heads) write_table_person(writer, rows, head, summaries);
  writer.end_array();
}

namespace {

// The fixed part of each record's text: its keys, punctuation, numbers,
// flags and short enumeration words, rounded up. Only the buffer's first
// size depends on them; the text is the same whatever they are.
constexpr std::size_t person_share = 260;
constexpr std::size_t name_share = 130;
constexpr std::size_t summary_share = 90;
constexpr std::size_t link_share = 110;
constexpr std::size_t note_share = 110;

std::size_t text_length(const std::optional<std::string>& text) { return text ? text->size() : 0; }
std::size_t text_length(const std::optional<std::string_view>& text) { return text ? text->size() : 0; }

std::size_t summary_hint(const PersonSummary& summary) {
  return summary_share + summary.display_name.size() + text_length(summary.birth) + text_length(summary.death);
}

}  // namespace

std::size_t json_size_hint(const PersonDetailTable& table) {
  const TreePersonRows& rows = *table.rows_;
  auto summary_of = [&rows](std::int64_t id) -> const std::optional<PersonSummary>& {
    return rows_of(rows.summaries, id);
  };
  std::size_t bytes = 2;
  auto add_link = [&bytes](const PersonSummary& person, const LinkFields& fields) {
    bytes += link_share + summary_hint(person) + text_length(fields.nature) + text_length(fields.side) +
             text_length(fields.link_side);
  };
  for (const TreePersonRows::Head& head : rows.heads) {
    bytes += person_share + head.guid.size() + text_length(head.auto_reference);
    for (const core::PersonName& name : rows_of(rows.names, head.id))
      bytes += name_share + text_length(name.given) + text_length(name.surname) + text_length(name.prefix) +
               text_length(name.suffix) + text_length(name.nickname);
    for (const FactView& fact : rows_of(rows.facts, head.id)) bytes += json_size_hint(fact);
    for (const Note& note : rows_of(rows.notes, head.id)) bytes += note_share + note.category.size() + note.text.size();
    for_each_table_parent(rows, head.id, summary_of, add_link);
    for_each_table_sibling(rows, head.id, summary_of,
                           [&bytes](const PersonSummary& sibling) { bytes += summary_hint(sibling); });
    for_each_table_spouse(rows, head.id, summary_of, add_link);
    for_each_table_child(rows, head.id, summary_of, add_link);
  }
  return bytes;
}

namespace {

// The summaries of `ids`, in their order.
std::expected<std::vector<PersonSummary>, StoreError> summaries_in_order(TreeDocument& doc,
                                                                         const std::vector<std::int64_t>& ids) {
  QVL_TRY(found, collect_rows<PersonSummary>(doc,
                                             "SELECT " + std::string(kSummaryColumns) +
                                                 " FROM person p WHERE p.id IN (SELECT value FROM json_each(?1))",
                                             {nlohmann::json(ids).dump()}, person_summary_from_row));
  std::unordered_map<std::int64_t, std::size_t> at;
  at.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) at.emplace(found[i].id, i);
  std::vector<PersonSummary> ordered;
  ordered.reserve(ids.size());
  for (std::int64_t id : ids)
    if (auto it = at.find(id); it != at.end()) ordered.push_back(std::move(found[it->second]));
  return ordered;
}

// A page of the whole list in family-name order, cut from the order kept
// for the persons and names as they are, or from one worked out and kept
// for them: every page sorts every person otherwise. The count the order
// is kept under and the order itself are read in one state of the tree.
std::expected<std::vector<std::int64_t>, StoreError> kept_family_order_page(TreeDocument& doc, FamilyOrderMemo& memo,
                                                                            std::int64_t offset, std::int64_t limit) {
  std::optional<NameOrderState> state;
  std::optional<Transaction> one_state;
  if (!may_take_back_changes(doc.handle())) {
    QVL_TRY(begun, Transaction::savepoint(doc, "family_order_page"));
    one_state.emplace(std::move(begun));
    QVL_TRY(now, name_order_state(doc));
    state = now;
  }
  std::optional<std::vector<std::int64_t>> page;
  if (state) page = memo.page(*state, offset, limit);
  if (!page) {
    QVL_TRY(ordered, family_ordered_ids(doc, "", {}));
    page = page_of(ordered, offset, limit);
    if (state) memo.keep(*state, std::move(ordered));
  }
  if (one_state) QVL_CHECK(one_state->commit());
  return std::move(*page);
}

}  // namespace

std::expected<std::vector<PersonSummary>, StoreError> list_person_summaries(
    TreeDocument& doc, std::string_view search, std::int64_t limit, std::int64_t offset, bool family_name_order,
    const std::optional<std::vector<std::int64_t>>& ids, FamilyOrderMemo* family_order_memo) {
  // Every "%" is dropped from the typed text; "_" and the escape character
  // are then matched as themselves, like every other typed search.
  std::string typed;
  for (char c : core::trim_white_space(search))
    if (c != '%') typed += c;
  const std::string pattern = tools::like_contains_pattern(typed);
  std::optional<std::string> id_filter;
  if (ids) id_filter = nlohmann::json(*ids).dump();

  // Without typed text or ids the page is a plain walk of the order's
  // index: a condition that holds for every row would still be tested on
  // each one skipped by the offset. The parameters stay in the text, as
  // constants, so the bindings are the same in every form.
  auto where = [&](std::string_view person) {
    std::string text = " WHERE ";
    text += typed.empty() ? "?1 IS NOT NULL" : tools::like_condition(std::string(person) + ".display_name", 1);
    text += ids ? " AND " + std::string(person) + ".id IN (SELECT value FROM json_each(?4))" : " AND ?4 IS NULL";
    return text;
  };

  const std::vector<SqlParam> params{pattern, limit, offset, id_filter};
  if (family_name_order) {
    const bool every_person = typed.empty() && !ids;
    if (every_person && family_order_memo != nullptr) {
      QVL_TRY(page, kept_family_order_page(doc, *family_order_memo, offset, limit));
      return summaries_in_order(doc, page);
    }
    QVL_TRY(ordered, every_person ? family_ordered_ids(doc, "", {}) : family_ordered_ids(doc, where("q"), params));
    return summaries_in_order(doc, page_of(ordered, offset, limit));
  }
  // The default order needs no name and runs on the display-name index.
  const std::string sql = "SELECT " + std::string(kSummaryColumns) + " FROM person p" + where("p") +
                          " ORDER BY p.display_name COLLATE NOCASE, p.id LIMIT ?2 OFFSET ?3";
  return collect_rows<PersonSummary>(doc, sql, params, person_summary_from_row);
}

void write_json(json::Writer& writer, const RelativeLink& link) {
  write_relative_link(writer, link.person, fields_of(link));
}

void write_json(json::Writer& writer, const PersonDetail& detail) {
  const PersonParts parts{detail.id,         detail.guid,           detail.sex,
                          detail.is_private, detail.names,          detail.facts,
                          detail.notes,      detail.citation_count, detail.auto_reference};
  write_person_parts(writer, parts, [&] {
    writer.member("parents", detail.parents);
    writer.member("siblings", detail.siblings);
    writer.member("spouses", detail.spouses);
    writer.member("children", detail.children);
  });
}

void write_json(json::Writer& writer, const AncestorNode& node) {
  writer.begin_object();
  writer.member("person", node.person);
  writer.member("spouses", node.spouses);
  writer.member("parents", node.parents);
  writer.member("parent_relationship_id", node.parent_relationship_id);
  writer.member("slot", node.slot);
  writer.end_object();
}

}  // namespace qvl::store
