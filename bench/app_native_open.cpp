// How long a user waits for a small tree in the native window (GTK 4 and
// WebKitGTK on an X server of the run's own, Xvfb): from the start of
// `quorvel tree.qvl` to the first screen's last command answered, and from
// Ctrl+O in a running window (the file dialog answered at once) to the same
// for the opened tree. Each wait is split into the steps the program's
// timing log (QUORVEL_TIMING_LOG) notes: the program's start, the native
// host's module and toolkit, the window mapped, the web process asking for
// the page, the page loaded, the first command asked and the last command
// of the screen answered. Beside the 8-person tree in the same rounds, in
// turn: the same tree for a user whose fontconfig names the `system-ui`
// family, an empty tree and, for the start, no tree at all (the host
// showing its page). The first screen is over once the page has asked
// nothing for a second. Beside the steps, the longest time in which the
// page asked nothing and waited on nothing: its own work. The open's first
// step holds the page's handling of the typed path's keys. The last rows:
// the screen's last command, and the last one counting the settings the
// page writes once the view has settled (the stored view, 400 ms later),
// which nobody waits for. Beside the log's moments, the run watches the
// window's pixels: the first moment its top shows the chrome (more than a
// plain colour: the empty window and the empty page are each one colour).
// Last, the memory of the program and the web processes it started, read
// once the screen has settled. Medians of the rounds, with the load average
// before and after.
//
// Why the second 8-person column: the interface's sans-serif stack starts
// with `system-ui` and the UI families of other systems. Where
// fontconfig does not know `system-ui` (Debian 12's does not), WebKitGTK
// looks each absent family up again for every font size a screen uses, and
// the People screen uses many; the column shows the same screen where the
// first family is found.
//
//   dbus-run-session -- build/release/bench/bench_app_native_open
//
// QVL_BENCH_ROUNDS sets the number of rounds (5); with QVL_BENCH_TIMELINE
// set, each run's commands and page moments are listed on standard error.
// QVL_BENCH_GEDCOM names a GEDCOM file of a real tree: a copy is imported
// by the program's own import and its tree started and opened beside the
// others, named after the file. With QVL_BENCH_COLD set, the system's page
// cache is dropped before each counted start and open (as root), so the
// program, its libraries, the page and the tree come from the disk as after
// a reboot; without root the run says so and measures warm.
// QVL_BENCH_PICTURES names a folder where each start keeps a picture of the
// window at each change of its top (PPM files named by the milliseconds
// since the start), up to the chrome drawn.
// QVL_BENCH_KINDS, a comma-separated list of the columns' names, runs only
// those ("royal92,no tree").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "xvfb/virtual_display.hpp"

// Last: Xlib's macros would rename words of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

double monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One line of the timing log: when, and what.
struct Moment {
  double ms = 0;
  std::string what;
};

