// The native host's windows: GTK windows with a web view each, the
// program's scheme served to them, their frame state, dropped files, and
// the pages' events.
#include "qvl/app/host/gtk_host.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "host/gtk/progress_window.hpp"
#include "qvl/app/host/spawn.hpp"
#include "qvl/app/host/timing_log.hpp"
#include "qvl/json/writer.hpp"

// Last: Xlib's macros would rename words of the headers above.
#include <gdk/x11/gdkx.h>
#undef Bool
#undef Status
#undef None
#undef True
#undef False
#undef Success

namespace qvl::app::host {

namespace {

// The file in the data folder that keeps the pages' zoom.
constexpr const char* zoom_level_file = "zoom-level";

// The longest a caller on another thread waits for a window to be made.
constexpr auto gtk_create_wait = std::chrono::seconds(30);

// A GObject reference held from any thread and given up on the main
// thread: WebKit's objects may only be released there, and the last holder
// may be a worker.
template <class T>
struct GtkObjectRef {
  T* object;
  explicit GtkObjectRef(T* taken) : object(taken) {}
  ~GtkObjectRef() {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer held) {
          g_object_unref(held);
          return G_SOURCE_REMOVE;
        },
        object, nullptr);
  }
  GtkObjectRef(const GtkObjectRef&) = delete;
  GtkObjectRef& operator=(const GtkObjectRef&) = delete;
};

std::string gtk_header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? std::string(value) : std::string();
}

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer held) { delete static_cast<std::string*>(held); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The local paths of a dropped file list; files without one (a remote
// location) are left out.
std::vector<std::string> dropped_paths(const GValue* value) {
  std::vector<std::string> paths;
  if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return paths;
  auto* files = static_cast<GdkFileList*>(g_value_get_boxed(value));
  if (!files) return paths;
  GSList* list = gdk_file_list_get_files(files);
  for (GSList* item = list; item; item = item->next) {
    if (char* path = g_file_get_path(G_FILE(item->data))) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_slist_free(list);
  return paths;
}

std::string drag_payload(const std::vector<std::string>& paths) {
  json::Writer writer;
  writer.begin_object();
  writer.key("paths");
  writer.begin_array();
  for (const auto& path : paths) writer.value(path);
  writer.end_array();
  writer.end_object();
  return writer.take();
}

// Addresses a view may go to: the program's own pages, and the blob, data
// and blank documents those pages make (previews, downloads).
bool gtk_allowed_address(std::string_view uri) {
  return uri.starts_with("quorvel://localhost/") || uri.starts_with("blob:quorvel://localhost/") ||
         uri.starts_with("data:") || uri == "about:blank";
}

// Opens the folder `taken` names (and frees it) when the file manager's
// interface could not show the file in it.
void open_folder_instead(std::string* taken) {
  std::unique_ptr<std::string> folder(taken);
  (void)start_program({"xdg-open", *folder});
}

// A window's moments from its making to its page loaded, for the timing
// log: when the toolkit maps it and each step of the page's load.
void note_window_start(GtkWidget* frame, WebKitWebView* view) {
  note_timing("window made");
  g_signal_connect(frame, "map", G_CALLBACK(+[](GtkWidget*, gpointer) { note_timing("window mapped"); }), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     switch (event) {
                       case WEBKIT_LOAD_STARTED: note_timing("page load started"); break;
                       case WEBKIT_LOAD_REDIRECTED: note_timing("page load redirected"); break;
                       case WEBKIT_LOAD_COMMITTED: note_timing("page load committed"); break;
                       case WEBKIT_LOAD_FINISHED: note_timing("page loaded"); break;
                     }
                   }),
                   nullptr);
}

// Runs `task` on the main thread at its context's next turn, whatever task
// of the main thread runs (or waits); nobody waits for it.
void at_next_turn(std::function<void()> task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer held) {
        (*static_cast<std::function<void()>*>(held))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer held) { delete static_cast<std::function<void()>*>(held); });
}

}  // namespace

