// The program itself as a user meets it on a desktop: started as a process
// on an X server of the test's own (Xvfb) and the session bus the test runs
// on (dbus-run-session), in both hosts. A stop signal at any moment after
// start runs the close steps; a tree one run holds is refused to every
// other process; the native program is one per session, its windows carry
// its identifier, and Ctrl+Q ends it through the close steps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "host/session_cookie.hpp"
#include "xvfb/virtual_display.hpp"

#include <gio/gio.h>

// Last: Xlib's macros would rename words of the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using backup::testing::TempDir;

// Waits until `done` holds or `limit` passes; whether it held.
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The test's own display, for every native run of the program.
const std::string& display_name() {
  static VirtualDisplay display;
  return display.name();
}

// A user's home of its own: app data, settings and trees.
struct Home {
  TempDir dir;
  //! The program has asked its start-up questions before: no prompt covers
  //! the page, which then takes the keys typed into it.
  void answered_start_questions() const {
    backup::testing::write_file(dir / "data" / "org.quorvel.app" / "launch-preferences.json",
                                R"({"privacy_prompted":true,"updates_prompted":true})");
  }
  fs::path tree(const std::string& name) const {
    const fs::path path = dir / "trees" / name / (name + ".qvl");
    if (!fs::exists(path)) {
      fs::create_directories(path.parent_path());
      (void)backup::testing::make_tree(path);
    }
    return path;
  }
};

// One run of the program; killed if the test leaves it running.
class ProgramRun {
 public:
  enum class Host : std::uint8_t { Native, Browser };

