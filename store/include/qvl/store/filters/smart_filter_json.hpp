// The JSON descriptions and writers of the smart-filter records, for code
// that reads or writes them inside larger JSON (command arguments and
// answers). Kept apart from smart_filters.hpp so that users of the plain
// records do not pull in the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/filters/filter_evaluation.hpp"
#include "qvl/store/filters/smart_filters.hpp"

namespace qvl::store {

//! Writes the criterion as an object with its six members.
void write_json(json::Writer& w, const Criterion& criterion);
//! Writes the condition as an object, "kind" first.
void write_json(json::Writer& w, const FilterCondition& condition);
//! Writes the filter as an object with its four members.
void write_json(json::Writer& w, const SmartFilter& filter);
//! Writes {ids, descriptions}.
void write_json(json::Writer& w, const FilterEvaluation& evaluation);
//! Writes {id, colors}.
void write_json(json::Writer& w, const SmartFilterMark& mark);

}  // namespace qvl::store

namespace qvl::json {

template <>
struct Describe<store::Criterion> {
  static const Record<store::Criterion>& record();
};
template <>
struct Describe<store::PersonCondition> {
  static const Record<store::PersonCondition>& record();
};
template <>
struct Describe<store::AllCondition> {
  static const Record<store::AllCondition>& record();
};
template <>
struct Describe<store::AncestorsCondition> {
  static const Record<store::AncestorsCondition>& record();
};
template <>
struct Describe<store::DescendantsCondition> {
  static const Record<store::DescendantsCondition>& record();
};
template <>
struct Describe<store::CriteriaCondition> {
  static const Record<store::CriteriaCondition>& record();
};
template <>
struct Describe<store::FilterCondition> {
  static const Tagged<store::FilterCondition>& tagged();
};
template <>
struct Describe<store::SmartFilter> {
  static const Record<store::SmartFilter>& record();
};

}  // namespace qvl::json
