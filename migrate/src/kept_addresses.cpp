// The kept addresses of facts. Only the kept details that name an ADDR line
// or belong to an ADDR fact are read and parsed: every imported fact has
// kept details, and most hold nothing.
#include "qvl/migrate/kept_addresses.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qvl/base/expected_try.hpp"
#include "qvl/gedcom/node.hpp"
#include "qvl/migrate/exchange_records.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/tools/report_snapshot.hpp"

namespace qvl::migrate {

namespace {

// "gedcom-extra:fact:" is 18 bytes, so the fact id starts at the 19th;
// ';' follows ':' and closes the range.
constexpr std::string_view kept_address_sql =
    "SELECT f.id, s.value FROM setting s JOIN fact f ON f.id = CAST(substr(s.name, 19) AS INTEGER) "
    "WHERE s.name >= 'gedcom-extra:fact:' AND s.name < 'gedcom-extra:fact;' "
    "AND (instr(s.value, '\"ADDR\"') > 0 OR f.tag = 'ADDR')";

constexpr std::array<std::string_view, 7> address_part_tags = {"ADR1", "ADR2", "ADR3", "CITY", "STAE", "POST", "CTRY"};

// Adds each text that is not blank and not already within the parts.
void add_new_part(std::vector<std::string>& parts, std::string_view known, std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (known.find(text) != std::string_view::npos) return;
  for (const std::string& part : parts)
    if (part.find(text) != std::string::npos) return;
  parts.emplace_back(text);
}

// The address parts below `lines` (an ADDR line's children, or an ADDR
// fact's kept lines), in the standard's order, after those in `parts`.
void add_address_parts(std::vector<std::string>& parts, std::string_view known,
                       const std::vector<gedcom::Node>& lines) {
  for (std::string_view tag : address_part_tags)
    for (const gedcom::Node& line : lines)
      if (line.tag == tag) {
        if (auto text = gedcom::node_value_text(line)) add_new_part(parts, known, *text);
        break;
      }
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

// The address the fact's kept lines hold, without what its description
// says already; empty when they hold none.
std::string kept_address_of(std::string_view tag, std::string_view description, const gedcom::ExchangeExtras& extras) {
  std::vector<std::string> parts;
  if (tag == "ADDR") {
    add_address_parts(parts, description, extras.unknown);
    return joined(parts);
  }
  for (const gedcom::Node& line : extras.unknown) {
    if (line.tag != "ADDR") continue;
    if (auto text = gedcom::node_value_text(line)) {
      std::string_view rest = *text;
      while (!rest.empty()) {
        const auto end = rest.find('\n');
        add_new_part(parts, description, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
    }
    add_address_parts(parts, description, line.children);
    break;
  }
  return joined(parts);
}

}  // namespace

std::expected<KeptAddresses, std::string> read_kept_addresses(store::TreeDocument& doc) {
  KeptAddresses details;
  auto read = store::for_each_row(doc, kept_address_sql, {},
                                  [&](const store::Row& row) -> std::expected<void, store::StoreError> {
                                    QVL_TRY(id, row.get_i64(0));
                                    QVL_TRY(value, row.get_optional_text(1));
                                    if (!value) return {};
                                    if (auto extras = parse_exchange_extras_json(*value))
                                      details.emplace(id, std::move(*extras));
                                    return {};
                                  });
  if (!read) return std::unexpected(store::format_store_error(read.error()));
  return details;
}

void add_kept_addresses(store::tools::ReportSnapshot& snapshot, const KeptAddresses& addresses) {
  if (addresses.empty()) return;
  auto add = [&](store::FactView& fact) {
    auto kept = addresses.find(fact.id);
    if (kept == addresses.end()) return;
    const std::string description = fact.description.value_or("");
    const std::string address = kept_address_of(fact.tag, description, kept->second);
    if (address.empty()) return;
    const bool blank = description.find_first_not_of(" \t\r\n") == std::string::npos;
    fact.description = blank ? address : description + (fact.tag == "ADDR" ? ", " : " — ") + address;
  };
  snapshot.people.edit_facts(add);
  for (store::tools::SnapshotCouple& couple : snapshot.couples)
    for (store::FactView& fact : couple.facts) add(fact);
}

}  // namespace qvl::migrate
