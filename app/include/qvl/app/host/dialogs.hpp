// The desktop's dialogs as the program asks for them: choose a file to open,
// a file to save, a folder, or show a message with one or two buttons. A
// person gets zenity's dialogs; tests get a script of answers. A browser
// page cannot hand back a real file path, so these are the host's, not the
// page's.
#pragma once

#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/host/spawn.hpp"

namespace qvl::app::host {

//! A file-type filter: "Quorvel tree" with "qvl" and "vtlo".
struct FileFilter {
  std::string name;                     //!< shown to the user
  std::vector<std::string> extensions;  //!< without the dot
};

//! A file or folder chooser.
struct FileDialogRequest {
  std::string title;                     //!< the dialog's title
  std::optional<std::string> folder;     //!< where it starts
  std::optional<std::string> file_name;  //!< the suggested name (save only)
  std::vector<FileFilter> filters;       //!< empty: every file
};

//! What a message dialog looks like.
enum class MessageKind : std::uint8_t { Info, Warning, Error };

//! A message with one button, or two (the second cancels).
struct MessageRequest {
  std::string title;                        //!< the dialog's title
  std::string text;                         //!< the message
  MessageKind kind = MessageKind::Info;     //!< its icon
  std::string ok_label = "OK";              //!< the first button
  std::optional<std::string> cancel_label;  //!< the second button, if any
};

//! A chosen path; none when the user cancelled.
using PathAnswer = std::expected<std::optional<std::string>, std::string>;

class DialogService {
 public:
  virtual ~DialogService() = default;
  //! Asks for an existing file; fails with the text of what could not show it.
  [[nodiscard]] virtual PathAnswer open_file(const FileDialogRequest& request) = 0;
  //! Asks for a file to write (an existing one is confirmed first).
  [[nodiscard]] virtual PathAnswer save_file(const FileDialogRequest& request) = 0;
  //! Asks for a folder.
  [[nodiscard]] virtual PathAnswer choose_folder(const FileDialogRequest& request) = 0;
  //! Shows the message; true when the first button was chosen.
  [[nodiscard]] virtual std::expected<bool, std::string> message(const MessageRequest& request) = 0;
  //! Ends every dialog that is showing, and every one asked for later, as
  //! if the user had cancelled it (no path; the second button). The program
  //! calls it as it closes, so the close never waits for an answer nobody
  //! will give. A service whose dialogs never wait has nothing to end.
  virtual void cancel_all() {}
};

//! Answers from a script: each dialog takes the next answer. An answer is a
//! line of text: "cancel", "ok", "no", "error:<text>", or a path. With no
//! answer left a dialog fails with "no scripted dialog answer left".
class ScriptedDialogs final : public DialogService {
 public:
  //! Queues answers, in the order the dialogs will take them.
  void push(std::string answer);
  //! Queues one answer per line of the file; false when it cannot be read.
  bool load(const std::filesystem::path& file);
  //! The titles of the dialogs shown so far, in order.
  std::vector<std::string> shown() const;

  [[nodiscard]] PathAnswer open_file(const FileDialogRequest& request) override;
  [[nodiscard]] PathAnswer save_file(const FileDialogRequest& request) override;
  [[nodiscard]] PathAnswer choose_folder(const FileDialogRequest& request) override;
  [[nodiscard]] std::expected<bool, std::string> message(const MessageRequest& request) override;

 private:
  std::expected<std::string, std::string> next(const std::string& title);

  mutable std::mutex mutex_;         //!< guards the members below
  std::deque<std::string> answers_;  //!< answers still to give
  std::vector<std::string> shown_;   //!< titles of the dialogs asked for
};

//! zenity's dialogs, run with an argument vector. Without zenity every
//! dialog fails with "Could not start zenity: No such file or directory",
//! which the page shows. `cancel_all` ends the zenity processes that run.
class ZenityDialogs final : public DialogService {
 public:
  [[nodiscard]] PathAnswer open_file(const FileDialogRequest& request) override;
  [[nodiscard]] PathAnswer save_file(const FileDialogRequest& request) override;
  [[nodiscard]] PathAnswer choose_folder(const FileDialogRequest& request) override;
  [[nodiscard]] std::expected<bool, std::string> message(const MessageRequest& request) override;
  void cancel_all() override;

 private:
  PathAnswer path(const std::vector<std::string>& arguments);

  ProgramGroup zenity_;  //!< the dialogs showing now
};

//! The arguments zenity is started with for a file dialog.
std::vector<std::string> zenity_file_arguments(const FileDialogRequest& request, bool save, bool folder);
//! The arguments zenity is started with for a message.
std::vector<std::string> zenity_message_arguments(const MessageRequest& request);

//! The scripted dialogs when QUORVEL_SCRIPTED_DIALOGS names a file of
//! answers, else zenity's.
std::unique_ptr<DialogService> make_dialog_service();

}  // namespace qvl::app::host
