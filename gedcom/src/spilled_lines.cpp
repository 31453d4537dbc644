// Parking a large file's first-pass lines on disk and bringing them back.
// The files are made with O_TMPFILE, so they have no name and are gone
// with their descriptors, however the program ends.
#include "spilled_lines.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace qvl::gedcom {

namespace {

int unnamed_file_in(const std::filesystem::path& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
}

bool append_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size != 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads `size` bytes from the start of the file; false on a failure or a
// file shorter than that, with errno set.
bool read_whole(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SpilledLines::SpilledLines(LineSpill spill) : spill_(std::move(spill)) {}

void SpilledLines::park_if_large(GedcomLineWriter& w, LineLog& log) {
  if (refused_ || spill_.folder.empty() || w.text.size() < spill_.threshold) return;
  if (!text_) {
    text_.emplace(unnamed_file_in(spill_.folder));
    lines_.emplace(unnamed_file_in(spill_.folder));
    if (text_->get() < 0 || lines_->get() < 0) {
      text_.reset();
      lines_.reset();
      refused_ = true;
      return;
    }
  }
  // A file's parked part is whole or the lines stay: after a short write
  // the file is cut back to what was parked before.
  const off_t text_before = static_cast<off_t>(w.moved_out);
  const off_t lines_before = static_cast<off_t>(parked_lines_ * sizeof(WrittenLine));
  if (!append_all(text_->get(), w.text.data(), w.text.size()) ||
      !append_all(lines_->get(), log.lines.data(), log.lines.size() * sizeof(WrittenLine))) {
    refused_ = true;
    (void)::ftruncate(text_->get(), text_before);  // what is past it is never read
    (void)::ftruncate(lines_->get(), lines_before);
    (void)::lseek(text_->get(), text_before, SEEK_SET);
    (void)::lseek(lines_->get(), lines_before, SEEK_SET);
    return;
  }
  w.moved_out += w.text.size();
  parked_lines_ += log.lines.size();
  w.text.clear();
  log.lines.clear();
}

std::expected<void, std::string> SpilledLines::bring_back(GedcomLineWriter& w, LineLog& log) {
  if (w.moved_out == 0) return {};
  std::string text;
  text.resize_and_overwrite(w.moved_out + w.text.size(), [&](char* data, std::size_t size) {
    std::memcpy(data + w.moved_out, w.text.data(), w.text.size());
    return size;
  });
  std::vector<WrittenLine> lines(parked_lines_ + log.lines.size());
  std::copy(log.lines.begin(), log.lines.end(), lines.begin() + static_cast<std::ptrdiff_t>(parked_lines_));
  if (!read_whole(text_->get(), text.data(), w.moved_out) ||
      !read_whole(lines_->get(), lines.data(), parked_lines_ * sizeof(WrittenLine)))
    return std::unexpected(std::generic_category().message(errno));
  w.text = std::move(text);
  w.moved_out = 0;
  log.lines = std::move(lines);
  parked_lines_ = 0;
  return {};
}

}  // namespace qvl::gedcom
