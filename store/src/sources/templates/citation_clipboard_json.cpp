// The JSON form of a copied citation: the value the copy answers and the
// reader of the paste's argument.
#include "qvl/store/sources/templates/citation_clipboard_json.hpp"

#include <nlohmann/json.hpp>

#include "qvl/core/citation_guidance_json.hpp"

namespace qvl::store::templates {

namespace {

// Builds the JSON value for a copied citation and describes the fields by which such a value is
// read back. citation_clipboard_value fills the outer object and calls extra_value for the nested
// extra. The record description lists the same ten outer keys, so renaming or adding a key has to
// be done on both sides or a copied citation will not paste back whole.
json::Value extra_value(const core::CitationExtra& extra) {
  json::Value out = json::Value::object();
  if (extra.guidance) {
    const core::CitationGuidance& g = *extra.guidance;
    // Each inner pair becomes a key and its value, giving an object with four entries. The
    // guidance is read through a reference, which is valid here because the branch has checked
    // that it is present.
    out["guidance"] = {
        {"accessed", g.accessed}, {"consulted", g.consulted}, {"original", g.original}, {"website", g.website}};
  } else {
    // Writes an explicit null, so the key is there whether or not guidance was set.
    out["guidance"] = nullptr;
  }
  out["include_web"] = extra.include_web;
  out["reference_note"] = json::text_value(extra.reference_note);
  out["web_address"] = json::text_value(extra.web_address);
  return out;
}

}  // namespace

// Sets each key without a condition, so the object has the same shape for each citation. Texts go
// through json::text_value, while the id, the certainty, the flag and the template values are
// assigned directly.
json::Value citation_clipboard_value(const CitationClipboard& clipboard) {
  json::Value out = json::Value::object();
  out["abbreviated"] = json::text_value(clipboard.abbreviated);
  out["certainty"] = clipboard.certainty;
  out["comment"] = json::text_value(clipboard.comment);
  out["extra"] = extra_value(clipboard.extra);
  out["footnote"] = json::text_value(clipboard.footnote);
  out["include_comment"] = clipboard.include_comment;
  out["master_source_id"] = clipboard.master_source_id;
  out["page_number"] = json::text_value(clipboard.page_number);
  out["template_generated"] = json::text_value(clipboard.template_generated);
  out["template_values"] = clipboard.template_values;
  return out;
}

}  // namespace qvl::store::templates

namespace qvl::json {

const Record<store::templates::CitationClipboard>& Describe<store::templates::CitationClipboard>::record() {
  using store::templates::CitationClipboard;
  // Certainty and template_generated are declared as defaulted, unlike the other fields, although
  // the writer above puts both into each object. The static record is built on the first call and
  // then reused, so the returned reference stays valid.
  static const Record<CitationClipboard> r{"CitationClipboard",
                                           {
                                               required<&CitationClipboard::master_source_id>("master_source_id"),
                                               optional<&CitationClipboard::page_number>("page_number"),
                                               optional<&CitationClipboard::comment>("comment"),
                                               required<&CitationClipboard::include_comment>("include_comment"),
                                               optional<&CitationClipboard::footnote>("footnote"),
                                               optional<&CitationClipboard::abbreviated>("abbreviated"),
                                               required<&CitationClipboard::template_values>("template_values"),
                                               required<&CitationClipboard::extra>("extra"),
                                               defaulted<&CitationClipboard::certainty>("certainty"),
                                               defaulted<&CitationClipboard::template_generated>("template_generated"),
                                           }};
  return r;
}

}  // namespace qvl::json
