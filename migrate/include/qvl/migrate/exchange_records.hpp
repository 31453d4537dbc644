// The strict readers and the declaration-order text writers of the kept
// GEDCOM details: ExchangeExtras with its web links, the kept lines (Node),
// NestedUnknown, GMediaFile and the submitter record. The readers accept the
// object form (members in any order, unknown ones skipped, a member given
// twice refused) and the array form (members by position), and refuse
// anything after the value but white space; their errors are the JSON
// reader's texts with the line and column where reading stopped. The value
// builders with sorted members are in exchange_json.hpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/writer.hpp"
#include "qvl/json/value.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::migrate {

//! Reads a whole stored extras text. Fails with the reader's text: "struct
//! ExchangeExtras" or "struct GWebLink" expected, a member given twice, a
//! value of the wrong type (null for a list, a flag or the value map
//! included), a missing web-link `title` or `url`, too short or too long an
//! array form, or the guidance and template readers' own errors.
[[nodiscard]] json::Result<gedcom::ExchangeExtras> parse_exchange_extras_json(std::string_view text);

//! The extras as compact text, members in declaration order; absent
//! optional members as null except `description_private`, which is left
//! out. The in-memory position lists are never written.
std::string serialize_exchange_extras(const gedcom::ExchangeExtras& extras);

//! Appends one web link as {"title":…,"url":…}.
void serialize_web_link(json::Writer& writer, const gedcom::GWebLink& link);

//! Appends one kept line as {"level","xref","tag","value","children"}.
void serialize_node(json::Writer& writer, const gedcom::Node& node);

//! Appends one entry as {"identity" (only when present),"tag","occurrence",
//! "value","children","nested"}.
void serialize_nested_unknown(json::Writer& writer, const gedcom::NestedUnknown& entry);

//! A media file as compact text {"file","format","medium","title"}.
std::string serialize_gmedia_file(const gedcom::GMediaFile& file);

//! Reads a whole stored list of kept lines (an array of Node records).
[[nodiscard]] json::Result<std::vector<gedcom::Node>> parse_node_list_json(std::string_view text);

//! Reads a whole stored list of NestedUnknown records.
[[nodiscard]] json::Result<std::vector<gedcom::NestedUnknown>> parse_nested_unknown_list_json(std::string_view text);

//! Reads a whole stored media file; `file` is required.
[[nodiscard]] json::Result<gedcom::GMediaFile> parse_gmedia_file_json(std::string_view text);

//! Reads the submitter record of "ui:user.info"; every member is optional
//! text (null refused).
[[nodiscard]] json::Result<gedcom::Submitter> parse_submitter_json(std::string_view text);

}  // namespace qvl::migrate
