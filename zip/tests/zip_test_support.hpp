// Helpers for the ZIP tests: temporary folders, archives built in memory and
// opened from an anonymous file, byte patching of record fields, test data of
// both kinds (compressible text and incompressible noise), and running the
// outside tools (python3, zip, unzip) with an argument vector.
#pragma once

#include "qvl/zip/zip_reader.hpp"
#include "qvl/zip/zip_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qvl::zip::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvl-zip-test-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text-like data that deflates well.
inline Bytes compressible(std::size_t size, unsigned seed = 1) {
  static const char* const words[] = {"born ", "married ", "died ", "in ",    "Amsterdam ",
                                      "1852 ", "son of ",  "Jan ",  "Maria ", "van der Berg\n"};
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(size);
  while (out.size() < size) {
    const std::string_view w = words[rng() % std::size(words)];
    out.insert(out.end(), w.begin(), w.end());
  }
  out.resize(size);
  return out;
}

// Noise that deflate cannot shrink.
inline Bytes incompressible(std::size_t size, unsigned seed = 2) {
  std::mt19937_64 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// An entry for build_archive.
struct Piece {
  std::string name;
  Bytes data;
  bool compress = true;
};

// A source over bytes in memory.
inline EntrySource memory_source(const Bytes& data) {
  auto at = std::make_shared<std::size_t>(0);
  return [&data, at](std::span<std::uint8_t> out) -> std::expected<std::size_t, std::error_code> {
    const std::size_t n = std::min(out.size(), data.size() - *at);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(*at), n, out.begin());
    *at += n;
    return n;
  };
}

// An anonymous read-write file holding the bytes, positioned at the start.
inline File anonymous_file(const Bytes& bytes = {}) {
  File file(::memfd_create("qvl-zip-test", MFD_CLOEXEC));
  EXPECT_TRUE(file.is_open());
  EXPECT_TRUE(file.write_all(bytes).has_value());
  EXPECT_TRUE(file.seek(0).has_value());
  return file;
}

inline Bytes file_bytes(const File& file) {
  Bytes out(static_cast<std::size_t>(file.size().value()));
  EXPECT_TRUE(file.read_exact_at(0, out).has_value());
  return out;
}

// The archive our writer makes of the pieces, as bytes.
inline Bytes build_archive(const std::vector<Piece>& pieces) {
  auto writer = new_zip_writer(BufferedOutput(anonymous_file()));
  EXPECT_TRUE(writer.has_value());
  for (const Piece& p : pieces) {
    auto added = add_zip_entry(*writer, p.name, p.compress, memory_source(p.data), p.data.size());
    EXPECT_TRUE(added.has_value()) << fmt_zip_error(added.error());
  }
  auto output = finish_zip_archive(std::move(*writer));
  EXPECT_TRUE(output.has_value());
  EXPECT_TRUE(output->flush().has_value());
  return file_bytes(output->file());
}

// Opens bytes as an archive, as if they were a file on disk.
inline std::expected<ZipArchive, ZipError> open_bytes(const Bytes& bytes) {
  return open_zip_archive_file(anonymous_file(bytes));
}

// Every entry read into memory, in order; fails the test on a read error.
inline std::vector<Bytes> read_all(ZipArchive& archive) {
  std::vector<Bytes> out;
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    auto bytes = read_zip_entry_bytes(archive, i);
    EXPECT_TRUE(bytes.has_value()) << archive.entries[i].name << ": " << fmt_zip_error(bytes.error());
    out.push_back(bytes.value_or(Bytes{}));
  }
  return out;
}

// The display text of the failure, or "ok" when there is none.
template <class T>
std::string outcome(const std::expected<T, ZipError>& result) {
  return result ? "ok" : fmt_zip_error(result.error());
}

inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put64(Bytes& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint16_t get16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
inline std::uint32_t get32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(get16(b, at)) | static_cast<std::uint32_t>(get16(b, at + 2)) << 16;
}
inline std::uint64_t get64(const Bytes& b, std::size_t at) {
  return static_cast<std::uint64_t>(get32(b, at)) | static_cast<std::uint64_t>(get32(b, at + 4)) << 32;
}

// Offsets inside a classic archive without a comment.
inline std::size_t end_record_at(const Bytes& b) { return b.size() - 22; }
inline std::size_t central_at(const Bytes& b) { return get32(b, end_record_at(b) + 16); }

// Whether a program can be found on PATH.
inline bool have_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::filesystem::path dir(std::string(rest.substr(0, colon)));
    if (::access((dir / name).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

// Runs a program with an argument vector (no shell), its output silenced,
// and returns its exit status (-1 when it could not run or was killed).
inline int run_program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qvl::zip::testing
