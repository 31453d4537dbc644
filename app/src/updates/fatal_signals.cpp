// The fatal-signal handlers and the pending files they leave. The handler
// builds the file's name and every line in fixed buffers and calls only
// open, write, read, close, readlink, getpid, clock_gettime, backtrace
// (loaded before the handlers are installed, so it allocates nothing),
// sigaction and raise.
#include "qvl/app/updates/fatal_signals.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/updates/stack_frames.hpp"
#include "qvl/app/updates/usage_events.hpp"

namespace qvl::app::updates {

namespace {

namespace fs = std::filesystem;

// Carries a crash across a restart. In the dying process the handler writes a small text file:
// signal, time and program, then one line per frame, then the memory map. In a later run
// take_pending_crashes finds, deletes and parses such files, turning raw addresses into frames
// with module and base address. Writer and parser must agree on the line prefixes. Installing and
// removing share a mutex, while the handler gets its folder and the reported flag from
// handler_state.
constexpr int handled_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};
constexpr std::string_view file_prefix = "crash-";
constexpr std::string_view file_suffix = ".txt";
// The parser demands an exact match, so after a change here files left by an earlier build are
// deleted without a report.
constexpr std::string_view first_line = "quorvel-pending-crash 1";
constexpr std::size_t max_pending_bytes = 4 * 1024 * 1024;

// What the handler reads. Written only by the installation, before the
// handlers can run.
struct HandlerState {
  char folder[4096] = {};                                      //!< the pending folder, NUL-terminated
  std::atomic<bool> installed{false};                          //!< our handlers are in place
  std::atomic<bool> reported{false};                           //!< the fatal error was reported already
  // Entry i belongs to handled_signals[i], so installing and removing must use the same index.
  struct sigaction previous[std::size(handled_signals)] = {};  //!< what was there before
};

HandlerState handler_state;
std::mutex install_mutex;  // guards installing and removing

// A line built without allocating; text beyond its room is dropped.
class Line {
 public:
  void add(std::string_view text) {
    const std::size_t room = sizeof text_ - length_;
    const std::size_t count = std::min(room, text.size());
    std::copy_n(text.data(), count, text_ + length_);
    length_ += count;
  }
  void add_number(std::uint64_t value, int base) {
    // Enough for 64 bits in the bases used here: at most 20 decimal or 16 hex digits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void write_to(int fd) const {
    for (std::size_t done = 0; done < length_;) {
      // write may take only part of the text, so the rest is tried again from `done`. An
      // interrupted call is repeated; any other failure ends the line quietly.
      const ssize_t put = ::write(fd, text_ + done, length_ - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return;
      done += static_cast<std::size_t>(put);
    }
  }
  const char* c_str() {
    if (length_ == sizeof text_) --length_;
    text_[length_] = '\0';
    return text_;
  }

 private:
  // Sized for the longest text built here, the head with a full program path: 23 + 8 + 20 + 6 + 20
  // + 5 + 4096 + 1 = 4179 characters at most.
  char text_[4352];
  std::size_t length_ = 0;
};

// Copies the process's memory map into the file, so the next start can
// tell which module each address lay in.
void copy_memory_map(int fd) {
  const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(maps, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(fd, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += put;
    }
  }
  ::close(maps);
}

// The handler's frames (this one and the handler) are left out.
[[gnu::noinline]] void write_pending_crash(int signal) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  Line path;
  path.add(handler_state.folder);
  path.add("/");
  path.add(file_prefix);
  path.add_number(static_cast<std::uint64_t>(getpid()), 10);
  path.add("-");
  path.add_number(static_cast<std::uint64_t>(now.tv_sec), 10);
  path.add(file_suffix);
  // O_EXCL makes the open fail if the name exists already, so an earlier report is not
  // overwritten. Two threads crashing in the same second share a name, and the first one wins.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;

