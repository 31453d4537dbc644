// The native windows on a real X server (Xvfb, started here): the program's
// own command handling on the native host, its pages the real front end.
// One walk through a run: the first window opens at 1600 by 1000 and will
// not shrink below 1024 by 640; a page's command makes a second window,
// "tree-1", at 1440 by 900; commands and events reach only their own
// window; a file dropped on a window reaches its page as the drag events;
// closing the last window runs the close backup; and what a page keeps in
// local storage is there again in the next run. Each window's page is saved
// as a screenshot beside the browser tests' artefacts.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>
// Xlib's macros would rename words of the headers below.
#undef Bool
#undef Status
#undef None
#undef True
#undef False
#undef Success

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/async/async_commands.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/host/gtk_host.hpp"
#include "qvl/app/shell/app_config.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/handed_over_trees.hpp"
#include "qvl/app/shell/menu_events.hpp"
#include "qvl/app/shell/startup.hpp"
#include "qvl/app/shell/window_labels.hpp"
#include "qvl/app/shell/windows.hpp"
#include "xvfb/virtual_display.hpp"

extern char** environ;

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Lets the main loop run until `done` holds or `limit` passes.
template <class Done>
bool spin_until(Done done, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(2ms);
  }
  return true;
}

void spin_for(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  (void)spin_until([&] { return std::chrono::steady_clock::now() >= until; }, time + 1s);
}

// The JSON text of what the async function `body` gives in the page.
std::string page_value(WebKitWebView* view, const std::string& body) {
  struct Result {
    bool done = false;
    std::string text;
  } result;
  const std::string function = "return JSON.stringify(await (async () => {" + body + "})()) ?? 'undefined';";
  webkit_web_view_call_async_javascript_function(
      view, function.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer raw) {
        auto& out = *static_cast<Result*>(raw);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          out.text = text;
          g_free(text);
          g_object_unref(value);
        } else {
          out.text = std::string("error: ") + error->message;
          g_error_free(error);
        }
        out.done = true;
      },
      &result);
  if (!spin_until([&] { return result.done; })) return "timeout";
  return result.text;
}

// Waits until the front end has rendered and its bridge takes events.
bool page_ready(WebKitWebView* view) {
  return spin_until([&] {
    return page_value(view,
                      "return typeof globalThis.__quorvelEvent === 'function' && "
                      "document.getElementById('root')?.childElementCount > 0;") == "true";
  });
}

// Records in the page every probe and drag event that reaches it.
void record_events(WebKitWebView* view) {
  (void)page_value(view,
                   "const deliver = globalThis.__quorvelEvent; globalThis.__seen = [];"
                   "globalThis.__quorvelEvent = (name, payload) => {"
                   "  if (name === 'probe' || name.startsWith('drag-')) globalThis.__seen.push([name, payload]);"
                   "  deliver(name, payload); };"
                   "return true;");
}

std::string seen_events(WebKitWebView* view) { return page_value(view, "return globalThis.__seen;"); }

std::string call_command(WebKitWebView* view, const std::string& command, const std::string& args = "{}") {
  return page_value(view, "const r = await fetch('/ipc/" + command +
                              "', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: '" + args +
                              "'}); return [r.status, await r.json()];");
}

void save_screenshot(WebKitWebView* view, const fs::path& file) {
  struct Shot {
    bool done = false;
    GdkTexture* texture = nullptr;
  } shot;
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer raw) {
        auto& out = *static_cast<Shot*>(raw);
        out.texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), res, nullptr);
        out.done = true;
      },
      &shot);
  ASSERT_TRUE(spin_until([&] { return shot.done; }));
  ASSERT_NE(shot.texture, nullptr);
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(gdk_texture_save_to_png(shot.texture, file.c_str()));
  g_object_unref(shot.texture);
}

// A one-page PDF with one line of text, its cross-reference table exact.
std::string letter_pdf() {
  const std::string stream = "BT /F1 28 Tf 40 120 Td (Dear cousin Ada) Tj ET";
  const std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 250] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
      ">>",
      "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string body = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(body.size());
    body += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = body.size();
  body += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    const std::string digits = std::to_string(offset);
    body += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  body += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return body;
}

// Opens the Media workspace's item captioned `caption` in detail, as a
// double-click on its tile in the collection does.
bool open_media_item(GtkHost& host, WebKitWebView* view, const std::string& caption) {
  host.emit_to("main", "menu-command", R"({"window":"main","id":"view-media"})");
  const std::string tile =
      "document.querySelector('[title=\"" + caption + " \u2014 double-click or press Enter twice to open\"]')";
  return spin_until([&] {
    return page_value(view,
                      "[...document.querySelectorAll('a, button')].find((e) => "
                      "e.textContent.includes('Back to the collection'))?.click();"
                      "const tile = " +
                          tile +
                          "; tile?.dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); return !!tile;") ==
           "true";
  });
}

// The inner size the window's page is given.
std::pair<int, int> page_size(WebKitWebView* view) {
  return {gtk_widget_get_width(GTK_WIDGET(view)), gtk_widget_get_height(GTK_WIDGET(view))};
}

// The smallest size the window tells the window manager it may have.
std::pair<int, int> minimum_hint(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(display, gdk_x11_surface_get_xid(surface), &hints, &supplied) || !(hints.flags & PMinSize))
    return {0, 0};
  return {hints.min_width, hints.min_height};
}

// The program as its entry runs it, on the native host.
struct NativeProgram {
  AppState state;
  std::optional<commands::AppHandle> app;
  commands::WorkerPool pool;
  std::unique_ptr<GtkHost> host;
  bool quit_asked = false;

