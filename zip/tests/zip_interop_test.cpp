// Archives exchanged with other tools, made at run time: Python's zipfile
// and Info-ZIP's zip write archives (stored and deflated entries, data
// descriptors, ZIP64 records) that our reader must read; our archives must
// pass `unzip -t` and Python's own checks. A test whose tool is missing is
// skipped, not passed.
#include "zip_test_support.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace qvl::zip;
using namespace qvl::zip::testing;

// The files every tool archives, by entry name.
std::map<std::string, Bytes> sample_files() {
  return {{"text.txt", compressible(300000, 3)},
          {"noise.bin", incompressible(200000, 4)},
          {"empty.txt", {}},
          {"small.txt", to_bytes("x")}};
}

class ZipInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, data] : files_) write_file(dir_ / name, data);
  }

  // The sample files' paths, in name order.
  std::vector<std::string> file_paths() const {
    std::vector<std::string> out;
    for (const auto& [name, data] : files_) out.push_back((dir_ / name).string());
    return out;
  }

  // Reads the archive with our reader and compares it with the sample files;
  // `renamed` maps a sample name to the entry name the tool gave it.
  void expect_samples(const std::filesystem::path& archive_path,
                      const std::map<std::string, std::string>& renamed = {}) {
    auto archive = open_zip_archive(archive_path);
    ASSERT_TRUE(archive) << archive_path << ": " << outcome(archive);
    std::map<std::string, Bytes> read;
    const std::vector<Bytes> contents = read_all(*archive);
    for (std::size_t i = 0; i < contents.size(); ++i) read[archive->entries[i].name] = contents[i];
    std::map<std::string, Bytes> expected;
    for (const auto& [name, data] : files_) {
      const auto r = renamed.find(name);
      if (r == renamed.end()) {
        expected[name] = data;
      } else if (!r->second.empty()) {
        expected[r->second] = data;
      }
    }
    EXPECT_EQ(read.size(), expected.size()) << archive_path;
    for (const auto& [name, data] : expected) {
      ASSERT_TRUE(read.contains(name)) << archive_path << " lacks " << name;
      EXPECT_EQ(read[name], data) << archive_path << ": " << name;
    }
  }

  // Whether any central record of the archive carries flag 0x0008 (sizes in
  // a data descriptor after the data) and whether it has a ZIP64 locator.
  static std::pair<bool, bool> descriptor_and_zip64(const std::filesystem::path& path) {
    const Bytes b = read_file(path);
    const std::size_t end = end_record_at(b);
    const bool zip64 = end >= 20 && get32(b, end - 20) == 0x07064b50;
    std::size_t at =
        zip64 ? static_cast<std::size_t>(get64(b, static_cast<std::size_t>(get64(b, end - 12)) + 48)) : central_at(b);
    bool descriptor = false;
    while (at + 46 <= b.size() && get32(b, at) == 0x02014b50) {
      descriptor = descriptor || (get16(b, at + 8) & 0x0008) != 0;
      at += 46 + get16(b, at + 28) + get16(b, at + 30) + get16(b, at + 32);
    }
    return {descriptor, zip64};
  }

  TempDir dir_;
  std::map<std::string, Bytes> files_ = sample_files();
};

// Writes three archives from the files named on the command line: plain,
// through an unseekable stream (data descriptors), and with the ZIP64 limits
// lowered so that the central records and the end use ZIP64 for real.
constexpr const char* python_writer = R"PY(
import io, os, sys, zipfile
out, files = sys.argv[1], sys.argv[2:]

def fill(z, force_zip64=False):
    for i, f in enumerate(files):
        info = zipfile.ZipInfo(os.path.basename(f))
        info.compress_type = zipfile.ZIP_STORED if i % 2 else zipfile.ZIP_DEFLATED
        with open(f, 'rb') as src, z.open(info, 'w', force_zip64=force_zip64) as dst:
            dst.write(src.read())

with zipfile.ZipFile(os.path.join(out, 'plain.zip'), 'w') as z:
    fill(z)

class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)

with open(os.path.join(out, 'descriptors.zip'), 'wb') as f:
    with zipfile.ZipFile(Unseekable(f), 'w') as z:
        fill(z)

zipfile.ZIP64_LIMIT = 0
zipfile.ZIP_FILECOUNT_LIMIT = 0
with zipfile.ZipFile(os.path.join(out, 'zip64.zip'), 'w') as z:
    fill(z, force_zip64=True)
)PY";

TEST_F(ZipInterop, ReadsArchivesWrittenByPythonZipfile) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 is not installed";
  std::vector<std::string> args = {"python3", "-c", python_writer, dir_.path().string()};
  for (const auto& p : file_paths()) args.push_back(p);
  ASSERT_EQ(run_program(args), 0);

  EXPECT_EQ(descriptor_and_zip64(dir_ / "plain.zip"), std::make_pair(false, false));
  EXPECT_EQ(descriptor_and_zip64(dir_ / "descriptors.zip"), std::make_pair(true, false));
  EXPECT_EQ(descriptor_and_zip64(dir_ / "zip64.zip"), std::make_pair(false, true));
  for (const char* name : {"plain.zip", "descriptors.zip", "zip64.zip"}) expect_samples(dir_ / name);
}

// Streams one file through `zip - -` into a pipe, which makes Info-ZIP write
// a data descriptor; the entry is named "-".
constexpr const char* python_zip_pipe = R"PY(
import subprocess, sys
with open(sys.argv[1], 'rb') as src, open(sys.argv[2], 'wb') as dst:
    p = subprocess.run(['zip', '-q', '-', '-'], stdin=src, stdout=subprocess.PIPE, check=True)
    dst.write(p.stdout)
)PY";