// The shown window's pixels, read through a connection of the run's own.
class WindowPixels {
 public:
  explicit WindowPixels(const std::string& display) {
    // A window can go between the look for it and the read of its pixels;
    // that read fails, and the next look finds the next window.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    for (int tries = 0; tries < 200 && !display_; ++tries) {
      display_ = XOpenDisplay(display.c_str());
      if (!display_) std::this_thread::sleep_for(50ms);
    }
  }
  ~WindowPixels() {
    if (display_) XCloseDisplay(display_);
  }
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  //! What the top of the shown window shows: "none" before it is mapped,
  //! else its colour at the top left corner and how many colours it holds
  //! (at most "9+"): the empty window and the empty page are each one
  //! colour, the chrome's text and lines are many.
  std::string look() {
    const ::Window shown = shown_window(display_);
    XWindowAttributes attributes{};
    if (!shown || !XGetWindowAttributes(display_, shown, &attributes)) return "none";
    const int height = std::min(attributes.height, 120);
    XImage* image = XGetImage(display_, shown, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return "none";
    std::vector<unsigned long> colours;
    for (int y = 0; y < height && colours.size() <= 8; y += 2)
      for (int x = 0; x < attributes.width && colours.size() <= 8; x += 2) {
        const unsigned long pixel = XGetPixel(image, x, y);
        if (std::ranges::find(colours, pixel) == colours.end()) colours.push_back(pixel);
      }
    XDestroyImage(image);
    char text[64];
    std::snprintf(text, sizeof text, "#%06lx, %s colours", colours.empty() ? 0 : colours.front() & 0xffffff,
                  colours.size() > 8 ? "9+" : std::to_string(colours.size()).c_str());
    return text;
  }

  //! Writes the whole shown window to `file` as a PPM picture.
  void keep_picture(const fs::path& file) {
    const ::Window shown = shown_window(display_);
    XWindowAttributes attributes{};
    if (!shown || !XGetWindowAttributes(display_, shown, &attributes)) return;
    XImage* image = XGetImage(display_, shown, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return;
    std::string picture =
        "P6\n" + std::to_string(attributes.width) + " " + std::to_string(attributes.height) + "\n255\n";
    picture.reserve(picture.size() + static_cast<std::size_t>(attributes.width) * attributes.height * 3);
    for (int y = 0; y < attributes.height; ++y)
      for (int x = 0; x < attributes.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        picture += static_cast<char>((pixel >> 16) & 0xff);
        picture += static_cast<char>((pixel >> 8) & 0xff);
        picture += static_cast<char>(pixel & 0xff);
      }
    XDestroyImage(image);
    std::ofstream(file, std::ios::binary) << picture;
  }

  //! The one top-level window shown, or 0.
  static ::Window shown_window(::Display* display) {
    ::Window root = 0, parent = 0, *children = nullptr, shown = 0;
    unsigned count = 0;
    if (!display || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        shown = children[i];
    }
    if (children) XFree(children);
    return shown;
  }

 private:
  ::Display* display_ = nullptr;
};

// The program on the run's display, its timing log read from its standard
// error; ended with SIGTERM (its close steps) when the run is over.
class NativeProgram {
 public:
  NativeProgram(const fs::path& home, const std::string& display, const std::vector<std::string>& arguments,
                const fs::path& dialog_answers) {
    std::vector<std::string> env{"HOME=" + home.string(),
                                 "XDG_DATA_HOME=" + (home / "data").string(),
                                 "XDG_CONFIG_HOME=" + (home / "config").string(),
                                 "XDG_CACHE_HOME=" + (home / "cache").string(),
                                 "PATH=/usr/bin:/bin",
                                 "DISPLAY=" + display,
                                 "GDK_BACKEND=x11",
                                 "NO_AT_BRIDGE=1",
                                 "GTK_A11Y=none",
                                 "QUORVEL_TIMING_LOG=1",
                                 "QUORVEL_SCRIPTED_DIALOGS=" + dialog_answers.string()};
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
      env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{QVL_QUORVEL_BIN};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    started_ = monotonic_ms();
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    errors_ = fds[0];
  }
  ~NativeProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // The close steps of a small tree are short; a program that hangs in
      // them is not this run's to wait for.
      const double until = monotonic_ms() + 20000;
      int status = 0;
      while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (monotonic_ms() > until) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
          break;
        }
        (void)read_lines(50);
      }
    }
    if (errors_ >= 0) close(errors_);
  }
  NativeProgram(const NativeProgram&) = delete;
  NativeProgram& operator=(const NativeProgram&) = delete;

  pid_t pid() const { return pid_; }
  double started() const { return started_; }
  const std::vector<Moment>& moments() const { return moments_; }

  //! Reads the log until a command has been answered and nothing more came
  //! for `quiet`; false when that took longer than `limit`. With `pixels`,
  //! the first moment the window shows its chrome is noted as "chrome
  //! painted".
  bool settle(WindowPixels* pixels = nullptr, const std::optional<fs::path>& pictures = std::nullopt,
              std::chrono::milliseconds quiet = 1s, std::chrono::milliseconds limit = 60s) {
    const double until = monotonic_ms() + static_cast<double>(limit.count());
    double last = monotonic_ms();
    const std::size_t before = answers();
    bool painted = pixels == nullptr;
    std::string looked;
    while (monotonic_ms() < until) {
      if (read_lines(painted ? 50 : 20)) last = monotonic_ms();
      if (!painted) {
        const std::string look = pixels->look();
        if (look != looked) {
          const double now = monotonic_ms();
          moments_.push_back({now, "window shows " + look});
          if (pictures && look != "none")
            pixels->keep_picture(*pictures / (std::to_string(static_cast<int>(now - started_)) + "ms.ppm"));
        }
        looked = look;
        if (look.ends_with("9+ colours")) {
          moments_.push_back({monotonic_ms(), "chrome painted"});
          painted = true;
        }
      }
      if (answers() > before && monotonic_ms() - last >= static_cast<double>(quiet.count())) return true;
    }
    return false;
  }

 private:
  std::size_t answers() const {
    return static_cast<std::size_t>(std::ranges::count_if(moments_, [](const Moment& m) {
      return m.what.starts_with("answered POST ") && m.what.find("/ipc/") != std::string::npos;
    }));
  }
  // Whether a line came within `wait_ms`.
  bool read_lines(int wait_ms) {
    pollfd watched{errors_, POLLIN, 0};
    if (poll(&watched, 1, wait_ms) <= 0) return false;
    char buffer[65536];
    const ssize_t got = read(errors_, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(got));
    bool any = false;
    for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      constexpr std::string_view tag = "quorvel-timing ";
      if (!line.starts_with(tag)) continue;
      const std::size_t space = line.find(' ', tag.size());
      moments_.push_back({std::stod(line.substr(tag.size(), space - tag.size())), line.substr(space + 1)});
      any = true;
    }
    return any;
  }

  pid_t pid_ = -1;
  int errors_ = -1;
  double started_ = 0;
  std::string pending_;
  std::vector<Moment> moments_;
};