  explicit NativeProgram(const fs::path& data_folder) {
    WebHostHandlers handlers;
    handlers.invoke = [this](commands::CommandCall call) { return commands::invoke_handler(std::move(call), *app); };
    handlers.reads_only = &commands::command_reads_only;
    handlers.menu = [this](std::string_view label, std::string_view id) {
      remember_focused_window(*app, label);
      on_menu_event(*app, id);
    };
    handlers.closed = [this](std::string_view label) {
      window_closed(*app, label);
      if (host->window_labels().empty()) quit_asked = true;
    };
    handlers.next_label = [this] { return state.windows.next_tree_window_label(); };
    GtkHostOptions options;
    options.data_folder = data_folder / "webview";
    options.dialogs = std::make_shared<ScriptedDialogs>();
    auto opened = GtkHost::open(options, handlers, pool);
    if (!opened) return;
    host = std::move(*opened);
    app.emplace(commands::AppHandle{state, *host});
  }
};

GtkDropTarget* drop_target_of(GtkWindow* window) {
  GtkDropTarget* drop = nullptr;
  GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(window));
  for (guint i = 0; i < g_list_model_get_n_items(controllers) && !drop; ++i) {
    auto* controller = g_list_model_get_item(controllers, i);
    if (GTK_IS_DROP_TARGET(controller)) drop = GTK_DROP_TARGET(controller);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  return drop;
}

// A drag of one file that comes in and is dropped, as GTK reports it.
bool drop_file(GtkDropTarget* drop, const fs::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GSList* files = g_slist_append(nullptr, file);
  GValue value = G_VALUE_INIT;
  g_value_init(&value, GDK_TYPE_FILE_LIST);
  g_value_take_boxed(&value, gdk_file_list_new_from_list(files));
  GdkDragAction action{};
  gboolean taken = FALSE;
  g_signal_emit_by_name(drop, "enter", 40.0, 40.0, &action);
  g_signal_emit_by_name(drop, "drop", &value, 40.0, 40.0, &taken);
  g_signal_emit_by_name(drop, "leave");
  g_value_unset(&value);
  g_slist_free(files);
  g_object_unref(file);
  return taken;
}

// A drag the page was asked about: once the page has answered (a round
// trip through it comes after the question), the drag's motion and drop.
std::pair<GdkDragAction, bool> drag_after_the_page_answered(WebKitWebView* view, GtkDropTarget* drop,
                                                            const fs::path& path) {
  GdkDragAction entered{};
  g_signal_emit_by_name(drop, "enter", 40.0, 40.0, &entered);
  (void)page_value(view, "return true;");
  GdkDragAction moved{};
  g_signal_emit_by_name(drop, "motion", 50.0, 50.0, &moved);
  GFile* file = g_file_new_for_path(path.c_str());
  GSList* files = g_slist_append(nullptr, file);
  GValue value = G_VALUE_INIT;
  g_value_init(&value, GDK_TYPE_FILE_LIST);
  g_value_take_boxed(&value, gdk_file_list_new_from_list(files));
  gboolean taken = FALSE;
  g_signal_emit_by_name(drop, "drop", &value, 50.0, 50.0, &taken);
  g_signal_emit_by_name(drop, "leave");
  g_value_unset(&value);
  g_slist_free(files);
  g_object_unref(file);
  return {moved, taken != FALSE};
}

// Files dropped where nothing in the page takes them are declined, so the
// drag's source knows; a page that takes them gets the drop.
void check_drop_where_no_page_takes_it(WebKitWebView* view, GtkDropTarget* drop, const fs::path& path) {
  EXPECT_EQ(drag_after_the_page_answered(view, drop, path), std::make_pair(GdkDragAction(0), false));
  (void)page_value(view,
                   "globalThis.__quorvelListensAsBuilt = globalThis.__quorvelListens;"
                   "globalThis.__quorvelListens = () => true; return true;");
  EXPECT_EQ(drag_after_the_page_answered(view, drop, path), std::make_pair(GDK_ACTION_COPY, true));
  (void)page_value(view, "globalThis.__quorvelListens = globalThis.__quorvelListensAsBuilt; return true;");
}

// The X server of the window's surface, and the screen point of the view's
// point (x, y).
std::pair<Display*, std::pair<int, int>> screen_point(GtkWindow* window, WebKitWebView* view, double x, double y) {
  graphene_point_t in_window{};
  const graphene_point_t in_view{static_cast<float>(x), static_cast<float>(y)};
  EXPECT_TRUE(gtk_widget_compute_point(GTK_WIDGET(view), GTK_WIDGET(window), &in_view, &in_window));
  double dx = 0;
  double dy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window), &dx, &dy);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  int root_x = 0;
  int root_y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display),
                        static_cast<int>(in_window.x + dx), static_cast<int>(in_window.y + dy), &root_x, &root_y,
                        &child);
  return {display, {root_x, root_y}};
}