  //! Without `on_session_bus` the run finds no bus where the address says;
  //! `settings` are more "NAME=value" entries of its environment.
  ProgramRun(const Home& home, Host host, std::vector<std::string> arguments, bool on_session_bus = true,
             const std::vector<std::string>& settings = {}) {
    static int runs = 0;
    const int run = ++runs;
    output_ = home.dir / ("out-" + std::to_string(run) + ".txt");
    errors_ = home.dir / ("err-" + std::to_string(run) + ".txt");
    std::vector<std::string> env{"HOME=" + home.dir.path().string(),
                                 "XDG_DATA_HOME=" + (home.dir / "data").string(),
                                 "XDG_CONFIG_HOME=" + (home.dir / "config").string(),
                                 "XDG_CACHE_HOME=" + (home.dir / "cache").string(),
                                 "PATH=/usr/bin:/bin",
                                 "GDK_BACKEND=x11",
                                 "NO_AT_BRIDGE=1",
                                 "GTK_A11Y=none"};
    if (host == Host::Native) env.push_back("DISPLAY=" + display_name());
    for (const char* kept : {"DBUS_SESSION_BUS_ADDRESS", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      const std::string prefix = std::string(kept) + "=";
      // A run's own setting of the same name stands instead.
      if (std::ranges::any_of(settings, [&](const std::string& setting) { return setting.starts_with(prefix); }))
        continue;
      if (const char* value = std::getenv(kept); value && (on_session_bus || kept[0] != 'D'))
        env.push_back(prefix + value);
    }
    if (!on_session_bus) env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home.dir / "no-bus").string());
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), QVL_QUORVEL_BIN);
    if (host == Host::Browser) arguments.insert(arguments.begin() + 1, "--no-browser");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProgramRun() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  void send(int signal) const { kill(pid_, signal); }
  //! Whether the program has put its own handler in place for SIGINT and
  //! SIGTERM (the kernel lists the signals a process catches).
  bool catches_stop_signals() const { return (signal_set(pid_, "SigCgt:") & stop_signals) == stop_signals; }
  //! The programs this run started (their process ids and names).
  std::vector<std::pair<pid_t, std::string>> children() const {
    std::vector<std::pair<pid_t, std::string>> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      // The name may hold spaces and parentheses: the fields after it count.
      const std::string stat = file_text(entry.path() / "stat");
      const auto close = stat.rfind(')');
      const auto open = stat.find('(');
      if (close == std::string::npos || open == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      std::string state;
      pid_t parent = 0;
      rest >> state >> parent;
      if (parent == pid_) found.emplace_back(std::stoi(name), stat.substr(open + 1, close - open - 1));
    }
    return found;
  }

  static constexpr unsigned long long stop_signals = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
  //! A signal mask of the process from its status ("SigBlk:", "SigCgt:").
  static unsigned long long signal_set(pid_t pid, std::string_view field) {
    std::istringstream status(file_text("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with(field)) return std::stoull(line.substr(field.size()), nullptr, 16);
    }
    return 0;
  }
  std::string output() const { return file_text(output_); }
  std::string errors() const { return file_text(errors_); }
  bool printed_line() const { return output().find('\n') != std::string::npos; }

  //! The exit status (128 + the signal for a run a signal ended) once the
  //! run has ended within `limit`.
  std::optional<int> exit_status(std::chrono::milliseconds limit = 60s) {
    (void)wait_until(
        [&] {
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
          status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        limit);
    return status_;
  }

 private:
  pid_t pid_ = 0;
  fs::path output_;
  fs::path errors_;
  std::optional<int> status_;
};

bool has_backup(const fs::path& tree) { return !backup::testing::folder_names(tree.parent_path() / "backups").empty(); }

struct StopCase {
  ProgramRun::Host host;
  std::chrono::milliseconds delay;  // after the program took the signals, or after the launch line
  bool after_launch_line = false;
};

class StopSignal : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsTheRunThroughTheCloseSteps) {
  const StopCase& stop = GetParam();
  if (stop.host == ProgramRun::Host::Native && display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  Home home;
  const fs::path tree = home.tree("Family");
  ProgramRun program(home, stop.host, {tree.string()});
  // Until the loader has mapped the linked libraries no code of the
  // program runs, and only the process that starts it could hold a signal
  // off; the program takes the two signals first thing after that, while
  // the libraries' own threads start.
  ASSERT_TRUE(wait_until([&] { return program.catches_stop_signals(); }, 20s)) << "the signals are not taken";
  if (stop.after_launch_line) {
    ASSERT_TRUE(wait_until([&] { return program.printed_line(); })) << program.errors();
  }
  std::this_thread::sleep_for(stop.delay);
  program.send(SIGTERM);
  EXPECT_EQ(program.exit_status(), 0) << program.errors();
  EXPECT_TRUE(has_backup(tree)) << "no close backup";
}

INSTANTIATE_TEST_SUITE_P(
    AnyMomentAfterStart, StopSignal,
    testing::Values(StopCase{ProgramRun::Host::Native, 0ms}, StopCase{ProgramRun::Host::Native, 200ms},
                    StopCase{ProgramRun::Host::Native, 1000ms}, StopCase{ProgramRun::Host::Native, 5000ms},
                    StopCase{ProgramRun::Host::Browser, 0ms}, StopCase{ProgramRun::Host::Browser, 200ms},
                    StopCase{ProgramRun::Host::Browser, 1000ms}, StopCase{ProgramRun::Host::Browser, 5000ms},
                    StopCase{ProgramRun::Host::Browser, 0ms, true}),
    [](const testing::TestParamInfo<StopCase>& info) {
      const StopCase& stop = info.param;
      return std::string(stop.host == ProgramRun::Host::Native ? "Native" : "Browser") +
             (stop.after_launch_line ? "AfterTheLaunchLine" : "After" + std::to_string(stop.delay.count()) + "ms");
    });

// The web views' processes, which the toolkit starts for the program, can
// be asked to end like any other program: they do not inherit the two
// signals blocked.
TEST(StopSignalInATerminal, TheProgramsStartedForTheWindowsTakeTheSignals) {
  if (display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  Home home;
  ProgramRun program(home, ProgramRun::Host::Native, {home.tree("Family").string()});
  std::vector<std::pair<pid_t, std::string>> web;
  ASSERT_TRUE(wait_until([&] {
    web.clear();
    for (const auto& child : program.children())
      if (child.second.starts_with("WebKit")) web.push_back(child);
    return !web.empty();
  })) << program.errors();
  for (const auto& [pid, name] : web)
    EXPECT_EQ(ProgramRun::signal_set(pid, "SigBlk:") & ProgramRun::stop_signals, 0u) << name;
  program.send(SIGTERM);
  EXPECT_EQ(program.exit_status(), 0) << program.errors();
}

TEST(StopSignalInATerminal, CtrlCIsAStopRequestToo) {
  Home home;
  const fs::path tree = home.tree("Family");
  ProgramRun program(home, ProgramRun::Host::Browser, {tree.string()});
  ASSERT_TRUE(wait_until([&] { return program.printed_line(); })) << program.errors();
  program.send(SIGINT);
  EXPECT_EQ(program.exit_status(), 0) << program.errors();
  EXPECT_TRUE(has_backup(tree));
}

// A page of a browser-mode run, as the browser opens it.
class BrowserPage {
 public:
  explicit BrowserPage(const ProgramRun& program) {
    const std::string address = program.output().substr(0, program.output().find('\n'));
    const auto port_end = address.find('/', 17);
    port_ = std::stoi(address.substr(17, port_end - 17));
    httplib::Client client("127.0.0.1", port_);
    cookie_ = session_cookie(client, address);
    token_ = open_page_window(client, cookie_).token;
  }
  //! The status and body of the command's answer.
  std::pair<int, nlohmann::json> call(const std::string& command, const std::string& args = "{}") const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60s);
    auto answer = client.Post(("/ipc/" + command).c_str(), {{"Cookie", cookie_}, {"Quorvel-Window", token_}}, args,
                              "application/json");
    if (!answer) return {0, nullptr};
    return {answer->status, nlohmann::json::parse(answer->body, nullptr, false)};
  }

 private:
  int port_ = 0;
  std::string cookie_;
  std::string token_;
};

// A browser-mode run with the tree open in its first window.
std::unique_ptr<ProgramRun> run_holding(const Home& home, const fs::path& tree) {
  auto program = std::make_unique<ProgramRun>(home, ProgramRun::Host::Browser, std::vector<std::string>{tree.string()});
  EXPECT_TRUE(wait_until([&] { return program->printed_line(); })) << program->errors();
  BrowserPage page(*program);
  EXPECT_EQ(page.call("startup_error"), std::make_pair(200, nlohmann::json(nullptr)));
  EXPECT_EQ(page.call("tree_info").first, 200);
  return program;
}