// The steps of a wait, each the time from its start to the moment.
struct Step {
  const char* name;
  // The first moment at or after the start that this is true of.
  bool (*is)(const std::string& what);
};

bool is_command(const std::string& what, std::string_view verb) {
  return what.starts_with(verb) && what.find(" POST ") != std::string::npos && what.find("/ipc/") != std::string::npos;
}

// A setting the page writes on a timer once the view has settled.
bool is_setting_write(const std::string& what) { return what.ends_with("/ipc/ui_setting_set"); }

const std::vector<Step> start_steps{
    {"program started", [](const std::string& w) { return w == "program started"; }},
    {"host module loaded", [](const std::string& w) { return w == "native host module loaded"; }},
    {"toolkit started", [](const std::string& w) { return w == "toolkit started"; }},
    {"native host open", [](const std::string& w) { return w == "native host open"; }},
    {"window mapped", [](const std::string& w) { return w == "window mapped"; }},
    {"page asked (web process up)", [](const std::string& w) { return w == "page load started"; }},
    {"page loaded", [](const std::string& w) { return w == "page loaded"; }},
    {"first command asked", [](const std::string& w) { return is_command(w, "asked"); }},
    {"chrome painted (pixels)", [](const std::string& w) { return w == "chrome painted"; }},
};

const std::vector<Step> open_steps{
    {"open_tree asked (keys first)",
     [](const std::string& w) { return w.ends_with("/ipc/open_tree") && w.starts_with("asked"); }},
    {"open_tree answered",
     [](const std::string& w) { return w.ends_with("/ipc/open_tree") && w.starts_with("answered"); }},
};

