// The native menu model as the `menus` argument reads it, with the texts of
// a malformed model, and the command's constant answer.
#include "qvl/app/commands/windows/native_menu_commands.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/json/arguments.hpp"

namespace qvl::app::commands {
namespace {

// Wraps the text as the command's `menus` argument, so errors carry the same prefix as in a real
// call. The text itself must be valid JSON: the parser throws on anything else, and that would not
// reach the returned result.
json::Result<std::vector<MenuModel>> read_menus(std::string_view menus) {
  const json::Value arguments = {{"menus", nlohmann::json::parse(menus)}};
  return json::decode_arg<std::vector<MenuModel>>({"set_native_menu", "menus", json::Payload::of_json(arguments)});
}

// Builds the expected value for the cases with a single menu; the label must stay "File" to match
// their JSON.
std::vector<MenuModel> one_menu(std::vector<ItemModel> items) { return {MenuModel{"File", std::move(items)}}; }

// Menus and items are read either as objects, with keys in any order and unknown keys ignored, or
// as arrays in field order. Both forms must give the same model.
TEST(NativeMenuModel, AcceptedShapes) {
  // What an item becomes when only its id and label are given: enabled, with no shortcut and no
  // check mark.
  const MenuItem plain{"open", "Open", std::nullopt, true, std::nullopt};
  struct Case {
    const char* menus;
    std::vector<MenuModel> expected;
  };
  // An array may stop early if the rest has defaults, as in ["item","open","Open"]. Inside a
  // submenu the kind may also be a number: 0 is a separator, 1 an item and 2 a submenu, so
  // [2,"u","U",true,[]] is an enabled, empty submenu. A separator ignores a label given to it.
  const Case cases[] = {
      {"[]", {}},
      {R"([{"label":"File","items":[{"kind":"item","id":"open","label":"Open"}]}])", one_menu({plain})},
      {R"([{"label":"File","items":[{"kind":"item","id":"open","label":"Open","accelerator":null,"checked":null}]}])",
       one_menu({plain})},
      {R"([["File",[["item","open","Open"]]]])", one_menu({plain})},
      {R"([{"items":[{"id":"open","kind":"item","label":"Open","accelerator":"Ctrl+O","enabled":false,"checked":true}],
            "label":"File","extra":1}])",
       one_menu({MenuItem{"open", "Open", "Ctrl+O", false, true}})},
      {R"([{"label":"File","items":[{"kind":"separator","label":"x"},["separator"]]}])",
       one_menu({MenuSeparator{}, MenuSeparator{}})},
      {R"([{"label":"File","items":[{"kind":"submenu","id":"recent","label":"Recent","items":[]}]}])",
       one_menu({Submenu{"recent", "Recent", true, {}}})},
      {R"([{"label":"File","items":[["submenu","s","S",false,[{"kind":1,"id":"a","label":"A"},[0],
            {"kind":"submenu","id":"t","label":"T","items":[[2,"u","U",true,[]]]}]]]}])",
       one_menu({Submenu{"s", "S", false,
                         SubmenuEntries{{MenuItem{"a", "A", std::nullopt, true, std::nullopt}, MenuSeparator{},
                                         Submenu{"t", "T", true, SubmenuEntries{{Submenu{"u", "U", true, {}}}}}}}}})},
  };
  for (const auto& c : cases) {
    auto read = read_menus(c.menus);
    // Stops the test on a refusal, because the next line dereferences the result; the reader's own
    // message is printed with the case.
    ASSERT_TRUE(read) << c.menus << "\n" << read.error();
    EXPECT_EQ(*read, c.expected) << c.menus;
  }
}

