// The set-parents body shared by the validated store edit and the history's
// set-parents edit.
#include "qvl/store/history/genealogy_edit.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/relationship.hpp"

namespace qvl::store {

// Finds or creates the couple for up to two parents, links the child to it with the given nature
// and returns the couple's id, all within one with_genealogy_edit body.
std::expected<std::int64_t, StoreError> link_parents_in_frame(TreeDocument& doc, std::int64_t child_id,
                                                              std::optional<std::int64_t> first_parent,
                                                              std::optional<std::int64_t> second_parent,
                                                              std::string_view nature) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_TRY(couple, find_or_create_couple(d, first_parent, second_parent));
    // The link needs the couple's id, so the couple comes first. If linking fails, the body
    // returns that error instead of the id.
    QVL_CHECK(add_child_link(d, couple, child_id, nature));
    return couple;
  });
}

}  // namespace qvl::store
