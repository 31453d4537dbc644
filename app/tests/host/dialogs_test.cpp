// The dialog services: scripted answers in order, and the argument vectors
// zenity is started with (never a command line for a shell).
#include "qvl/app/host/dialogs.hpp"
#include "qvl/app/host/shown_file_dialog.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "backup/backup_test_support.hpp"

namespace qvl::app::host {
namespace {

using Args = std::vector<std::string>;

// A PathAnswer has three outcomes: a path, an empty optional, or an error text. These helpers
// build one each, so that the tests compare whole answers with EXPECT_EQ.
PathAnswer chosen(const char* path) { return std::optional<std::string>(path); }
// Cancelling is a successful answer without a path, so it never compares equal to failed().
PathAnswer cancelled() { return std::optional<std::string>(); }
PathAnswer failed(const char* text) { return std::unexpected(std::string(text)); }
using Choice = std::expected<bool, std::string>;

TEST(Dialogs, ScriptedAnswersAreTakenInOrder) {
  backup::testing::TempDir dir;
  // Each dialog uses up one line, whatever its kind. A path is returned as it stands, "cancel"
  // gives an empty answer, the text after "error:" becomes the error, and "no" and "ok" answer a
  // message with false and true.
  backup::testing::write_file(dir / "answers", "/t/Smith.qvl\ncancel\nerror:zenity is missing\nno\nok\n");
  ScriptedDialogs dialogs;
  ASSERT_TRUE(dialogs.load(dir / "answers"));
  EXPECT_EQ(dialogs.open_file({"Open tree", {}, {}, {}}), chosen("/t/Smith.qvl"));
  EXPECT_EQ(dialogs.save_file({"Save as", {}, {}, {}}), cancelled());
  EXPECT_EQ(dialogs.choose_folder({"Folder", {}, {}, {}}), failed("zenity is missing"));
  EXPECT_EQ(dialogs.message({"Update", "Install?", MessageKind::Info, "Install", "Later"}), Choice(false));
  EXPECT_EQ(dialogs.message({"Done", "Finished", MessageKind::Info, "OK", {}}), Choice(true));
  // The sixth request finds the five lines used up and gets an error, which a caller cannot
  // mistake for a cancelled dialog.
  EXPECT_EQ(dialogs.open_file({"Again", {}, {}, {}}), failed("no scripted dialog answer left"));
  // Titles are recorded in the order of the requests, including the one that got no answer.
  EXPECT_EQ(dialogs.shown(), (Args{"Open tree", "Save as", "Folder", "Update", "Done", "Again"}));
  EXPECT_FALSE(dialogs.load(dir / "absent"));

  // The service has to pick up the setting while it is made, because the variable is gone again
  // before the first dialog. It starts at the first line of the file, whatever `dialogs` has
  // already used up.
  setenv("QUORVEL_SCRIPTED_DIALOGS", (dir / "answers").c_str(), 1);
  auto service = make_dialog_service();
  unsetenv("QUORVEL_SCRIPTED_DIALOGS");
  EXPECT_EQ(service->open_file({"Open", {}, {}, {}}), chosen("/t/Smith.qvl"));
}

TEST(Dialogs, ZenityGetsOneArgumentPerSetting) {
  // The title holds a semicolon, the folder a space and the name quotes. Each must arrive
  // unchanged inside a single argument, with no quoting added.
  const FileDialogRequest save{"Save tree; rm -rf ~", "/home/a b", "Smith \"new\".qvl", {{"Quorvel tree", {"qvl"}}}};
  // The first flag asks for a save dialog, the second for a folder dialog. Folder and name are
  // joined into one --filename.
  EXPECT_EQ(zenity_file_arguments(save, true, false),
            (Args{"zenity", "--file-selection", "--title=Save tree; rm -rf ~", "--save", "--confirm-overwrite",
                  "--filename=/home/a b/Smith \"new\".qvl", "--file-filter=Quorvel trees | *.qvl",
                  "--file-filter=All files | *"}));
  // Both extensions share one filter argument, and without a folder or name there is no
  // --filename.
  const FileDialogRequest open{"Open tree", {}, {}, {{"Quorvel tree", {"qvl", "vtlo"}}}};
  EXPECT_EQ(zenity_file_arguments(open, false, false),
            (Args{"zenity", "--file-selection", "--title=Open tree", "--file-filter=Quorvel trees | *.qvl *.vtlo",
                  "--file-filter=All files | *"}));
  // A folder dialog gets no filters, not even "All files", and the folder's own trailing slash is
  // not doubled.
  EXPECT_EQ(zenity_file_arguments({"Folder", "/t/", {}, {}}, false, true),
            (Args{"zenity", "--file-selection", "--title=Folder", "--directory", "--filename=/t/"}));
  // A second button label turns the message into a --question, even though its kind is Info. With
  // --no-markup the <b> tags are shown as typed.
  EXPECT_EQ(zenity_message_arguments({"Update", "Install <b>now</b>?", MessageKind::Info, "Install", "Later"}),
            (Args{"zenity", "--question", "--ok-label=Install", "--cancel-label=Later", "--title=Update",
                  "--text=Install <b>now</b>?", "--no-markup"}));
  // With a single button, the kind picks the option: --error here, --info below.
  EXPECT_EQ(zenity_message_arguments({"Failed", "No space", MessageKind::Error, "OK", {}}),
            (Args{"zenity", "--error", "--ok-label=OK", "--title=Failed", "--text=No space", "--no-markup"}));
  // An untitled file dialog gets a title of its own; a message keeps zenity's.
  EXPECT_EQ(zenity_file_arguments({"", {}, {}, {}}, false, false),
            (Args{"zenity", "--file-selection", "--title=Open File", "--file-filter=All files | *"}));
  EXPECT_EQ(zenity_message_arguments({"", "Saved", MessageKind::Info, "OK", {}}),
            (Args{"zenity", "--info", "--ok-label=OK", "--text=Saved", "--no-markup"}));
}

// One request, the kind of dialog, and what shown_file_dialog should make of them. An empty folder
// or file_name expects that nothing is suggested.
struct ShownCase {
  FileDialogRequest request;
  FileDialogKind kind;
  std::string title;
  std::vector<std::string> filter_names;
  std::optional<std::string> folder;
  std::optional<std::string> file_name;
};

// The program's requests name file categories and may leave out the title;
// a person sees words.
TEST(Dialogs, AFileDialogShowsATitleReadableFiltersAndTheSuggestedFolder) {
  backup::testing::TempDir dir;
  std::filesystem::create_directories(dir / "Family");
  const std::string tree_folder = (dir / "Family").string();
  // An explicit folder wins over the one in the suggested path: "/b" with ".../x.qvlb" starts in
  // "/b" with the name "x.qvlb". A bare "Family.qvl" gives a name and no folder, an open dialog
  // drops the suggested name, and a category without a readable name, such as "notes", is shown as
  // it is.
  const std::vector<ShownCase> cases{
      {{"", {}, {}, {{"gedcom", {"ged", "gedcom"}}}},
       FileDialogKind::Open,
       "Open GEDCOM File",
       {"GEDCOM files", "All files"},
       {},
       {}},
      // The export's suggestion is a path in a folder not made yet: the dialog
      // starts in the nearest folder there is, with the suggested name.
      {{"", {}, tree_folder + "/exports/Family-1.ged", {{"gedcom", {"ged", "gedcom"}}}},
       FileDialogKind::Save,
       "Save GEDCOM File",
       {"GEDCOM files", "All files"},
       tree_folder,
       "Family-1.ged"},
      {{"", {}, "Family.qvl", {{"Quorvel tree", {"qvl"}}}},
       FileDialogKind::Save,
       "Save Tree",
       {"Quorvel trees", "All files"},
       {},
       "Family.qvl"},
      {{"Backup", "/b", tree_folder + "/x.qvlb", {{"backup", {"qvlb"}}}},
       FileDialogKind::Save,
       "Backup",
       {"Quorvel backups", "All files"},
       "/b",
       "x.qvlb"},
      {{"", {}, {}, {{"notes", {"txt"}}}}, FileDialogKind::Save, "Save File", {"notes", "All files"}, {}, {}},
      {{"", {}, "ignored.txt", {}}, FileDialogKind::Open, "Open File", {"All files"}, {}, {}},
      {{"", {}, {}, {}}, FileDialogKind::Folder, "Choose Folder", {}, {}, {}},
  };
  for (const auto& given : cases) {
    const ShownFileDialog shown = shown_file_dialog(given.request, given.kind);
    EXPECT_EQ(shown.title, given.title);
    std::vector<std::string> names;
    // Only the filters' names are compared, not their extension patterns.
    for (const auto& filter : shown.filters) names.push_back(filter.name);
    EXPECT_EQ(names, given.filter_names) << given.title;
    EXPECT_EQ(shown.folder, given.folder) << given.title;
    EXPECT_EQ(shown.file_name, given.file_name) << given.title;
  }
}

}  // namespace
}  // namespace qvl::app::host