// A file dragged by the user's mouse from a window of another program's
// kind (a file manager's: it offers the file as a file list) and dropped on
// the view's point. What the drag's source was told: the action the drop
// took, none when it was refused.
GdkDragAction drag_file_with_the_mouse(GtkWindow* window, WebKitWebView* view, const fs::path& path) {
  struct Outcome {
    bool ended = false;
    bool cancelled = false;
    GdkDragAction action{};
  } outcome;
  GtkWidget* source_window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(source_window), 120, 120);
  GtkWidget* icon = gtk_label_new("file");
  gtk_widget_set_size_request(icon, 120, 120);
  gtk_window_set_child(GTK_WINDOW(source_window), icon);
  GtkDragSource* source = gtk_drag_source_new();
  GFile* file = g_file_new_for_path(path.c_str());
  GSList* files = g_slist_append(nullptr, file);
  GdkFileList* list = gdk_file_list_new_from_list(files);
  GdkContentProvider* content = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
  g_boxed_free(GDK_TYPE_FILE_LIST, list);
  g_slist_free(files);
  g_object_unref(file);
  gtk_drag_source_set_content(source, content);
  g_object_unref(content);
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_signal_connect(source, "drag-cancel", G_CALLBACK(+[](GtkDragSource*, GdkDrag*, GdkDragCancelReason, gpointer raw) {
                     static_cast<Outcome*>(raw)->cancelled = true;
                     return FALSE;
                   }),
                   &outcome);
  g_signal_connect(source, "drag-end", G_CALLBACK(+[](GtkDragSource*, GdkDrag* drag, gboolean, gpointer raw) {
                     auto& out = *static_cast<Outcome*>(raw);
                     out.action = out.cancelled ? GdkDragAction(0) : gdk_drag_get_selected_action(drag);
                     out.ended = true;
                   }),
                   &outcome);
  gtk_widget_add_controller(icon, GTK_EVENT_CONTROLLER(source));
  gtk_window_present(GTK_WINDOW(source_window));
  EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(icon); }));
  // Beside the program's window, which starts at the screen's corner.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(source_window));
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XMoveWindow(display, gdk_x11_surface_get_xid(surface), 1700, 100);
  XSync(display, 0);
  spin_for(200ms);

  // Right of the second window, which covers the rest of this one.
  auto [_, target] = screen_point(window, view, 1520, 500);
  XTestFakeMotionEvent(display, -1, 1760, 160, 0);
  XTestFakeButtonEvent(display, 1, 1, 0);
  XFlush(display);
  spin_for(100ms);
  // In steps, as a hand moves: the drag starts after a few pixels, and the
  // target hears of the files before the drop.
  for (int step = 1; step <= 20; ++step) {
    XTestFakeMotionEvent(display, -1, 1760 + (target.first - 1760) * step / 20, 160 + (target.second - 160) * step / 20,
                         0);
    XFlush(display);
    spin_for(30ms);
  }
  spin_for(500ms);
  XTestFakeMotionEvent(display, -1, target.first + 2, target.second + 2, 0);
  XFlush(display);
  spin_for(300ms);
  XTestFakeButtonEvent(display, 1, 0, 0);
  XFlush(display);
  EXPECT_TRUE(spin_until([&] { return outcome.ended; }));
  gtk_window_destroy(GTK_WINDOW(source_window));
  spin_for(100ms);
  return outcome.action;
}

// Files dragged from a file manager where no page takes them are refused,
// whatever the web view would do with them; where a page takes them, the
// drop is the page's, as paths.
void check_real_drags(GtkWindow* window, WebKitWebView* view, const fs::path& path) {
  (void)page_value(view, "globalThis.__seen = []; return true;");
  EXPECT_EQ(drag_file_with_the_mouse(window, view, path), GdkDragAction(0));
  EXPECT_EQ(page_value(view, "return globalThis.__seen.some(([name]) => name === 'drag-drop');"), "false");
  (void)page_value(view,
                   "globalThis.__quorvelListensAsBuilt = globalThis.__quorvelListens;"
                   "globalThis.__quorvelListens = () => true; return true;");
  EXPECT_EQ(drag_file_with_the_mouse(window, view, path), GDK_ACTION_COPY);
  (void)page_value(view, "globalThis.__quorvelListens = globalThis.__quorvelListensAsBuilt; return true;");
  EXPECT_EQ(page_value(view, "return globalThis.__seen.filter(([name]) => name === 'drag-drop');"),
            R"([["drag-drop",{"paths":[")" + path.string() + R"("]}]])");
}

// Ctrl and `key` (with Shift where `shifted`), typed into the window.
void type_control(GtkWindow* window, KeySym key, bool shifted = false) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XSetInputFocus(display, gdk_x11_surface_get_xid(surface), RevertToParent, CurrentTime);
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode pressed = XKeysymToKeycode(display, key);
  XTestFakeKeyEvent(display, control, 1, 0);
  if (shifted) XTestFakeKeyEvent(display, shift, 1, 0);
  XTestFakeKeyEvent(display, pressed, 1, 0);
  XTestFakeKeyEvent(display, pressed, 0, 0);
  if (shifted) XTestFakeKeyEvent(display, shift, 0, 0);
  XTestFakeKeyEvent(display, control, 0, 0);
  XFlush(display);
}

// Ctrl+plus (Shift and "=", as typed on most keyboards), Ctrl+minus and
// Ctrl+0 zoom every window's page; the level is kept for the next run.
void check_zoom_keys(GtkHost& host, const fs::path& kept) {
  GtkWindow* window = host.native_window("main");
  const auto zoom_is = [&](double level) {
    return spin_until([&] {
      for (const auto& label : host.window_labels())
        if (webkit_web_view_get_zoom_level(host.web_view(label)) != level) return false;
      return true;
    });
  };
  type_control(window, XK_equal, true);
  EXPECT_TRUE(zoom_is(1.1));
  type_control(window, XK_equal);
  EXPECT_TRUE(zoom_is(1.25));
  type_control(window, XK_minus);
  EXPECT_TRUE(zoom_is(1.1));
  EXPECT_EQ(backup::testing::read_file(kept), "1.1");
  type_control(window, XK_0);
  EXPECT_TRUE(zoom_is(1.0));
  type_control(window, XK_equal, true);
  EXPECT_TRUE(zoom_is(1.1));
}

