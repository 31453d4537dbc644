// The read-only citation lists of the Sources workspace and the record
// panels: the citations of one source, of one record and of none (each
// with its template values, extra and counts), the plain citation rows of
// one record, and the records that use one citation.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/core/citation_guidance.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/attachments/usage_rows.hpp"
#include "qvl/store/sources/citation.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::app::commands {

//! One citation of a list, with its source title, template values, extra
//! and counts.
struct CitationListItem {
  std::optional<core::CitationGuidance> guidance;   //!< from the extra
  store::Citation citation;                         //!< the citation row with its source title
  std::optional<std::string> template_id;           //!< the source's template; none without one
  std::map<std::string, std::string> field_values;  //!< the citation's own values; empty without a template
  std::optional<std::string> web_address;           //!< from the extra
  bool include_web = false;                         //!< from the extra
  std::optional<std::string> reference_note;        //!< from the extra
  std::int64_t link_count = 0;                      //!< links of the citation, all targets
  std::optional<std::int64_t> certainty;            //!< the link to the asked record; none in the other lists
  std::int64_t media_count = 0;                     //!< media links to the citation

  bool operator==(const CitationListItem&) const = default;
};

//! Writes the guidance, the citation's eight members inline, then the
//! rest in declaration order; absent values as null.
void write_json(json::Writer& writer, const CitationListItem& item);

//! The citations of a master source, by id.
[[nodiscard]] std::expected<std::vector<CitationListItem>, std::string> source_citations(std::int64_t source_id,
                                                                                         AppState& state);

//! The citations linked to a record, by id, each with that link's certainty.
[[nodiscard]] std::expected<std::vector<CitationListItem>, std::string> target_citations(store::LinkTarget target,
                                                                                         AppState& state);

//! The citations linked to nothing, by id.
[[nodiscard]] std::expected<std::vector<CitationListItem>, std::string> unlinked_citations(AppState& state);

//! The plain citation rows linked to a record, by id.
[[nodiscard]] std::expected<std::vector<store::Citation>, std::string> citations_for(store::LinkTarget target,
                                                                                     AppState& state);

//! The records that use a citation, with each link's certainty.
[[nodiscard]] std::expected<std::vector<store::UsageRow>, std::string> citation_usage(std::int64_t id, AppState& state);

}  // namespace qvl::app::commands
