// The JSON forms of the kept GEDCOM details: ExchangeExtras, the kept lines
// (Node), NestedUnknown and GMediaFile. The import stores them in settings and
// media links; the export reads them back (with the strict readers of
// exchange_records.hpp) to write the lines again. Objects
// list their members in ascending byte order of the names, so the same
// details always give the same text and stored texts can be compared.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "qvl/gedcom/document.hpp"

namespace qvl::migrate {

//! The kept details as a JSON value (members by name). The source template
//! and citation guidance texts are embedded as objects; a text that is not a
//! JSON object is left out.
nlohmann::json extras_to_json(const gedcom::ExchangeExtras& extras);

//! extras_to_json written as compact text; ill-formed UTF-8 is replaced.
std::string extras_to_json_text(const gedcom::ExchangeExtras& extras);

//! The lines as a JSON array of {children, level, tag, value, xref}.
nlohmann::json nodes_to_json(const std::vector<gedcom::Node>& nodes);

//! Any JSON value as compact text, ill-formed UTF-8 replaced.
std::string compact_json_text(const nlohmann::json& value);

}  // namespace qvl::migrate
