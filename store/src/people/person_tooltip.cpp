// The person tooltip.
#include "qvl/store/people/person_tooltip.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/facts/first_fact.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/families/spouse_order.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// Collects what the tooltip of one person shows and writes it as JSON. person_tooltip_info reads
// the summary, then the BIRT and DEAT facts through person_fact_date_place, then the spouse list,
// and the first read that fails ends it with that error. Data that is merely absent or blank is no
// error and travels as nullopt.
std::optional<std::string> unless_blank(std::optional<std::string> text) {
  // The trimming serves only the test: " 1850 " comes back with its spaces, while "   " becomes
  // nullopt.
  if (text && core::trim_white_space(*text).empty()) return std::nullopt;
  return text;
}

}  // namespace

std::expected<std::pair<std::optional<std::string>, std::optional<std::string>>, StoreError> person_fact_date_place(
    TreeDocument& doc, std::int64_t person_id, std::string_view tag) {
  QVL_TRY(fact, first_fact(doc, {core::TargetKind::Person, person_id}, tag));
  std::pair<std::optional<std::string>, std::optional<std::string>> out;
  // A person without such a fact gives two nullopts, so the caller needs no case of its own for
  // it.
  if (!fact) return out;
  if (fact->place_id) {
    QVL_TRY(place, place_name(doc, *fact->place_id));
    out.second = unless_blank(std::move(place));
  }
  out.first = unless_blank(std::move(fact->date_text));
  return out;
}

std::expected<PersonTooltip, StoreError> person_tooltip_info(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(summary, get_person_summary(doc, person_id));
  QVL_TRY(birth, person_fact_date_place(doc, person_id, "BIRT"));
  QVL_TRY(death, person_fact_date_place(doc, person_id, "DEAT"));
  QVL_TRY(spouses, spouse_order_list(doc, person_id));
  PersonTooltip tooltip;
  tooltip.name = std::move(summary.display_name);
  tooltip.birth_date = std::move(birth.first);
  tooltip.birth_place = std::move(birth.second);
  // Only the first entry of the list is shown, so its order decides which marriage appears. The
  // check must come before front(), which is undefined on an empty list.
  if (!spouses.empty()) {
    tooltip.marriage_date = std::move(spouses.front().marriage_date);
    tooltip.marriage_place = std::move(spouses.front().marriage_place);
    tooltip.spouse = std::move(spouses.front().name);
  }
  tooltip.death_date = std::move(death.first);
  tooltip.death_place = std::move(death.second);
  return tooltip;
}

void write_json(json::Writer& writer, const PersonTooltip& tooltip) {
  writer.begin_object();
  writer.member("name", tooltip.name);
  writer.member("birth_date", tooltip.birth_date);
  writer.member("birth_place", tooltip.birth_place);
  writer.member("marriage_date", tooltip.marriage_date);
  writer.member("marriage_place", tooltip.marriage_place);
  writer.member("spouse", tooltip.spouse);
  writer.member("death_date", tooltip.death_date);
  writer.member("death_place", tooltip.death_place);
  writer.end_object();
}

}  // namespace qvl::store