struct GtkHost::Window {
  GtkHost* host;                     //!< the host that holds it
  std::string label;                 //!< "main" or "tree-N"
  std::string title;                 //!< mirrored: last title set
  WindowFlags flags;                 //!< mirrored: frame state
  GtkWindow* window = nullptr;       //!< main thread only
  WebKitWebView* view = nullptr;     //!< main thread only
  std::vector<std::string> dragged;  //!< main thread: the paths of the drag over the window
  bool announced = false;            //!< main thread: the page has had the drag's "drag-enter"
  bool dropped = false;              //!< main thread: the drag over the window ended in a drop
  std::optional<bool> page_takes;    //!< main thread: whether the page takes the drag's drop, once it answered
  bool gone = false;                 //!< main thread: destroyed; late toolkit signals are ignored
};

// The GTK and WebKit callbacks, each on the main thread.
class GtkHost::Glue {
 public:
  static void scheme_request(WebKitURISchemeRequest* request, gpointer raw) {
    auto& host = *static_cast<GtkHost*>(raw);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    std::optional<std::string> label;
    {
      std::lock_guard lock(host.mutex_);
      for (const auto& [name, window] : host.windows_)
        if (window->view == view) label = name;
    }
    if (!label) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Forbidden");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    SchemeRequest taken;
    taken.window = *label;
    taken.method = webkit_uri_scheme_request_get_http_method(request);
    taken.uri = webkit_uri_scheme_request_get_uri(request);
    if (headers && soup_message_headers_get_one(headers, "Origin")) taken.origin = gtk_header(headers, "Origin");
    taken.content_type = gtk_header(headers, "Content-Type");
    taken.args = gtk_header(headers, "Quorvel-Args");
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body) {
      handle(host, request, std::move(taken));
      return;
    }
    // The body is read without blocking the loop, which may be what feeds it.
    struct Reading {
      GtkHost* host;
      WebKitURISchemeRequest* request;
      SchemeRequest taken;
      GOutputStream* sink;
    };
    auto* reading = new Reading{&host, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), std::move(taken),
                                g_memory_output_stream_new_resizable()};
    g_output_stream_splice_async(
        reading->sink, body, static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE),
        G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer held) {
          std::unique_ptr<Reading> done(static_cast<Reading*>(held));
          GError* error = nullptr;
          const gssize read = g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error);
          if (read < 0) {
            webkit_uri_scheme_request_finish_error(done->request, error);
            g_error_free(error);
          } else {
            auto* memory = G_MEMORY_OUTPUT_STREAM(done->sink);
            const auto* data = static_cast<const char*>(g_memory_output_stream_get_data(memory));
            done->taken.body.assign(data ? data : "", g_memory_output_stream_get_data_size(memory));
            handle(*done->host, done->request, std::move(done->taken));
          }
          g_object_unref(done->sink);
          g_object_unref(done->request);
        },
        reading);
    g_object_unref(body);
  }

  static void handle(GtkHost& host, WebKitURISchemeRequest* request, SchemeRequest taken) {
    auto held =
        std::make_shared<GtkObjectRef<WebKitURISchemeRequest>>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
    std::string noted;
    if (timing_logged()) {
      noted = taken.method + " " + taken.uri;
      note_timing("asked " + noted);
    }
    host.bridge_.handle(std::move(taken), [&host, held, noted = std::move(noted)](SchemeResponse response) {
      host.on_main([held, noted, response = std::move(response)]() mutable {
        finish_scheme_request(held->object, std::move(response));
        if (!noted.empty()) note_timing("answered " + noted);
      });
    });
  }

  // Outside text fields only what copies stays (the engine's own items
  // would go back, forward or reload the page and lose unsaved input); with
  // nothing left no menu shows. Inside a text field the editing items stay.
  static gboolean context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult* hit, gpointer) {
    if (webkit_hit_test_result_context_is_editable(hit)) return FALSE;
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* item = items; item; item = item->next) {
      auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
      const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(entry);
      if (action != WEBKIT_CONTEXT_MENU_ACTION_COPY && action != WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD &&
          action != WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD)
        webkit_context_menu_remove(menu, entry);
    }
    g_list_free(items);
    return webkit_context_menu_get_n_items(menu) == 0;
  }

  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A page never opens windows of its own, and never leaves the program.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && gtk_allowed_address(uri)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  static void active_changed(GObject* object, GParamSpec*, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    if (window.gone) return;
    const bool active = gtk_window_is_active(GTK_WINDOW(object));
    window.host->change_window(window.label, [&](WindowFlags& flags) { flags.focused = active; });
  }

  static void maximized_changed(GObject* object, GParamSpec*, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    if (window.gone) return;
    const bool maximized = gtk_window_is_maximized(GTK_WINDOW(object));
    window.host->change_window(window.label, [&](WindowFlags& flags) { flags.maximized = maximized; });
  }

  static void surface_state_changed(GObject* object, GParamSpec*, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    if (window.gone) return;
    const bool minimized = (gdk_toplevel_get_state(GDK_TOPLEVEL(object)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
    window.host->change_window(window.label, [&](WindowFlags& flags) { flags.minimized = minimized; });
  }

  static void realized(GtkWidget* widget, gpointer raw) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (surface && GDK_IS_TOPLEVEL(surface))
      g_signal_connect(surface, "notify::state", G_CALLBACK(surface_state_changed), raw);
  }

  // A later start of the program handed over its tree files, or none. The
  // program hears of it as of a window event, after the task that runs (a
  // close backup shown beside the main loop, say).
  static void opened(GApplication*, GFile** files, gint count, const gchar*, gpointer raw) {
    auto& host = *static_cast<GtkHost*>(raw);
    std::vector<std::string> paths;
    for (gint i = 0; i < count; ++i) {
      if (char* path = g_file_get_path(files[i])) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    hand_over(host, std::move(paths));
  }

  static void activated(GApplication*, gpointer raw) { hand_over(*static_cast<GtkHost*>(raw), {}); }

  static void hand_over(GtkHost& host, std::vector<std::string> paths) {
    if (!host.handlers_.handed_over) return;
    host.main_thread_.post([&host, paths = std::move(paths)] { host.handlers_.handed_over(paths); });
  }

  // Once the host has stopped, a later start is answered nothing: it waits
  // until this program has gone, and is then the program. The close steps
  // keep the main context running for their progress window, which would
  // otherwise take the start's call and lose it.
  static GDBusMessage* refuse_starts(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer path) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
        g_strcmp0(g_dbus_message_get_path(message), static_cast<const char*>(path)) != 0)
      return message;
    g_object_unref(message);
    return nullptr;
  }

  static void quit(GSimpleAction*, GVariant*, gpointer raw) { static_cast<GtkHost*>(raw)->main_thread_.quit(); }

  // The zoom keys, taken before the page sees them (no page key of the
  // program uses them): plus as typed with Shift, "=" on the same key, and
  // those of the keypad.
  static void add_zoom_keys(GtkWidget* frame, GtkHost& host) {
    GtkEventController* keys = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    const std::pair<guint, ZoomStep> bindings[] = {{GDK_KEY_plus, ZoomStep::In},         {GDK_KEY_equal, ZoomStep::In},
                                                   {GDK_KEY_KP_Add, ZoomStep::In},       {GDK_KEY_minus, ZoomStep::Out},
                                                   {GDK_KEY_KP_Subtract, ZoomStep::Out}, {GDK_KEY_0, ZoomStep::Reset},
                                                   {GDK_KEY_KP_0, ZoomStep::Reset}};
    for (const auto& [key, step] : bindings) {
      GtkShortcutAction* action = gtk_callback_action_new(
          [](GtkWidget*, GVariant*, gpointer raw) -> gboolean {
            auto& zoom = *static_cast<std::pair<GtkHost*, ZoomStep>*>(raw);
            zoom.first->zoom_pages(zoom.second);
            return TRUE;
          },
          new std::pair<GtkHost*, ZoomStep>(&host, step),
          [](gpointer raw) { delete static_cast<std::pair<GtkHost*, ZoomStep>*>(raw); });
      gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(keys),
                                           gtk_shortcut_new(gtk_keyval_trigger_new(key, GDK_CONTROL_MASK), action));
    }
    gtk_widget_add_controller(frame, keys);
  }

  static void destroyed(GtkWidget*, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    if (window.gone) return;
    window.gone = true;
    window.host->window_destroyed(window.label);
  }

  // The drag events: "drag-enter" once the dragged files are known (they
  // load after the pointer came in) or at the drop, "drag-over" as it
  // moves, "drag-drop" on the drop, and "drag-leave" when it leaves
  // without dropping.
  static void drag_value(GObject* object, GParamSpec*, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    const GValue* value = gtk_drop_target_get_value(GTK_DROP_TARGET(object));
    if (window.gone || !value || window.announced) return;
    window.dragged = dropped_paths(value);
    announce(window);
  }

  static void announce(Window& window) {
    window.announced = true;
    window.host->emit_to(window.label, "drag-enter", drag_payload(window.dragged));
  }

  // The page is asked whether anything in it takes dropped files now (the
  // import's drop zone); until it answers, a drop is offered to it.
  static GdkDragAction drag_enter(GtkDropTarget*, double, double, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    if (window.gone) return GDK_ACTION_COPY;
    window.announced = false;
    window.dropped = false;
    window.dragged.clear();
    window.page_takes.reset();
    static constexpr std::string_view question = "globalThis.__quorvelListens?.('drag-drop') ?? true";
    webkit_web_view_evaluate_javascript(
        window.view, question.data(), static_cast<gssize>(question.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer held) {
          JSCValue* answer = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          auto& asked = *static_cast<Window*>(held);
          if (answer && !asked.gone) asked.page_takes = jsc_value_to_boolean(answer);
          g_clear_object(&answer);
        },
        raw);
    return GDK_ACTION_COPY;
  }

  static GdkDragAction drag_motion(GtkDropTarget*, double, double, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    if (window.gone) return GDK_ACTION_COPY;
    if (window.page_takes == false) return GdkDragAction(0);
    if (window.announced) window.host->emit_to(window.label, "drag-over", drag_payload(window.dragged));
    return GDK_ACTION_COPY;
  }

  // A drop no page takes is declined, so the drag's source sees it was not.
  static gboolean drag_drop(GtkDropTarget*, const GValue* value, double, double, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    if (window.gone || window.page_takes == false) return FALSE;
    window.dropped = true;
    window.dragged = dropped_paths(value);
    // Files that came in faster than they loaded are announced with the drop.
    if (!window.announced) announce(window);
    window.host->emit_to(window.label, "drag-drop", drag_payload(window.dragged));
    return TRUE;
  }

  static void drag_leave(GtkDropTarget*, gpointer raw) {
    auto& window = *static_cast<Window*>(raw);
    if (window.gone) return;
    if (window.announced && !window.dropped) window.host->emit_to(window.label, "drag-leave", drag_payload({}));
    window.announced = false;
    window.dragged.clear();
  }
};

