// Reading record references and task filters from command arguments: both
// forms, the texts of each fault in reading order, and the members a task
// filter may leave out.
#include "qvl/store/attachments/link_target_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "qvl/store/tools/research_tasks_json.hpp"

namespace qvl::store {
namespace {

using core::TargetKind;

// Reads LinkTarget and TaskFilter values from JSON and compares them, or the exact error text,
// with what is expected. Good input goes through read_text. Faulty input goes through error_of,
// which parses first and then reads the parsed value, so its text must be well-formed JSON. It
// returns "ok" when the read succeeds, so a fault that slips through shows up as a mismatch.
template <class T>
std::string error_of(std::string_view text) {
  // Arguments are read from the parsed value the bridge hands on.
  auto read = json::read_value<T>(json::parse(text).value());
  return read ? "ok" : read.error();
}

TEST(LinkTargetReader, FormsAndFaults) {
  // Members may come in any order, and an unknown one is skipped whatever its value.
  EXPECT_EQ(json::read_text<LinkTarget>(R"({"id":12,"kind":"fact","extra":[1]})").value(),
            (LinkTarget{TargetKind::Fact, 12}));
  // In the array form the kind comes first and the id second.
  EXPECT_EQ(json::read_text<LinkTarget>(R"(["media_item",3])").value(), (LinkTarget{TargetKind::MediaItem, 3}));
  // A kind may also be written as an object whose one member is null. The negative id passes, so
  // the reader sets no lower limit of zero.
  EXPECT_EQ(json::read_text<LinkTarget>(R"({"kind":{"place":null},"id":-4})").value(),
            (LinkTarget{TargetKind::Place, -4}));
  struct Case {
    const char* text;
    const char* error;
  };
  // With both members missing, the kind is the one reported. The id must be written as an integer:
  // 12.0 is refused though it is whole, and 9223372036854775808 is one more than an int64 can
  // hold. Kind names are case-sensitive.
  const Case cases[] = {
      {R"({})", "missing field `kind`"},
      {R"({"id":1})", "missing field `kind`"},
      {R"({"kind":"person"})", "missing field `id`"},
      {R"({"kind":"person","id":true})", "invalid type: boolean `true`, expected i64"},
      {R"({"kind":"person","id":12.0})", "invalid type: floating point `12.0`, expected i64"},
      {R"({"kind":"person","id":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"kind":"Person","id":1})",
       "unknown variant `Person`, expected one of `person`, `relationship`, `fact`, `master_source`, `citation`, "
       "`repository`, `media_item`, `place`"},
      {R"(["fact"])", "invalid length 1, expected struct LinkTarget with 2 elements"},
      {R"(["fact",1,2])", "invalid length 3, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct LinkTarget"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of<LinkTarget>(c.text), c.error) << c.text;
}

TEST(TaskFilterReader, EveryMemberMayBeLeftOut) {
  using tools::TaskFilter;
  const TaskFilter empty = json::read_text<TaskFilter>("{}").value();
  // This tests whether the optionals are set, not what they hold.
  EXPECT_FALSE(empty.target_kind || empty.target || empty.untargeted || empty.category || empty.complete ||
               empty.priority);
  // An explicit null counts as a member left out.
  const TaskFilter nulls =
      json::read_text<TaskFilter>(R"({"target_kind":null,"target":null,"complete":null,"priority":null})").value();
  EXPECT_FALSE(nulls.target_kind || nulls.target || nulls.complete || nulls.priority);
  // The array form may stop early, and the members after the last element stay unset.
  const TaskFilter two = json::read_text<TaskFilter>(R"(["person",null])").value();
  EXPECT_EQ(two.target_kind, TargetKind::Person);
  EXPECT_FALSE(two.target);
  const TaskFilter full =
      json::read_text<TaskFilter>(R"({"target":["fact",2],"untargeted":false,"category":4,"priority":1})").value();
  EXPECT_EQ(full.target, (LinkTarget{TargetKind::Fact, 2}));
  // An unset optional does not equal false, so this proves that the given false was kept.
  EXPECT_EQ(full.untargeted, false);
  EXPECT_EQ(full.category, 4);
  struct Case {
    const char* text;
    const char* error;
  };
  // Seven elements are one too many for the six members. A fault inside the nested target comes
  // out with its own text, and a number does not stand in for a boolean.
  const Case cases[] = {
      {"[null,null,null,null,null,null,null]", "invalid length 7, expected fewer elements in array"},
      {R"({"target":{"kind":"person"}})", "missing field `id`"},
      {R"({"complete":1})", "invalid type: integer `1`, expected a boolean"},
      {R"("open")", "invalid type: string \"open\", expected struct TaskFilter"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of<TaskFilter>(c.text), c.error) << c.text;
}

}  // namespace
}  // namespace qvl::store