// A right click on the view's point, as the user's mouse gives it.
void right_click(GtkWindow* window, WebKitWebView* view, double x, double y) {
  auto [display, point] = screen_point(window, view, x, y);
  XTestFakeMotionEvent(display, -1, point.first, point.second, 0);
  XTestFakeButtonEvent(display, 3, 1, 0);
  XTestFakeButtonEvent(display, 3, 0, 0);
  XFlush(display);
}

void menu_labels(GMenuModel* model, std::vector<std::string>& labels) {
  for (int i = 0; i < g_menu_model_get_n_items(model); ++i) {
    char* label = nullptr;
    if (g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_LABEL, "s", &label)) {
      labels.emplace_back(label);
      g_free(label);
    }
    for (const char* link : {G_MENU_LINK_SECTION, G_MENU_LINK_SUBMENU}) {
      if (GMenuModel* inner = g_menu_model_get_item_link(model, i, link)) {
        menu_labels(inner, labels);
        g_object_unref(inner);
      }
    }
  }
}

// The labels of the context menu the view shows; none when it shows none.
std::optional<std::vector<std::string>> shown_context_menu(WebKitWebView* view) {
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(view)); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (!GTK_IS_POPOVER_MENU(child) || !gtk_widget_get_visible(child)) continue;
    std::vector<std::string> labels;
    if (GMenuModel* model = gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(child))) menu_labels(model, labels);
    return labels;
  }
  return std::nullopt;
}

void close_context_menu(WebKitWebView* view) {
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(view)); child;
       child = gtk_widget_get_next_sibling(child))
    if (GTK_IS_POPOVER(child)) gtk_popover_popdown(GTK_POPOVER(child));
}

// The whole screen, menus over the window included, as a picture.
void save_root_picture(GtkWindow* window, const fs::path& file) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XWindowAttributes root{};
  XGetWindowAttributes(display, DefaultRootWindow(display), &root);
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(root.width),
                            static_cast<unsigned>(root.height), AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  // The server leaves the fourth byte of each pixel unset: opaque here.
  std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = static_cast<char>(0xff);
  GBytes* pixels = g_bytes_new(bytes.data(), bytes.size());
  GdkTexture* texture = gdk_memory_texture_new(image->width, image->height, GDK_MEMORY_B8G8R8A8, pixels,
                                               static_cast<gsize>(image->bytes_per_line));
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(gdk_texture_save_to_png(texture, file.c_str()));
  g_object_unref(texture);
  g_bytes_unref(pixels);
  XDestroyImage(image);
}

// The engine's actions of every context menu the host lets the view show,
// noted after the host has had its say (a menu it refuses is not noted).
std::vector<std::vector<WebKitContextMenuAction>> shown_menus;

gboolean note_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer) {
  std::vector<WebKitContextMenuAction> actions;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next)
    actions.push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
  shown_menus.push_back(std::move(actions));
  return FALSE;
}

// Right clicks: on the page outside a text field no menu (the engine's
// Back, Forward, Stop and Reload would throw unsaved input away); in a
// text field its editing items. And the keyboard's F10 reaches the in-page
// menu bar.
void check_context_menu_and_menu_keys(GtkWindow* window, WebKitWebView* view, const fs::path& shots) {
  // A question the page may open at start would cover the page.
  ASSERT_TRUE(spin_until([&] {
    return page_value(view,
                      "document.querySelector('dialog[open] .dialog-close')?.click();"
                      "return document.querySelector('dialog[open]') === null;") == "true";
  }));
  (void)page_value(view,
                   "const field = document.createElement('input'); field.id = 'probe-field';"
                   "field.style.cssText = 'position:fixed;left:20px;top:300px;width:200px;height:30px;z-index:99999';"
                   "document.body.append(field); globalThis.__rightClicks = 0;"
                   "document.addEventListener('contextmenu', () => { globalThis.__rightClicks += 1; });"
                   "return true;");
  const gulong noted = g_signal_connect(view, "context-menu", G_CALLBACK(note_context_menu), nullptr);
  shown_menus.clear();
  right_click(window, view, 400, 600);
  ASSERT_TRUE(spin_until([&] { return page_value(view, "return globalThis.__rightClicks;") == "1"; }));
  // Menus come in the order of the clicks: once the field's shows, the
  // click before it has been dealt with.
  right_click(window, view, 60, 315);
  ASSERT_TRUE(spin_until([&] { return shown_context_menu(view).has_value(); }, 10s));
  ASSERT_EQ(shown_menus.size(), 1u);
  const auto& in_field = shown_menus.front();
  EXPECT_NE(std::ranges::find(in_field, WEBKIT_CONTEXT_MENU_ACTION_PASTE), in_field.end());
  for (auto engine : {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                      WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD})
    EXPECT_EQ(std::ranges::find(in_field, engine), in_field.end()) << engine;
  spin_for(300ms);
  save_root_picture(window, shots / "context-menu.png");
  close_context_menu(view);
  g_signal_handler_disconnect(view, noted);
  (void)page_value(view, "document.getElementById('probe-field').remove(); return true;");

  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XSetInputFocus(display, gdk_x11_surface_get_xid(surface), RevertToParent, CurrentTime);
  const KeyCode f10 = XKeysymToKeycode(display, XK_F10);
  XTestFakeKeyEvent(display, f10, 1, 0);
  XTestFakeKeyEvent(display, f10, 0, 0);
  XFlush(display);
  EXPECT_TRUE(spin_until(
      [&] { return page_value(view, "return document.activeElement?.className ?? '';") == "\"menu-button\""; }, 10s));
}

