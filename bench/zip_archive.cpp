// Throughput of the ZIP writer and reader on a backup-shaped archive of about
// 200 MB: a 60 MB text-like database, 40 incompressible "photos" of 2.5 MB
// and 20 text documents of 2 MB. Writing deflates every entry from its file,
// as backup creation does; reading streams every entry through the CRC-32
// test into a sink that only counts, as verification does (minus hashing).
// The figure to read is bytes_per_second, over the uncompressed bytes.
//
// The sample files are made once in a temporary folder and removed at exit.
// Set QVL_BENCH_DATA_DIR to write them to that folder instead and keep them,
// for timing other tools on the same files.
#include "qvl/zip/zip_reader.hpp"
#include "qvl/zip/zip_writer.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qvl::zip;
namespace fs = std::filesystem;

struct SampleFile {
  std::string name;  // entry name, also the path below the data folder
  fs::path path;
  std::uint64_t size;
};

std::vector<std::uint8_t> text_like(std::size_t size, unsigned seed) {
  static const char* const words[] = {"born ",   "married ", "died ",   "in ",     "Amsterdam ", "1852 ",
                                      "son of ", "Jan ",     "Maria ",  "Pieter ", "Utrecht ",   "baptised ",
                                      "buried ", "witness ", "church ", "farmer ", "daughter ",  "van der Berg\n"};
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  out.reserve(size + 16);
  while (out.size() < size) {
    const std::string_view w = words[rng() % std::size(words)];
    out.insert(out.end(), w.begin(), w.end());
    if (rng() % 7 == 0) {
      const std::string n = std::to_string(rng() % 100000) + " ";
      out.insert(out.end(), n.begin(), n.end());
    }
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> noise(std::size_t size, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t v = rng();
    for (int k = 0; k < 8; ++k) out[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  return out;
}

// The sample folder with its files, made on first use.
class Samples {
 public:
  static Samples& get() {
    static Samples samples;
    return samples;
  }
  const std::vector<SampleFile>& files() const { return files_; }
  const fs::path& folder() const { return folder_; }
  std::uint64_t total_bytes() const { return total_; }

  Samples(const Samples&) = delete;
  Samples& operator=(const Samples&) = delete;

 private:
  Samples() {
    if (const char* keep = std::getenv("QVL_BENCH_DATA_DIR")) {
      folder_ = keep;
      keep_ = true;
    } else {
      std::string pattern = (fs::temp_directory_path() / "qvl-zip-bench-XXXXXX").string();
      folder_ = ::mkdtemp(pattern.data());
    }
    fs::create_directories(folder_ / "media");
    add("tree.db", text_like(60u << 20, 1));
    for (int i = 0; i < 40; ++i) add("media/photo-" + std::to_string(i) + ".jpg", noise(5u << 19, 100 + i));
    for (int i = 0; i < 20; ++i) add("media/document-" + std::to_string(i) + ".txt", text_like(2u << 20, 200 + i));
  }
  ~Samples() {
    if (keep_) return;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void add(const std::string& name, const std::vector<std::uint8_t>& data) {
    const fs::path path = folder_ / name;
    File file = File::create(path).value();
    (void)file.write_all(data);
    files_.push_back({name, path, data.size()});
    total_ += data.size();
  }

  fs::path folder_;
  bool keep_ = false;
  std::vector<SampleFile> files_;
  std::uint64_t total_ = 0;
};

// Writes the archive of all sample files to `path` and returns its size.
std::uint64_t write_archive(const fs::path& path) {
  fs::remove(path);
  ZipWriter writer = new_zip_writer(BufferedOutput(File::create_new(path).value())).value();
  for (const SampleFile& f : Samples::get().files()) {
    File source = File::open_read(f.path).value();
    auto read = [&source](std::span<std::uint8_t> out) { return source.read(out); };
    if (!add_zip_entry(writer, f.name, true, read, f.size)) std::abort();
  }
  BufferedOutput out = finish_zip_archive(std::move(writer)).value();
  if (!out.flush()) std::abort();
  return out.file().size().value();
}

void BM_WriteArchive(benchmark::State& state) {
  const Samples& samples = Samples::get();
  const fs::path path = samples.folder() / "bench-write.zip";
  std::uint64_t archive_size = 0;
  for (auto _ : state) archive_size = write_archive(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.total_bytes()));
  state.counters["input_MB"] = static_cast<double>(samples.total_bytes()) / 1e6;
  state.counters["archive_MB"] = static_cast<double>(archive_size) / 1e6;
  fs::remove(path);
}
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ReadArchive(benchmark::State& state) {
  const Samples& samples = Samples::get();
  const fs::path path = samples.folder() / "bench-read.zip";
  write_archive(path);
  for (auto _ : state) {
    ZipArchive archive = open_zip_archive(path).value();
    std::uint64_t seen = 0;
    const EntrySink count = [&seen](std::span<const std::uint8_t> chunk) -> std::expected<void, ZipError> {
      seen += chunk.size();
      return {};
    };
    for (std::size_t i = 0; i < archive.entries.size(); ++i)
      if (!copy_zip_entry(archive, i, count)) std::abort();
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.total_bytes()));
  fs::remove(path);
}
BENCHMARK(BM_ReadArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
