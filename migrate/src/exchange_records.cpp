// Strict reading and declaration-order writing of the kept GEDCOM details,
// through the record descriptions of the JSON layer. The extras are read
// into a wire form whose guidance and template members are the records
// themselves, so that their own readers decide; the model then holds them
// as their compact text.
#include "qvl/migrate/exchange_records.hpp"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "qvl/core/citation_guidance.hpp"
#include "qvl/core/citation_guidance_json.hpp"
#include "qvl/core/source_template_json.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::migrate {
namespace {

// ExchangeExtras as it travels: the sixteen members in declaration order.
struct ExtrasWire {
  std::vector<gedcom::GWebLink> web_links;
  std::optional<std::string> record_note;
  bool note_private = false;
  std::optional<bool> description_private;
  // Typed as the record and not as text, so a guidance that its reader refuses fails the read of
  // the whole extras instead of being kept unread. The template below works the same way.
  std::optional<core::CitationGuidance> citation_guidance;
  std::optional<std::string> web_address;
  bool include_web = false;
  std::optional<bool> include_comment;
  std::optional<std::string> reference_note;
  std::optional<std::string> full_reference;
  std::optional<std::string> short_reference;
  // Travels under the key "template", which is a reserved word in C++ and so cannot be the field's
  // name.
  std::optional<core::SourceTemplate> source_template;
  std::map<std::string, std::string> template_values;
  std::optional<std::string> native_template_data;
  std::vector<gedcom::Node> unknown;
  std::vector<gedcom::NestedUnknown> nested_unknown;
};

// A held guidance or template text written as its record, members in
// declaration order; a text that is no such record is written as the JSON
// it holds, or null when it holds none.
template <class Record>
void write_held(json::Writer& writer, const std::optional<std::string>& text,
                json::Result<Record> (*parse)(std::string_view)) {
  // Exactly one value is written on each path, so the key the caller has just written is never
  // left without one. The record is tried first because plain JSON would accept its text too and
  // keep the members in whatever order the text has. The held text "7" is no record but valid JSON
  // and is written as 7, while "abc" is neither and becomes null.
  if (!text) return writer.null();
  if (auto record = parse(*text)) return write_json(writer, *record);
  if (auto value = json::parse(*text)) return writer.value(*value);
  writer.null();
}

}  // namespace
}  // namespace qvl::migrate