TEST_F(ZipInterop, ReadsArchivesWrittenByInfoZip) {
  if (!have_program("zip") || !have_program("python3")) GTEST_SKIP() << "zip or python3 is not installed";
  const struct {
    const char* archive;
    std::vector<std::string> options;
  } runs[] = {{"deflated.zip", {}}, {"stored.zip", {"-0"}}, {"forced-zip64.zip", {"-fz"}}};
  for (const auto& run : runs) {
    std::vector<std::string> args = {"zip", "-q", "-j"};
    args.insert(args.end(), run.options.begin(), run.options.end());
    args.push_back((dir_ / run.archive).string());
    for (const auto& p : file_paths()) args.push_back(p);
    ASSERT_EQ(run_program(args), 0) << run.archive;
    expect_samples(dir_ / run.archive);
  }
  EXPECT_TRUE(descriptor_and_zip64(dir_ / "forced-zip64.zip").second);

  ASSERT_EQ(
      run_program({"python3", "-c", python_zip_pipe, (dir_ / "text.txt").string(), (dir_ / "piped.zip").string()}), 0);
  EXPECT_TRUE(descriptor_and_zip64(dir_ / "piped.zip").first);
  expect_samples(dir_ / "piped.zip", {{"text.txt", "-"}, {"noise.bin", ""}, {"empty.txt", ""}, {"small.txt", ""}});
}

// Checks an archive as Python sees it: testzip() finds no bad CRC and every
// entry named after "=" on the command line has the bytes of that file.
constexpr const char* python_checker = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    expected = dict(a.split('=', 1) for a in sys.argv[2:])
    assert sorted(z.namelist()) == sorted(expected), z.namelist()
    for name, path in expected.items():
        assert z.read(name) == open(path, 'rb').read(), name
)PY";

TEST_F(ZipInterop, OurArchivesPassUnzipAndPython) {
  if (!have_program("unzip") || !have_program("python3")) GTEST_SKIP() << "unzip or python3 is not installed";
  // Mixed entries, one of them started as ZIP64 by its size hint.
  auto writer = new_zip_writer(BufferedOutput(File::create_new(dir_ / "ours.zip").value()));
  ASSERT_TRUE(writer);
  std::vector<std::string> check = {"python3", "-c", python_checker, (dir_ / "ours.zip").string()};
  bool compress = true;
  for (const auto& [name, data] : files_) {
    const std::string entry = "media/" + name;
    const std::uint64_t hint = name == "text.txt" ? early_zip64_threshold : data.size();
    ASSERT_TRUE(add_zip_entry(*writer, entry, compress, memory_source(data), hint));
    check.push_back(entry + "=" + (dir_ / name).string());
    compress = !compress;
  }
  auto out = finish_zip_archive(std::move(*writer));
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->flush());

  EXPECT_EQ(run_program({"unzip", "-t", "-q", (dir_ / "ours.zip").string()}), 0);
  EXPECT_EQ(run_program(check), 0);

  // Enough entries for the ZIP64 end record and locator.
  std::vector<Piece> many(65535);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = {"e" + std::to_string(i), to_bytes(std::to_string(i)), false};
  write_file(dir_ / "many.zip", build_archive(many));
  EXPECT_EQ(run_program({"unzip", "-t", "-q", (dir_ / "many.zip").string()}), 0);
}

// Entries of several deflate blocks, compressed side by side and joined into
// one stream: a block exactly full, one byte over, several blocks of text
// and of noise, and one entry of text after noise, whose first block is
// primed with bytes that do not resemble it. Every reader takes each as one
// deflate stream.
TEST_F(ZipInterop, EntriesDeflatedInBlocksPassUnzipPythonAndOurReader) {
  if (!have_program("unzip") || !have_program("python3")) GTEST_SKIP() << "unzip or python3 is not installed";
  constexpr std::size_t block = std::size_t{1} << 20;
  Bytes mixed = incompressible(block + 4000, 9);
  const Bytes text = compressible(2 * block, 10);
  mixed.insert(mixed.end(), text.begin(), text.end());
  const std::map<std::string, Bytes> entries = {{"full.db", compressible(block, 5)},
                                                {"over.db", compressible(block + 1, 6)},
                                                {"tree.db", compressible(5 * block + 12345, 7)},
                                                {"noise.bin", incompressible(3 * block, 8)},
                                                {"mixed.bin", mixed}};
  auto writer = new_zip_writer(BufferedOutput(File::create_new(dir_ / "blocks.zip").value()));
  ASSERT_TRUE(writer);
  std::vector<std::string> check = {"python3", "-c", python_checker, (dir_ / "blocks.zip").string()};
  for (const auto& [name, data] : entries) {
    write_file(dir_ / name, data);
    auto added = add_zip_entry(*writer, name, true, memory_source(data), data.size());
    ASSERT_TRUE(added) << outcome(added);
    check.push_back(name + "=" + (dir_ / name).string());
  }
  auto out = finish_zip_archive(std::move(*writer));
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->flush());

  EXPECT_EQ(run_program({"unzip", "-t", "-q", (dir_ / "blocks.zip").string()}), 0);
  EXPECT_EQ(run_program(check), 0);
  auto archive = open_zip_archive(dir_ / "blocks.zip");
  ASSERT_TRUE(archive) << outcome(archive);
  const std::vector<Bytes> contents = read_all(*archive);
  ASSERT_EQ(contents.size(), entries.size());
  for (std::size_t i = 0; i < contents.size(); ++i)
    EXPECT_EQ(contents[i], entries.at(archive->entries[i].name)) << archive->entries[i].name;
}

}  // namespace
