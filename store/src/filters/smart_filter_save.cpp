// Saving and describing smart filters.
#include "qvl/store/filters/smart_filter_save.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <set>
#include <utility>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/fact_types.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/filters/filter_criteria.hpp"
#include "qvl/store/filters/filter_value_test.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "history/setting_step.hpp"

namespace qvl::store {

namespace {

using Labels = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The views point at string literals, so a label may outlive the call. An unknown key gives
// nothing, which lets callers show the raw key instead.
std::optional<std::string_view> label_in(Labels labels, std::string_view key) {
  for (const auto& [k, v] : labels)
    if (k == key) return v;
  return std::nullopt;
}

// Compared exactly on saving, so "lightblue" is refused where "lightBlue" passes.
constexpr std::array<std::string_view, 8> filter_colors = {"red",  "green",  "pink",      "purple",
                                                           "blue", "orange", "lightBlue", "yellow"};

// Sex, name and the "fact:" subjects are missing here because `subject_label` handles them before
// it looks in this table.
const Labels subject_labels = {
    {"anyFact", "Any Fact"},
    {"anyFactDate", "Any Fact Date"},
    {"anyFactPlaceDescription", "Any Fact Places / Descriptions"},
    {"anyFactPlace", "Any Fact Places"},
    {"anyFactDescription", "Any Fact Descriptions"},
    {"notes", "Any People / Fact Notes"},
    {"media", "Media"},
    {"mediaInfo", "Media Information"},
    {"mediaNotes", "Media Notes"},
    {"sourceInfo", "Source Information"},
    {"citationNotes", "Source Citation Notes"},
    {"spouseCount", "Spouse Count"},
    {"childType", "Child Relationship Types"},
    {"unionStatus", "Union Relationship Status"},
    {"unionType", "Union Relationship Types"},
};

// Holds the same words that `read_value_test` accepts. A condition added there needs a label here,
// or descriptions will show its raw word.
const Labels condition_labels = {
    {"equals", "equals"},
    {"notEquals", "does not equal"},
    {"before", "is before"},
    {"after", "is after"},
    {"blank", "is blank"},
    {"notBlank", "is not blank"},
    {"contains", "contains"},
    {"notContains", "does not contain"},
    {"exists", "exists"},
    {"notExists", "does not exist"},
    {"greaterThan", "greater than"},
    {"lessThan", "less than"},
};

// The keys of this and the next two tables are matched against the criterion's value as stored,
// with exact case and untrimmed.
const Labels child_type_labels = {
    {"birth", "Biological"}, {"adopted", "Adopted"}, {"step", "Step"},
    {"foster", "Foster"},    {"related", "Related"}, {"guardian", "Guardian"},
    {"sealed", "Sealed"},    {"private", "Private"}, {"unknown", "Unknown"},
};

const Labels union_type_labels = {
    {"spouse", "Spouse"},   {"partner", "Partner"}, {"friend", "Friend"},   {"single", "Single"},
    {"private", "Private"}, {"other", "Other"},     {"unknown", "Unknown"},
};

const Labels union_status_labels = {
    {"ongoing", "Ongoing"},   {"divorced", "Divorced"}, {"separated", "Separated"},
    {"annulled", "Annulled"}, {"deceased", "Deceased"}, {"none", "None"},
    {"private", "Private"},   {"other", "Other"},       {"unknown", "Unknown"},
};

std::string subject_label(TreeDocument& doc, const Criterion& c) {
  if (c.subject == "sex") return "Sex";
  if (c.subject == "name") return "Name";
  // Must come before the general fact branch, which would add a field name such as "date" to the
  // label.
  if (c.subject == "fact:SEX" || c.subject == "fact:NAME")
    return fact_type_label(doc, std::string_view(c.subject).substr(5));
  if (c.subject.starts_with("fact:")) {
    // A missing field reads as "date", matching `is_date_criterion`, and "any" reads as "any
    // data"; other fields appear as they are. The `substr(5)` below cuts off "fact:".
    std::string field = !c.field ? "date" : *c.field == "any" ? "any data" : *c.field;
    return fact_type_label(doc, std::string_view(c.subject).substr(5)) + " " + field;
  }
  if (auto label = label_in(subject_labels, c.subject)) return std::string(*label);
  return c.subject;
}

// An empty result tells `describe_criterion` to leave out the value and the space before it.
std::string value_text(const Criterion& c) {
  // These conditions take no value, so one left over in the criterion is not shown.
  if (c.condition == "blank" || c.condition == "notBlank" || c.condition == "exists" || c.condition == "notExists")
    return {};
  if (c.subject == "sex" || c.subject == "fact:SEX") {
    auto code = sex_code(c.value);
    if (!code) return c.value;
    // `sex_code` gives F, M or U, so the last case stands for U.
    return *code == "F" ? "Female" : *code == "M" ? "Male" : "Unknown";
  }
  const Labels* table = c.subject == "childType"     ? &child_type_labels
                        : c.subject == "unionType"   ? &union_type_labels
                        : c.subject == "unionStatus" ? &union_status_labels
                                                     : nullptr;
  if (table) {
    auto label = label_in(*table, c.value);
    return label ? std::string(*label) : c.value;
  }
  return std::string(core::trim_white_space(c.value));
}

}  // namespace

// Gives text in any case, so a description can still be built when its person is gone. A summary
// that cannot be had, for whatever reason, reads as deleted, and a name of white space alone as
// unnamed.
std::string person_label(TreeDocument& doc, std::int64_t person_id) {
  auto summary = get_person_summary(doc, person_id);
  if (!summary) return "(deleted person)";
  if (core::trim_white_space(summary->display_name).empty()) return "(unnamed)";
  return summary->display_name;
}

// The name in the document's own table wins over the built-in one. A query that fails or finds no
// row falls through to the built-in name, since a label has no way to report an error.
std::string fact_type_label(TreeDocument& doc, std::string_view tag) {
  if (tag == "SEX") return "Sex";
  if (tag == "NAME") return "Name";
  auto stmt = prepare_statement(doc, "SELECT name FROM fact_type WHERE tag = ?1");
  if (stmt && stmt->bind(tag)) {
    auto more = stmt->step();
    // Two checks in one: the step succeeded, and it produced a row.
    if (more && *more)
      if (auto name = stmt->row().get_text(0)) return std::move(*name);
  }
  return core::fact_type_name(tag);
}

// For example, an included "spouseCount" with "greaterThan" and the value 2 gives "In: Spouse
// Count greater than 2".
std::string describe_criterion(TreeDocument& doc, bool include, const Criterion& c) {
  std::string text = include ? "In" : "Out";
  text += ": ";
  text += subject_label(doc, c);
  text += ' ';
  auto condition = label_in(condition_labels, c.condition);
  text += condition ? std::string(*condition) : c.condition;
  std::string value = value_text(c);
  if (!value.empty()) {
    text += ' ';
    text += value;
  }
  return text;
}

// Text for display: the ancestor form names the person but not the generation limits or the
// preferred-parent and spouse choices, so different conditions can read the same.
std::string describe_condition(TreeDocument& doc, const FilterCondition& condition) {
  struct Visitor {
    TreeDocument& doc;
    std::string operator()(const PersonCondition& c) const {
      return std::string(c.include ? "Include" : "Exclude") + " " + person_label(doc, c.person_id);
    }
    std::string operator()(const AllCondition& c) const {
      return std::string(c.include ? "Include" : "Exclude") + " all persons";
    }
    std::string operator()(const AncestorsCondition& c) const {
      return "Ancestors of " + person_label(doc, c.person_id);
    }
    std::string operator()(const DescendantsCondition& c) const {
      return "Descendants of " + person_label(doc, c.person_id);
    }
    std::string operator()(const CriteriaCondition& c) const { return describe_criterion(doc, c.include, c.criterion); }
  };
  // The cast to the base variant lets `visit` work on the condition, which is a type derived from
  // it.
  return std::visit(Visitor{doc}, static_cast<const FilterCondition::variant&>(condition));
}

std::expected<void, StoreError> smart_filters_edit(TreeDocument& doc, std::string_view label,
                                                   const std::vector<SmartFilter>& filters, std::string_view text) {
  // An empty list is written as no value at all, not as the text of an empty list.
  return write_setting_step(doc, "smart_filters", label,
                            filters.empty() ? std::nullopt : std::optional<std::string_view>(text));
}

// Works on its own copy of the filters: names are trimmed, missing or repeated ids replaced and
// criteria tried out. The write comes after the loop, so one bad filter means that none of the
// list is saved.
std::expected<std::vector<SmartFilter>, StoreError> save_smart_filters(TreeDocument& doc,
                                                                       std::vector<SmartFilter> filters,
                                                                       std::string_view label) {
  std::int64_t largest = 0;
  // The whole list is scanned before any id is given out, so a new id cannot clash with that of a
  // filter further down. Ids 0, 7, 7 become 8, 7, 9.
  for (const auto& f : filters) largest = std::max(largest, f.id);
  // New ids follow the largest; past the largest 64-bit value there is none.
  auto after = [](std::int64_t id) -> std::optional<std::int64_t> {
    // Adding one to the largest value would overflow, which is undefined for signed integers.
    if (id == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    return std::max<std::int64_t>(id, 0) + 1;
  };
  std::optional<std::int64_t> next_id = after(largest);
  std::set<std::string> names;
  std::set<std::int64_t> ids;
  for (auto& filter : filters) {
    std::string name(core::trim_white_space(filter.name));
    if (name.empty()) return std::unexpected(StoreError::message("A smart filter needs a name."));
    // Names are compared trimmed and lowered, so " Cousins" and "cousins" clash; `insert` reports
    // false for the second one.
    if (!names.insert(core::to_lower(name)).second)
      return std::unexpected(StoreError::message(fmt::format("A smart filter with the name {} already exists.", name)));
    filter.name = std::move(name);
    if (filter.color && std::find(filter_colors.begin(), filter_colors.end(), *filter.color) == filter_colors.end())
      return std::unexpected(StoreError::message(fmt::format("Unknown filter color: {}", *filter.color)));
    // The first filter with a given id keeps it, and a later one with the same id gets a new one.
    if (filter.id < 1 || ids.contains(filter.id)) {
      // Running out of ids matters when a filter needs a new one; a list that already uses the
      // largest value still saves if its ids are sound.
      if (!next_id)
        return std::unexpected(StoreError::message(
            fmt::format("The smart filter {} cannot be saved: no filter id is left after {}.", filter.name, largest)));
      filter.id = *next_id;
      next_id = after(*next_id);
    }
    // New ids are recorded as well as given ones, so the check above covers both.
    ids.insert(filter.id);
    for (const auto& condition : filter.conditions)
      if (const auto* criteria = std::get_if<CriteriaCondition>(&condition)) {
        // A fresh slot for each criterion, so nothing is carried from one trial to the next.
        std::optional<TargetPersons> slot;
        // Engaged but empty: `all_person_ids` takes it for a list already read and would not load
        // the tree's persons.
        std::optional<PersonIdSet> no_candidates = PersonIdSet{};
        // Run for its error alone; the matches are dropped. A criterion that cannot be evaluated
        // stops the save.
        QVL_CHECK(evaluate_criterion(doc, slot, no_candidates, criteria->criterion));
      }
  }
  // Must follow the loop, so that the text holds the trimmed names and the new ids.
  std::string text = smart_filters_to_json(filters);
  std::string step_label(core::trim_white_space(label));
  // A blank label gets a default, so the step is not written with an empty one.
  if (step_label.empty()) step_label = "Edit Smart Filters";
  QVL_CHECK(smart_filters_edit(doc, step_label, filters, text));
  // Returned so that the caller sees the names and ids as saved, which may differ from those
  // passed in.
  return filters;
}

}  // namespace qvl::store