std::expected<std::unique_ptr<GtkHost>, std::string> GtkHost::open(GtkHostOptions options, WebHostHandlers handlers,
                                                                   commands::WorkerPool& pool) {
  // The program's name is the windows' class: set before the toolkit starts.
  if (!options.application_id.empty()) g_set_prgname(options.application_id.c_str());
  if (!options.application_name.empty()) g_set_application_name(options.application_name.c_str());
  if (!gtk_init_check()) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* display = wayland && *wayland ? wayland : std::getenv("DISPLAY");
    return std::unexpected("Could not open the display " + std::string(display ? display : ""));
  }
  note_timing("toolkit started");
  // On X11 the class half of WM_CLASS too (the toolkit capitalises the name).
  if (GdkDisplay* display = gdk_display_get_default(); !options.application_id.empty() && GDK_IS_X11_DISPLAY(display))
    gdk_x11_display_set_program_class(display, options.application_id.c_str());
  return std::unique_ptr<GtkHost>(new GtkHost(std::move(options), std::move(handlers), pool));
}

GtkHost::GtkHost(GtkHostOptions options, WebHostHandlers handlers, commands::WorkerPool& pool)
    : options_(std::move(options)),
      handlers_(std::move(handlers)),
      dialogs_(options_.dialogs ? options_.dialogs
                                : std::shared_ptr<DialogService>(make_native_dialog_service(main_thread_))),
      bridge_(
          handlers_, [this](std::function<void()> task) { main_thread_.post(std::move(task)); }, pool) {
  context_ = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context_, std::string(native_scheme).c_str(), &Glue::scheme_request, this,
                                         nullptr);
  // Secure, so the pages may use what only secure origins get; CORS-enabled,
  // so module scripts and workers load from it.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(native_scheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(native_scheme).c_str());
  if (options_.data_folder.empty()) {
    // No app-data folder to keep it in: the pages' storage lasts this run.
    session_ = webkit_network_session_new_ephemeral();
  } else {
    const std::string data = options_.data_folder.string();
    const std::string cache = (options_.data_folder / "cache").string();
    session_ = webkit_network_session_new(data.c_str(), cache.c_str());
  }
  gtk_window_set_default_icon_name("org.quorvel.app");
  if (!options_.data_folder.empty()) {
    gchar* kept = nullptr;
    if (g_file_get_contents((options_.data_folder / zoom_level_file).c_str(), &kept, nullptr, nullptr)) {
      zoom_level_ = read_zoom_level(kept).value_or(1.0);
      g_free(kept);
    }
  }
  note_timing("web context made");
  if (!options_.application_id.empty()) register_application();
}

