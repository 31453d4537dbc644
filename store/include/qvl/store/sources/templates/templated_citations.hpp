// Composite edits around templated sources, each ending as exactly one
// history step: adding a templated citation (the source is linked to the
// template, its shared values stored, the citation created and rendered)
// and saving a source together with its template and shared values. The
// nested edits record their own steps as usual; the composite removes them
// again and records one step from snapshots taken around the whole. Also
// the clipboard record of a citation and the re-rendering of one citation.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/core/citation_guidance.hpp"
#include "qvl/core/template_rendering.hpp"
#include "qvl/store/history/history_marks.hpp"
#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! What copying a citation carries to a paste.
struct CitationClipboard {
  std::int64_t master_source_id = 0;              //!< the cited source
  std::optional<std::string> page_number;         //!< where in the source
  std::optional<std::string> comment;             //!< free comment
  bool include_comment = false;                   //!< show the comment in footnotes
  std::optional<std::string> footnote;            //!< rendered footnote
  std::optional<std::string> abbreviated;         //!< rendered short text
  std::string template_values;                    //!< the citation's own values, as stored
  core::CitationExtra extra;                      //!< guidance, web address, note
  std::int64_t certainty = 0;                     //!< highest certainty of its links
  std::optional<std::string> template_generated;  //!< record of the generated texts

  bool operator==(const CitationClipboard&) const = default;
};

//! Renders again the texts of one citation while they are still the
//! generated ones. A missing citation gives "Query returned no rows".
[[nodiscard]] std::expected<void, StoreError> regenerate_citation_of(TreeDocument& doc, std::int64_t citation_id);

//! Adds a citation of the source under the template `template_id` from
//! `values` ("page" and "text" become its page number and comment): the
//! source is linked to the template, the given shared values are merged
//! over its stored ones, and the new citation is rendered. Answers the new
//! citation's id. Fails before any write with "Template not found" or
//! "required field '{}' is empty"; a nested edit's refusal or an SQLite
//! error rolls everything back. History label "Add templated citation".
[[nodiscard]] std::expected<std::int64_t, StoreError> add_templated_citation(TreeDocument& doc,
                                                                             std::int64_t master_source_id,
                                                                             std::string_view template_id,
                                                                             const core::TemplateValues& values);

//! The values add_templated_citation prepared before its edit.
struct TemplatedCitationRequest {
  std::int64_t master_source_id = 0;  //!< the source
  std::string template_id;            //!< the template to follow
  core::TemplateValues shared;        //!< the given shared and generic-key values
  core::TemplateValues given;         //!< every given value
  std::string own_values_json;        //!< the citation's own values to store
  HistoryMarks marks;                 //!< history above which nested steps lie
};

//! The single-step edit behind add_templated_citation; answers the new id.
[[nodiscard]] std::expected<std::int64_t, StoreError> templated_citation_edit(TreeDocument& doc, std::string_view label,
                                                                              const TemplatedCitationRequest& request);

//! Saves (updates, or adds when `id` is absent) a source, links it to
//! `template_id` or removes its link, and with a template stores `values`
//! as its shared values (replacing the stored ones), as one step; answers
//! the source's id. Nested refusals ("Source title is required", "Template
//! not found", "required field '{}' is empty", …) and SQLite errors roll
//! everything back. History label "Save source".
[[nodiscard]] std::expected<std::int64_t, StoreError> save_source_with_template_checked(
    TreeDocument& doc, std::optional<std::int64_t> id, const MasterSourceInput& input,
    const std::optional<std::string>& template_id, const core::TemplateValues& values);

//! The values save_source_with_template_checked hands to its edit.
struct SourceWithTemplateRequest {
  std::optional<std::int64_t> id;          //!< the source to update; none adds one
  MasterSourceInput input;                 //!< the source's columns
  std::optional<std::string> template_id;  //!< the template to follow; none removes the link
  core::TemplateValues values;             //!< the shared values to store
  HistoryMarks marks;                      //!< history above which nested steps lie
};

//! The single-step edit behind save_source_with_template_checked; `holder`
//! starts as the source id (a value matching no row for a new source) and
//! ends as the saved source's id, which is also the answer.
[[nodiscard]] std::expected<std::int64_t, StoreError> source_with_template_edit(
    TreeDocument& doc, std::string_view label, std::int64_t& holder, const SourceWithTemplateRequest& request);

//! The clipboard record of a citation; a missing citation gives "Query
//! returned no rows", other failing reads their error.
[[nodiscard]] std::expected<CitationClipboard, StoreError> read_citation_clipboard(TreeDocument& doc,
                                                                                   std::int64_t citation_id);

//! The store side of saving a templated citation: add_templated_citation
//! on every current tree; on a tree without the template columns the older
//! `templated_citation` row ("template '{}' not found" for an unknown id).
//! Answers the new row's id.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_templated_citation(TreeDocument& doc,
                                                                                std::int64_t master_source_id,
                                                                                std::string_view template_id,
                                                                                const core::TemplateValues& values);

}  // namespace qvl::store::templates
