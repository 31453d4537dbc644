// The JSON form of a copied citation. The copy travels to the front end as
// a value whose objects are written with their members in byte order (the
// clipboard, its extra and the extra's guidance alike), and comes back as
// the paste's argument, read in object or array form. Kept apart from
// templated_citations.hpp so that users of the plain record do not pull in
// the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/json/value.hpp"
#include "qvl/store/sources/templates/templated_citations.hpp"

namespace qvl::store::templates {

//! The clipboard as a JSON value: its ten members, the extra and its
//! guidance as nested objects, absent texts and guidance as null.
json::Value citation_clipboard_value(const CitationClipboard& clipboard);

}  // namespace qvl::store::templates

namespace qvl::json {

//! `master_source_id`, `include_comment`, `template_values` and `extra`
//! required; `certainty` defaulted to 0 and `template_generated` to none;
//! the other texts optional. The array form takes 8 to 10 elements.
template <>
struct Describe<store::templates::CitationClipboard> {
  static const Record<store::templates::CitationClipboard>& record();
};

}  // namespace qvl::json
