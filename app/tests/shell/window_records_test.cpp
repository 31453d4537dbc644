// The window list rows and the window event payloads as the front end
// receives them: every member present, nulls for absent values, booleans
// as booleans, and the tree-changed labels in byte order.
#include "qvl/app/shell/window_records.hpp"

#include <gtest/gtest.h>

namespace qvl::app {
namespace {

TEST(WindowRecordsJson, WindowListRows) {
  const struct {
    std::vector<WindowInfo> rows;
    const char* json;
  } cases[] = {
      {{}, "[]"},
      {{{"main", "Smith Family — Quorvel", "/t/smith.qvl", true, true}},
       "[{\"label\":\"main\",\"title\":\"Smith Family — Quorvel\",\"path\":\"/t/smith.qvl\",\"current\":true,"
       "\"same_document\":true}]"},
      // A window without a tree keeps its `path` member, as null.
      {{{"tree-2", std::string(fallback_window_title), std::nullopt, false, false},
        {"tree-10", "A \"quoted\"\\name", "C:\\t\\a.qvl", false, true}},
       "[{\"label\":\"tree-2\",\"title\":\"Quorvel\",\"path\":null,\"current\":false,\"same_document\":false},"
       "{\"label\":\"tree-10\",\"title\":\"A \\\"quoted\\\"\\\\name\",\"path\":\"C:\\\\t\\\\a.qvl\","
       "\"current\":false,\"same_document\":true}]"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_window_list_result(c.rows), c.json);
}

TEST(WindowRecordsJson, TreeChangedPayload) {
  const struct {
    TreeChangedPayload payload;
    const char* json;
  } cases[] = {
      {{std::nullopt}, "{\"windows\":null}"},
      {{std::vector<std::string>{}}, "{\"windows\":[]}"},
      {{std::vector<std::string>{"tree-2", "main"}}, "{\"windows\":[\"tree-2\",\"main\"]}"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_tree_changed_payload(c.payload), c.json);
}

TEST(WindowRecordsJson, TreeChangedLabelsInByteOrder) {
  const struct {
    std::vector<std::string> labels;
    std::vector<std::string> sorted;
  } cases[] = {
      {{}, {}},
      {{"tree-2", "tree-10", "main"}, {"main", "tree-10", "tree-2"}},
      // Bytes, not characters or numbers: the lead byte of "é" is above "z".
      {{"é", "z", "Z", "tree-1"}, {"Z", "tree-1", "z", "é"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_changed_for(c.labels).windows, c.sorted);
  EXPECT_EQ(encode_tree_changed_payload(tree_changed_for({"tree-2", "main", "tree-10"})),
            "{\"windows\":[\"main\",\"tree-10\",\"tree-2\"]}");
}

TEST(WindowRecordsJson, MenuCommandPayload) {
  const struct {
    MenuCommandPayload payload;
    const char* json;
  } cases[] = {
      {{"main", "file-open"}, "{\"window\":\"main\",\"id\":\"file-open\"}"},
      {{"tree-3", ""}, "{\"window\":\"tree-3\",\"id\":\"\"}"},
      {{"tree-1", "view/\"x\"\n"}, "{\"window\":\"tree-1\",\"id\":\"view/\\\"x\\\"\\n\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_menu_command_payload(c.payload), c.json);
}

}  // namespace
}  // namespace qvl::app