TEST(TreeHolder, ASecondProcessOnAHeldTreeIsRefusedAndChangesNothing) {
  Home home;
  const fs::path tree = home.tree("Family");
  const fs::path gedcom = home.dir / "one.ged";
  backup::testing::write_file(gedcom, "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n0 @I1@ INDI\n1 NAME Ann /Holmes/\n0 TRLR\n");
  auto holder = run_holding(home, tree);
  const auto before = backup::testing::dump_tables(tree);
  const std::string refusal = tree.string() + " is open in another Quorvel. Close it there, then open it here.";

  // The self-check would import into it.
  ProgramRun check(home, ProgramRun::Host::Browser, {"--smoke", tree.string(), gedcom.string()});
  EXPECT_EQ(check.exit_status(), 1);
  EXPECT_NE(check.errors().find(refusal), std::string::npos) << check.errors();

  // A second run of the program starts without it and says why.
  ProgramRun second(home, ProgramRun::Host::Browser, {tree.string()});
  ASSERT_TRUE(wait_until([&] { return second.printed_line(); })) << second.errors();
  BrowserPage page(second);
  EXPECT_EQ(page.call("startup_error"),
            std::make_pair(200, nlohmann::json("Could not open " + tree.string() + ": " + refusal)));
  // And on the terminal it was started from.
  EXPECT_NE(second.errors().find("Could not open " + tree.string() + ": " + refusal + "\n"), std::string::npos)
      << second.errors();
  EXPECT_EQ(page.call("tree_info").first, 422);
  // Nor does a later open from its page get it.
  const auto reopened = page.call("open_tree", nlohmann::json{{"path", tree.string()}}.dump());
  EXPECT_EQ(reopened, std::make_pair(422, nlohmann::json(refusal)));
  second.send(SIGTERM);
  EXPECT_EQ(second.exit_status(), 0);
  EXPECT_EQ(backup::testing::dump_tables(tree), before);

  // The holder lets go as it ends, and then the tree opens elsewhere.
  holder->send(SIGTERM);
  EXPECT_EQ(holder->exit_status(), 0);
  ProgramRun after(home, ProgramRun::Host::Browser, {"--smoke", tree.string(), gedcom.string()});
  EXPECT_EQ(after.exit_status(), 0) << after.errors();
}

TEST(TreeHolder, AHolderThatCrashesLetsGo) {
  Home home;
  const fs::path tree = home.tree("Family");
  auto holder = run_holding(home, tree);
  holder->send(SIGKILL);
  EXPECT_EQ(holder->exit_status(), 128 + SIGKILL);
  (void)run_holding(home, tree);
}

// Windows come and go while the test looks at them (a progress window
// closes between the listing and the reading of its title): a request about
// a window that is gone fails, where Xlib's own handler would end the test
// program.
int ignore_gone_windows(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch) return 0;
  std::fprintf(stderr, "X error %d on request %d\n", error->error_code, error->request_code);
  std::abort();
}

// The test's own connection to its X server.
class XConnection {
 public:
  // The server may still be taking its first clients.
  XConnection() {
    XSetErrorHandler(&ignore_gone_windows);
    (void)wait_until([&] { return (display_ = XOpenDisplay(display_name().c_str())) != nullptr; }, 20s);
  }
  ~XConnection() {
    if (display_) XCloseDisplay(display_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  struct Shown {
    ::Window id;
    std::string name;       // WM_CLASS, first half
    std::string res_class;  // WM_CLASS, second half
  };
  //! The top-level windows on the screen.
  std::vector<Shown> shown_windows() const {
    std::vector<Shown> shown;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      XClassHint hint{};
      if (!XGetClassHint(display_, children[i], &hint)) {
        shown.push_back({children[i], {}, {}});
        continue;
      }
      shown.push_back({children[i], hint.res_name, hint.res_class});
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    if (children) XFree(children);
    return shown;
  }
  //! The window's title, as the desktop reads it (_NET_WM_NAME, UTF-8).
  std::string title(::Window window) const {
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", 0);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", 0);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display_, window, name, 0, 1024, 0, utf8, &type, &format, &count, &left, &value) != 0 ||
        !value)
      return {};
    std::string title(reinterpret_cast<const char*>(value), count);
    XFree(value);
    return title;
  }
  //! Types `key` into the window, as a user at its keyboard would.
  void type_key(::Window window, KeySym key) const {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    const KeyCode pressed = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, pressed, 1, 0);
    XTestFakeKeyEvent(display_, pressed, 0, 0);
    XFlush(display_);
  }
  //! Types the keys held together into the window, as a user at its
  //! keyboard would (Ctrl+Shift+S: {XK_Control_L, XK_Shift_L, XK_s}).
  void type_chord(::Window window, const std::vector<KeySym>& keys) const {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    for (const KeySym key : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), 1, 0);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), 0, 0);
    XFlush(display_);
  }
  //! Types Ctrl+`key` into the window, as a user at its keyboard would.
  void type_control(::Window window, KeySym key) const { type_chord(window, {XK_Control_L, key}); }
  //! Types `text` (printable ASCII) into the window, Shift held where the
  //! keyboard needs it.
  void type_text(::Window window, std::string_view text) const {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (const char letter : text) {
      const auto key = static_cast<KeySym>(static_cast<unsigned char>(letter));
      const KeyCode pressed = XKeysymToKeycode(display_, key);
      const bool shifted = XkbKeycodeToKeysym(display_, pressed, 0, 0) != key;
      if (shifted) XTestFakeKeyEvent(display_, shift, 1, 0);
      XTestFakeKeyEvent(display_, pressed, 1, 0);
      XTestFakeKeyEvent(display_, pressed, 0, 0);
      if (shifted) XTestFakeKeyEvent(display_, shift, 0, 0);
    }
    XFlush(display_);
  }
  //! The window `window` is transient for, as the desktop reads it; none.
  std::optional<::Window> transient_for(::Window window) const {
    ::Window parent = 0;
    if (!XGetTransientForHint(display_, window, &parent)) return std::nullopt;
    return parent;
  }
  //! Asks the window to close, as its frame's close button does.
  void close(::Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", 0);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", 0));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, 0, NoEventMask, &event);
    XFlush(display_);
  }
  //! Saves what the screen shows of the window as a binary PPM picture (the
  //! screen's, as the toolkit may draw the window where its own pixels are
  //! not kept); whether anything is drawn there (more than one colour).
  bool save_picture(::Window window, const fs::path& file) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return false;
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << image->width << ' ' << image->height << "\n255\n";
    const unsigned long first = XGetPixel(image, 0, 0);
    bool drawn = false;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        drawn = drawn || pixel != first;
        out.put(static_cast<char>(pixel >> 16 & 0xff))
            .put(static_cast<char>(pixel >> 8 & 0xff))
            .put(static_cast<char>(pixel & 0xff));
      }
    }
    XDestroyImage(image);
    return drawn;
  }
  explicit operator bool() const { return display_ != nullptr; }

 private:
  ::Display* display_ = nullptr;
};

