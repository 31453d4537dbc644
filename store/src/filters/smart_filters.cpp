// Reading and writing the smart-filter records, and loading the tree's list
// from its setting row. The readers are the JSON layer's declarative ones,
// so the object and array forms and every error text come from one engine.
#include "qvl/store/filters/smart_filters.hpp"

#include <fmt/format.h>

#include "qvl/store/schema/setting.hpp"
#include "qvl/store/filters/smart_filter_json.hpp"

namespace qvl::json {

using namespace qvl::store;

// Turns smart filters into JSON text and back, and loads a tree's saved list. Reading is driven by
// tables that name each member and say whether it is required or may fall back to a default, while
// writing is spelled out by hand in the write_json overloads and ConditionWriter. The two sides
// share nothing but the member names and kind texts, so a change to one has to be repeated in the
// other. load_smart_filters joins the parts: it fetches the setting text, passes it through
// smart_filters_from_json and turns a parse failure into a store error.
const Record<Criterion>& Describe<Criterion>::record() {
  // The static is built on the first call and then shared, so the returned reference stays valid
  // for later callers. The other tables here work the same way.
  static const Record<Criterion> r{"Criterion",
                                   {
                                       required<&Criterion::subject>("subject"),
                                       defaulted<&Criterion::field>("field"),
                                       required<&Criterion::condition>("condition"),
                                       defaulted<&Criterion::value>("value"),
                                       defaulted<&Criterion::match_all>("matchAll"),
                                       defaulted<&Criterion::alternate>("alternate"),
                                   }};
  return r;
}

// Both members are required, so a condition cannot leave out which person it means or whether that
// person is included.
const Record<PersonCondition>& Describe<PersonCondition>::record() {
  static const Record<PersonCondition> r{"PersonCondition",
                                         {
                                             required<&PersonCondition::include>("include"),
                                             required<&PersonCondition::person_id>("personId"),
                                         }};
  return r;
}

const Record<AllCondition>& Describe<AllCondition>::record() {
  static const Record<AllCondition> r{"AllCondition", {required<&AllCondition::include>("include")}};
  return r;
}

// There is no include member here, unlike the person, all and criteria conditions. Apart from the
// person, every setting may be left out of the text and keeps its default.
const Record<AncestorsCondition>& Describe<AncestorsCondition>::record() {
  static const Record<AncestorsCondition> r{
      "AncestorsCondition",
      {
          required<&AncestorsCondition::person_id>("personId"),
          defaulted<&AncestorsCondition::generations>("generations"),
          defaulted<&AncestorsCondition::preferred_parents>("preferredParents"),
          defaulted<&AncestorsCondition::preferred_spouses>("preferredSpouses"),
          defaulted<&AncestorsCondition::descendant_generations>("descendantGenerations"),
      }};
  return r;
}

const Record<DescendantsCondition>& Describe<DescendantsCondition>::record() {
  static const Record<DescendantsCondition> r{"DescendantsCondition",
                                              {required<&DescendantsCondition::person_id>("personId")}};
  return r;
}

const Record<CriteriaCondition>& Describe<CriteriaCondition>::record() {
  static const Record<CriteriaCondition> r{"CriteriaCondition",
                                           {
                                               required<&CriteriaCondition::include>("include"),
                                               required<&CriteriaCondition::criterion>("criterion"),
                                           }};
  return r;
}

// The first text of each entry has to equal the kind that ConditionWriter writes for the same
// type, or saved filters could not be read back. A new condition type needs an entry here and an
// overload there.
const Tagged<FilterCondition>& Describe<FilterCondition>::tagged() {
  static const Tagged<FilterCondition> t{
      "FilterCondition",
      {
          alternative<FilterCondition, PersonCondition>("person", "Person"),
          alternative<FilterCondition, AllCondition>("all", "All"),
          alternative<FilterCondition, AncestorsCondition>("ancestors", "Ancestors"),
          alternative<FilterCondition, DescendantsCondition>("descendants", "Descendants"),
          alternative<FilterCondition, CriteriaCondition>("criteria", "Criteria"),
      }};
  return t;
}

// Only the name must be present. A filter without an id, color or conditions is still accepted and
// takes the defaults for them.
const Record<SmartFilter>& Describe<SmartFilter>::record() {
  static const Record<SmartFilter> r{"SmartFilter",
                                     {
                                         defaulted<&SmartFilter::id>("id"),
                                         required<&SmartFilter::name>("name"),
                                         defaulted<&SmartFilter::color>("color"),
                                         defaulted<&SmartFilter::conditions>("conditions"),
                                     }};
  return r;
}

}  // namespace qvl::json

