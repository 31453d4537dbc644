// The family group sheet. The person detail supplies parents, siblings,
// spouse links, facts and notes; the couples are read here, so that their
// status, marriage and children (private links included) come from the
// relationship itself.
#include "qvl/store/tools/family_group.hpp"

#include <algorithm>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

namespace {

[[nodiscard]] std::expected<SpouseFamily, StoreError> spouse_family(TreeDocument& doc, const RelativeLink& link) {
  QVL_TRY(couple, get_relationship_row(doc, link.relationship_id));
  SpouseFamily family;
  family.spouse = link.person;
  family.relationship_id = couple.id;
  family.status = couple.status;
  QVL_TRY(facts, facts_of_target(doc, {core::TargetKind::Relationship, couple.id}));
  auto marriage = std::find_if(facts.begin(), facts.end(),
                               [](const FactView& fact) { return fact.tag == "MARR" && fact.date.has_value(); });
  // The date as stored, like the person's own birth and death beside it:
  // the display text of its value leaves out a Julian calendar, the months
  // of the Hebrew and French republican ones and an interpretation text.
  if (marriage != facts.end()) family.marriage = marriage->date_raw;
  QVL_TRY(links, child_links_of_relationship(doc, couple.id, true));
  for (const ChildLinkEntry& child : links) {
    auto summary = get_person_summary(doc, child.child_id);
    if (summary) family.children.push_back(std::move(*summary));
  }
  return family;
}

}  // namespace

std::expected<FamilyGroup, StoreError> family_group_sheet(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(detail, load_person_detail(doc, person_id, true));
  FamilyGroup sheet;
  for (const RelativeLink& link : detail.spouses) {
    QVL_TRY(family, spouse_family(doc, link));
    sheet.spouses.push_back(std::move(family));
  }
  QVL_TRY(person, get_person_summary(doc, person_id));
  sheet.person = std::move(person);
  sheet.parents = std::move(detail.parents);
  sheet.siblings = std::move(detail.siblings);
  sheet.facts = std::move(detail.facts);
  sheet.notes = std::move(detail.notes);
  return sheet;
}

void write_json(json::Writer& writer, const SpouseFamily& family) {
  writer.begin_object();
  writer.member("spouse", family.spouse);
  writer.member("relationship_id", family.relationship_id);
  writer.member("status", family.status);
  writer.member("marriage", family.marriage);
  writer.member("children", family.children);
  writer.end_object();
}

void write_json(json::Writer& writer, const FamilyGroup& sheet) {
  writer.begin_object();
  writer.member("person", sheet.person);
  writer.member("parents", sheet.parents);
  writer.member("siblings", sheet.siblings);
  writer.member("spouses", sheet.spouses);
  writer.member("facts", sheet.facts);
  writer.member("notes", sheet.notes);
  writer.end_object();
}

}  // namespace qvl::store::tools
