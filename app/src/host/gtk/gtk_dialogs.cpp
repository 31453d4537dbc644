// GTK's file and message dialogs for the native host. A file dialog is
// shown on the main thread over the active window, starting in the folder
// asked for (else the user's documents), a message without an owner window; the worker that asked waits for the answer,
// or for the program to cancel every dialog as it closes.
#include <gtk/gtk.h>

#include <cassert>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

#include "qvl/app/host/gtk_host.hpp"
#include "qvl/app/host/shown_file_dialog.hpp"

namespace qvl::app::host {

namespace {

// One dialog's answer, handed from the main thread to the worker waiting.
struct GtkDialogAnswer {
  std::mutex mutex;
  std::condition_variable given;
  std::optional<std::optional<std::string>> path;  // a file dialog's answer
  std::optional<bool> accepted;                    // a message's answer
  GObject* dialog = nullptr;                       // main thread: the dialog showing
};

// The window a dialog belongs to: the one with the focus, if any.
GtkWindow* gtk_dialog_parent() {
  GListModel* toplevels = gtk_window_get_toplevels();
  GtkWindow* parent = nullptr;
  for (guint i = 0; i < g_list_model_get_n_items(toplevels) && !parent; ++i) {
    auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
    if (gtk_window_is_active(window)) parent = window;
    g_object_unref(window);
  }
  return parent;
}

// Where a chooser asked for without a folder starts: GTK's own choice is
// "Recent", empty on a new account, where the desktops the program was
// designed for start in the user's documents; so does this, else in the
// home folder.
std::string default_start_folder() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return g_get_home_dir();
}

class GtkDialogs final : public DialogService {
 public:
  explicit GtkDialogs(GlibMainThread& main_thread) : main_thread_(main_thread) {}

