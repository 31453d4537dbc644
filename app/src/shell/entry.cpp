// Process entry: "--smoke" hands over to the self-check; anything else runs
// the application, in native windows when a display is there (and neither
// --browser nor --no-browser is given), else on the web host. The process's
// own main thread becomes the program's main thread: it runs the setup hook,
// every synchronous command but those that only read (they run on the host's
// threads), the menu items and the window events, and at the end the close
// steps. Asynchronous commands run on the worker pool; the close steps wait
// for those still running.
#include "qvl/app/shell/entry.hpp"

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/commands/async/async_commands.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/host/gtk_host.hpp"
#include "qvl/app/host/native_host.hpp"
#include "qvl/app/host/timing_log.hpp"
#include "qvl/app/host/web_host.hpp"
#include "qvl/app/shell/app_config.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/handed_over_trees.hpp"
#include "qvl/app/shell/menu_events.hpp"
#include "qvl/app/shell/startup.hpp"
#include "qvl/app/shell/stop_signals.hpp"
#include "qvl/app/shell/tree_file_hold.hpp"
#include "qvl/app/shell/window_labels.hpp"
#include "qvl/app/shell/windows.hpp"
#include "qvl/app/smoke/smoke.hpp"
#include "qvl/app/updates/outside_services.hpp"

namespace qvl::app {

namespace {

constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

// Builds the context on a thread of its own with an 8 MiB stack, as every
// platform's start-up does, whatever the main thread's stack is.
std::expected<AppContext, std::string> build_context_on_large_stack() {
  struct Job {
    std::optional<std::expected<AppContext, std::string>> result;
  } job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_stack_bytes);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        static_cast<Job*>(raw)->result = build_app_context(app_config());
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) return std::unexpected(std::string("unable to create thread with 8MiB stack"));
  pthread_join(thread, nullptr);
  if (!*job.result) return std::unexpected("creating the application context failed: " + job.result->error());
  return std::move(**job.result);
}

// Waits for a stop request (SIGINT, SIGTERM) and asks the main thread to
// stop once what is queued there has run, so a signal that comes while the
// program starts still finds the start-up tree open and backs it up; gives
// up when `done` is set.
template <class MainThread>
void watch_signals(MainThread& main_thread, const std::atomic<bool>& done) {
  while (!done) {
    if (wait_for_stop_request(std::chrono::milliseconds(200))) {
      main_thread.post([&main_thread] { main_thread.quit(); });
      return;
    }
  }
}

// Runs the main thread until it quits; a stop request quits it too.
template <class MainThread>
void run_main_thread(MainThread& main_thread) {
  std::atomic<bool> done{false};
  std::thread watcher([&] { watch_signals(main_thread, done); });
  main_thread.run();
  done = true;
  watcher.join();
}

// The first file argument: where the command line names no tree, the
// start-up says why it does not open it.
std::optional<std::string> other_file(const CommandLine& line) {
  if (line.files.empty()) return std::nullopt;
  return line.files.front();
}

// What a run holds whichever host it is on.
struct ApplicationRun {
  ApplicationRun(std::span<const std::string> given, const CommandLine& read, const AppContext& built)
      : arguments(given), line(read), context(built) {
    state.worker_pool = &pool;
  }

  std::span<const std::string> arguments;  // the process arguments
  const CommandLine& line;                 // as read from them
  const AppContext& context;               // as built
  AppState state;                          // the application state
  std::optional<commands::AppHandle> app;  // the state and the host, once the host is made
  commands::WorkerPool pool;               // the program's one worker pool, outliving the host
  host::Host* host = nullptr;              // the host, once made
  std::function<void()> quit;              // ends the host's main loop
};

// The program's side of either host.
host::WebHostHandlers application_handlers(ApplicationRun& run) {
  host::WebHostHandlers handlers;
  handlers.invoke = [&run](commands::CommandCall call) { return commands::invoke_handler(std::move(call), *run.app); };
  handlers.menu = [&run](std::string_view label, std::string_view id) {
    remember_focused_window(*run.app, label);
    on_menu_event(*run.app, id);
  };
  handlers.closed = [&run](std::string_view label) {
    window_closed(*run.app, label);
    if (run.host->window_labels().empty()) run.quit();
  };
  handlers.reads_only = &commands::command_reads_only;
  handlers.next_label = [&run] { return run.state.windows.next_tree_window_label(); };
  // While a refusal shows, before any window, no run is there to take them.
  handlers.handed_over = [&run](std::span<const std::string> paths) {
    if (run.app) open_handed_over_trees(*run.app, paths);
  };
  return handlers;
}