// A key with the modifier `held` (none when 0), typed into the window.
void type_key(GtkWindow* window, KeySym key, KeySym held = 0) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XSetInputFocus(display, gdk_x11_surface_get_xid(surface), RevertToParent, CurrentTime);
  const KeyCode modifier = held ? XKeysymToKeycode(display, held) : 0;
  const KeyCode pressed = XKeysymToKeycode(display, key);
  if (modifier) XTestFakeKeyEvent(display, modifier, 1, 0);
  XTestFakeKeyEvent(display, pressed, 1, 0);
  XTestFakeKeyEvent(display, pressed, 0, 0);
  if (modifier) XTestFakeKeyEvent(display, modifier, 0, 0);
  XFlush(display);
}

// The toolkit leaves Alt and its letters to the page: Alt+F opens the
// in-page File menu on its first item, and the menu button F10 reached
// (just before) shows its focus, as does the item.
void check_menu_mnemonics(GtkWindow* window, WebKitWebView* view, const fs::path& shots) {
  const std::string focus_shown = "return document.activeElement?.matches(':focus-visible') ?? false;";
  EXPECT_EQ(page_value(view, focus_shown), "true");
  spin_for(200ms);
  save_screenshot(view, shots / "menu-bar-f10.png");
  type_key(window, XK_Escape);
  type_key(window, XK_f, XK_Alt_L);
  EXPECT_TRUE(spin_until(
      [&] {
        return page_value(view,
                          "return document.querySelector('.menu-button[aria-expanded=true]')?.textContent === 'File'"
                          " && document.activeElement?.textContent.startsWith('New Tree');") == "true";
      },
      10s));
  EXPECT_EQ(page_value(view, focus_shown), "true");
  spin_for(200ms);
  save_screenshot(view, shots / "menu-alt-f.png");
  type_key(window, XK_Escape);
  EXPECT_TRUE(spin_until(
      [&] {
        return page_value(view, "return document.querySelector('.menu-button[aria-expanded=true]') === null;") ==
               "true";
      },
      10s));
}

// The toolkit window of the given title showing now; none.
GtkWindow* showing_window_titled(const std::string& title) {
  GtkWindow* found = nullptr;
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels) && !found; ++i) {
    auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
    const char* shown = gtk_window_get_title(window);
    if (shown && title == shown && gtk_widget_get_mapped(GTK_WIDGET(window))) found = window;
    g_object_unref(window);
  }
  return found;
}

// The toolkit window of the given title, once one is showing.
GtkWindow* window_titled(const std::string& title) {
  GtkWindow* found = nullptr;
  (void)spin_until([&] { return (found = showing_window_titled(title)) != nullptr; });
  return found;
}

// A picture of what a toolkit window shows, as it is drawn.
void save_window_picture(GtkWindow* window, const fs::path& file) {
  GtkWidget* content = gtk_window_get_child(window);
  ASSERT_NE(content, nullptr);
  ASSERT_TRUE(spin_until([&] { return gtk_widget_get_width(content) > 0; }));
  spin_for(200ms);
  GdkPaintable* paintable = gtk_widget_paintable_new(content);
  const int width = gtk_widget_get_width(content);
  const int height = gtk_widget_get_height(content);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  ASSERT_NE(node, nullptr);
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(window)), node, &bounds);
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(gdk_texture_save_to_png(texture, file.c_str()));
  g_object_unref(texture);
  gsk_render_node_unref(node);
  g_object_unref(paintable);
}

// A worker that asks for a dialog, as a command does. Whatever the test
// finds, the worker is let go (the dialogs cancelled) and joined before the
// test goes on or returns: a dialog that never shows or whose answer never
// comes fails the test instead of holding it up.
template <class Answer>
class DialogAsker {
 public:
  DialogAsker(DialogService& dialogs, std::function<Answer(DialogService&)> ask)
      : dialogs_(dialogs), thread_([this, ask = std::move(ask)] {
          answer_ = ask(dialogs_);
          answered_ = true;
        }) {}
  ~DialogAsker() { finish(); }
  DialogAsker(const DialogAsker&) = delete;
  DialogAsker& operator=(const DialogAsker&) = delete;

  //! Runs the main loop until the worker has its answer; false when none came.
  [[nodiscard]] bool answered() {
    return spin_until([&] { return answered_.load(); });
  }
  //! The worker's answer, once it has ended (let go by a cancel if need be).
  const std::optional<Answer>& answer() {
    finish();
    return answer_;
  }

 private:
  void finish() {
    if (!thread_.joinable()) return;
    if (!answered_) dialogs_.cancel_all();
    thread_.join();
  }

  DialogService& dialogs_;
  std::optional<Answer> answer_;  // written by the worker, read once it is joined
  std::atomic<bool> answered_{false};
  std::thread thread_;
};