TEST(OneProgram, LaterStartsHandTheirTreesToTheRunningProgramAndCtrlQEndsIt) {
  if (display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  XConnection x;
  ASSERT_TRUE(x);
  Home home;
  const fs::path first = home.tree("First");
  const fs::path second = home.tree("Second");
  const fs::path third = home.tree("Third");
  ProgramRun program(home, ProgramRun::Host::Native, {first.string()});
  ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() == 1; })) << program.errors();

  // A later start with another tree: a second window of the running program.
  ProgramRun later(home, ProgramRun::Host::Native, {second.string()});
  EXPECT_EQ(later.exit_status(), 0) << later.errors();
  // A start that hands over leaves the bus as the toolkit expects: it says
  // nothing.
  EXPECT_EQ(later.errors(), "");
  ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() == 2; })) << program.errors();
  // With a tree that is open already: that window comes forward, no other
  // opens. The program takes the starts in turn, so once the next one's
  // window is there, this one has been dealt with.
  ProgramRun again(home, ProgramRun::Host::Native, {first.string()});
  EXPECT_EQ(again.exit_status(), 0) << again.errors();
  ProgramRun last(home, ProgramRun::Host::Native, {third.string()});
  EXPECT_EQ(last.exit_status(), 0) << last.errors();
  ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() >= 3; })) << program.errors();
  // Three trees of one name: each window says which folder its tree is in.
  const auto titles = [&] {
    std::set<std::string> read;
    for (const auto& window : x.shown_windows()) read.insert(x.title(window.id));
    return read;
  };
  const std::set<std::string> told_apart{"Smith family (~/trees/First) \u2014 Quorvel",
                                         "Smith family (~/trees/Second) \u2014 Quorvel",
                                         "Smith family (~/trees/Third) \u2014 Quorvel"};
  EXPECT_TRUE(wait_until([&] { return titles() == told_apart; }, 20s))
      << testing::PrintToString(std::vector<std::string>(titles().begin(), titles().end()));
  // A tree another process holds opens no window; the program says why.
  const fs::path held = home.tree("Held");
  auto holder = run_holding(home, held);
  ProgramRun refused(home, ProgramRun::Host::Native, {held.string()});
  EXPECT_EQ(refused.exit_status(), 0) << refused.errors();
  const std::string why = "Could not open " + held.string() + ": " + held.string() + " is open in another Quorvel.";
  EXPECT_TRUE(wait_until([&] { return program.errors().find(why) != std::string::npos; })) << program.errors();
  const auto shown = x.shown_windows();
  EXPECT_EQ(shown.size(), 3u);
  for (const auto& window : shown) {
    EXPECT_EQ(window.name, "org.quorvel.app");
    EXPECT_EQ(window.res_class, "org.quorvel.app");
  }

  // Ctrl+Q in any window ends the program through the close steps of all.
  x.type_control(shown.back().id, XK_q);
  EXPECT_EQ(program.exit_status(), 0) << program.errors();
  EXPECT_EQ(program.errors().find("GLib-GIO-WARNING"), std::string::npos) << program.errors();
  EXPECT_TRUE(has_backup(first));
  EXPECT_TRUE(has_backup(second));
  EXPECT_TRUE(has_backup(third));

  // What the program and its web views keep is the user's alone.
  const fs::path data = home.dir / "data" / "org.quorvel.app";
  ASSERT_TRUE(fs::is_directory(data / "webview"));
  EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    const auto status = entry.symlink_status();
    if (fs::is_directory(status)) {
      EXPECT_EQ(status.permissions(), fs::perms::owner_all) << entry.path();
    } else if (fs::is_regular_file(status)) {
      EXPECT_EQ(status.permissions(), fs::perms::owner_read | fs::perms::owner_write) << entry.path();
    }
  }
}