// The texts are compared in full, so a change in the reader's wording or in the order of its
// checks fails here.
TEST(NativeMenuModel, RefusedShapes) {
  const std::string prefix = "invalid args `menus` for command `set_native_menu`: ";
  struct Case {
    const char* menus;
    const char* text;
  };
  // A numeric kind is refused in an object directly under a menu, but inside a submenu it is read
  // as an index, so 3 is out of range there. Leaving `enabled` out is fine, null is not. Lengths
  // of item arrays leave out the kind: ["item","x"] counts as 1. ["submenu","s","S"] reports 3,
  // the zero-based place of the missing `items`, because `enabled` before it has a default. An
  // array that is too long gives its real count, such as 6 for an item with one value too many.
  const Case cases[] = {
      {R"({})", "invalid type: map, expected a sequence"},
      {R"([{"label":"File","items":[{"id":"x","label":"X"}]}])", "missing field `kind`"},
      {R"([{"label":"File","items":[[]]}])", "missing field `kind`"},
      {R"([{"label":"File","items":[{"kind":"Item","id":"x","label":"X"}]}])",
       "unknown variant `Item`, expected one of `separator`, `item`, `submenu`"},
      {R"([{"label":"File","items":[{"kind":1,"id":"x","label":"X"}]}])",
       "invalid type: integer `1`, expected variant identifier"},
      {R"([{"label":"File","items":[{"kind":"submenu","id":"s","label":"S","items":[{"kind":3}]}]}])",
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"([{"label":"File","items":[{"kind":"item","label":"X"}]}])", "missing field `id`"},
      {R"([{"label":"File","items":[{"kind":"item","id":"x","label":"X","enabled":null}]}])",
       "invalid type: null, expected a boolean"},
      {R"([{"label":"File","items":[{"kind":"submenu","id":"s","label":"S"}]}])", "missing field `items`"},
      {R"([{"label":"File","items":[{"kind":"submenu","id":"s","label":"S","items":null}]}])",
       "invalid type: null, expected a sequence"},
      {R"([{"label":"File"}])", "missing field `items`"},
      {R"([{"items":[]}])", "missing field `label`"},
      {R"([["File"]])", "invalid length 1, expected struct MenuModel with 2 elements"},
      {R"([["File",[],1]])", "invalid length 3, expected fewer elements in array"},
      {R"(["File"])", "invalid type: string \"File\", expected struct MenuModel"},
      {R"([{"label":"File","items":[7]}])", "invalid type: integer `7`, expected internally tagged enum ItemModel"},
      {R"([{"label":"File","items":[["separator",1]]}])", "invalid length 1, expected 0 elements in sequence"},
      {R"([{"label":"File","items":[["item","x"]]}])",
       "invalid length 1, expected struct variant ItemModel::Item with 5 elements"},
      {R"([{"label":"File","items":[["item","x","X",null,true,null,1]]}])",
       "invalid length 6, expected 5 elements in sequence"},
      {R"([{"label":"File","items":[["submenu","s","S"]]}])",
       "invalid length 3, expected struct variant ItemModel::Submenu with 4 elements"},
  };
  for (const auto& c : cases) {
    auto read = read_menus(c.menus);
    // Must stop here if the model was accepted, since there would be no error to read below.
    ASSERT_FALSE(read) << c.menus;
    EXPECT_EQ(read.error(), prefix + c.text) << c.menus;
  }
}

// The answer is false for a filled model and for an empty one alike. The window exists, so the
// missing events are not due to a missing receiver.
TEST(NativeMenuCommand, AlwaysAnswersFalseAndKeepsNothing) {
  AppState state;
  host::FakeHost host;
  host.add_window("main");
  EXPECT_FALSE(set_native_menu(one_menu({MenuSeparator{}}), {"main"}, {state, host}));
  EXPECT_FALSE(set_native_menu({}, {"main"}, {state, host}));
  EXPECT_TRUE(host.take_events().empty());
  // The call names a window, but that does not make it the last focused one in the state.
  EXPECT_EQ(last_focused_window(state.menus), std::nullopt);
}

}  // namespace
}  // namespace qvl::app::commands
