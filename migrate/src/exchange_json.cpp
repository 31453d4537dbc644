// JSON forms of the kept GEDCOM details. nlohmann objects keep their members
// sorted by name, which is exactly the stored form.
#include "qvl/migrate/exchange_json.hpp"

#include <nlohmann/json.hpp>

namespace qvl::migrate {
namespace {

using Json = nlohmann::json;

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Parsing runs with exceptions off, so malformed text gives a discarded value, which is no object.
// Valid JSON of another type, such as "[1]", ends as null in the same way.
Json object_text(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  Json parsed = Json::parse(*text, nullptr, false);
  return parsed.is_object() ? parsed : Json(nullptr);
}

Json node_to_json(const gedcom::Node& node) {
  Json out = Json::object();
  out["level"] = node.level;
  out["xref"] = optional_text(node.xref);
  out["tag"] = node.tag;
  out["value"] = optional_text(node.value);
  out["children"] = nodes_to_json(node.children);
  return out;
}

// Calls itself for the inner entries, so the JSON nests as deeply as the model. `identity` is left
// out when absent, whereas an absent `value` is written as null.
Json nested_to_json(const gedcom::NestedUnknown& nested) {
  Json out = Json::object();
  if (nested.identity) out["identity"] = *nested.identity;
  out["tag"] = nested.tag;
  out["occurrence"] = nested.occurrence;
  out["value"] = optional_text(nested.value);
  out["children"] = nodes_to_json(nested.children);
  Json list = Json::array();
  for (const auto& inner : nested.nested) list.push_back(nested_to_json(inner));
  out["nested"] = std::move(list);
  return out;
}

}  // namespace

// The indent of -1 puts everything on one line, and non-ASCII characters stay as they are rather
// than becoming escapes. Ill-formed UTF-8 is replaced; with the library's default handler dump
// would throw on it.
std::string compact_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

nlohmann::json nodes_to_json(const std::vector<gedcom::Node>& nodes) {
  Json out = Json::array();
  for (const auto& node : nodes) out.push_back(node_to_json(node));
  return out;
}

// The order of the assignments has no effect on the text, because the object sorts its members.
// The key names do matter: they are the stored form, and "template" differs from its field name
// `source_template`.
nlohmann::json extras_to_json(const gedcom::ExchangeExtras& extras) {
  Json out = Json::object();
  Json links = Json::array();
  for (const auto& link : extras.web_links) links.push_back(Json{{"title", link.title}, {"url", link.url}});
  out["web_links"] = std::move(links);
  out["record_note"] = optional_text(extras.record_note);
  out["note_private"] = extras.note_private;
  // The one member left out, rather than null, when absent.
  if (extras.description_private) out["description_private"] = *extras.description_private;
  // This must also work for extras that were never given citing details, since extras_to_json_text
  // passes a default-made value through here.
  const gedcom::CitingDetails& citing = extras.citing.get();
  out["citation_guidance"] = object_text(citing.citation_guidance);
  out["web_address"] = optional_text(citing.web_address);
  out["include_web"] = citing.include_web;
  out["include_comment"] = citing.include_comment ? Json(*citing.include_comment) : Json(nullptr);
  out["reference_note"] = optional_text(citing.reference_note);
  out["full_reference"] = optional_text(citing.full_reference);
  out["short_reference"] = optional_text(citing.short_reference);
  out["template"] = object_text(citing.source_template);
  Json values = Json::object();
  for (const auto& [key, value] : citing.template_values) values[key] = value;
  out["template_values"] = std::move(values);
  out["native_template_data"] = optional_text(citing.native_template_data);
  out["unknown"] = nodes_to_json(extras.unknown);
  Json nested = Json::array();
  for (const auto& entry : extras.nested_unknown) nested.push_back(nested_to_json(entry));
  out["nested_unknown"] = std::move(nested);
  return out;
}

std::string extras_to_json_text(const gedcom::ExchangeExtras& extras) {
  // Most records of a file have no kept details; their one text is made once.
  static const gedcom::ExchangeExtras none;
  // Built on the first call, after `none`, which it reads. A change to extras_to_json reaches this
  // shared text by itself, as it is made by the same function.
  static const std::string none_text = compact_json_text(extras_to_json(none));
  if (extras == none) return none_text;
  return compact_json_text(extras_to_json(extras));
}

}  // namespace qvl::migrate