// GTK's own dialogs, asked for by a worker as a command would: a message
// answered with its first button, a file chooser with its filter, cancelled,
// and a dialog the program's close cancels.
void check_native_dialogs(GlibMainThread& main_thread, const fs::path& shots) {
  unsetenv("QUORVEL_SCRIPTED_DIALOGS");
  auto dialogs = make_native_dialog_service(main_thread);
  {
    DialogAsker<std::expected<bool, std::string>> asking(*dialogs, [](DialogService& service) {
      MessageRequest request;
      request.title = "Software Update";
      request.text = "Quorvel 0.5.0 is the newest version.";
      request.cancel_label = "Not Now";
      return service.message(request);
    });
    GtkWindow* message = window_titled("Software Update");
    ASSERT_NE(message, nullptr) << "the message never showed";
    // A message has no owner window.
    EXPECT_EQ(gtk_window_get_transient_for(message), nullptr);
    save_window_picture(message, shots / "message.png");
    gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
    ASSERT_TRUE(asking.answered()) << "the message's answer never reached the worker that asked";
    ASSERT_TRUE(asking.answer() && *asking.answer());
    EXPECT_TRUE(**asking.answer());
  }
  {
    DialogAsker<PathAnswer> choosing(*dialogs, [](DialogService& service) {
      // As the tree dialog's command asks: no title of its own.
      FileDialogRequest request;
      request.filters = {{"Quorvel tree", {"qvl", "vtlo"}}};
      return service.open_file(request);
    });
    GtkWindow* chooser = window_titled("Open Tree");
    ASSERT_NE(chooser, nullptr) << "the Open Tree chooser never showed";
    // Its filters under readable names, and one that shows every file.
    GListModel* filters = gtk_file_chooser_get_filters(GTK_FILE_CHOOSER(chooser));
    std::vector<std::string> filter_names;
    for (guint i = 0; i < g_list_model_get_n_items(filters); ++i) {
      auto* filter = GTK_FILE_FILTER(g_list_model_get_item(filters, i));
      filter_names.emplace_back(gtk_file_filter_get_name(filter));
      g_object_unref(filter);
    }
    g_object_unref(filters);
    EXPECT_EQ(filter_names, (std::vector<std::string>{"Quorvel trees", "All files"}));
    // Asked for without a folder, it starts in a folder of the user's, not in
    // an empty list of recent files (no documents folder is set up here).
    GFile* folder = nullptr;
    EXPECT_TRUE(spin_until([&] { return (folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser))); }));
    char* start = folder ? g_file_get_path(folder) : nullptr;
    EXPECT_STREQ(start, g_get_home_dir());
    g_free(start);
    if (folder) g_object_unref(folder);
    spin_for(300ms);
    save_window_picture(chooser, shots / "open-tree.png");
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(choosing.answered()) << "the chooser's cancel never reached the worker that asked";
    EXPECT_EQ(choosing.answer(), PathAnswer(std::optional<std::string>()));
  }
  DialogAsker<PathAnswer> waiting(*dialogs, [](DialogService& service) {
    FileDialogRequest request;
    request.title = "Save Tree As";
    return service.save_file(request);
  });
  ASSERT_NE(window_titled("Save Tree As"), nullptr) << "the Save Tree As chooser never showed";
  dialogs->cancel_all();
  ASSERT_TRUE(waiting.answered()) << "cancelling every dialog did not let the worker go";
  EXPECT_EQ(waiting.answer(), PathAnswer(std::optional<std::string>()));
  // Nobody answers it now: it goes too.
  EXPECT_TRUE(spin_until([] { return showing_window_titled("Save Tree As") == nullptr; }))
      << "the cancelled chooser stays on screen";
}

// A file manager on the session bus, on a thread and main context of its
// own, that notes each file it is asked to show and whether the program's
// call that asked had returned by then.
class FakeFileManager {
 public:
  explicit FakeFileManager(const std::atomic<bool>& returned) : returned_(returned) {
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return owned_ || failed_; });
  }
  ~FakeFileManager() {
    g_main_loop_quit(loop_);
    thread_.join();
  }
  bool owned() {
    std::lock_guard lock(mutex_);
    return owned_;
  }
  //! The URIs asked for, each with whether the asking call had returned.
  std::vector<std::pair<std::string, bool>> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  void serve() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
        nullptr);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    static const GDBusInterfaceVTable table{[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer raw) {
                                              auto& self = *static_cast<FakeFileManager*>(raw);
                                              GVariant* uris = g_variant_get_child_value(parameters, 0);
                                              const gchar* first = nullptr;
                                              g_variant_get_child(uris, 0, "&s", &first);
                                              {
                                                std::lock_guard lock(self.mutex_);
                                                self.asked_.emplace_back(first ? first : "", self.returned_.load());
                                              }
                                              g_variant_unref(uris);
                                              g_dbus_method_invocation_return_value(invocation, nullptr);
                                            },
                                            nullptr,
                                            nullptr,
                                            {}};
    if (bus)
      g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &table, this,
                                        nullptr, nullptr);
    const guint name = bus ? g_bus_own_name_on_connection(
                                 bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 [](GDBusConnection*, const gchar*, gpointer raw) {
                                   auto& self = *static_cast<FakeFileManager*>(raw);
                                   std::lock_guard lock(self.mutex_);
                                   self.owned_ = true;
                                   self.ready_.notify_all();
                                 },
                                 [](GDBusConnection*, const gchar*, gpointer raw) {
                                   auto& self = *static_cast<FakeFileManager*>(raw);
                                   std::lock_guard lock(self.mutex_);
                                   self.failed_ = true;
                                   self.ready_.notify_all();
                                 },
                                 this, nullptr)
                           : 0;
    if (!bus) {
      std::lock_guard lock(mutex_);
      failed_ = true;
      ready_.notify_all();
    }
    g_main_loop_run(loop_);
    if (name) g_bus_unown_name(name);
    if (bus) g_object_unref(bus);
    g_dbus_node_info_unref(node);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  const std::atomic<bool>& returned_;
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool owned_ = false;
  bool failed_ = false;
  std::vector<std::pair<std::string, bool>> asked_;
};