namespace {

// How often a start asks the bus again for the application when the running
// program did not answer: once it has ended, the next asking finds none.
constexpr int registration_attempts = 4;

// A running program that holds the name but does not answer (it is in its
// close steps, or has just ended without replying): asking again once it
// has gone makes this start the program. Without a bus asking again is of
// no use.
bool owner_did_not_answer(const GError* error) {
  return error->domain == G_DBUS_ERROR || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
}

}  // namespace

// Without a session bus the program runs as a program of its own.
void GtkHost::register_application() {
  for (int attempt = 1; attempt <= registration_attempts; ++attempt) {
    application_ = gtk_application_new(options_.application_id.c_str(), G_APPLICATION_HANDLES_OPEN);
    g_signal_connect(application_, "open", G_CALLBACK(&Glue::opened), this);
    g_signal_connect(application_, "activate", G_CALLBACK(&Glue::activated), this);
    GSimpleAction* quit = g_simple_action_new("quit", nullptr);
    g_signal_connect(quit, "activate", G_CALLBACK(&Glue::quit), this);
    g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(quit));
    g_object_unref(quit);
    const char* quit_keys[] = {"<Control>q", nullptr};
    gtk_application_set_accels_for_action(application_, "app.quit", quit_keys);
    GError* error = nullptr;
    if (g_application_register(G_APPLICATION(application_), nullptr, &error)) return;
    g_clear_object(&application_);
    if (attempt == registration_attempts || !owner_did_not_answer(error)) {
      std::cerr << "Could not register " << options_.application_id << ": " << error->message << '\n';
      g_error_free(error);
      return;
    }
    g_error_free(error);
  }
}