// A program that holds the application's name on the session bus and
// answers nothing, as a running program does while it runs its close steps:
// it takes in every call and replies to none, until it leaves the bus.
class SilentNameOwner {
 public:
  SilentNameOwner() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return;
    connection_ =
        g_dbus_connection_new_for_address_sync(address,
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    g_free(address);
    if (!connection_) return;
    g_dbus_connection_add_filter(
        connection_,
        [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer raw) -> GDBusMessage* {
          if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
          ++*static_cast<std::atomic<int>*>(raw);
          g_object_unref(message);
          return nullptr;
        },
        &calls_, nullptr);
    GVariant* reply =
        g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.quorvel.app", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    owned_ = result == 1;
  }
  ~SilentNameOwner() { leave(); }
  SilentNameOwner(const SilentNameOwner&) = delete;
  SilentNameOwner& operator=(const SilentNameOwner&) = delete;

  bool owned() const { return owned_; }
  //! The calls taken in and not answered.
  int calls() const { return calls_; }
  //! Leaves the bus, as a program that ends: the bus answers its callers.
  void leave() {
    if (!connection_) return;
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_clear_object(&connection_);
  }

 private:
  GDBusConnection* connection_ = nullptr;
  std::atomic<int> calls_{0};
  bool owned_ = false;
};

// A start while the running program answers nothing (in its close steps)
// waits for it, and once it has gone is the program itself, registered
// under the identifier: no "Could not register" and no run of its own.
TEST(OneProgram, AStartWhileTheRunningProgramClosesWaitsAndThenIsTheProgram) {
  if (display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  XConnection x;
  ASSERT_TRUE(x);
  Home home;
  const fs::path tree = home.tree("Family");
  SilentNameOwner closing;
  if (!closing.owned()) GTEST_SKIP() << "no session bus";
  ProgramRun start(home, ProgramRun::Host::Native, {tree.string()});
  ASSERT_TRUE(wait_until([&] { return closing.calls() > 0; })) << start.errors();
  closing.leave();
  ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() == 1; })) << start.errors();
  // It holds the identifier now: a later start hands over to it.
  ProgramRun later(home, ProgramRun::Host::Native, {});
  EXPECT_EQ(later.exit_status(), 0) << later.errors();
  EXPECT_EQ(later.errors(), "");
  EXPECT_EQ(x.shown_windows().size(), 1u);
  start.send(SIGTERM);
  EXPECT_EQ(start.exit_status(), 0);
  EXPECT_EQ(start.errors().find("Could not register"), std::string::npos) << start.errors();
}

// Without a session bus no running program takes a held tree over: the
// start shows the refusal in a message of its own, no empty window behind
// it, prints it, and ends once the message is answered.
TEST(TreeHolder, ANativeStartThatNoRunningProgramTakesOverShowsTheRefusalAlone) {
  if (display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  XConnection x;
  ASSERT_TRUE(x);
  Home home;
  const fs::path tree = home.tree("Family");
  auto holder = run_holding(home, tree);
  const std::string refusal = tree.string() + " is open in another Quorvel. Close it there, then open it here.";
  ProgramRun second(home, ProgramRun::Host::Native, {tree.string()}, false);
  ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() == 1; })) << second.errors();
  const auto shown = x.shown_windows();
  EXPECT_EQ(x.title(shown.front().id), "Quorvel");
  EXPECT_NE(second.errors().find(refusal + "\n"), std::string::npos) << second.errors();
  x.type_key(shown.front().id, XK_Return);
  EXPECT_EQ(second.exit_status(), 1) << second.errors();
  EXPECT_TRUE(x.shown_windows().empty());
  holder->send(SIGTERM);
  EXPECT_EQ(holder->exit_status(), 0);
}