  PathAnswer open_file(const FileDialogRequest& request) override {
    return choose(shown_file_dialog(request, FileDialogKind::Open), GTK_FILE_CHOOSER_ACTION_OPEN, "_Open");
  }
  PathAnswer save_file(const FileDialogRequest& request) override {
    return choose(shown_file_dialog(request, FileDialogKind::Save), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
  }
  PathAnswer choose_folder(const FileDialogRequest& request) override {
    return choose(shown_file_dialog(request, FileDialogKind::Folder), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
  }

  std::expected<bool, std::string> message(const MessageRequest& request) override {
    auto answer = show([request](const std::shared_ptr<GtkDialogAnswer>& held) {
      const GtkMessageType type = request.cancel_label                   ? GTK_MESSAGE_QUESTION
                                  : request.kind == MessageKind::Error   ? GTK_MESSAGE_ERROR
                                  : request.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                                         : GTK_MESSAGE_INFO;
      // A message is a window of its own, owned by none of the program's
      // (the update flow's questions belong to no tree window). The text
      // goes in as an argument, never as the format or as markup.
      GtkWidget* dialog =
          gtk_message_dialog_new(nullptr, GtkDialogFlags(0), type, GTK_BUTTONS_NONE, "%s", request.text.c_str());
      gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
      if (request.cancel_label)
        gtk_dialog_add_button(GTK_DIALOG(dialog), request.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(GTK_DIALOG(dialog), request.ok_label.c_str(), GTK_RESPONSE_OK);
      gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      held->dialog = G_OBJECT(dialog);
      g_signal_connect_data(dialog, "response", G_CALLBACK(&GtkDialogs::message_response),
                            new std::shared_ptr<GtkDialogAnswer>(held), &GtkDialogs::drop_answer, GConnectFlags(0));
      gtk_window_present(GTK_WINDOW(dialog));
    });
    return answer->accepted.value_or(false);
  }

  // The dialogs showing go too, on the main thread: nobody would answer
  // them now, and a dialog still to be made is not made.
  void cancel_all() override {
    std::list<std::shared_ptr<GtkDialogAnswer>> showing;
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
      showing = showing_;
    }
    for (const auto& answer : showing) {
      {
        std::lock_guard lock(answer->mutex);
        if (!answer->path) answer->path.emplace();
        if (!answer->accepted) answer->accepted = false;
      }
      answer->given.notify_all();
    }
    auto close_all = [showing] {
      for (const auto& answer : showing) close(*answer);
    };
    if (main_thread_.on_main_thread())
      close_all();
    else
      main_thread_.post(std::move(close_all));
  }

 private:
  PathAnswer choose(const ShownFileDialog& request, GtkFileChooserAction action, const char* accept) {
    auto answer = show([request, action, accept](const std::shared_ptr<GtkDialogAnswer>& held) {
      GtkFileChooserNative* chooser =
          gtk_file_chooser_native_new(request.title.c_str(), gtk_dialog_parent(), action, accept, "_Cancel");
      gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
      auto* files = GTK_FILE_CHOOSER(chooser);
      const std::string start = request.folder && !request.folder->empty() ? *request.folder : default_start_folder();
      GFile* folder = g_file_new_for_path(start.c_str());
      gtk_file_chooser_set_current_folder(files, folder, nullptr);
      g_object_unref(folder);
      if (action == GTK_FILE_CHOOSER_ACTION_SAVE && request.file_name)
        gtk_file_chooser_set_current_name(files, request.file_name->c_str());
      for (const auto& filter : request.filters) {
        GtkFileFilter* choice = gtk_file_filter_new();
        gtk_file_filter_set_name(choice, filter.name.c_str());
        for (const auto& extension : filter.extensions) gtk_file_filter_add_suffix(choice, extension.c_str());
        if (filter.extensions.empty()) gtk_file_filter_add_pattern(choice, "*");
        gtk_file_chooser_add_filter(files, choice);
        g_object_unref(choice);
      }
      held->dialog = G_OBJECT(chooser);
      g_signal_connect_data(chooser, "response", G_CALLBACK(&GtkDialogs::file_response),
                            new std::shared_ptr<GtkDialogAnswer>(held), &GtkDialogs::drop_answer, GConnectFlags(0));
      gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    });
    return answer->path.value_or(std::nullopt);
  }

  // Shows a dialog with `build` on the main thread and waits for its answer.
  template <class Build>
  std::shared_ptr<GtkDialogAnswer> show(Build build) {
    // A dialog waits for the user; on the main thread nobody could answer.
    assert(!main_thread_.on_main_thread());
    auto answer = std::make_shared<GtkDialogAnswer>();
    {
      std::lock_guard lock(mutex_);
      if (cancelled_) {
        answer->path.emplace();
        answer->accepted = false;
        return answer;
      }
      showing_.push_back(answer);
    }
    main_thread_.post([answer, build] {
      {
        std::lock_guard lock(answer->mutex);
        if (answer->path || answer->accepted) return;
      }
      build(answer);
    });
    {
      std::unique_lock lock(answer->mutex);
      answer->given.wait(lock, [&] { return answer->path || answer->accepted; });
    }
    std::lock_guard lock(mutex_);
    showing_.remove(answer);
    return answer;
  }

  // On the main thread: the dialog goes unanswered, once.
  static void close(GtkDialogAnswer& answer) {
    GObject* dialog = std::exchange(answer.dialog, nullptr);
    if (!dialog) return;
    if (GTK_IS_NATIVE_DIALOG(dialog)) {
      gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
      g_object_unref(dialog);
    } else {
      gtk_window_destroy(GTK_WINDOW(dialog));
    }
  }

  static void drop_answer(gpointer held, GClosure*) { delete static_cast<std::shared_ptr<GtkDialogAnswer>*>(held); }

  static void give(GtkDialogAnswer& answer, std::optional<std::string> path, bool accepted) {
    {
      std::lock_guard lock(answer.mutex);
      if (!answer.path) answer.path = std::move(path);
      if (!answer.accepted) answer.accepted = accepted;
    }
    answer.given.notify_all();
  }

  static void file_response(GtkNativeDialog* dialog, int response, gpointer held) {
    auto& answer = **static_cast<std::shared_ptr<GtkDialogAnswer>*>(held);
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
      if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
        if (char* local = g_file_get_path(file)) {
          path = local;
          g_free(local);
        }
        g_object_unref(file);
      }
    }
    const bool chosen = path.has_value();
    give(answer, std::move(path), chosen);
    close(answer);
  }

  static void message_response(GtkDialog*, int response, gpointer held) {
    auto& answer = **static_cast<std::shared_ptr<GtkDialogAnswer>*>(held);
    give(answer, std::nullopt, response == GTK_RESPONSE_OK);
    close(answer);
  }

  GlibMainThread& main_thread_;                          //!< where the dialogs show
  std::mutex mutex_;                                     //!< guards the members below
  std::list<std::shared_ptr<GtkDialogAnswer>> showing_;  //!< dialogs waited for
  bool cancelled_ = false;                               //!< the program is closing
};

}  // namespace

std::unique_ptr<DialogService> make_native_dialog_service(GlibMainThread& main_thread) {
  if (const char* script = std::getenv("QUORVEL_SCRIPTED_DIALOGS"); script && *script) return make_dialog_service();
  return std::make_unique<GtkDialogs>(main_thread);
}

}  // namespace qvl::app::host