// The toolkit's own run of a remote application hands the paths over as
// files to open (none: it activates the running one), sends the request
// before it returns, and leaves the bus as the toolkit expects, so the
// application goes without a warning. The paths are absolute, so none
// reads as an option.
bool GtkHost::hand_over(std::span<const std::string> paths) {
  if (!application_ || !g_application_get_is_remote(G_APPLICATION(application_))) return false;
  std::vector<std::string> arguments{g_get_prgname()};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  (void)g_application_run(G_APPLICATION(application_), static_cast<int>(arguments.size()), argv.data());
  return true;
}

GtkHost::~GtkHost() {
  stop();
  g_clear_object(&application_);
  g_clear_object(&session_);
  g_clear_object(&context_);
}

void GtkHost::refuse_waiting_calls() { bridge_.stop(); }

void GtkHost::stop() {
  if (stopped_) return;
  stopped_ = true;
  if (GApplication* application = G_APPLICATION(application_);
      application && g_application_get_is_registered(application) && !g_application_get_is_remote(application)) {
    if (GDBusConnection* bus = g_application_get_dbus_connection(application))
      (void)g_dbus_connection_add_filter(bus, &Glue::refuse_starts,
                                         g_strdup(g_application_get_dbus_object_path(application)), g_free);
  }
  bridge_.stop();
  std::vector<GtkWindow*> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [label, window] : windows_) open.push_back(window->window);
  }
  for (GtkWindow* window : open) gtk_window_destroy(window);
  // Let WebKit hand its views' last work to its processes.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void GtkHost::post_window_task(std::string_view label, std::function<void()> task) {
  bridge_.post_window_task(label, std::move(task));
}

