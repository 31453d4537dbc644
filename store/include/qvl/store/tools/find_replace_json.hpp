// The JSON descriptions of the find-and-replace request records, for the
// commands that read them from the front end: the request, the kind of
// text, and the key of one chosen hit. Kept apart from find_replace.hpp so
// that users of the plain records do not pull in the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/tools/find_replace.hpp"

namespace qvl::json {

//! "given", "surname", "place", "description", "note", "source_title".
template <>
struct Describe<store::tools::ReplaceField> {
  static const Enumeration<store::tools::ReplaceField>& enumeration();
};

//! {find, replace = "", match_case = false, whole_word = false, fields}.
template <>
struct Describe<store::tools::FindReplace> {
  static const Record<store::tools::FindReplace>& record();
};

//! {field, id}, both required.
template <>
struct Describe<store::tools::ReplaceKey> {
  static const Record<store::tools::ReplaceKey>& record();
};

}  // namespace qvl::json
