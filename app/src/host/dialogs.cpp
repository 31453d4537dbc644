// The scripted and the zenity dialog services.
#include "qvl/app/host/dialogs.hpp"

#include <cstdlib>
#include <fstream>

#include "qvl/app/host/shown_file_dialog.hpp"
#include "qvl/app/host/spawn.hpp"

namespace qvl::app::host {

namespace {

// Sorts one answer into the three outcomes of a path dialog: an error stays an error, the word
// "cancel" becomes an empty optional, and other text is the chosen path as it stands, even when it
// is empty.
PathAnswer path_answer(std::expected<std::string, std::string> answer) {
  if (!answer) return std::unexpected(answer.error());
  if (*answer == "cancel") return std::optional<std::string>();
  return std::optional<std::string>(std::move(*answer));
}

}  // namespace

void ScriptedDialogs::push(std::string answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

// Queues one answer per line, in file order. A blank line counts as an answer too, so it shifts
// the ones after it. push locks the mutex for each line, so load takes no lock itself.
bool ScriptedDialogs::load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) push(std::move(line));
  return true;
}

std::vector<std::string> ScriptedDialogs::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::expected<std::string, std::string> ScriptedDialogs::next(const std::string& title) {
  std::lock_guard lock(mutex_);
  // Noted before the queue is looked at, so shown() also lists a dialog that failed because no
  // answer was left.
  shown_.push_back(title);
  if (answers_.empty()) return std::unexpected(std::string("no scripted dialog answer left"));
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  // The prefix is six characters long: "error:disk full" becomes the error "disk full".
  if (answer.starts_with("error:")) return std::unexpected(answer.substr(6));
  return answer;
}

// Of the request only the title counts here; its folder, file name and filters are not looked at.
PathAnswer ScriptedDialogs::open_file(const FileDialogRequest& request) { return path_answer(next(request.title)); }

PathAnswer ScriptedDialogs::save_file(const FileDialogRequest& request) { return path_answer(next(request.title)); }

PathAnswer ScriptedDialogs::choose_folder(const FileDialogRequest& request) { return path_answer(next(request.title)); }

std::expected<bool, std::string> ScriptedDialogs::message(const MessageRequest& request) {
  auto answer = next(request.title);
  if (!answer) return std::unexpected(answer.error());
  // Everything but these two words accepts, so "yes", "ok" and a blank line all give true.
  return *answer != "no" && *answer != "cancel";
}

// Builds the whole command line, program name first. When choosing the kind, folder goes before
// save; the callers below set at most one of them.
std::vector<std::string> zenity_file_arguments(const FileDialogRequest& request, bool save, bool folder) {
  const FileDialogKind kind = folder ? FileDialogKind::Folder : save ? FileDialogKind::Save : FileDialogKind::Open;
  const ShownFileDialog shown = shown_file_dialog(request, kind);
  std::vector<std::string> arguments{"zenity", "--file-selection", "--title=" + shown.title};
  if (save) {
    arguments.emplace_back("--save");
    arguments.emplace_back("--confirm-overwrite");
  }
  if (folder) arguments.emplace_back("--directory");
  std::string start = shown.folder.value_or("");
  // The slash marks the start as a folder: "/home/a" alone would name a file "a" in "/home". With
  // the file name "x.txt" the result is "/home/a/x.txt"; with neither folder nor name the option
  // is left out.
  if (!start.empty() && !start.ends_with('/')) start += '/';
  if (shown.file_name) start += *shown.file_name;
  if (!start.empty()) arguments.push_back("--filename=" + start);
  for (const auto& filter : shown.filters) {
    // A filter "Images" with png and jpg gives "--file-filter=Images | *.png *.jpg"; one without
    // extensions matches every file through a bare "*".
    std::string spec = "--file-filter=" + filter.name + " |";
    for (const auto& extension : filter.extensions) spec += " *." + extension;
    if (filter.extensions.empty()) spec += " *";
    arguments.push_back(std::move(spec));
  }
  return arguments;
}

// A cancel label makes the message a question, whatever its kind; the kind only picks among the
// boxes with a single button.
std::vector<std::string> zenity_message_arguments(const MessageRequest& request) {
  std::vector<std::string> arguments{"zenity"};
  if (request.cancel_label) {
    arguments.emplace_back("--question");
    arguments.push_back("--ok-label=" + request.ok_label);
    arguments.push_back("--cancel-label=" + *request.cancel_label);
  } else {
    arguments.emplace_back(request.kind == MessageKind::Error     ? "--error"
                           : request.kind == MessageKind::Warning ? "--warning"
                                                                  : "--info");
    arguments.push_back("--ok-label=" + request.ok_label);
  }
  if (!request.title.empty()) arguments.push_back("--title=" + request.title);
  arguments.push_back("--text=" + request.text);
  // zenity reads Pango markup in the text; the program's texts are plain.
  arguments.emplace_back("--no-markup");
  return arguments;
}

// zenity ends with 0 and the choice on its output, 1 when cancelled, and
// anything else when it could not show the dialog. Ended because the
// program closes, it counts as cancelled.
PathAnswer ZenityDialogs::path(const std::vector<std::string>& arguments) {
  auto result = zenity_.run(arguments);
  // Asked before the result is read, since a run that was ended from outside could otherwise be
  // reported as a failure.
  if (zenity_.stopped()) return std::optional<std::string>();
  if (!result) return std::unexpected(result.error());
  if (result->status == 1) return std::optional<std::string>();
  if (result->status != 0) return std::unexpected("zenity ended with status " + std::to_string(result->status));
  // The newline that closes zenity's output is not part of the path and has to go before the path
  // is used.
  std::string chosen = std::move(result->output);
  while (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
  return std::optional<std::string>(std::move(chosen));
}

PathAnswer ZenityDialogs::open_file(const FileDialogRequest& request) {
  return path(zenity_file_arguments(request, false, false));
}

PathAnswer ZenityDialogs::save_file(const FileDialogRequest& request) {
  return path(zenity_file_arguments(request, true, false));
}

PathAnswer ZenityDialogs::choose_folder(const FileDialogRequest& request) {
  return path(zenity_file_arguments(request, false, true));
}

// Status 0 gives true, 1 gives false, and a higher one, such as 5, is an error. A stopped run
// counts as declined.
std::expected<bool, std::string> ZenityDialogs::message(const MessageRequest& request) {
  auto result = zenity_.run(zenity_message_arguments(request));
  if (zenity_.stopped()) return false;
  if (!result) return std::unexpected(result.error());
  if (result->status > 1) return std::unexpected("zenity ended with status " + std::to_string(result->status));
  return result->status == 0;
}

// Calls still waiting in path or message then come back through their stopped() check, as
// cancelled or declined.
void ZenityDialogs::cancel_all() { zenity_.stop_all(); }

std::unique_ptr<DialogService> make_dialog_service() {
  if (const char* script = std::getenv("QUORVEL_SCRIPTED_DIALOGS"); script && *script) {
    auto scripted = std::make_unique<ScriptedDialogs>();
    // An unreadable script does not fall back to real dialogs, which would wait for a user. The
    // first dialog returns this error instead, and later ones find the queue empty.
    if (!scripted->load(script))
      scripted->push("error:cannot read the scripted dialog answers in " + std::string(script));
    return scripted;
  }
  return std::make_unique<ZenityDialogs>();
}

}  // namespace qvl::app::host