void GtkHost::on_main(std::function<void()> task) {
  if (main_thread_.on_main_thread()) {
    task();
  } else {
    main_thread_.post(std::move(task));
  }
}

GtkWindow* GtkHost::native_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second->window;
}

WebKitWebView* GtkHost::web_view(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second->view;
}

void GtkHost::open_window(const WindowRequest& request) {
  // A label names one window: asked again, the one that is open comes up.
  if (GtkWindow* open = native_window(request.label)) {
    gtk_window_present(open);
    return;
  }
  auto window = std::make_unique<Window>();
  window->host = this;
  window->label = request.label;
  window->title = request.title;
  Window* raw = window.get();

  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "network-session", session_, nullptr));
  g_signal_connect(view, "decide-policy", G_CALLBACK(&Glue::decide_policy), raw);
  g_signal_connect(view, "context-menu", G_CALLBACK(&Glue::context_menu), raw);
  // The minimum is the page's, so the frame around it comes on top.
  gtk_widget_set_size_request(GTK_WIDGET(view), request.min_width, request.min_height);
  webkit_web_view_set_zoom_level(view, zoom_level_);

  GtkWidget* frame = gtk_window_new();
  if (application_) gtk_window_set_application(GTK_WINDOW(frame), application_);
  gtk_window_set_title(GTK_WINDOW(frame), request.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(frame), request.width, request.height);
  gtk_window_set_child(GTK_WINDOW(frame), GTK_WIDGET(view));
  g_signal_connect(frame, "notify::is-active", G_CALLBACK(&Glue::active_changed), raw);
  g_signal_connect(frame, "notify::maximized", G_CALLBACK(&Glue::maximized_changed), raw);
  g_signal_connect(frame, "realize", G_CALLBACK(&Glue::realized), raw);
  g_signal_connect(frame, "destroy", G_CALLBACK(&Glue::destroyed), raw);

  // Files dropped on the window are the page's, as paths: the drop target
  // takes them before the view, which would only see their contents.
  GtkDropTarget* drop = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_drop_target_set_preload(drop, TRUE);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drop), GTK_PHASE_CAPTURE);
  g_signal_connect(drop, "notify::value", G_CALLBACK(&Glue::drag_value), raw);
  g_signal_connect(drop, "enter", G_CALLBACK(&Glue::drag_enter), raw);
  g_signal_connect(drop, "motion", G_CALLBACK(&Glue::drag_motion), raw);
  g_signal_connect(drop, "drop", G_CALLBACK(&Glue::drag_drop), raw);
  g_signal_connect(drop, "leave", G_CALLBACK(&Glue::drag_leave), raw);
  gtk_widget_add_controller(frame, GTK_EVENT_CONTROLLER(drop));
  Glue::add_zoom_keys(frame, *this);

  window->window = GTK_WINDOW(frame);
  window->view = view;
  {
    std::lock_guard lock(mutex_);
    windows_.insert_or_assign(request.label, std::move(window));
  }
  if (timing_logged()) note_window_start(frame, view);
  webkit_web_view_load_uri(view, std::string(native_page).c_str());
  gtk_window_present(GTK_WINDOW(frame));
}

