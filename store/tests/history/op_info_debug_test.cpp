// The debug text of undo and redo outcomes.
#include "qvl/store/history/op_info_debug.hpp"

#include <gtest/gtest.h>

namespace qvl::store {
namespace {

TEST(OpInfoDebug, NamesEachFieldWithItsValue) {
  struct Case {
    OpInfo info;
    std::string text;
  };
  const Case cases[] = {
      {{"add_person", "Add person", {7, 8}}, R"(OpInfo { kind: "add_person", label: "Add person", affected: [7, 8] })"},
      {{"workspace", "", {}}, R"(OpInfo { kind: "workspace", label: "", affected: [] })"},
      {{"update_fact", "Edit \"Birth\"\\\n\t\x01", {-3}},
       R"(OpInfo { kind: "update_fact", label: "Edit \"Birth\"\\\n\t\u{1}", affected: [-3] })"},
  };
  for (const Case& c : cases) EXPECT_EQ(debug_text(c.info), c.text);
}

// The three results stay distinct: nothing to undo is Ok(None), a step is Ok(Some(...)), and a
// failure shows just its error text, quoted and escaped.
TEST(OpInfoDebug, TheWholeOutcome) {
  using Outcome = std::expected<std::optional<OpInfo>, StoreError>;
  EXPECT_EQ(debug_text(Outcome{std::optional<OpInfo>{}}), "Ok(None)");
  EXPECT_EQ(debug_text(Outcome{OpInfo{"add_person", "Add person", {1}}}),
            R"(Ok(Some(OpInfo { kind: "add_person", label: "Add person", affected: [1] })))");
  EXPECT_EQ(debug_text(Outcome{std::unexpect, StoreError::message("no \"tree\"")}), R"(Err("no \"tree\""))");
}

}  // namespace
}  // namespace qvl::store