// Runs the application on a started host until its main loop ends, then the
// close steps. `shown` runs once the setup hook is queued (the web host
// prints its launch address, the native host opens the main window);
// `ready` once the setup hook succeeded; `closing` once the main loop has
// ended, before the running commands are waited for.
template <class AnyHost>
int run_on_host(ApplicationRun& run, AnyHost& host, const std::function<void()>& shown,
                const std::function<void()>& ready, const std::function<void()>& closing) {
  run.host = &host;
  run.quit = [&host] { host.main_thread().quit(); };
  run.app.emplace(commands::AppHandle{run.state, host});
  // An update handed to the installer ends the program as a last window's
  // close does, so the close steps run.
  updates::OutsideServices services([&host] { host.main_thread().quit(); });
  // Declared after the state and the host, whose handle its tasks hold.
  commands::AsyncCommands async_commands(run.pool);

  int status = 0;
  // In the order of window "main", before its page can call: the window's
  // first reads wait for its tree.
  host.post_window_task(main_window_label, [&] {
    StartupInputs inputs{run.context.config.identifier, run.arguments, app_data::default_app_data_folder(),
                         other_file(run.line)};
    if (auto setup = setup_app(*run.app, inputs); !setup) {
      std::cerr << setup.error() << '\n';
      status = 101;
      host.main_thread().quit();
      return;
    }
    ready();
  });
  shown();

  run_main_thread(host.main_thread());
  // Running commands still answer their windows, so they end before the
  // host stops serving them; a dialog nobody will answer now is cancelled,
  // and the command that asked answers as if the user had.
  host.dialogs().cancel_all();
  closing();
  async_commands.finish(std::cerr);
  host.stop();
  run_close_steps(run.state, &host);
  return status;
}

// Shows `refusal` in a message of its own and waits until it is answered,
// or the process is asked to stop.
void show_refusal(host::NativeHost& native, const std::string& refusal) {
  std::thread asker([&] {
    host::MessageRequest request;
    request.title = std::string(product_name);
    request.text = refusal;
    request.kind = host::MessageKind::Error;
    (void)native.dialogs().message(request);
    native.main_thread().post([&native] { native.main_thread().quit(); });
  });
  run_main_thread(native.main_thread());
  native.dialogs().cancel_all();
  asker.join();
}

// The refusal of a command-line tree that another program holds, found
// before any window opens: no running program of this session took the
// tree over, so an empty window would show nothing but the refusal.
std::optional<std::string> held_elsewhere(const std::string& path) {
  auto hold = TreeFileHold::take(path);
  if (hold || hold.error() != held_elsewhere_text(path)) return std::nullopt;
  return hold.error();
}

// The native windows; none when GTK cannot start on the display, and the
// program then goes on in the browser.
std::optional<int> run_native(ApplicationRun& run) {
  host::GtkHostOptions options;
  // One web-view data folder, so what the pages keep lasts from run to run.
  // Made private before the web views make it with modes of their own; what
  // they write in it is made private again once they are gone.
  const auto app_data_folder = app_data::default_app_data_folder();
  if (app_data_folder) {
    options.data_folder = *app_data_folder / "webview";
    (void)app_data::create_private_folders(options.data_folder / "cache");
    app_data::keep_folder_private(*app_data_folder);
  }
  options.application_id = std::string(run.context.config.identifier);
  options.application_name = std::string(product_name);
  host::note_timing("native host asked");
  auto host = host::open_native_host(options, application_handlers(run), run.pool);
  host::note_timing("native host open");
  if (!host) {
    std::cerr << host.error() << "; going on in the browser mode\n";
    return std::nullopt;
  }
  auto& native = **host;
  // A later start of the program: the run that is there opens the tree, or
  // the import with a GEDCOM file.
  std::vector<std::string> trees;
  if (auto tree = command_line_tree(run.arguments)) trees.push_back(std::filesystem::absolute(*tree).string());
  const auto other = trees.empty() ? other_file(run.line) : std::nullopt;
  std::vector<std::string> handed = trees;
  if (other && is_gedcom_file_name(*other)) handed.push_back(std::filesystem::absolute(*other).string());
  if (native.hand_over(handed)) {
    if (other && handed.empty()) std::cerr << not_a_tree_text(*other) << '\n';
    return 0;
  }
  if (!trees.empty()) {
    if (auto refusal = held_elsewhere(trees.front())) {
      std::cerr << *refusal << '\n';
      show_refusal(native, *refusal);
      host->reset();
      return 1;
    }
  }
  // The calls waiting for their turn are refused first: they hold workers
  // of the pool, whose shutdown would wait for them.
  const int status = run_on_host(
      run, native, [&] { (void)native.create_window(run.context.config.main_window); }, [] {},
      [&] { native.refuse_waiting_calls(); });
  host->reset();
  if (app_data_folder) app_data::keep_folder_private(*app_data_folder);
  return status;
}