namespace qvl::json {

// The specialisations stand in qvl::json because a template can be specialised only in a namespace
// that encloses it, which is why qvl::migrate is closed above and opened again below. They must
// also come before the read_text calls that use them. Each description is a function-local static,
// built on the first call and shared by later ones.
template <>
struct Describe<gedcom::GWebLink> {
  static const Record<gedcom::GWebLink>& record() {
    static const Record<gedcom::GWebLink> r{"GWebLink",
                                            {
                                                required<&gedcom::GWebLink::title>("title"),
                                                required<&gedcom::GWebLink::url>("url"),
                                            }};
    return r;
  }
};

// `children` holds further Nodes, so this one description serves each level of the tree. The keys
// are the ones serialize_node writes; a key changed in one place must be changed in the other.
template <>
struct Describe<gedcom::Node> {
  static const Record<gedcom::Node>& record() {
    static const Record<gedcom::Node> r{"Node",
                                        {
                                            required<&gedcom::Node::level>("level"),
                                            optional<&gedcom::Node::xref>("xref"),
                                            required<&gedcom::Node::tag>("tag"),
                                            optional<&gedcom::Node::value>("value"),
                                            required<&gedcom::Node::children>("children"),
                                        }};
    return r;
  }
};

// `identity` is described as defaulted while `value` is optional. This goes with
// serialize_nested_unknown, which leaves out a missing identity but always hands `value` to the
// writer.
template <>
struct Describe<gedcom::NestedUnknown> {
  static const Record<gedcom::NestedUnknown>& record() {
    static const Record<gedcom::NestedUnknown> r{"NestedUnknown",
                                                 {
                                                     defaulted<&gedcom::NestedUnknown::identity>("identity"),
                                                     required<&gedcom::NestedUnknown::tag>("tag"),
                                                     required<&gedcom::NestedUnknown::occurrence>("occurrence"),
                                                     optional<&gedcom::NestedUnknown::value>("value"),
                                                     required<&gedcom::NestedUnknown::children>("children"),
                                                     required<&gedcom::NestedUnknown::nested>("nested"),
                                                 }};
    return r;
  }
};

// Only `file` is required, so a media file without format, medium or title can still be read.
template <>
struct Describe<gedcom::GMediaFile> {
  static const Record<gedcom::GMediaFile>& record() {
    static const Record<gedcom::GMediaFile> r{"GMediaFile",
                                              {
                                                  required<&gedcom::GMediaFile::file>("file"),
                                                  optional<&gedcom::GMediaFile::format>("format"),
                                                  optional<&gedcom::GMediaFile::medium>("medium"),
                                                  optional<&gedcom::GMediaFile::title>("title"),
                                              }};
    return r;
  }
};

// No member is required here: a submitter may come with any part of its details absent.
template <>
struct Describe<gedcom::Submitter> {
  static const Record<gedcom::Submitter>& record() {
    static const Record<gedcom::Submitter> r{"Submitter",
                                             {
                                                 defaulted<&gedcom::Submitter::name>("name"),
                                                 defaulted<&gedcom::Submitter::address>("address"),
                                                 defaulted<&gedcom::Submitter::phone>("phone"),
                                                 defaulted<&gedcom::Submitter::email>("email"),
                                             }};
    return r;
  }
};

// ExtrasWire sits in an unnamed namespace, yet it can be named as migrate::ExtrasWire within this
// source file. The description calls itself "ExchangeExtras", after the model type that callers
// know. All sixteen members are defaulted, so a text may leave out any of them, as the writer does
// with an unset `description_private`. A new member needs a field in the wire form, a line here, a
// move in parse_exchange_extras_json and a write in serialize_exchange_extras.
template <>
struct Describe<migrate::ExtrasWire> {
  static const Record<migrate::ExtrasWire>& record() {
    using W = migrate::ExtrasWire;
    static const Record<W> r{"ExchangeExtras",
                             {
                                 defaulted<&W::web_links>("web_links"),
                                 defaulted<&W::record_note>("record_note"),
                                 defaulted<&W::note_private>("note_private"),
                                 defaulted<&W::description_private>("description_private"),
                                 defaulted<&W::citation_guidance>("citation_guidance"),
                                 defaulted<&W::web_address>("web_address"),
                                 defaulted<&W::include_web>("include_web"),
                                 defaulted<&W::include_comment>("include_comment"),
                                 defaulted<&W::reference_note>("reference_note"),
                                 defaulted<&W::full_reference>("full_reference"),
                                 defaulted<&W::short_reference>("short_reference"),
                                 defaulted<&W::source_template>("template"),
                                 defaulted<&W::template_values>("template_values"),
                                 defaulted<&W::native_template_data>("native_template_data"),
                                 defaulted<&W::unknown>("unknown"),
                                 defaulted<&W::nested_unknown>("nested_unknown"),
                             }};
    return r;
  }
};

}  // namespace qvl::json