// A GEDCOM file opens the import with that file, in the browser mode and
// in the native windows (their page asks for the file and previews it), and
// when a running program takes the start over; any other file that is no
// tree is not opened, and the program says why: in the first window's
// start-up message and on the terminal, and, when a running program takes
// the start over, on the terminal of the start.
TEST(CommandLine, AGedcomFileOpensTheImportAndAnotherFileIsSaidWhyNot) {
  if (display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  XConnection x;
  ASSERT_TRUE(x);
  Home home;
  const fs::path gedcom = home.dir / "family.ged";
  backup::testing::write_file(gedcom, "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n0 @I1@ INDI\n1 NAME Ann /Holmes/\n0 TRLR\n");
  const fs::path notes = home.dir / "notes.txt";
  backup::testing::write_file(notes, "Baptised at St Mary's.\n");
  const std::string why = notes.string() +
                          " is not a Quorvel tree: Quorvel opens .qvl and .vtlo files. To bring a GEDCOM file in, "
                          "open or create a tree, then use Import a tree in Migration.";

  {
    ProgramRun browser(home, ProgramRun::Host::Browser, {gedcom.string()});
    ASSERT_TRUE(wait_until([&] { return browser.printed_line(); })) << browser.errors();
    BrowserPage page(browser);
    EXPECT_EQ(page.call("startup_import"), std::make_pair(200, nlohmann::json(gedcom.string())));
    EXPECT_EQ(page.call("startup_import"), std::make_pair(200, nlohmann::json(nullptr)));
    EXPECT_EQ(page.call("startup_error"), std::make_pair(200, nlohmann::json(nullptr)));
    EXPECT_EQ(browser.errors(), "");
    browser.send(SIGTERM);
    EXPECT_EQ(browser.exit_status(), 0);
  }
  {
    ProgramRun browser(home, ProgramRun::Host::Browser, {notes.string()});
    ASSERT_TRUE(wait_until([&] { return browser.printed_line(); })) << browser.errors();
    BrowserPage page(browser);
    EXPECT_EQ(page.call("startup_error"), std::make_pair(200, nlohmann::json(why)));
    EXPECT_EQ(page.call("startup_import"), std::make_pair(200, nlohmann::json(nullptr)));
    EXPECT_EQ(browser.errors(), why + "\n");
    browser.send(SIGTERM);
    EXPECT_EQ(browser.exit_status(), 0);
  }

  // The page's requests are in the timing log: the window's page previews
  // the file it asked for.
  const std::string previewed = "answered POST quorvel://localhost/ipc/migration_preview";
  const auto previews = [](const ProgramRun& run, const std::string& line) {
    std::size_t count = 0;
    for (auto at = run.errors().find(line); at != std::string::npos; at = run.errors().find(line, at + 1)) ++count;
    return count;
  };
  ProgramRun native(home, ProgramRun::Host::Native, {gedcom.string()}, true, {"QUORVEL_TIMING_LOG=1"});
  ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() == 1; })) << native.errors();
  EXPECT_TRUE(wait_until([&] { return previews(native, previewed) == 1; })) << native.errors();
  // A later start hands its GEDCOM file over: the window previews it.
  ProgramRun later_import(home, ProgramRun::Host::Native, {"--", gedcom.string()});
  EXPECT_EQ(later_import.exit_status(), 0) << later_import.errors();
  EXPECT_EQ(later_import.errors(), "");
  EXPECT_TRUE(wait_until([&] { return previews(native, previewed) == 2; })) << native.errors();
  EXPECT_EQ(x.shown_windows().size(), 1u);
  // Another file is not handed over: the start says why.
  ProgramRun later_notes(home, ProgramRun::Host::Native, {"--", notes.string()});
  EXPECT_EQ(later_notes.exit_status(), 0) << later_notes.errors();
  EXPECT_EQ(later_notes.errors(), why + "\n");
  native.send(SIGTERM);
  EXPECT_EQ(native.exit_status(), 0);
  EXPECT_EQ(native.errors().find("is not a Quorvel tree"), std::string::npos) << native.errors();
}

struct CommandLineCase {
  std::string argument;
  int status;
  std::string output;  // what the run prints first on standard output
  std::string errors;  // and on standard error
};

