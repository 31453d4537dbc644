// The JSON forms of the kept GEDCOM details: ExchangeExtras, the kept lines
// (Node), NestedUnknown and GMediaFile. The import stores them in settings and
// media links; the export reads them back to write the lines again. Objects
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

//! Reads kept details back from their stored text; missing members keep
//! their defaults. The error is the JSON reader's message when the text does
//! not parse or is not an object.
std::expected<gedcom::ExchangeExtras, std::string> extras_from_json_text(std::string_view text);

//! The lines as a JSON array of {children, level, tag, value, xref}.
nlohmann::json nodes_to_json(const std::vector<gedcom::Node>& nodes);

//! The lines of a JSON array written by nodes_to_json; nothing when the
//! value does not have that form.
std::optional<std::vector<gedcom::Node>> nodes_from_json(const nlohmann::json& value);

//! A media file as compact JSON text {file, format, medium, title}.
std::string media_file_to_json_text(const gedcom::GMediaFile& file);

//! A media file read back from media_file_to_json_text; nothing when the
//! text is not such an object.
std::optional<gedcom::GMediaFile> media_file_from_json_text(std::string_view text);

//! Any JSON value as compact text, ill-formed UTF-8 replaced.
std::string compact_json_text(const nlohmann::json& value);

}  // namespace qvl::migrate