// Showing a file in its folder asks the file manager without waiting for
// it on the main thread, so the windows never stall behind the bus.
void check_reveal_does_not_wait(GtkHost& host, const fs::path& file) {
  std::atomic<bool> returned{false};
  FakeFileManager manager(returned);
  if (!manager.owned()) GTEST_SKIP() << "no session bus";
  EXPECT_TRUE(host.reveal_path(file.string()));
  returned = true;
  ASSERT_TRUE(spin_until([&] { return !manager.asked().empty(); }));
  EXPECT_EQ(manager.asked(), (std::vector<std::pair<std::string, bool>>{{"file://" + file.string(), true}}));
}

TEST(NativeWindows, ARunOfTheProgramInItsOwnWindows) {
  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb could not start";
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_BACKEND", "x11", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  backup::testing::TempDir home;
  setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
  const fs::path data_folder = home.path() / "data" / "org.quorvel.app";
  const fs::path tree_path = home.path() / "trees" / "Family.qvl";
  fs::create_directories(tree_path.parent_path());
  (void)backup::testing::make_tree(tree_path);
  const char* artefacts = std::getenv("QUORVEL_ARTIFACTS");
  const fs::path shots = artefacts ? fs::path(artefacts) / "native" : home.path() / "shots";

  {
    NativeProgram program(data_folder);
    ASSERT_TRUE(program.host) << "GTK did not start on " << display.name();
    GtkHost& host = *program.host;
    commands::AsyncCommands async_commands(program.pool);
    ASSERT_TRUE(host.create_window(app_config().main_window));
    const std::vector<std::string> arguments{"quorvel", tree_path.string()};
    bool set_up = false;
    host.post_window_task(main_window_label, [&] {
      StartupInputs inputs{app_config().identifier, arguments, data_folder, std::nullopt};
      set_up = setup_app(*program.app, inputs).has_value();
    });
    WebKitWebView* main = host.web_view("main");
    ASSERT_TRUE(page_ready(main));
    EXPECT_TRUE(set_up);

    // The first window's size, and its minimum.
    ASSERT_TRUE(spin_until([&] { return page_size(main).first > 0; }));
    EXPECT_EQ(page_size(main), std::make_pair(1600, 1000));
    EXPECT_EQ(minimum_hint(host.native_window("main")), std::make_pair(1024, 640));
    gtk_window_set_default_size(host.native_window("main"), 800, 500);
    (void)spin_until([&] { return page_size(main).first < 1600; }, 3s);
    EXPECT_EQ(page_size(main), std::make_pair(1024, 640));
    gtk_window_set_default_size(host.native_window("main"), 1600, 1000);
    (void)spin_until([&] { return page_size(main).first == 1600; }, 3s);

    // The page's content-security policy holds, and it cannot leave the
    // program's origin.
    EXPECT_EQ(page_value(main, "try { eval('1'); return 'ran'; } catch (e) { return e.name; }"), "\"EvalError\"");
    (void)page_value(main, "location.href = 'https://example.org/'; return true;");
    spin_for(300ms);
    EXPECT_EQ(page_value(main, "return location.href;"), "\"quorvel://localhost/index.html\"");

    // Documents in Media, drawn by the page itself: a PDF's page, and a
    // text as it stands. Nothing the policy refuses is asked for.
    const fs::path documents = home.path() / "documents";
    fs::create_directories(documents);
    backup::testing::write_file(documents / "letter.pdf", letter_pdf());
    backup::testing::write_file(documents / "notes.txt", "Baptised at St Mary's, 4 May 1851.\n");
    for (const auto& [file, caption] : {std::pair{"letter.pdf", "Letter"}, std::pair{"notes.txt", "Notes"}}) {
      const std::string added = call_command(
          main, "media_add",
          R"({"sourcePath":")" + (documents / file).string() + R"(","target":null,"caption":")" + caption + R"("})");
      EXPECT_TRUE(added.starts_with("[200,")) << added;
    }
    (void)page_value(main,
                     "globalThis.__refused = []; document.addEventListener('securitypolicyviolation', "
                     "(e) => globalThis.__refused.push(e.violatedDirective)); return true;");
    ASSERT_TRUE(open_media_item(host, main, "Letter"));
    EXPECT_TRUE(spin_until([&] {
      return page_value(main,
                        "const c = document.querySelector('.media-preview__document canvas');"
                        "if (!c || c.dataset.rendered !== 'yes') return false;"
                        "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let dark = 0;"
                        "for (let i = 0; i < d.length; i += 4) if (d[i] < 100 && d[i + 3] > 0) dark++;"
                        "return dark > 200;") == "true";
    }));
    save_screenshot(main, shots / "media-preview-pdf.png");
    ASSERT_TRUE(open_media_item(host, main, "Notes"));
    EXPECT_TRUE(spin_until([&] {
      return page_value(main, "return document.querySelector('pre.media-preview__text')?.textContent;") ==
             "\"Baptised at St Mary's, 4 May 1851.\\n\"";
    }));
    save_screenshot(main, shots / "media-preview-text.png");
    EXPECT_EQ(page_value(main, "return globalThis.__refused;"), "[]");

    // A command's round trip from the page, then a second window.
    check_context_menu_and_menu_keys(host.native_window("main"), main, shots);
    check_menu_mnemonics(host.native_window("main"), main, shots);
    const std::string info = call_command(main, "tree_info");
    EXPECT_TRUE(info.starts_with("[200,")) << info;
    EXPECT_NE(info.find("Family.qvl"), std::string::npos) << info;
    EXPECT_EQ(call_command(main, "open_window", R"({"sameTree":true})"), R"([200,"tree-1"])");
    ASSERT_TRUE(spin_until([&] { return host.web_view("tree-1") != nullptr; }));
    WebKitWebView* tree = host.web_view("tree-1");
    ASSERT_TRUE(page_ready(tree));
    ASSERT_TRUE(spin_until([&] { return page_size(tree).first > 0; }));
    EXPECT_EQ(page_size(tree), std::make_pair(1440, 900));

    // Events reach the windows they are for, and no other.
    record_events(main);
    record_events(tree);
    host.emit_to("tree-1", "probe", R"({"n":1})");
    host.emit_all("probe", R"({"n":2})");
    spin_for(300ms);
    EXPECT_EQ(seen_events(main), R"([["probe",{"n":2}]])");
    EXPECT_EQ(seen_events(tree), R"([["probe",{"n":1}],["probe",{"n":2}]])");

    // A file dropped on the main window reaches its page only.
    GtkDropTarget* drop = drop_target_of(host.native_window("main"));
    ASSERT_NE(drop, nullptr);
    const fs::path dropped = home.path() / "import" / "Smith family.ged";
    EXPECT_TRUE(drop_file(drop, dropped));
    spin_for(300ms);
    const std::string paths = R"({"paths":[")" + dropped.string() + R"("]})";
    EXPECT_EQ(seen_events(main), R"([["probe",{"n":2}],["drag-enter",)" + paths + R"(],["drag-drop",)" + paths + "]]");
    EXPECT_EQ(seen_events(tree), R"([["probe",{"n":1}],["probe",{"n":2}]])");
    check_drop_where_no_page_takes_it(main, drop, dropped);
    check_real_drags(host.native_window("main"), main, dropped);

    check_zoom_keys(host, data_folder / "webview" / "zoom-level");
    check_native_dialogs(host.main_thread(), shots);
    check_reveal_does_not_wait(host, tree_path);

    // A GEDCOM file a later start hands over opens the import in the window
    // that comes forward, which previews it.
    const fs::path handed = home.path() / "import" / "Holmes.ged";
    backup::testing::write_file(handed, "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n0 @I1@ INDI\n1 NAME Ann /Holmes/\n0 TRLR\n");
    remember_focused_window(*program.app, "main");
    open_handed_over_trees(*program.app, std::vector<std::string>{handed.string()});
    EXPECT_TRUE(spin_until([&] {
      return page_value(main,
                        "const text = document.querySelector('.workspace')?.textContent ?? '';"
                        "return text.includes('Holmes.ged: The file holds 1 person') && text.includes('" +
                            handed.string() + " · ');") == "true";
    })) << page_value(main, "return document.querySelector('.workspace')?.textContent;");
    save_screenshot(main, shots / "import-handed-over.png");
    save_screenshot(main, shots / "main.png");
    save_screenshot(tree, shots / "tree-1.png");
    EXPECT_EQ(page_value(main, "localStorage.setItem('quorvel-native-probe', 'kept'); return location.origin;"),
              "\"quorvel://localhost\"");

    // A page's command acts for its own window: tree-1 closes itself.
    EXPECT_EQ(call_command(tree, "close_window"), "[200,null]");
    ASSERT_TRUE(spin_until([&] { return !host.has_window("tree-1"); }));
    EXPECT_TRUE(host.has_window("main"));
    EXPECT_FALSE(program.quit_asked);

    // Closing the last window, as its close button does, ends the run with
    // the close backup.
    gtk_window_close(host.native_window("main"));
    ASSERT_TRUE(spin_until([&] { return program.quit_asked; }));
    EXPECT_FALSE(backup::testing::folder_names(tree_path.parent_path() / "backups").empty());
    host.dialogs().cancel_all();
    host.refuse_waiting_calls();
    async_commands.finish(std::cerr);
    host.stop();
    run_close_steps(program.state);
  }

  // The next run's page finds what the last one kept.
  NativeProgram again(data_folder);
  ASSERT_TRUE(again.host);
  ASSERT_TRUE(again.host->create_window(app_config().main_window));
  WebKitWebView* view = again.host->web_view("main");
  ASSERT_TRUE(page_ready(view));
  EXPECT_EQ(page_value(view, "return localStorage.getItem('quorvel-native-probe');"), "\"kept\"");
  EXPECT_EQ(webkit_web_view_get_zoom_level(view), 1.1);
  again.host->stop();
}

// WebKit's script engine in this process, as the native host has it (the
// answers of page calls are its values): releasing its last context runs
// the engine's own code on its own objects. The engine is built without
// type information, so had this program's copies of the standard
// library's inline code taken the place of the engine's, the sanitizers'
// type check in them would stop the run here. After the walk: a context of
// its own made before WebKit's first web view keeps that view's page from
// loading.
TEST(NativeWindows, TheScriptEngineReleasesItsObjectsWithItsOwnCode) {
  for (int round = 0; round < 2; ++round) {
    JSCContext* context = jsc_context_new();
    JSCValue* value = jsc_context_evaluate(context, "[1, 2, 3].map((n) => n * 2).join()", -1);
    char* text = jsc_value_to_string(value);
    EXPECT_STREQ(text, "2,4,6");
    g_free(text);
    g_object_unref(value);
    g_object_unref(context);
  }
}

}  // namespace
}  // namespace qvl::app::host