int run_application(std::span<const std::string> arguments, const CommandLine& line) {
  host::note_timing("program started");
  auto context = build_context_on_large_stack();
  if (!context) {
    std::cerr << context.error() << '\n';
    return 101;
  }

  if (line.native && host::display_available()) {
    ApplicationRun run(arguments, line, *context);
    if (auto status = run_native(run)) return *status;
  }

  ApplicationRun run(arguments, line, *context);
  host::WebHostOptions options;
  options.port = line.port;
  options.open_browser = line.open_browser;
  if (const auto data = app_data::default_app_data_folder()) options.port_file = *data / host::web_host_port_file;
  host::WebHost host(options, application_handlers(run));
  if (auto started = host.start(); !started) {
    std::cerr << started.error() << '\n';
    return 101;
  }
  return run_on_host(
      run, host, [&] { std::cout << host.launch_address() << std::endl; }, [&] { host.open_browser(); }, [] {});
}

}  // namespace

std::string usage_text() {
  return "usage: quorvel [--browser] [--no-browser] [--port N] [--] [tree.qvl]\n" + std::string(smoke_usage_text) +
         "       quorvel -h | quorvel --help | quorvel --version\n";
}

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> arguments) {
  CommandLine line;
  bool options = true;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (!options || !arguments[i].starts_with("-")) {
      line.files.push_back(arguments[i]);
    } else if (arguments[i] == "--") {
      options = false;
    } else if (arguments[i] == "--help" || arguments[i] == "-h") {
      line.help = true;
    } else if (arguments[i] == "--version") {
      line.version = true;
    } else if (arguments[i] == "--no-browser") {
      line.open_browser = false;
      line.native = false;
    } else if (arguments[i] == "--browser") {
      line.native = false;
    } else if (arguments[i] == "--port") {
      unsigned port = 0;
      const std::string* text = i + 1 < arguments.size() ? &arguments[++i] : nullptr;
      auto parsed = text ? std::from_chars(text->data(), text->data() + text->size(), port) : std::from_chars_result{};
      if (!text || parsed.ec != std::errc() || parsed.ptr != text->data() + text->size() || port == 0 || port > 65535) {
        return std::unexpected(std::string("--port needs a port number from 1 to 65535"));
      }
      line.port = static_cast<std::uint16_t>(port);
    } else {
      return std::unexpected("unknown option " + arguments[i]);
    }
  }
  return line;
}

std::optional<std::span<const std::string>> smoke_arguments(std::span<const std::string> arguments) {
  const auto options_end = std::ranges::find(arguments, std::string_view("--"));
  const auto smoke = std::find(arguments.begin(), options_end, std::string_view("--smoke"));
  if (smoke == options_end) return std::nullopt;
  return std::span(std::next(smoke), arguments.end());
}

int run_process(std::span<const std::string> arguments) {
  if (auto smoke = smoke_arguments(arguments)) return run_smoke_test(*smoke);
  auto line = parse_command_line(arguments);
  if (!line) {
    std::cerr << "quorvel: " << line.error() << '\n' << usage_text();
    return 2;
  }
  if (line->help) {
    std::cout << usage_text();
    return 0;
  }
  if (line->version) {
    std::cout << product_name << ' ' << app_config().version << '\n';
    return 0;
  }
  return run_application(arguments, *line);
}

}  // namespace qvl::app
