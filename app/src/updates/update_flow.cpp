// The update flow and its dialogs.
#include "qvl/app/updates/update_flow.hpp"

#include <atomic>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/menu_events.hpp"
#include "qvl/app/updates/service_settings.hpp"
#include "qvl/app/updates/update_download_state.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::updates {

namespace {

// Runs one update attempt from the check to the installer hand-over, with a dialog at each point
// where the user must know or decide. run_update_check holds flow_running for the attempt, works
// on one copy of the environment, and enters install_update only after the user agrees. Progress
// is published through store_update_progress, and a check asked for while another runs only brings
// that progress back into view. The background variant waits first and stays quiet when the check
// fails or finds nothing new.
constexpr std::string_view product = "Quorvel";
constexpr std::string_view dialog_title = "Software Update";
constexpr std::size_t notes_limit = 600;

std::atomic<bool> flow_running{false};

struct EnvironmentSlot {
  std::mutex mutex;                              //!< guards environment
  std::optional<UpdateEnvironment> environment;  //!< none: the default, built on first use
};

EnvironmentSlot& environment_slot() {
  static EnvironmentSlot slot;
  return slot;
}

// Installs after the user accepted; any failure clears the progress and
// ends in the error dialog, whether the check was asked for or not.
void install_update(const commands::AppHandle& app, const Updater& updater, const UpdateOffer& offer,
                    const UpdateEnvironment& environment) {
  UpdateDownloadState download(offer.version);
  // Published before the first byte arrives, so the progress shows zero received while the
  // connection is still being made.
  store_update_progress(app.host, download.progress());
  auto bytes = updater.download(
      offer,
      [&](std::uint64_t length, std::optional<std::uint64_t> announced) {
        // The count grows with each chunk, but the record and its event follow only when
        // apply_chunk says a step is due.
        if (download.apply_chunk(length, announced)) store_update_progress(app.host, download.progress());
      },
      [&] { store_update_progress(app.host, installing_progress(offer.version)); });
  // A download error is carried over into the install result, so one failure path below serves
  // both steps.
  std::expected<std::filesystem::path, std::string> installed =
      bytes ? install_package(*bytes, environment.launcher) : std::unexpected(bytes.error());
  if (installed) {
    if (environment.end_program) environment.end_program();
    return;
  }
  // Cleared before the dialog opens, so that no progress of the ended attempt stays on record
  // while the message waits for an answer.
  store_update_progress(app.host, std::nullopt);
  show_update_message(
      app.host,
      fmt::format("The update to {} {} could not be installed.\n\n{}", product, offer.version, installed.error()),
      host::MessageKind::Error);
}

}  // namespace

UpdateEnvironment default_update_environment() {
  const ServiceSettings& settings = build_service_settings();
  UpdateEnvironment environment;
  environment.updater.endpoint = std::string(settings.updater_endpoint);
  environment.updater.public_key = std::string(settings.updater_public_key);
  environment.updater.current_version = std::string(store::app_version);
  environment.updater.check_options.total_timeout = std::chrono::seconds(60);
  return environment;
}

void set_update_environment(UpdateEnvironment environment) {
  auto& slot = environment_slot();
  std::lock_guard lock(slot.mutex);
  slot.environment = std::move(environment);
}

UpdateEnvironment update_environment() {
  auto& slot = environment_slot();
  std::lock_guard lock(slot.mutex);
  // Built while the lock is held, so two first callers cannot both build it. Callers get a copy
  // and keep no tie to the slot.
  if (!slot.environment) slot.environment = default_update_environment();
  return *slot.environment;
}

bool update_check_running() { return flow_running.load(); }

bool update_service_available() {
  const UpdateEnvironment environment = update_environment();
  // Updater::build refuses a blank endpoint or key, so without both a background check would have
  // no chance of success.
  return !environment.updater.endpoint.empty() && !environment.updater.public_key.empty();
}