namespace qvl::store {

namespace {

// Visitor that writes the members of whichever condition the variant holds, starting with its
// kind. It does not open or close the object; write_json for FilterCondition does that around the
// visit.
struct ConditionWriter {
  // Held by reference, so the const call operators can still write, and the writer must outlive
  // the visitor.
  json::Writer& w;

  void operator()(const PersonCondition& c) const {
    w.member("kind", "person");
    w.member("include", c.include);
    w.member("personId", c.person_id);
  }
  void operator()(const AllCondition& c) const {
    w.member("kind", "all");
    w.member("include", c.include);
  }
  void operator()(const AncestorsCondition& c) const {
    w.member("kind", "ancestors");
    w.member("personId", c.person_id);
    // The cast fixes the integer type handed to the writer, whatever the width of the field.
    w.member("generations", static_cast<std::uint64_t>(c.generations));
    w.member("preferredParents", c.preferred_parents);
    w.member("preferredSpouses", c.preferred_spouses);
    // The key is written in both cases, with null standing for an empty count, so the member is
    // present in the text of every ancestors condition.
    w.key("descendantGenerations");
    if (c.descendant_generations)
      w.value(static_cast<std::uint64_t>(*c.descendant_generations));
    else
      w.null();
  }
  void operator()(const DescendantsCondition& c) const {
    w.member("kind", "descendants");
    w.member("personId", c.person_id);
  }
  void operator()(const CriteriaCondition& c) const {
    w.member("kind", "criteria");
    w.member("include", c.include);
    // The criterion is nested under its own key instead of being spread into the condition, which
    // is the shape the CriteriaCondition table expects.
    w.member("criterion", c.criterion);
  }
};

}  // namespace

// Passes on all six members, including the ones the reader could default, so the writer does not
// have to know what those defaults are.
void write_json(json::Writer& w, const Criterion& criterion) {
  w.begin_object();
  w.member("subject", criterion.subject);
  w.member("field", criterion.field);
  w.member("condition", criterion.condition);
  w.member("value", criterion.value);
  w.member("matchAll", criterion.match_all);
  w.member("alternate", criterion.alternate);
  w.end_object();
}

void write_json(json::Writer& w, const FilterCondition& condition) {
  w.begin_object();
  // The cast hands std::visit the std::variant base itself, because older standard libraries do
  // not accept a type that merely derives from it.
  std::visit(ConditionWriter{w}, static_cast<const FilterCondition::variant&>(condition));
  w.end_object();
}

void write_json(json::Writer& w, const SmartFilter& filter) {
  w.begin_object();
  w.member("id", filter.id);
  w.member("name", filter.name);
  w.member("color", filter.color);
  w.member("conditions", filter.conditions);
  w.end_object();
}

// Evaluations and marks have no reader table above, so these member names have no counterpart here
// to keep in step.
void write_json(json::Writer& w, const FilterEvaluation& evaluation) {
  w.begin_object();
  w.member("ids", evaluation.ids);
  w.member("descriptions", evaluation.descriptions);
  w.end_object();
}

void write_json(json::Writer& w, const SmartFilterMark& mark) {
  w.begin_object();
  w.member("id", mark.id);
  w.member("colors", mark.colors);
  w.end_object();
}

// The result is the whole list or an error text; filters read before a bad one are not handed
// back.
std::expected<std::vector<SmartFilter>, std::string> smart_filters_from_json(std::string_view text) {
  return json::read_text<std::vector<SmartFilter>>(text);
}

std::string smart_filters_to_json(const std::vector<SmartFilter>& filters) {
  json::Writer w;
  w.value(filters);
  return w.take();
}

std::string filter_condition_to_json(const FilterCondition& condition) {
  json::Writer w;
  write_json(w, condition);
  return w.take();
}

// A failed query passes its own error on, a setting without a value gives an empty list, and text
// that does not parse is an error. Damaged text is therefore never mistaken for a tree without
// filters.
std::expected<std::vector<SmartFilter>, StoreError> load_smart_filters(TreeDocument& doc) {
  auto stored = query_setting_value(doc, "smart_filters");
  if (!stored) return std::unexpected(std::move(stored.error()));
  // Two layers are unwrapped here: the first star opens the expected, and the test asks whether
  // the optional inside it holds a value. Only after that may the text be reached with two stars.
  if (!*stored) return std::vector<SmartFilter>{};
  auto filters = smart_filters_from_json(**stored);
  if (!filters)
    return std::unexpected(StoreError::message(fmt::format("Saved filters are unreadable: {}", filters.error())));
  return std::move(*filters);
}

}  // namespace qvl::store