// Each answers on the terminal and ends; none shows a window, on a desktop
// where the program would.
TEST(CommandLine, HelpVersionAndUnknownOptionsAnswerWithoutAWindow) {
  if (display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  XConnection x;
  ASSERT_TRUE(x);
  const std::string usage =
      "usage: quorvel [--browser] [--no-browser] [--port N] [--] [tree.qvl]\n"
      "usage: quorvel --smoke self-test | quorvel --smoke first-person | quorvel --smoke gedcom-exchange | "
      "quorvel --smoke <tree.db> <file.ged>\n"
      "       quorvel -h | quorvel --help | quorvel --version\n";
  const std::vector<CommandLineCase> cases{
      {"--help", 0, usage, ""},
      {"-h", 0, usage, ""},
      {"--version", 0, "Quorvel ", ""},
      {"--frobnicate", 2, "", "quorvel: unknown option --frobnicate\n" + usage},
  };
  for (const auto& given : cases) {
    Home home;
    ProgramRun program(home, ProgramRun::Host::Native, {given.argument});
    EXPECT_EQ(program.exit_status(), given.status) << given.argument;
    EXPECT_TRUE(program.output().starts_with(given.output)) << given.argument << ": " << program.output();
    EXPECT_EQ(program.errors(), given.errors) << given.argument;
    EXPECT_TRUE(x.shown_windows().empty()) << given.argument;
  }
}

// A close backup that runs long (each write step held by the test's seam)
// shows a window of the program with its progress while the main loop goes
// on, whether the last window was closed or Ctrl+Q ended the program; the
// window goes when the backup is made and the program ends with 0. A later
// start during the close steps of Ctrl+Q waits, and is the program after.
TEST(CloseBackupProgress, ALongCloseBackupShowsItsProgressUntilItIsMade) {
  if (display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  XConnection x;
  ASSERT_TRUE(x);
  const char* artefacts = std::getenv("QUORVEL_ARTIFACTS");
  for (const bool by_ctrl_q : {false, true}) {
    SCOPED_TRACE(by_ctrl_q ? "Ctrl+Q" : "the window's close button");
    Home home;
    const fs::path tree = home.tree("Family");
    // The leak check's own tracer can crash ("Tracer caught signal 11") at
    // the end of a program that drew a window after its main loop, while
    // the toolkit's threads end; the leaks of these paths are checked by
    // the runs without a window.
    ProgramRun program(home, ProgramRun::Host::Native, {tree.string()}, true,
                       {"QUORVEL_CLOSE_BACKUP_STEP_DELAY_MS=400", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() == 1; })) << program.errors();
    const ::Window main = x.shown_windows().front().id;
    if (by_ctrl_q)
      x.type_control(main, XK_q);
    else
      x.close(main);
    const auto progress = [&]() -> std::optional<XConnection::Shown> {
      for (const auto& window : x.shown_windows())
        if (x.title(window.id) == "Backing up \u201cSmith family\u201d") return window;
      return std::nullopt;
    };
    ASSERT_TRUE(wait_until([&] { return progress().has_value(); }, 20s)) << program.errors();
    EXPECT_EQ(progress()->name, "org.quorvel.app");
    EXPECT_EQ(progress()->res_class, "org.quorvel.app");
    // Not yet made: only its partial file is there.
    const auto made = [&] {
      return std::ranges::any_of(backup::testing::folder_names(tree.parent_path() / "backups"),
                                 [](const std::string& name) { return name.ends_with(".qvlb"); });
    };
    EXPECT_FALSE(made());
    std::optional<ProgramRun> later;
    const fs::path other = home.tree("Other");
    if (by_ctrl_q) {
      const fs::path shots = artefacts ? fs::path(artefacts) / "native" : home.dir / "shots";
      // Drawn while the backup runs: the main loop goes on.
      EXPECT_TRUE(wait_until(
          [&] {
            const auto shown = progress();
            return shown && x.save_picture(shown->id, shots / "close-backup-progress.ppm");
          },
          10s));
      later.emplace(home, ProgramRun::Host::Native, std::vector<std::string>{other.string()}, true,
                    std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"});
    }
    EXPECT_TRUE(wait_until([&] { return !progress().has_value(); }, 30s)) << program.errors();
    EXPECT_EQ(program.exit_status(), 0) << program.errors();
    EXPECT_TRUE(made()) << program.errors();
    if (later) {
      ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() == 1; })) << later->errors();
      x.type_control(x.shown_windows().front().id, XK_q);
      EXPECT_EQ(later->exit_status(), 0) << later->errors();
      EXPECT_TRUE(has_backup(other)) << later->errors();
    }
  }
}

// Whether `said` holds a line for each phase of a close backup of the test
// tree, in order, as the browser mode writes them.
testing::AssertionResult says_each_backup_phase(const std::string& said) {
  std::size_t at = 0;
  for (const char* step : {"Copying the tree", "Compressing", "Checking the backup", "Checking earlier backups"}) {
    const std::string line = std::string("Backing up \u201cSmith family\u201d: ") + step + "\n";
    const std::size_t found = said.find(line, at);
    if (found == std::string::npos) return testing::AssertionFailure() << line << " not in\n" << said;
    at = found + line.size();
  }
  return testing::AssertionSuccess();
}

// In the browser mode the page may be gone: a long close backup says each
// of its phases on standard error once it has run half a second.
TEST(CloseBackupProgress, TheBrowserModeSaysEachPhaseOfALongCloseBackup) {
  Home home;
  const fs::path tree = home.tree("Family");
  ProgramRun program(home, ProgramRun::Host::Browser, {tree.string()}, true,
                     {"QUORVEL_CLOSE_BACKUP_STEP_DELAY_MS=400"});
  ASSERT_TRUE(wait_until([&] { return program.printed_line(); })) << program.errors();
  program.send(SIGTERM);
  EXPECT_EQ(program.exit_status(), 0) << program.errors();
  EXPECT_TRUE(has_backup(tree));
  EXPECT_TRUE(says_each_backup_phase(program.errors()));
}

