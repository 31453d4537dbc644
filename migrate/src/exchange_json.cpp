// JSON forms of the kept GEDCOM details. nlohmann objects keep their members
// sorted by name, which is exactly the stored form.
#include "qvl/migrate/exchange_json.hpp"

#include <nlohmann/json.hpp>

namespace qvl::migrate {
namespace {

using nlohmann::json;

json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

json object_text(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  json parsed = json::parse(*text, nullptr, false);
  return parsed.is_object() ? parsed : json(nullptr);
}

json node_to_json(const gedcom::Node& node) {
  json out = json::object();
  out["level"] = node.level;
  out["xref"] = optional_text(node.xref);
  out["tag"] = node.tag;
  out["value"] = optional_text(node.value);
  out["children"] = nodes_to_json(node.children);
  return out;
}

json nested_to_json(const gedcom::NestedUnknown& nested) {
  json out = json::object();
  if (nested.identity) out["identity"] = *nested.identity;
  out["tag"] = nested.tag;
  out["occurrence"] = nested.occurrence;
  out["value"] = optional_text(nested.value);
  out["children"] = nodes_to_json(nested.children);
  json list = json::array();
  for (const auto& inner : nested.nested) list.push_back(nested_to_json(inner));
  out["nested"] = std::move(list);
  return out;
}

std::optional<std::string> read_optional_text(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<gedcom::Node> node_from_json(const json& value, unsigned depth) {
  if (!value.is_object() || depth > gedcom::max_node_level) return std::nullopt;
  gedcom::Node node;
  auto level = value.find("level");
  auto tag = value.find("tag");
  if (level == value.end() || !level->is_number_unsigned() || tag == value.end() || !tag->is_string())
    return std::nullopt;
  node.level = level->get<unsigned>();
  node.tag = tag->get<std::string>();
  node.xref = read_optional_text(value, "xref");
  node.value = read_optional_text(value, "value");
  if (auto children = value.find("children"); children != value.end()) {
    if (!children->is_array()) return std::nullopt;
    for (const auto& child : *children) {
      auto read = node_from_json(child, depth + 1);
      if (!read) return std::nullopt;
      node.children.push_back(std::move(*read));
    }
  }
  return node;
}

std::optional<gedcom::NestedUnknown> nested_from_json(const json& value, unsigned depth) {
  if (!value.is_object() || depth > gedcom::max_node_level) return std::nullopt;
  gedcom::NestedUnknown nested;
  if (auto identity = value.find("identity"); identity != value.end() && identity->is_number_integer())
    nested.identity = identity->get<std::int64_t>();
  nested.tag = read_optional_text(value, "tag").value_or("");
  if (auto occurrence = value.find("occurrence"); occurrence != value.end() && occurrence->is_number_unsigned())
    nested.occurrence = occurrence->get<unsigned>();
  nested.value = read_optional_text(value, "value");
  if (auto children = value.find("children"); children != value.end()) {
    auto nodes = nodes_from_json(*children);
    if (!nodes) return std::nullopt;
    nested.children = std::move(*nodes);
  }
  if (auto inner = value.find("nested"); inner != value.end() && inner->is_array()) {
    for (const auto& entry : *inner) {
      auto read = nested_from_json(entry, depth + 1);
      if (!read) return std::nullopt;
      nested.nested.push_back(std::move(*read));
    }
  }
  return nested;
}

std::optional<bool> read_optional_bool(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace

std::string compact_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

nlohmann::json nodes_to_json(const std::vector<gedcom::Node>& nodes) {
  json out = json::array();
  for (const auto& node : nodes) out.push_back(node_to_json(node));
  return out;
}

std::optional<std::vector<gedcom::Node>> nodes_from_json(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<gedcom::Node> out;
  for (const auto& entry : value) {
    auto node = node_from_json(entry, 0);
    if (!node) return std::nullopt;
    out.push_back(std::move(*node));
  }
  return out;
}

nlohmann::json extras_to_json(const gedcom::ExchangeExtras& extras) {
  json out = json::object();
  json links = json::array();
  for (const auto& link : extras.web_links) links.push_back(json{{"title", link.title}, {"url", link.url}});
  out["web_links"] = std::move(links);
  out["record_note"] = optional_text(extras.record_note);
  out["note_private"] = extras.note_private;
  out["description_private"] = extras.description_private ? json(*extras.description_private) : json(nullptr);
  out["citation_guidance"] = object_text(extras.citation_guidance);
  out["web_address"] = optional_text(extras.web_address);
  out["include_web"] = extras.include_web;
  out["include_comment"] = extras.include_comment ? json(*extras.include_comment) : json(nullptr);
  out["reference_note"] = optional_text(extras.reference_note);
  out["full_reference"] = optional_text(extras.full_reference);
  out["short_reference"] = optional_text(extras.short_reference);
  out["template"] = object_text(extras.source_template);
  json values = json::object();
  for (const auto& [key, value] : extras.template_values) values[key] = value;
  out["template_values"] = std::move(values);
  out["native_template_data"] = optional_text(extras.native_template_data);
  out["unknown"] = nodes_to_json(extras.unknown);
  json nested = json::array();
  for (const auto& entry : extras.nested_unknown) nested.push_back(nested_to_json(entry));
  out["nested_unknown"] = std::move(nested);
  return out;
}

std::string extras_to_json_text(const gedcom::ExchangeExtras& extras) {
  return compact_json_text(extras_to_json(extras));
}

std::expected<gedcom::ExchangeExtras, std::string> extras_from_json_text(std::string_view text) {
  json value;
  try {
    value = json::parse(text);
  } catch (const json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
  if (!value.is_object()) return std::unexpected(std::string("kept details are not a JSON object"));
  gedcom::ExchangeExtras extras;
  if (auto links = value.find("web_links"); links != value.end() && links->is_array()) {
    for (const auto& link : *links) {
      if (!link.is_object()) continue;
      extras.web_links.push_back(
          {read_optional_text(link, "title").value_or(""), read_optional_text(link, "url").value_or("")});
    }
  }
  extras.record_note = read_optional_text(value, "record_note");
  extras.note_private = read_optional_bool(value, "note_private").value_or(false);
  extras.description_private = read_optional_bool(value, "description_private");
  if (auto guidance = value.find("citation_guidance"); guidance != value.end() && guidance->is_object())
    extras.citation_guidance = compact_json_text(*guidance);
  extras.web_address = read_optional_text(value, "web_address");
  extras.include_web = read_optional_bool(value, "include_web").value_or(false);
  extras.include_comment = read_optional_bool(value, "include_comment");
  extras.reference_note = read_optional_text(value, "reference_note");
  extras.full_reference = read_optional_text(value, "full_reference");
  extras.short_reference = read_optional_text(value, "short_reference");
  if (auto templ = value.find("template"); templ != value.end() && templ->is_object())
    extras.source_template = compact_json_text(*templ);
  if (auto values = value.find("template_values"); values != value.end() && values->is_object()) {
    for (const auto& [key, entry] : values->items())
      if (entry.is_string()) extras.template_values[key] = entry.get<std::string>();
  }
  extras.native_template_data = read_optional_text(value, "native_template_data");
  if (auto unknown = value.find("unknown"); unknown != value.end()) {
    if (auto nodes = nodes_from_json(*unknown)) extras.unknown = std::move(*nodes);
  }
  if (auto nested = value.find("nested_unknown"); nested != value.end() && nested->is_array()) {
    for (const auto& entry : *nested)
      if (auto read = nested_from_json(entry, 0)) extras.nested_unknown.push_back(std::move(*read));
  }
  return extras;
}

std::string media_file_to_json_text(const gedcom::GMediaFile& file) {
  json out = json::object();
  out["file"] = file.file;
  out["format"] = optional_text(file.format);
  out["title"] = optional_text(file.title);
  out["medium"] = optional_text(file.medium);
  return compact_json_text(out);
}

std::optional<gedcom::GMediaFile> media_file_from_json_text(std::string_view text) {
  json value = json::parse(text, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  auto file = read_optional_text(value, "file");
  if (!file) return std::nullopt;
  return gedcom::GMediaFile{*file, read_optional_text(value, "format"), read_optional_text(value, "title"),
                            read_optional_text(value, "medium")};
}

}  // namespace qvl::migrate
