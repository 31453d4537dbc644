// Reading and writing a citation's extra in the setting table. A stored
// value that cannot be read is treated as no extra and replaced by the next
// store, so a damaged row never blocks the citation.
#include "qvl/store/sources/templates/citation_extras.hpp"

#include <fmt/format.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/template_value_map.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/sources/templates/template_links.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::templates {

// Keeps a citation's extra as one setting row, named after the citation's id, and reads the
// template values of a citation. Loading and storing both take the name from this function:
// citation 42 uses "citation-extra:42". Changing the format would cut off rows already stored
// under the old name.
std::string citation_extra_setting_name(std::int64_t citation_id) {
  return fmt::format("citation-extra:{}", citation_id);
}

std::expected<core::CitationExtra, StoreError> load_citation_extra(TreeDocument& doc, std::int64_t citation_id) {
  const std::string name = citation_extra_setting_name(citation_id);
  QVL_TRY(stored, query_optional_text(doc, "SELECT value FROM setting WHERE name=?1", {name}));
  // No row means an empty extra, which is the state the store leaves behind when it deletes the
  // row of an extra with nothing in it.
  if (!stored) return core::CitationExtra{};
  auto extra = core::parse_citation_extra_json(*stored);
  if (!extra) return core::CitationExtra{};
  return *extra;
}

std::expected<void, StoreError> store_citation_extra(TreeDocument& doc, std::int64_t citation_id,
                                                     const core::CitationExtra& extra) {
  const std::string name = citation_extra_setting_name(citation_id);
  // Normalizing comes before the empty test, so an extra that has nothing left after it removes
  // the row instead of storing an empty value.
  const core::CitationExtra stored = core::normalized_citation_extra(extra);
  if (core::is_empty_citation_extra(stored)) {
    return delete_setting(doc, name);
  }
  return upsert_setting(doc, name, core::serialize_citation_extra(stored));
}

// An empty optional says that the citation's source has no template. A source with a template
// gives a result even when the citation has no values of its own.
std::expected<std::optional<CitationTemplateValues>, StoreError> citation_template_values(TreeDocument& doc,
                                                                                          std::int64_t citation_id) {
  QVL_TRY(master_source_id, query_integer(doc, "SELECT master_source_id FROM citation WHERE id=?1", {citation_id}));
  QVL_TRY(template_id, source_template_id_of(doc, master_source_id));
  if (!template_id) return std::optional<CitationTemplateValues>{};
  QVL_TRY(values_text, query_optional_text(doc, "SELECT template_values FROM citation WHERE id=?1", {citation_id}));
  // A NULL column is parsed as empty text, so the template id is still answered.
  return CitationTemplateValues{std::move(*template_id), core::parse_field_values(values_text.value_or(""))};
}

}  // namespace qvl::store::templates