// The longest time from `from` on in which the page had nothing asked of
// the program and asked nothing: its own work (scripts, layout, painting)
// or a timer of its own.
std::optional<double> longest_time_nothing_asked(const std::vector<Moment>& moments, double from) {
  std::optional<double> longest;
  int in_flight = 0;
  std::optional<double> idle_since;
  for (const Moment& m : moments) {
    if (m.ms < from) continue;
    const bool asked = m.what.starts_with("asked ");
    if (!asked && !m.what.starts_with("answered ")) continue;
    if (asked && in_flight == 0 && idle_since) longest = std::max(longest.value_or(0), m.ms - *idle_since);
    in_flight = std::max(0, in_flight + (asked ? 1 : -1));
    if (in_flight == 0) idle_since = m.ms;
  }
  return longest;
}

// The times of the steps from `from`, then the longest time nothing was
// asked, the last answer but a setting write's, and the last answer.
std::vector<std::optional<double>> step_times(const std::vector<Moment>& moments, double from,
                                              const std::vector<Step>& steps) {
  std::vector<std::optional<double>> times;
  for (const Step& step : steps) {
    std::optional<double> found;
    for (const Moment& m : moments)
      if (m.ms >= from && step.is(m.what)) {
        found = m.ms - from;
        break;
      }
    times.push_back(found);
  }
  std::optional<double> screen;
  std::optional<double> last;
  for (const Moment& m : moments) {
    if (m.ms < from || !is_command(m.what, "answered")) continue;
    last = m.ms - from;
    if (!is_setting_write(m.what)) screen = last;
  }
  times.push_back(longest_time_nothing_asked(moments, from));
  times.push_back(screen);
  times.push_back(last);
  return times;
}

// The run's moments from `from` on, each with the time since the one
// before, for telling what a step waited on.
void print_timeline(const std::string& title, const std::vector<Moment>& moments, double from) {
  if (!std::getenv("QVL_BENCH_TIMELINE")) return;
  std::fprintf(stderr, "\n%s\n", title.c_str());
  double before = from;
  for (const Moment& m : moments) {
    if (m.ms < from || m.what.starts_with("asked GET")) continue;
    std::fprintf(stderr, "%9.1f %+8.1f  %s\n", m.ms - from, m.ms - before, m.what.c_str());
    before = m.ms;
  }
}

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// The resident memory of the program and every process it started (the
// web views' processes), in MiB: what the user's machine gives the program.
double resident_mib(pid_t program) {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, double> resident;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::ifstream status(entry.path() / "status");
    std::string line;
    const auto pid = static_cast<pid_t>(std::stoi(name));
    while (std::getline(status, line)) {
      if (line.starts_with("PPid:")) parents[pid] = static_cast<pid_t>(std::stoi(line.substr(5)));
      if (line.starts_with("VmRSS:")) resident[pid] = std::stod(line.substr(6)) / 1024;
    }
  }
  double total = 0;
  for (const auto& [pid, mib] : resident) {
    for (pid_t up = pid; up > 1; up = parents.contains(up) ? parents[up] : 0)
      if (up == program) {
        total += mib;
        break;
      }
  }
  return total;
}