// A window whose tree another one replaces lets go of it with the same
// backup, said the same way while the command runs: another tree opened,
// a new one made.
TEST(CloseBackupProgress, TheBrowserModeSaysEachPhaseOfTheBackupOfATreeReplacedInItsWindow) {
  struct Replacement {
    std::string command;
    std::string other;  // the tree that takes the window
    bool exists;        // made by the test first, else by the command
  };
  for (const Replacement& replacement :
       {Replacement{"open_tree", "Other", true}, Replacement{"new_tree", "Made", false}}) {
    SCOPED_TRACE(replacement.command);
    Home home;
    const fs::path tree = home.tree("Family");
    const fs::path other = replacement.exists ? home.tree(replacement.other)
                                              : home.dir / "trees" / replacement.other / (replacement.other + ".qvl");
    fs::create_directories(other.parent_path());
    ProgramRun program(home, ProgramRun::Host::Browser, {tree.string()}, true,
                       {"QUORVEL_CLOSE_BACKUP_STEP_DELAY_MS=400"});
    ASSERT_TRUE(wait_until([&] { return program.printed_line(); })) << program.errors();
    BrowserPage page(program);
    ASSERT_EQ(page.call("tree_info").first, 200);
    const auto [status, info] = page.call(replacement.command, nlohmann::json{{"path", other.string()}}.dump());
    ASSERT_EQ(status, 200) << info.dump();
    EXPECT_EQ(info.value("path", ""), other.string());
    // Said before the command answered, while the window let go of its tree.
    EXPECT_TRUE(says_each_backup_phase(program.errors()));
    EXPECT_TRUE(has_backup(tree));
    EXPECT_EQ(page.call("tree_info").second.value("path", ""), other.string());
    program.send(SIGTERM);
    EXPECT_EQ(program.exit_status(), 0) << program.errors();
  }
}

// Another tree opened in a window, as a person does it (Ctrl+O, its path,
// Enter), or a copy saved and opened in its place (Ctrl+Shift+S, on a
// worker thread), lets go of the window's tree with its close backup: the
// same progress window shows over that window while the backup runs, the
// window drawn meanwhile, and goes when the backup is made; the window then
// holds the other tree, which is the one its close at Ctrl+Q backs up.
TEST(CloseBackupProgress, ReplacingTheTreeOfTheWindowShowsTheBackupOfTheFirst) {
  if (display_name().empty()) GTEST_SKIP() << "Xvfb could not start";
  XConnection x;
  ASSERT_TRUE(x);
  const char* artefacts = std::getenv("QUORVEL_ARTIFACTS");
  struct Replacement {
    std::string name;
    std::vector<KeySym> dialog;  // the keys that ask for it
    bool other_exists;           // the tree that takes the window, else made by the command
  };
  for (const Replacement& replacement : {Replacement{"open", {XK_Control_L, XK_o}, true},
                                         Replacement{"save-as", {XK_Control_L, XK_Shift_L, XK_s}, false}}) {
    SCOPED_TRACE(replacement.name);
    Home home;
    home.answered_start_questions();
    const fs::path tree = home.tree("Family");
    const fs::path other = replacement.other_exists ? home.tree("Other") : home.dir / "trees" / "Other" / "Other.qvl";
    fs::create_directories(other.parent_path());
    // As in the close tests, the leak check stays off for a run that drew
    // a progress window.
    ProgramRun program(
        home, ProgramRun::Host::Native, {tree.string()}, true,
        {"QUORVEL_CLOSE_BACKUP_STEP_DELAY_MS=400", "QUORVEL_TIMING_LOG=1", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(wait_until([&] { return x.shown_windows().size() == 1; })) << program.errors();
    const ::Window main = x.shown_windows().front().id;
    // The page has read its tree: it is up.
    ASSERT_TRUE(wait_until([&] {
      return program.errors().find("answered POST quorvel://localhost/ipc/tree_info") != std::string::npos;
    })) << program.errors();
    const auto progress = [&]() -> std::optional<XConnection::Shown> {
      for (const auto& window : x.shown_windows())
        if (x.title(window.id) == "Backing up \u201cSmith family\u201d") return window;
      return std::nullopt;
    };
    // Keys typed before the page listens for them are lost: the dialog is
    // asked for again (Escape closes one left open). The path typed stands
    // for the one suggested.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
      x.type_key(main, XK_Escape);
      x.type_chord(main, replacement.dialog);
      x.type_control(main, XK_a);
      x.type_text(main, other.string());
      x.type_key(main, XK_Return);
      shown = wait_until([&] { return progress().has_value(); }, 10s);
    }
    ASSERT_TRUE(shown) << program.errors();
    EXPECT_EQ(progress()->name, "org.quorvel.app");
    EXPECT_EQ(x.transient_for(progress()->id), main);
    const fs::path shots = artefacts ? fs::path(artefacts) / "native" : home.dir / "shots";
    // Drawn while the backup runs, over its window; the pictures kept are
    // the last ones taken, when the toolkit has long drawn it.
    const auto save_pictures = [&](const XConnection::Shown& showing) {
      return x.save_picture(showing.id, shots / ("replace-backup-progress-" + replacement.name + ".ppm")) &&
             x.save_picture(main, shots / ("replace-backup-progress-over-window-" + replacement.name + ".ppm"));
    };
    EXPECT_TRUE(wait_until(
        [&] {
          const auto showing = progress();
          return showing && save_pictures(*showing);
        },
        10s));
    EXPECT_TRUE(wait_until(
        [&] {
          const auto showing = progress();
          if (showing) (void)save_pictures(*showing);
          return !showing;
        },
        30s))
        << program.errors();
    EXPECT_TRUE(has_backup(tree)) << program.errors();
    EXPECT_FALSE(has_backup(other));
    const auto windows = x.shown_windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front().id, main);
    x.type_control(main, XK_q);
    EXPECT_EQ(program.exit_status(), 0) << program.errors();
    EXPECT_TRUE(has_backup(other)) << program.errors();
  }
}

}  // namespace
}  // namespace qvl::app::host
