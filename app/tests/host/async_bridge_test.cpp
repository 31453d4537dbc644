// The asynchronous commands over the real bridge on loopback: each answers
// its window with its result, its error text or null for a cancelled
// dialog, and sends its events; a dialog left waiting in one window holds up
// neither another window's commands nor the waiting window's event stream.
#include <fstream>
#include <future>

#include "host/bridge_test_support.hpp"

namespace qvl::app::host {
namespace {

using namespace bridge_testing;

TEST_F(AsyncBridge, EachCommandAnswersItsWindowAndSendsItsEvents) {
  const auto main = open_page();
  // The constructor returns once a ping has come through, so the stream is listening before the
  // first command sends an event.
  Stream events(*this, main);
  const fs::path tree = dir / "Berg" / "Berg.qvl";
  ASSERT_EQ(call(main, "new_tree", {{"path", tree.string()}}).status, 200);

  // Each scripted answer is pushed before the call whose dialog takes it; a cancelled dialog is a
  // success with the body null, not an error.
  dialogs->push("cancel");
  EXPECT_EQ(call(main, "choose_path", {{"kind", "gedcom"}, {"save", false}}).body, "null");
  dialogs->push((dir / "photos").string());
  EXPECT_EQ(call(main, "choose_folder").body, nlohmann::json((dir / "photos").string()).dump());
  dialogs->push("cancel");
  EXPECT_EQ(call(main, "choose_tree_path", {{"save", true}, {"defaultName", "Copy"}}).body, "null");
  // No answer is pushed for this call: the unknown kind itself is refused with 422.
  const Answer unknown = call(main, "choose_path", {{"kind", "svg"}, {"save", false}});
  EXPECT_EQ(unknown.status, 422);
  EXPECT_EQ(unknown.body, R"("Unknown file category")");

  const fs::path photo = dir / "ann.png";
  // The temporary stream closes at the end of the statement, so the bytes are on file before
  // media_add reads them.
  std::ofstream(photo) << "PNG";
  const Answer added = call(main, "media_add", {{"sourcePath", photo.string()}, {"caption", "Ann"}});
  ASSERT_EQ(added.status, 200) << added.body;
  EXPECT_EQ(nlohmann::json::parse(added.body)["caption"], "Ann");
  // Events travel on another connection than the answer and may come later, so saw looks again
  // every 25 ms, for about a minute at most.
  EXPECT_TRUE(events.saw("tree-changed"));
  // The picture was added without naming a person, so person 1 has none.
  const Answer listed = call(main, "media_for", {{"target", {{"kind", "person"}, {"id", 1}}}});
  EXPECT_EQ(listed.body, "[]");

  const fs::path copy = dir / "Copy" / "Copy.qvl";
  const Answer saved = call(main, "save_tree_as", {{"destPath", copy.string()}});
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(nlohmann::json::parse(saved.body)["path"], copy.string());

  const Answer browsed = call(main, "tree_browser");
  ASSERT_EQ(browsed.status, 200) << browsed.body;
  EXPECT_EQ(nlohmann::json::parse(browsed.body)["entries"][0]["path"], copy.string());

  const Answer opened = call(main, "open_window", {{"sameTree", true}});
  ASSERT_EQ(opened.status, 200) << opened.body;
  EXPECT_TRUE(nlohmann::json::parse(opened.body).get<std::string>().starts_with("tree-"));
  EXPECT_TRUE(events.saw("windows-changed"));

  // A number where a string is expected. The error text comes back as a JSON string, hence the
  // parse before comparing.
  const Answer faulty = call(main, "save_tree_as", {{"destPath", 7}});
  EXPECT_EQ(faulty.status, 422);
  EXPECT_EQ(nlohmann::json::parse(faulty.body),
            "invalid args `destPath` for command `save_tree_as`: invalid type: integer `7`, expected a string");
}

TEST_F(AsyncBridge, AWaitingDialogHoldsUpNoOtherWindow) {
  const auto waiting = open_page();
  const auto other = open_page();
  Stream waiting_events(*this, waiting);
  ASSERT_EQ(call(other, "new_tree", {{"path", (dir / "Other.qvl").string()}}).status, 200);

  // The gate must be shut before the calls start, or their dialogs would be answered at once.
  dialogs->shut();
  std::vector<std::future<Answer>> dialogs_open;
  for (int i = 0; i < 8; ++i) {
    dialogs->push("cancel");
    // Each call blocks its thread until its dialog is answered, so each needs a thread of its own.
    // All the answers are the same, so it does not matter which dialog takes which.
    dialogs_open.push_back(std::async(std::launch::async, [&] { return call(waiting, "choose_folder"); }));
  }
  // Waits until all eight dialogs are at the gate together; without this the other window's calls
  // could run before anything was held up.
  ASSERT_TRUE(eventually([&] { return dialogs->waiting() == 8; }));

  // The other window's synchronous and asynchronous commands go on.
  const Answer info = call(other, "tree_info");
  EXPECT_EQ(info.status, 200) << info.body;
  // The path shows that the answer comes from the other window's own tree.
  EXPECT_EQ(nlohmann::json::parse(info.body)["path"], (dir / "Other.qvl").string());
  EXPECT_EQ(call(other, "media_for", {{"target", {{"kind", "person"}, {"id", 1}}}}).body, "[]");
  // The waiting window still hears its events.
  host->emit_to(waiting.label, "menu-command", R"("file-open")");
  // The stream reads on its own thread and connection, apart from the eight calls still held.
  EXPECT_TRUE(waiting_events.saw("menu-command"));

  // The gate has to open before the answers are collected, since get waits for calls that the shut
  // gate holds.
  dialogs->open();
  for (auto& answer : dialogs_open) EXPECT_EQ(answer.get().body, "null");
}

}  // namespace
}  // namespace qvl::app::host