// The level is written whole (to a temporary file, synced, renamed over
// the old one); one that cannot be written lasts this run.
void GtkHost::zoom_pages(ZoomStep step) {
  const double level = zoomed(zoom_level_, step);
  if (level == zoom_level_) return;
  zoom_level_ = level;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [label, window] : windows_) webkit_web_view_set_zoom_level(window->view, level);
  }
  if (options_.data_folder.empty()) return;
  const std::string text = zoom_level_text(level);
  (void)g_file_set_contents_full(
      (options_.data_folder / zoom_level_file).c_str(), text.c_str(), static_cast<gssize>(text.size()),
      GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0600, nullptr);
}

void GtkHost::window_destroyed(const std::string& label) {
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    // Kept until the host goes: the toolkit may still signal it while the
    // window comes apart.
    destroyed_.push_back(std::move(it->second));
    windows_.erase(it);
  }
  // The program hears of it after the task that is running, as of any
  // other window event; not once the host is stopping.
  if (!stopped_) main_thread_.post([this, label] { handlers_.closed(label); });
}

bool GtkHost::change_window(std::string_view label, const std::function<void(WindowFlags&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  change(it->second->flags);
  return true;
}

void GtkHost::emit_all(std::string_view event, std::string_view payload) {
  main_thread_.post([this, script = event_script(event, payload)] {
    std::lock_guard lock(mutex_);
    for (const auto& [label, window] : windows_)
      webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
  });
}

void GtkHost::emit_to(std::string_view label, std::string_view event, std::string_view payload) {
  main_thread_.post([this, label = std::string(label), script = event_script(event, payload)] {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    webkit_web_view_evaluate_javascript(it->second->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  });
}

// Made on the main thread; a caller on another thread waits for it there,
// and gives up when the loop has ended, as nobody would make it then.
std::expected<void, std::string> GtkHost::create_window(const WindowRequest& request) {
  if (main_thread_.on_main_thread()) {
    open_window(request);
    return {};
  }
  struct Made {
    std::mutex mutex;
    std::condition_variable done;
    bool made = false;
  };
  auto made = std::make_shared<Made>();
  main_thread_.post([this, request, made] {
    open_window(request);
    {
      std::lock_guard lock(made->mutex);
      made->made = true;
    }
    made->done.notify_all();
  });
  std::unique_lock lock(made->mutex);
  const auto deadline = std::chrono::steady_clock::now() + gtk_create_wait;
  while (!made->made) {
    if (main_thread_.quitting() || std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(std::string("Quorvel is closing"));
    made->done.wait_for(lock, std::chrono::milliseconds(100));
  }
  return {};
}

std::vector<std::string> GtkHost::window_labels() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

bool GtkHost::has_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}

std::optional<std::string> GtkHost::window_title(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second->title;
}

bool GtkHost::set_window_title(std::string_view label, std::string_view title) {
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return false;
    it->second->title = std::string(title);
  }
  on_main([this, label = std::string(label), title = std::string(title)] {
    if (GtkWindow* window = native_window(label)) gtk_window_set_title(window, title.c_str());
  });
  return true;
}

std::optional<WindowFlags> GtkHost::window_flags(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second->flags;
}

bool GtkHost::focus_window(std::string_view label) {
  if (!change_window(label, [](WindowFlags& flags) { flags.minimized = false; })) return false;
  on_main([this, label = std::string(label)] {
    if (GtkWindow* window = native_window(label)) gtk_window_present(window);
  });
  return true;
}

// The mirrored state changes at once, so a second call sees the first one's
// effect even where no window manager reports it back.
bool GtkHost::set_maximized(std::string_view label, bool maximized) {
  if (!change_window(label, [&](WindowFlags& flags) { flags.maximized = maximized; })) return false;
  on_main([this, label = std::string(label), maximized] {
    if (GtkWindow* window = native_window(label))
      maximized ? gtk_window_maximize(window) : gtk_window_unmaximize(window);
  });
  return true;
}

bool GtkHost::set_minimized(std::string_view label, bool minimized) {
  if (!change_window(label, [&](WindowFlags& flags) { flags.minimized = minimized; })) return false;
  on_main([this, label = std::string(label), minimized] {
    if (GtkWindow* window = native_window(label))
      minimized ? gtk_window_minimize(window) : gtk_window_unminimize(window);
  });
  return true;
}

GtkWindow* GtkHost::progress_parent(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) return it->second->window;
  return windows_.empty() ? nullptr : windows_.begin()->second->window;
}