  Line head;
  head.add(first_line);
  head.add("\nsignal ");
  head.add_number(static_cast<std::uint64_t>(signal), 10);
  head.add("\ntime ");
  head.add_number(static_cast<std::uint64_t>(now.tv_sec), 10);
  char program[4096];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
  head.add("\nexe ");
  // readlink adds no NUL, so the length it returned delimits the path.
  if (length > 0) head.add(std::string_view(program, static_cast<std::size_t>(length)));
  head.add("\n");
  // Written before the stack is walked: if backtrace itself faults, the file already has what the
  // parser requires, the first line and a signal.
  head.write_to(fd);

  // Two slots more than are kept, since entries 0 and 1 are this function and on_fatal_signal.
  // Both are noinline so that the count of two stays true.
  void* addresses[max_stack_frames + 2];
  const int count = backtrace(addresses, static_cast<int>(std::size(addresses)));
  for (int i = 2; i < count; ++i) {
    Line frame;
    frame.add("frame 0x");
    frame.add_number(reinterpret_cast<std::uintptr_t>(addresses[i]), 16);
    frame.add("\n");
    frame.write_to(fd);
  }
  // This marker must follow the frames, because the parser reads every later line as a mapping.
  Line maps;
  maps.add("maps\n");
  maps.write_to(fd);
  copy_memory_map(fd);
  ::close(fd);
}

[[gnu::noinline]] void on_fatal_signal(int signal, siginfo_t* /*info*/, void* /*context*/) {
  if (!handler_state.reported.load() && crash_reports_enabled()) write_pending_crash(signal);
  // The signal's own action ends the process, as it would have without us.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // The signal is blocked while its handler runs, so this one stays pending and ends the process
  // on return. Without it, a signal sent by another process would not recur and the program would
  // run on.
  raise(signal);
}

std::optional<std::uint64_t> number(std::string_view text, int base) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be digits: "12a", an empty text and a value beyond 64 bits all give no
  // number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One line of the memory map: its range and the module's path.
struct Mapping {
  std::uintptr_t start = 0, end = 0;
  std::string path;
};

std::optional<Mapping> parse_mapping(std::string_view line) {
  const auto dash = line.find('-');
  const auto space = line.find(' ');
  if (dash == std::string_view::npos || space == std::string_view::npos || dash > space) return std::nullopt;
  auto start = number(line.substr(0, dash), 16);
  auto end = number(line.substr(dash + 1, space - dash - 1), 16);
  if (!start || !end) return std::nullopt;
  // The path follows the fifth field (perms, offset, device, inode).
  std::size_t at = space;
  // For "1000-2000 r-xp 0 08:01 42 /bin/x" the range is 0x1000 to 0x2000. Each round passes one
  // field, and what follows 42 is the path, spaces included. A line that ends with the inode
  // leaves the path empty.
  for (int field = 0; field < 4 && at != std::string_view::npos; ++field) {
    at = line.find_first_not_of(' ', at);
    at = at == std::string_view::npos ? at : line.find(' ', at);
  }
  std::string path;
  if (at != std::string_view::npos) {
    at = line.find_first_not_of(' ', at);
    if (at != std::string_view::npos) path = std::string(line.substr(at));
  }
  return Mapping{static_cast<std::uintptr_t>(*start), static_cast<std::uintptr_t>(*end), std::move(path)};
}

std::optional<PendingCrash> parse_pending_crash(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != first_line) return std::nullopt;
  PendingCrash crash;
  std::string program;
  std::vector<std::uintptr_t> addresses;  // innermost first
  std::vector<Mapping> mappings;
  bool in_maps = false;
  while (std::getline(in, line)) {
    const std::string_view view(line);
    if (in_maps) {
      if (auto mapping = parse_mapping(view)) mappings.push_back(std::move(*mapping));
    } else if (view.starts_with("signal ")) {
      crash.signal = static_cast<int>(number(view.substr(7), 10).value_or(0));
    } else if (view.starts_with("time ")) {
      crash.time = number(view.substr(5), 10).value_or(0);
    } else if (view.starts_with("exe ")) {
      program = line.substr(4);
    } else if (view.starts_with("frame 0x")) {
      if (auto address = number(view.substr(8), 16)) addresses.push_back(static_cast<std::uintptr_t>(*address));
    } else if (view == "maps") {
      in_maps = true;
    }
  }
  // A missing or unreadable signal number is 0 here and drops the crash. Bad frames and mappings
  // are merely skipped, so a file cut short still gives what it has.
  if (crash.signal == 0) return std::nullopt;
  std::map<std::string, std::uintptr_t> bases;  // each module's lowest address
  for (const auto& mapping : mappings) {
    auto [at, fresh] = bases.emplace(mapping.path, mapping.start);
    // With one module mapped at 0x1000 and again at 0x3000, an address of 0x3200 matches the
    // second range but gets the base 0x1000.
    if (!fresh) at->second = std::min(at->second, mapping.start);
  }
  // The file lists frames innermost first; walking backwards puts the outermost first in
  // crash.frames.
  for (auto address = addresses.rbegin(); address != addresses.rend(); ++address) {
    StackFrame frame;
    frame.instruction_addr = address_text(*address);
    for (const auto& mapping : mappings) {
      // The end is exclusive. Mappings without a path are passed over, so an address in one keeps
      // only its instruction address.
      if (*address < mapping.start || *address >= mapping.end || mapping.path.empty()) continue;
      frame.package = mapping.path;
      frame.image_addr = address_text(bases[mapping.path]);
      frame.in_app = mapping.path == program;
      break;
    }
    crash.frames.push_back(std::move(frame));
  }
  return crash;
}

}  // namespace

