// The file dialog commands: the one filter of each category, the name a
// tree save dialog proposes, where the tree dialog starts, and the answers
// through the worker pool: the chosen path, null for a cancelled dialog,
// the dialog's failure, and an unknown category refused before any dialog.
#include "qvl/app/commands/system/dialog_commands.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/command_test.hpp"
#include "qvl/app/commands/system/dialog_requests.hpp"
#include "shell/scoped_env.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::AsyncCommandTest;

// Works on two levels. The first tests call the functions that turn a category, a name or a folder
// into a dialog request, and look at the request without showing anything. The DialogCommands
// tests then call the commands by name with JSON arguments, after queuing scripted answers in the
// test host, and compare the reply as text. Each queued answer serves one dialog, so pushes and
// calls have to stay paired.
TEST(FileCategoryDialog, GivesEachCategoryItsOneFilter) {
  struct Case {
    const char* kind;
    bool save;
    std::optional<std::string> default_name;
    DialogKind dialog;
    std::vector<std::string> extensions;
    std::optional<std::string> proposed;
  };
  // A tree or backup can be opened with either of two extensions but is saved with one. The
  // proposed name is used for saving only: opening a tree drops "Family", saving it gives
  // "Family.qvl", and saving a backup passes "Family" on without an extension.
  const Case cases[] = {
      {"pdf", true, "Report.pdf", DialogKind::Save, {"pdf"}, "Report.pdf"},
      {"chart", false, std::nullopt, DialogKind::Open, {"svg"}, std::nullopt},
      {"gedcom", true, std::nullopt, DialogKind::Save, {"ged", "gedcom"}, std::nullopt},
      {"migration", false, std::nullopt, DialogKind::Open, {"ged", "gedcom", "ftm", "ftmb"}, std::nullopt},
      {"tree", false, "Family", DialogKind::Open, {"qvl", "vtlo"}, std::nullopt},
      {"tree", true, "Family.vtlo", DialogKind::Save, {"qvl"}, "Family.qvl"},
      {"tree", true, "Family", DialogKind::Save, {"qvl"}, "Family.qvl"},
      {"backup", true, "Family", DialogKind::Save, {"qvlb"}, "Family"},
      {"backup", false, std::nullopt, DialogKind::Open, {"qvlb", "vtlob"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto ask = file_category_dialog(c.kind, c.save, c.default_name);
    ASSERT_TRUE(ask) << c.kind;
    EXPECT_EQ(ask->kind, c.dialog) << c.kind;
    ASSERT_EQ(ask->request.filters.size(), 1u) << c.kind;
    EXPECT_EQ(ask->request.filters[0].name, c.kind);
    EXPECT_EQ(ask->request.filters[0].extensions, c.extensions) << c.kind;
    EXPECT_EQ(ask->request.file_name, c.proposed) << c.kind;
    // The category dialog never chooses a folder or a title in these cases; a start folder is
    // passed in only through tree_file_dialog.
    EXPECT_EQ(ask->request.folder, std::nullopt) << c.kind;
    EXPECT_EQ(ask->request.title, "") << c.kind;
  }
  auto media = file_category_dialog("media", false, std::nullopt);
  ASSERT_TRUE(media);
  EXPECT_EQ(media->request.filters[0].extensions,
            (std::vector<std::string>{"jpg", "jpeg", "png", "gif",  "bmp", "webp", "tif", "tiff", "heic", "jp2",
                                      "pdf", "txt",  "doc", "docx", "rtf", "md",   "mp3", "mp4",  "wav",  "ogg"}));
  // Categories are matched exactly: "Tree" is refused although "tree" is known, and "svg" is an
  // extension of the chart category, not a category.
  for (const char* unknown : {"PNG", "Tree", "svg", ""})
    EXPECT_EQ(file_category_dialog(unknown, false, std::nullopt).error(), "Unknown file category") << unknown;
}

TEST(FileCategoryDialog, ProposesTreeFileNames) {
  // An ending of .vtlo in either case is replaced, and .Qvl is kept as typed. Any other ending
  // counts as part of the name, so "Family.txt" gains a second one. A leading dot starts a name
  // and not an extension, which gives ".vtlo.qvl", and a dot in a folder's name is ignored. Blank
  // names are returned unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"Family.vtlo", "Family.qvl"},
      {"Family.VTLO", "Family.qvl"},
      {"Family.Qvl", "Family.Qvl"},
      {"Family", "Family.qvl"},
      {"Family.txt", "Family.txt.qvl"},
      {"   ", "   "},
      {"", ""},
      {".vtlo", ".vtlo.qvl"},
      {"old.vtlo/Family", "old.vtlo/Family.qvl"},
      {"..", "...qvl"},
  };
  for (const auto& [name, proposed] : cases) EXPECT_EQ(with_current_tree_extension(name), proposed) << name;
}

TEST(DialogStartFolder, StartsBesideTheMissingTreeFolder) {
  backup::testing::TempDir dir;
  const fs::path documents = dir / "Documents";
  const fs::path tree_folder = dir / "home" / "Quorvel Trees";
  // Neither the parent of the tree folder nor a folder under the documents exists yet, so there is
  // nothing to start from.
  EXPECT_EQ(dialog_start_folder(DialogKind::Save, tree_folder, documents), std::nullopt);
  EXPECT_EQ(dialog_start_folder(DialogKind::Open, tree_folder, documents), std::nullopt);
  fs::create_directories(dir / "home");
  fs::create_directories(documents / "Vantrelo");
  // Saving starts in the parent of the missing tree folder, whereas opening looks for a known
  // folder under the documents.
  EXPECT_EQ(dialog_start_folder(DialogKind::Save, tree_folder, documents), dir / "home");
  EXPECT_EQ(dialog_start_folder(DialogKind::Open, tree_folder, documents), documents / "Vantrelo");
  // Now both known folders exist, and the one created here wins.
  fs::create_directories(documents / "Quorvel");
  EXPECT_EQ(dialog_start_folder(DialogKind::Open, tree_folder, documents), documents / "Quorvel");
  // Without a documents folder, opening does not fall back to the parent as saving does, even
  // though that parent exists.
  EXPECT_EQ(dialog_start_folder(DialogKind::Open, tree_folder, std::nullopt), std::nullopt);
}

TEST(DialogStartFolder, ATreeDialogStartsInTheTreeFolderOrNearIt) {
  backup::testing::TempDir dir;
  // Both variables point into the scratch folder before the state is created, so the real profile
  // of whoever runs the test plays no part.
  app::testing::ScopedEnv home("HOME", dir.path().string());
  app::testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  AppState state;
  // The built-in folder is missing: the save dialog starts in the profile.
  EXPECT_EQ(tree_dialog_start_folder(DialogKind::Save, state), dir.path());
  fs::create_directories(dir / "Quorvel Trees");
  EXPECT_EQ(tree_dialog_start_folder(DialogKind::Open, state), dir / "Quorvel Trees");
  // A folder of the person's own choice that is missing: no start folder.
  app::testing::with_app_data(state, [&](app_data::AppDataState& data) {
    // The parent of this missing folder exists, yet no start folder is given: the step up to the
    // parent applies to the built-in folder only.
    data.user_prefs["general.defaultTreeFolder"] = (dir / "gone").string();
  });
  EXPECT_EQ(tree_dialog_start_folder(DialogKind::Save, state), std::nullopt);
  // With the settings poisoned the call must still return normally and simply name no folder.
  app::testing::poison(state.app_data);
  EXPECT_EQ(tree_dialog_start_folder(DialogKind::Open, state), std::nullopt);
}

TEST(DialogStartFolder, ATreeDialogProposesATreeName) {
  // The blank name is proposed as it is, and the folder is passed on as given.
  const auto save = tree_file_dialog(true, "   ", fs::path("/srv/trees"));
  EXPECT_EQ(save.kind, DialogKind::Save);
  ASSERT_EQ(save.request.filters.size(), 1u);
  EXPECT_EQ(save.request.filters[0].name, "Quorvel tree");
  EXPECT_EQ(save.request.filters[0].extensions, std::vector<std::string>{"qvl"});
  EXPECT_EQ(save.request.file_name, "   ");
  EXPECT_EQ(save.request.folder, "/srv/trees");
  // The name is dropped because an open dialog proposes none.
  const auto open = tree_file_dialog(false, "Family", std::nullopt);
  EXPECT_EQ(open.request.filters[0].extensions, (std::vector<std::string>{"qvl", "vtlo"}));
  EXPECT_EQ(open.request.file_name, std::nullopt);
  EXPECT_EQ(open.request.folder, std::nullopt);
}

using DialogCommands = AsyncCommandTest;

TEST_F(DialogCommands, AnswerThePathOrNullOrTheDialogsFailure) {
  struct Case {
    const char* command;
    const char* args;
    const char* scripted;
    const char* answer;
  };
  // The scripted text decides the outcome: "cancel" answers null, the prefix "error:" makes the
  // dialog fail with the rest as its message, and anything else is the chosen path. Answers are
  // JSON text, hence the quotation marks around a path. A defaultName may be null or left out.
  const Case cases[] = {
      {"choose_path", R"({"kind":"gedcom","save":false})", "/home/u/Family.ged", R"("/home/u/Family.ged")"},
      {"choose_path", R"({"kind":"tree","save":true,"defaultName":null})", "cancel", "null"},
      {"choose_folder", "{}", "/home/u/Trees", R"("/home/u/Trees")"},
      {"choose_folder", "{}", "error:Could not start zenity: No such file or directory",
       "error: Could not start zenity: No such file or directory"},
      {"choose_tree_path", R"({"save":true,"defaultName":"Family"})", "cancel", "null"},
      {"choose_tree_path", R"({"save":false})", "/home/u/Family.qvl", R"("/home/u/Family.qvl")"},
  };
  for (const auto& c : cases) {
    host.dialogs().push(c.scripted);
    EXPECT_EQ(call(c.command, c.args), c.answer) << c.command << " " << c.args;
  }
  // One dialog for each case, so no command asked twice or answered without asking.
  EXPECT_EQ(host.dialogs().shown().size(), std::size(cases));
}

TEST_F(DialogCommands, RefuseFaultyArgumentsBeforeAnyDialog) {
  // The first case has well-formed arguments and fails on the category; the other two fail while
  // the arguments are being read. No answer is queued, since none of them may reach a dialog.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"kind":"PNG","save":false})", "error: Unknown file category"},
      {R"({"kind":"pdf"})",
       "error: invalid args `save` for command `choose_path`: command choose_path missing required key save"},
      {R"({"kind":"pdf","save":false,"defaultName":7})",
       "error: invalid args `defaultName` for command `choose_path`: invalid type: integer `7`, expected a string"},
  };
  for (const auto& [args, answer] : cases) EXPECT_EQ(call("choose_path", args), answer) << args;
  EXPECT_TRUE(host.dialogs().shown().empty());
}

TEST_F(DialogCommands, AChosenPathThatIsNoUtf8IsRepaired) {
  // The byte FF cannot occur in UTF-8, so it is replaced by U+FFFD, written here as its three
  // bytes EF BF BD. The hex escapes end correctly only because the next letter, l, is not a hex
  // digit.
  host.dialogs().push("/home/u/Fam\xFFly.ged");
  EXPECT_EQ(call("choose_path", R"({"kind":"gedcom","save":false})"), "\"/home/u/Fam\xEF\xBF\xBDly.ged\"");
}

}  // namespace
}  // namespace qvl::app::commands