// The work's reports reach the window from the work's own thread.
void GtkHost::run_showing_progress(std::string_view label, std::string_view title,
                                   const std::function<void(const ProgressReport&)>& work) {
  auto progress = std::make_shared<ReportedProgress>();
  const ProgressReport report = [progress](std::string_view step, double done) { progress->report(step, done); };
  if (main_thread_.on_main_thread()) {
    ProgressWindow shown(std::string(title), application_, progress_parent(label), progress);
    main_thread_.run_beside([&] { work(report); });
    return;
  }
  // The main thread may be waiting for this work to let go of what it
  // holds (the tree it backs up), so it is handed the window and never
  // waited for. Its context runs the two steps beside a close backup of its
  // own too, where its queued tasks wait; an end that comes first keeps the
  // window from being made.
  struct Shown {
    std::optional<ProgressWindow> window;  //!< main thread only
    bool ended = false;                    //!< main thread only: the work ended first
  };
  auto shown = std::make_shared<Shown>();
  at_next_turn([this, shown, progress, label = std::string(label), title = std::string(title)] {
    if (!shown->ended) shown->window.emplace(title, application_, progress_parent(label), progress);
  });
  work(report);
  at_next_turn([shown] {
    shown->ended = true;
    shown->window.reset();
  });
}

// As the frame's close button: the window is destroyed, and the program
// hears of it through `closed`.
bool GtkHost::close_window(std::string_view label) {
  if (!has_window(label)) return false;
  main_thread_.post([this, label = std::string(label)] {
    if (GtkWindow* window = native_window(label)) gtk_window_close(window);
  });
  return true;
}

std::expected<void, std::string> GtkHost::open_url(std::string_view url) {
  return start_program({"xdg-open", std::string(url)});
}

// The file manager's own interface selects the file in its folder; without
// one, the folder is opened, never the file itself, which would run whatever
// program its type names. The bus is asked without waiting: the windows go
// on while the file manager starts, and the answer (or its absence) comes
// back on the main thread.
std::expected<void, std::string> GtkHost::reveal_path(std::string_view path) {
  on_main([path = std::string(path)] {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    const char* uris[] = {uri, nullptr};
    GVariant* items = g_variant_new("(^ass)", uris, "");
    g_free(uri);
    auto* folder = new std::string(std::filesystem::path(path).parent_path().string());
    g_dbus_proxy_new_for_bus(
        G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr, "org.freedesktop.FileManager1",
        "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", nullptr,
        [](GObject*, GAsyncResult* result, gpointer raw) {
          std::unique_ptr<std::pair<GVariant*, std::string*>> held(
              static_cast<std::pair<GVariant*, std::string*>*>(raw));
          GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
          if (!proxy) {
            g_variant_unref(held->first);
            open_folder_instead(held->second);
            return;
          }
          g_dbus_proxy_call(
              proxy, "ShowItems", held->first, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
              [](GObject* source, GAsyncResult* called, gpointer folder) {
                GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), called, nullptr);
                if (reply) {
                  g_variant_unref(reply);
                  delete static_cast<std::string*>(folder);
                } else {
                  open_folder_instead(static_cast<std::string*>(folder));
                }
                g_object_unref(source);
              },
              held->second);
        },
        new std::pair<GVariant*, std::string*>(g_variant_ref_sink(items), folder));
  });
  return {};
}

}  // namespace qvl::app::host