void install_fatal_signal_reports(const fs::path& folder) {
  const std::lock_guard lock(install_mutex);
  // Inside the app-data folder, private as it is.
  (void)app_data::create_private_folders(folder);
  const std::string text = folder.string();
  // The NUL must fit too, so 4095 bytes is the longest path; a longer one returns without touching
  // the handlers.
  if (text.size() >= sizeof handler_state.folder) return;
  std::copy_n(text.c_str(), text.size() + 1, handler_state.folder);
  // The first backtrace loads the unwinder; the handler must not.
  void* warm_up[2];
  (void)backtrace(warm_up, 2);
  handler_state.reported = false;
  // A second installation only renews folder and flag. Calling sigaction again would store our own
  // handler in `previous`, and removal would then put that back.
  if (handler_state.installed) return;
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  // SA_ONSTACK lets the handler run after a stack overflow, provided the thread has set up an
  // alternate stack.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(handled_signals); ++i)
    sigaction(handled_signals[i], &action, &handler_state.previous[i]);
  handler_state.installed = true;
}

// Files already in the folder stay there for a later take_pending_crashes.
void remove_fatal_signal_reports() {
  const std::lock_guard lock(install_mutex);
  if (!handler_state.installed) return;
  for (std::size_t i = 0; i < std::size(handled_signals); ++i)
    sigaction(handled_signals[i], &handler_state.previous[i], nullptr);
  handler_state.installed = false;
}

void mark_fatal_error_reported() { handler_state.reported = true; }

std::vector<PendingCrash> take_pending_crashes(const fs::path& folder) {
  std::vector<PendingCrash> crashes;
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(file_prefix) || !name.ends_with(file_suffix)) continue;
    std::error_code status_error;
    // symlink_status looks at the entry itself, so a link is left alone, neither read nor deleted.
    if (fs::is_regular_file(fs::symlink_status(it->path(), status_error))) files.push_back(it->path());
  }
  // Orders by name as text, not by age: crash-10-5.txt comes before crash-9-4.txt.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::error_code size_error;
    const auto size = fs::file_size(file, size_error);
    std::string text;
    // An oversized file leaves the text empty, which the parser rejects for want of a first line.
    if (!size_error && size <= max_pending_bytes) {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code removed;
    // Deleted before parsing, so a damaged file is not met again at each start.
    fs::remove(file, removed);
    if (auto crash = parse_pending_crash(text)) crashes.push_back(std::move(*crash));
  }
  return crashes;
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    // Covers numbers read from a file that are not among the handled ones: 15 gives "signal 15".
    default: return "signal " + std::to_string(signal);
  }
}

}  // namespace qvl::app::updates
