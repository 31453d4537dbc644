// Surname case conversion over the whole tree: the preview lists every
// surname that upper, title or lower case would change, and the apply
// rewrites them and the summaries of their persons as one workspace history
// step. The apply computes its rows again from the tree as it is.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/core/name_case.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! One surname that the conversion would change.
struct NameCasePreview {
  std::int64_t name_id = 0;    //!< person_name row
  std::int64_t person_id = 0;  //!< the name's person
  std::string person;          //!< that person's display name
  std::string before;          //!< stored surname
  std::string after;           //!< converted surname

  bool operator==(const NameCasePreview&) const = default;
};

//! "Convert surnames to upper case", "… title case" or "… lower case".
std::string_view name_case_label(core::NameCase name_case);

//! Every non-empty surname whose conversion differs from the stored text,
//! ordered by surname (ASCII case ignored), then name id; the first SQLite
//! error otherwise.
[[nodiscard]] std::expected<std::vector<NameCasePreview>, StoreError> surname_rows(TreeDocument& doc,
                                                                                   core::NameCase name_case);

//! Converts what surname_rows lists now as one step labelled by the case;
//! gives the number of surnames changed (0: no step). An SQLite error rolls
//! every change back.
[[nodiscard]] std::expected<std::uint64_t, StoreError> apply_name_case(TreeDocument& doc, core::NameCase name_case);

//! Writes the rows' surnames, then refreshes the summaries of `person_ids`
//! in order, inside one workspace edit labelled `label` whose scope is the
//! name and person rows given; gives the number of rows.
[[nodiscard]] std::expected<std::uint64_t, StoreError> convert_surnames_edit(
    TreeDocument& doc, std::string_view label, const std::vector<NameCasePreview>& rows,
    const std::vector<std::int64_t>& name_ids, const std::vector<std::int64_t>& person_ids);

//! Writes {"name_id","person_id","person","before","after"}.
void write_json(json::Writer& writer, const NameCasePreview& row);

}  // namespace qvl::store::tools
