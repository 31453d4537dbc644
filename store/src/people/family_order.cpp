// The family-name order, read in passes over the ids and the names and
// sorted by folded keys.
#include "people/family_order.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/people/surname_particles.hpp"

namespace qvl::store {
namespace {

// A person of the list and its sort key, once the name it sorts by is read.
// Without a family name from that name, the key waits for the display name.
struct Listed {
  std::int64_t id = 0;
  std::optional<std::int64_t> name_id;
  std::int64_t preferred = 0;
  std::string key;          //!< the whole key, or the folded given name alone
  bool has_family = false;  //!< whether `key` is the whole key
};

// NOCASE folds the ASCII capitals alone and then compares bytes, a text
// before the longer ones it begins. Folded and joined by a NUL, which
// sorts before every other byte, the two keys compare in one comparison of
// bytes the way NOCASE compares the first and then the second (names hold
// no NUL).
void append_folded(std::string& key, std::string_view text) {
  for (char c : text) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}

void take_name(Listed& person, std::string_view family, std::string_view given) {
  person.key.clear();
  person.has_family = !family.empty();
  if (person.has_family) {
    append_folded(person.key, family);
    person.key.push_back('\0');
  }
  append_folded(person.key, given);
}

void take_display_name(Listed& person, std::string_view display_name) {
  std::string key;
  key.reserve(display_name.size() + 1 + person.key.size());
  append_folded(key, display_name);
  key.push_back('\0');
  key += person.key;
  person.key = std::move(key);
  person.has_family = true;
}

// A key and its first eight bytes as a number, which decides most
// comparisons without reading the texts: bytes past the end count as 0,
// below every byte of a longer key, so the numbers order as the keys do.
struct Keyed {
  std::uint64_t head = 0;
  std::string key;
  std::int64_t id = 0;
};

std::uint64_t head_of(std::string_view key) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) head = (head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return head;
}

bool sorts_before(const Keyed& a, const Keyed& b) {
  if (a.head != b.head) return a.head < b.head;
  if (int order = a.key.compare(b.key); order != 0) return order < 0;
  return a.id < b.id;
}

}  // namespace

std::expected<std::vector<std::int64_t>, StoreError> family_ordered_ids(TreeDocument& doc, std::string_view where,
                                                                        Params params) {
  // The persons' ids, then their names, then the display names of those
  // whose name gives no family name. Finding each person's names through
  // the name index costs a search of it per person, several times one pass
  // over every name, so the whole list reads every name; a narrower list
  // reads the names of the persons it keeps. The ids alone come from an
  // index, not from the wide person rows. The passes read one state of the
  // tree, as one statement would.
  QVL_TRY(snapshot, Transaction::savepoint(doc, "family_order"));
  // A surname sorts under the part after its particle ("de Medici" under
  // Medici); the few names with one are found in their kept details.
  QVL_TRY(particles, kept_surname_particles(doc));
  std::vector<std::int64_t> person_ids;
  QVL_CHECK(for_each_row(doc, "SELECT q.id FROM person q" + std::string(where), params,
                         [&](const Row& row) -> std::expected<void, StoreError> {
                           QVL_TRY(id, row.get_i64(0));
                           person_ids.push_back(id);
                           return {};
                         }));
  std::ranges::sort(person_ids);
  std::vector<Listed> listed;
  listed.reserve(person_ids.size());
  for (std::int64_t id : person_ids) listed.push_back(Listed{id, std::nullopt, 0, {}, false});
  person_ids = {};
  const std::string names_sql =
      "SELECT n.person_id, n.id, n.preferred, n.surname, n.given FROM " +
      (where.empty() ? std::string("person_name n")
                     : "person q JOIN person_name n ON n.person_id = q.id" + std::string(where));
  std::size_t next = 0;  // names mostly come in their persons' order
  QVL_CHECK(for_each_row(doc, names_sql, params, [&](const Row& row) -> std::expected<void, StoreError> {
    QVL_TRY(person_id, row.get_i64(0));
    QVL_TRY(name_id, row.get_i64(1));
    QVL_TRY(preferred, row.get_i64(2));
    auto at = next < listed.size() && listed[next].id == person_id
                  ? listed.begin() + static_cast<std::ptrdiff_t>(next)
                  : std::ranges::lower_bound(listed, person_id, {}, &Listed::id);
    if (at == listed.end() || at->id != person_id) return {};
    next = static_cast<std::size_t>(at - listed.begin()) + 1;
    // The preferred name first (the higher mark), then the lower id.
    if (at->name_id && (at->preferred != preferred ? at->preferred > preferred : *at->name_id < name_id)) return {};
    QVL_TRY(surname, row.get_optional_text_view(3));
    QVL_TRY(given, row.get_optional_text_view(4));
    at->name_id = name_id;
    at->preferred = preferred;
    const auto particle = particles.find(name_id);
    take_name(*at, surname ? core::surname_proper(*surname, particle != particles.end() ? particle->second : "") : "",
              given.value_or(""));
    return {};
  }));

  std::vector<std::int64_t> unnamed;
  for (const Listed& person : listed)
    if (!person.has_family) unnamed.push_back(person.id);
  if (!unnamed.empty()) {
    const std::string unnamed_ids = nlohmann::json(unnamed).dump();
    QVL_CHECK(for_each_row(doc, "SELECT id, display_name FROM person WHERE id IN (SELECT value FROM json_each(?1))",
                           {unnamed_ids}, [&](const Row& row) -> std::expected<void, StoreError> {
                             QVL_TRY(id, row.get_i64(0));
                             QVL_TRY(display_name, row.get_text_view(1));
                             auto at = std::ranges::lower_bound(listed, id, {}, &Listed::id);
                             if (at != listed.end() && at->id == id) take_display_name(*at, display_name);
                             return {};
                           }));
  }

  QVL_CHECK(snapshot.commit());

  std::vector<Keyed> keyed;
  keyed.reserve(listed.size());
  for (Listed& person : listed) {
    const std::uint64_t head = head_of(person.key);
    keyed.push_back(Keyed{head, std::move(person.key), person.id});
  }
  listed = {};
  std::ranges::sort(keyed, sorts_before);
  std::vector<std::int64_t> ids;
  ids.reserve(keyed.size());
  for (const Keyed& person : keyed) ids.push_back(person.id);
  return ids;
}

}  // namespace qvl::store
