// Runs a fuzz target over its seed corpus without libFuzzer, so the ordinary
// test build (g++, sanitizers on) checks every seed on each run and a target
// that stops handling one of them fails there rather than only when someone
// fuzzes. Each argument is a corpus folder or a single input file.
//
// A folder that is missing or holds no input fails the run: a corpus that
// went missing must not look like one that passed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional in a target; weak so that targets without it still link.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The inputs named by one argument, in a stable order so a failure names the
// same seed on every run.
bool collect(const fs::path& where, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_regular_file(where, error)) {
    inputs.push_back(where);
    return true;
  }
  if (!fs::is_directory(where, error)) {
    std::fprintf(stderr, "corpus replay: %s is neither a folder nor a file\n", where.c_str());
    return false;
  }
  std::vector<fs::path> found;
  for (fs::recursive_directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) found.push_back(it->path());
  }
  if (error) {
    std::fprintf(stderr, "corpus replay: cannot list %s: %s\n", where.c_str(), error.message().c_str());
    return false;
  }
  if (found.empty()) {
    std::fprintf(stderr, "corpus replay: %s holds no inputs\n", where.c_str());
    return false;
  }
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return true;
}

bool read_all(const fs::path& file, std::vector<char>& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder or file>...\n", argv[0]);
    return 2;
  }

  std::vector<fs::path> inputs;
  bool complete = true;
  for (int i = 1; i < argc; ++i) complete = collect(argv[i], inputs) && complete;
  if (!complete) return 1;

  std::vector<char> bytes;
  for (const auto& input : inputs) {
    if (!read_all(input, bytes)) {
      std::fprintf(stderr, "corpus replay: cannot read %s\n", input.c_str());
      return 1;
    }
    // A buffer of exactly the input's size, as libFuzzer passes, so the
    // sanitizer sees a read one byte past the end.
    const std::size_t size = bytes.size();
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    // Named first: a crash inside the target leaves no other trace of which
    // seed caused it.
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), size);
    std::fflush(stderr);
    const int verdict = LLVMFuzzerTestOneInput(data.get(), size);
    if (verdict != 0 && verdict != -1) {
      std::fprintf(stderr, "corpus replay: %s returned %d; targets return 0 or -1\n", input.c_str(), verdict);
      return 1;
    }
  }
  std::fprintf(stderr, "replayed %zu inputs\n", inputs.size());
  return 0;
}
