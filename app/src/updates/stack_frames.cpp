// Stack frames from glibc's backtrace. The program is linked without its
// symbols exported, so its own frames carry the module and the load address
// (enough to find the function in the build's symbols) and library frames
// also the function's name.
#include "qvl/app/updates/stack_frames.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

namespace qvl::app::updates {

namespace {

// The load address of the program itself (the module this code is in).
std::uintptr_t own_module_base() {
  static const std::uintptr_t base = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&own_module_base), &info) == 0) return std::uintptr_t{0};
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }();
  return base;
}

std::string own_program_path() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string demangled(const char* symbol) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(symbol);
}

}  // namespace

std::string address_text(std::uintptr_t address) { return fmt::format("0x{:x}", address); }

namespace {

// The frame of one return address of this process.
StackFrame frame_at(std::uintptr_t address) {
  StackFrame frame;
  frame.instruction_addr = address_text(address);
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(address), &info) == 0) return frame;
  const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  const bool own = base == own_module_base();
  frame.in_app = own;
  frame.image_addr = address_text(base);
  // The loader names the program by how it was started, which may be
  // relative; the program's own path is the one to report.
  frame.package =
      own || info.dli_fname == nullptr || *info.dli_fname == '\0' ? own_program_path() : std::string(info.dli_fname);
  if (info.dli_sname != nullptr) {
    frame.symbol = info.dli_sname;
    frame.function = demangled(info.dli_sname);
    frame.symbol_addr = address_text(reinterpret_cast<std::uintptr_t>(info.dli_saddr));
  }
  return frame;
}

}  // namespace

std::vector<StackFrame> current_stack_frames(std::size_t skip) {
  void* addresses[max_stack_frames + 8];
  const int count = backtrace(addresses, static_cast<int>(std::size(addresses)));
  // This function's own frame is skipped too; of a deeper stack the
  // innermost frames are kept.
  const int innermost = static_cast<int>(skip) + 1;
  const int outermost = std::min(count - 1, innermost + static_cast<int>(max_stack_frames) - 1);
  std::vector<StackFrame> frames;
  for (int i = outermost; i >= innermost; --i)
    frames.push_back(frame_at(reinterpret_cast<std::uintptr_t>(addresses[i])));
  return frames;
}

}  // namespace qvl::app::updates