// Drops the system's page cache, so what the next start reads comes from
// the disk; false where this run may not (not root).
bool drop_page_cache() {
  sync();
  std::ofstream caches("/proc/sys/vm/drop_caches");
  caches << "3\n";
  caches.flush();
  return static_cast<bool>(caches);
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The rounds' step times of each kind of run, in the order first seen.
class Table {
 public:
  void add(const std::string& kind, const std::vector<std::optional<double>>& times) {
    if (!rows_.contains(kind)) order_.push_back(kind);
    auto& row = rows_[kind];
    row.resize(times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
      if (times[i]) row[i].push_back(*times[i]);
  }
  void add_memory(const std::string& kind, double mib) { memory_[kind].push_back(mib); }
  void print(const char* title, const std::vector<Step>& steps) const {
    std::printf("\n%s (ms, median of the rounds)\n%-30s", title, "step");
    for (const auto& kind : order_) std::printf("%16s", kind.c_str());
    std::printf("\n");
    constexpr const char* last_rows[] = {"(longest time nothing asked)", "screen's last command answered",
                                         "with the settled view's write"};
    for (std::size_t i = 0; i < steps.size() + std::size(last_rows); ++i) {
      std::printf("%-30s", i < steps.size() ? steps[i].name : last_rows[i - steps.size()]);
      for (const auto& kind : order_) {
        const auto& row = rows_.at(kind);
        std::printf("%16.1f", i < row.size() ? median(row[i]) : -1.0);
      }
      std::printf("\n");
    }
    if (memory_.empty()) return;
    std::printf("%-30s", "memory (MiB RSS, all processes)");
    for (const auto& kind : order_) std::printf("%16.0f", memory_.contains(kind) ? median(memory_.at(kind)) : -1.0);
    std::printf("\n");
  }
  //! The screen's last command answered, median of the rounds.
  double screen(const std::string& kind) const {
    if (!rows_.contains(kind)) return -1;
    const auto& row = rows_.at(kind);
    return row.size() < 2 ? -1 : median(row[row.size() - 2]);
  }

 private:
  std::vector<std::string> order_;
  std::map<std::string, std::vector<std::vector<double>>> rows_;
  std::map<std::string, std::vector<double>> memory_;
};

// A tree imported from a GEDCOM file in `folder` by the program's
// self-check.
fs::path imported_tree(const fs::path& gedcom) {
  fs::path tree = gedcom;
  tree.replace_extension(".qvl");
  const std::string command =
      std::string(QVL_QUORVEL_BIN) + " --smoke '" + tree.string() + "' '" + gedcom.string() + "' > /dev/null";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not make %s\n", tree.c_str());
  return tree;
}

// A tree made from GEDCOM lines.
fs::path tree_from(const fs::path& folder, const std::string& name, const std::vector<std::string>& lines) {
  const fs::path gedcom = folder / (name + ".ged");
  std::ofstream(gedcom) << [&] {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
  }();
  return imported_tree(gedcom);
}

// Three generations: a couple, their two children, a child's spouse and
// three grandchildren.
std::vector<std::string> eight_persons() {
  std::vector<std::string> lines{"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"};
  for (int i = 1; i <= 8; ++i) {
    for (const std::string& line :
         {"0 @I" + std::to_string(i) + "@ INDI", "1 NAME P" + std::to_string(i) + " /Fam" + std::to_string(i % 3) + "/",
          std::string("1 SEX ") + (i % 2 ? "M" : "F"), std::string("1 BIRT"), "2 DATE " + std::to_string(1800 + i)})
      lines.push_back(line);
  }
  for (const char* line : {"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 CHIL @I3@", "1 CHIL @I4@", "0 @F2@ FAM",
                           "1 HUSB @I3@", "1 WIFE @I6@", "1 CHIL @I5@", "1 CHIL @I7@", "1 CHIL @I8@", "0 TRLR"})
    lines.emplace_back(line);
  return lines;
}

// A user's home of the run: the program's start-up questions asked before,
// so no prompt covers the screen or takes the keys.
fs::path prepared_home(const fs::path& home) {
  fs::create_directories(home / "data" / "org.quorvel.app");
  std::ofstream(home / "data" / "org.quorvel.app" / "launch-preferences.json")
      << R"({"privacy_prompted": true, "updates_prompted": true})";
  return home;
}

// The family fontconfig gives for sans-serif on this machine.
std::string sans_serif_family() {
  std::string family;
  if (FILE* answer = popen("fc-match -f '%{family[0]}' sans-serif", "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, answer)) family += buffer;
    pclose(answer);
  }
  return family.empty() ? "sans-serif" : family;
}

// A home whose fontconfig names `system-ui` as the machine's sans-serif
// face, the way a desktop's font settings can.
fs::path system_ui_home(const fs::path& home) {
  prepared_home(home);
  fs::create_directories(home / "config" / "fontconfig");
  std::ofstream(home / "config" / "fontconfig" / "fonts.conf")
      << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
         "  <alias binding=\"same\"><family>system-ui</family><prefer><family>"
      << sans_serif_family() << "</family></prefer></alias>\n</fontconfig>\n";
  return home;
}

// The run's own connection to its X server, for the user's keys.
class Keyboard {
 public:
  explicit Keyboard(const std::string& display) {
    for (int tries = 0; tries < 200 && !display_; ++tries) {
      display_ = XOpenDisplay(display.c_str());
      if (!display_) std::this_thread::sleep_for(50ms);
    }
  }
  ~Keyboard() {
    if (display_) XCloseDisplay(display_);
  }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
  //! Focuses the one top-level window shown; false without one.
  bool focus_window() {
    const ::Window shown = WindowPixels::shown_window(display_);
    if (shown) XSetInputFocus(display_, shown, RevertToParent, CurrentTime);
    return shown != 0;
  }
  //! Ctrl+`key`.
  void type_control(KeySym key) {
    press(XK_Control_L, true);
    tap(key);
    press(XK_Control_L, false);
    XFlush(display_);
  }
  //! The text's characters, each a key without Shift (lower-case letters,
  //! digits, '/', '-' and '.'), then Enter.
  void type_line(const std::string& text) {
    for (const char c : text) {
      const KeySym key = c == '/' ? XK_slash : c == '-' ? XK_minus : c == '.' ? XK_period : static_cast<KeySym>(c);
      tap(key);
    }
    tap(XK_Return);
    XFlush(display_);
  }

 private:
  void press(KeySym key, bool down) { XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down, 0); }
  void tap(KeySym key) {
    press(key, true);
    press(key, false);
  }

  ::Display* display_ = nullptr;
};

void BM_NativeWindowOpen(benchmark::State& state) {
  qvl::app::host::VirtualDisplay display;
  if (display.name().empty()) {
    state.SkipWithError("Xvfb could not start");
    return;
  }
  Keyboard keyboard(display.name());
  WindowPixels pixels(display.name());
  // Typed into the page's path field: no character that needs Shift.
  const fs::path folder = fs::path("/tmp") / ("qvl-native-open-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path eight = tree_from(folder, "eight", eight_persons());
  const fs::path empty = tree_from(folder, "empty", {"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8", "0 TRLR"});
  std::optional<fs::path> real;
  std::string real_name;
  if (const char* gedcom = std::getenv("QVL_BENCH_GEDCOM")) {
    real_name = fs::path(gedcom).stem().string();
    fs::copy_file(gedcom, folder / "real-tree.ged");
    real = imported_tree(folder / "real-tree.ged");
  }
  const fs::path home = prepared_home(folder / "home");
  const fs::path named_home = system_ui_home(folder / "home-system-ui");
  const fs::path answers = folder / "answers.txt";
  int rounds = 5;
  if (const char* asked = std::getenv("QVL_BENCH_ROUNDS")) rounds = std::max(1, std::atoi(asked));
  bool cold = std::getenv("QVL_BENCH_COLD") != nullptr;
  if (cold && !drop_page_cache()) {
    std::fprintf(stderr, "the page cache cannot be dropped here (not root): every start is warm\n");
    cold = false;
  }
  const auto before_counted = [cold] {
    if (cold) (void)drop_page_cache();
  };

  const std::string load_before = load_average();
  Table starts;
  Table opens;
  for (auto _ : state) {
    // A first run makes each home's settings and the web view's data, as a
    // user's earlier runs have; it is not counted.
    for (const fs::path& each : {home, named_home}) {
      NativeProgram warm(each, display.name(), {}, answers);
      (void)warm.settle();
    }
    struct Kind {
      std::string name;
      std::optional<fs::path> tree;
      fs::path home;
    };
    std::vector<Kind> kinds{{"8 persons", eight, home},
                            {"8 + system-ui", eight, named_home},
                            {"empty tree", empty, home},
                            {"no tree", std::nullopt, home}};
    if (real) kinds.insert(kinds.begin(), Kind{real_name, *real, home});
    if (const char* only = std::getenv("QVL_BENCH_KINDS")) {
      const std::string named = std::string(",") + only + ",";
      std::erase_if(kinds, [&](const Kind& kind) { return named.find("," + kind.name + ",") == std::string::npos; });
    }
    for (int round = 0; round < rounds; ++round) {
      for (const auto& [kind, tree, kind_home] : kinds) {
        before_counted();
        NativeProgram program(kind_home, display.name(),
                              tree ? std::vector<std::string>{tree->string()} : std::vector<std::string>{}, answers);
        std::optional<fs::path> pictures;
        if (const char* kept = std::getenv("QVL_BENCH_PICTURES")) {
          pictures = fs::path(kept) / (kind + "-" + std::to_string(round + 1));
          fs::create_directories(*pictures);
        }
        if (!program.settle(&pixels, pictures)) std::fprintf(stderr, "%s: no quiet first screen\n", kind.c_str());
        starts.add(kind, step_times(program.moments(), program.started(), start_steps));
        starts.add_memory(kind, resident_mib(program.pid()));
        print_timeline("start, " + kind, program.moments(), program.started());
      }
      for (const auto& [kind, tree, kind_home] : kinds) {
        if (!tree) continue;
        std::ofstream(answers) << tree->string() << "\n";
        NativeProgram program(kind_home, display.name(), {}, answers);
        (void)program.settle();
        before_counted();
        // The dialog opens on the key and its path field takes the focus
        // before the next key is handled: the page takes its keys in turn.
        if (!keyboard.focus_window()) std::fprintf(stderr, "no window to type in\n");
        keyboard.type_control(XK_o);
        keyboard.type_line(tree->string());
        const double pressed = monotonic_ms();
        if (!program.settle()) std::fprintf(stderr, "%s: the open in the window did not settle\n", kind.c_str());
        opens.add(kind, step_times(program.moments(), pressed, open_steps));
        opens.add_memory(kind, resident_mib(program.pid()));
        print_timeline("open, " + kind, program.moments(), pressed);
      }
    }
    state.SetIterationTime(std::max(0.0, starts.screen(real ? real_name : "8 persons")) / 1e3);
  }
  starts.print(
      cold ? "Cold start of `quorvel tree.qvl` to its first screen" : "Start of `quorvel tree.qvl` to its first screen",
      start_steps);
  opens.print(cold ? "Ctrl+O in a running window to the opened tree's screen, the cache dropped before the key"
                   : "Ctrl+O in a running window to the opened tree's screen",
              open_steps);
  std::printf("\nload average before: %s; after: %s; %d rounds%s\n", load_before.c_str(), load_average().c_str(),
              rounds, cold ? ", the page cache dropped before each" : "");
  if (real) {
    state.counters["start_real_ms"] = starts.screen(real_name);
    state.counters["open_real_ms"] = opens.screen(real_name);
  }
  state.counters["start_8_ms"] = starts.screen("8 persons");
  state.counters["start_8_system_ui_ms"] = starts.screen("8 + system-ui");
  state.counters["start_empty_ms"] = starts.screen("empty tree");
  state.counters["start_none_ms"] = starts.screen("no tree");
  state.counters["open_8_ms"] = opens.screen("8 persons");
  state.counters["open_8_system_ui_ms"] = opens.screen("8 + system-ui");
  state.counters["open_empty_ms"] = opens.screen("empty tree");
  fs::remove_all(folder);
}

BENCHMARK(BM_NativeWindowOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