std::string update_available_message(std::string_view current, std::string_view new_version,
                                     const std::optional<std::string>& notes) {
  std::string text = fmt::format("{} {} is available. You have {}.", product, new_version, current);
  if (notes) {
    const std::string_view trimmed = core::trim_white_space(*notes);
    if (!trimmed.empty()) {
      text += "\n\n";
      // The limit counts Unicode scalars, not bytes: 600 two-byte letters are 1200 bytes and stay
      // whole. Cutting at the byte offset of a scalar keeps a multi-byte character from being
      // split.
      if (core::scalar_length(trimmed) > notes_limit) {
        text += trimmed.substr(0, core::byte_offset_of_scalar(trimmed, notes_limit));
        text += "\u2026";
      } else {
        text += trimmed;
      }
    }
  }
  text += fmt::format("\n\n{} will restart to finish the update. Your trees are saved.", product);
  return text;
}

void show_update_message(host::Host& host, std::string text, host::MessageKind kind) {
  host::MessageRequest request;
  request.title = dialog_title;
  request.text = std::move(text);
  request.kind = kind;
  (void)host.dialogs().message(request);
}

bool ask_install_update(host::Host& host, std::string text) {
  host::MessageRequest request;
  request.title = dialog_title;
  request.text = std::move(text);
  request.kind = host::MessageKind::Info;
  request.ok_label = "Install and Restart";
  request.cancel_label = "Later";
  auto answer = host.dialogs().message(request);
  // A dialog that fails counts as "Later": only an explicit yes leads to an install.
  return answer && *answer;
}

void reveal_update_progress(const commands::AppHandle& app) {
  const auto progress = last_update_progress();
  // Nothing is on record while the running flow is still checking or asking, so there is nothing
  // to show.
  if (!progress) return;
  app.host.emit_all("update-progress-reveal", json::encode_compact(*progress));
  if (auto target = menu_target_window(app)) {
    // Restored before it gets the focus, since a minimized window would stay out of sight.
    app.host.set_minimized(*target, false);
    app.host.focus_window(*target);
  }
}

void run_update_check(const commands::AppHandle& app, bool interactive) {
  // exchange reads and sets the flag in one step, so two callers at the same moment cannot both
  // find it clear.
  if (flow_running.exchange(true)) {
    if (interactive) reveal_update_progress(app);
    return;
  }
  const UpdateEnvironment environment = update_environment();
  const std::string& current = environment.updater.current_version;
  const auto updater = Updater::build(environment.updater);
  // A failed build is given the same type as a failed check, so both land in the branch below. The
  // call inside decltype is never run.
  const auto offer = updater ? updater->check() : decltype(updater->check())(std::unexpected(updater.error()));
  if (!offer) {
    if (interactive)
      show_update_message(app.host, fmt::format("{} could not check for updates.\n\n{}", product, offer.error()),
                          host::MessageKind::Warning);
  } else if (!*offer) {
    // Here the check itself worked and the inner optional is empty, which means no newer release.
    if (interactive)
      show_update_message(app.host, fmt::format("{} {} is the latest version.", product, current),
                          host::MessageKind::Info);
  } else if (ask_install_update(app.host, update_available_message(current, (*offer)->version, (*offer)->notes))) {
    install_update(app, *updater, **offer, environment);
  }
  // Cleared only after the dialogs and the install are over, so a second check cannot start while
  // a message is still open.
  flow_running.store(false);
}

void start_background_update_check(const commands::AppHandle& app) {
  if (!update_service_available()) return;
  const UpdateEnvironment environment = update_environment();
  // Both values are captured by copy because the task runs after this function has returned.
  auto task = [app, wait = environment.background_wait] {
    std::this_thread::sleep_for(wait);
    run_update_check(app, false);
  };
  if (environment.start_task)
    environment.start_task(std::move(task));
  else
    std::thread(std::move(task)).detach();
}

}  // namespace qvl::app::updates