namespace qvl::migrate {

// Reads in two steps: the text into the wire form, where a failure returns the reader's error with
// nothing built, then member by member into the model. The wire form is a local value that is not
// used afterwards, so its strings and lists are moved rather than copied.
json::Result<gedcom::ExchangeExtras> parse_exchange_extras_json(std::string_view text) {
  auto wire = json::read_text<ExtrasWire>(text);
  if (!wire) return std::unexpected(std::move(wire.error()));
  gedcom::ExchangeExtras extras;
  extras.web_links = std::move(wire->web_links);
  extras.record_note = std::move(wire->record_note);
  extras.note_private = wire->note_private;
  extras.description_private = wire->description_private;
  gedcom::CitingDetails citing;
  // The model holds text, so the record just read is written out again. What is kept is the
  // serialiser's form of the guidance, not the caller's spacing or member order. Without a
  // guidance the field stays empty.
  if (wire->citation_guidance) citing.citation_guidance = core::serialize_citation_guidance(*wire->citation_guidance);
  citing.web_address = std::move(wire->web_address);
  citing.include_web = wire->include_web;
  citing.include_comment = wire->include_comment;
  citing.reference_note = std::move(wire->reference_note);
  citing.full_reference = std::move(wire->full_reference);
  citing.short_reference = std::move(wire->short_reference);
  if (wire->source_template) citing.source_template = core::serialize_source_template(*wire->source_template);
  citing.template_values = std::move(wire->template_values);
  citing.native_template_data = std::move(wire->native_template_data);
  // The citing details are filled in a separate object and handed over together, so this must
  // follow the last change to `citing`, which is moved from here.
  extras.citing.assign(std::move(citing));
  extras.unknown = std::move(wire->unknown);
  extras.nested_unknown = std::move(wire->nested_unknown);
  return extras;
}

void serialize_web_link(json::Writer& writer, const gedcom::GWebLink& link) {
  writer.begin_object();
  writer.member("title", link.title);
  writer.member("url", link.url);
  writer.end_object();
}

// Writes one value at the writer's current place, so the caller must have opened an array or
// written a key first. The level is the stored number, not one worked out from the depth of the
// call. The function calls itself for the children and so uses more stack as the tree deepens.
void serialize_node(json::Writer& writer, const gedcom::Node& node) {
  writer.begin_object();
  writer.member("level", node.level);
  writer.member("xref", node.xref);
  writer.member("tag", node.tag);
  writer.member("value", node.value);
  writer.key("children");
  writer.begin_array();
  for (const auto& child : node.children) serialize_node(writer, child);
  writer.end_array();
  writer.end_object();
}

void serialize_nested_unknown(json::Writer& writer, const gedcom::NestedUnknown& entry) {
  writer.begin_object();
  // The test is what leaves the key out; the other members are handed over whether or not they
  // hold anything.
  if (entry.identity) writer.member("identity", *entry.identity);
  writer.member("tag", entry.tag);
  writer.member("occurrence", entry.occurrence);
  writer.member("value", entry.value);
  writer.key("children");
  writer.begin_array();
  // The children are plain nodes and go through serialize_node, while the entries under "nested"
  // are of this same type and come back to this function.
  for (const auto& child : entry.children) serialize_node(writer, child);
  writer.end_array();
  writer.key("nested");
  writer.begin_array();
  for (const auto& inner : entry.nested) serialize_nested_unknown(writer, inner);
  writer.end_array();
  writer.end_object();
}

// The order of these statements is the order of the text, so moving a line changes the output.
// This differs from extras_to_json_text, whose members are sorted by name, so the two texts for
// the same extras are not interchangeable byte for byte.
std::string serialize_exchange_extras(const gedcom::ExchangeExtras& extras) {
  json::Writer writer;
  writer.begin_object();
  writer.key("web_links");
  writer.begin_array();
  for (const auto& link : extras.web_links) serialize_web_link(writer, link);
  writer.end_array();
  writer.member("record_note", extras.record_note);
  writer.member("note_private", extras.note_private);
  // Left out when unset, so a text that never stated this choice can be told from one that says
  // false.
  if (extras.description_private) writer.member("description_private", *extras.description_private);
  const gedcom::CitingDetails& citing = extras.citing.get();
  writer.key("citation_guidance");
  // The held text is parsed again on each write, because its own member order need not be the
  // declared one. The template below is treated alike.
  write_held<core::CitationGuidance>(writer, citing.citation_guidance, core::parse_citation_guidance_json);
  writer.member("web_address", citing.web_address);
  writer.member("include_web", citing.include_web);
  writer.member("include_comment", citing.include_comment);
  writer.member("reference_note", citing.reference_note);
  writer.member("full_reference", citing.full_reference);
  writer.member("short_reference", citing.short_reference);
  writer.key("template");
  write_held<core::SourceTemplate>(writer, citing.source_template, core::parse_source_template_json);
  writer.member("template_values", citing.template_values);
  writer.member("native_template_data", citing.native_template_data);
  writer.key("unknown");
  writer.begin_array();
  for (const auto& node : extras.unknown) serialize_node(writer, node);
  writer.end_array();
  writer.key("nested_unknown");
  writer.begin_array();
  for (const auto& entry : extras.nested_unknown) serialize_nested_unknown(writer, entry);
  writer.end_array();
  writer.end_object();
  // Taken only after the outer object is closed, as the text is not complete JSON before that.
  return writer.take();
}

// The counterpart of parse_gmedia_file_json, with the same four keys in the order of their
// description.
std::string serialize_gmedia_file(const gedcom::GMediaFile& file) {
  json::Writer writer;
  writer.begin_object();
  writer.member("file", file.file);
  writer.member("format", file.format);
  writer.member("medium", file.medium);
  writer.member("title", file.title);
  writer.end_object();
  return writer.take();
}

// The top level must be a list, not a single node. Its elements are read through the Node
// description above, so an element without a level, tag or children does not meet it.
json::Result<std::vector<gedcom::Node>> parse_node_list_json(std::string_view text) {
  return json::read_text<std::vector<gedcom::Node>>(text);
}

// Takes the list form that serialize_exchange_extras writes under "nested_unknown", with each
// entry's inner entries read by the same description.
json::Result<std::vector<gedcom::NestedUnknown>> parse_nested_unknown_list_json(std::string_view text) {
  return json::read_text<std::vector<gedcom::NestedUnknown>>(text);
}

json::Result<gedcom::GMediaFile> parse_gmedia_file_json(std::string_view text) {
  return json::read_text<gedcom::GMediaFile>(text);
}

// As no member of the description is required, an empty object is enough to give a submitter.
json::Result<gedcom::Submitter> parse_submitter_json(std::string_view text) {
  return json::read_text<gedcom::Submitter>(text);
}

}  // namespace qvl::migrate
