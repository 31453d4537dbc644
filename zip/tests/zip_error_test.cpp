// Display texts of every ZipError variant: they reach the user verbatim.
#include "qvl/zip/zip_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using qvl::zip::fmt_zip_error;
using qvl::zip::ZipError;

// Runs fmt_zip_error over a table of errors, each built by its ZipError factory and paired with
// the full expected text, so a change of wording has to be made here too. The last row's text
// after "io: " is the system's own message for ENOENT, so that row depends on the platform.
TEST(ZipErrorText, EveryVariantHasItsFixedWording) {
  const struct {
    ZipError error;
    const char* text;
  } cases[] = {
      {ZipError::not_zip(), "not a ZIP archive (missing end-of-central-directory)"},
      {ZipError::corrupt("truncated data for a.txt"), "corrupt archive: truncated data for a.txt"},
      {ZipError::unsupported_method(12, "b.bin"), "unsupported compression method 12 for entry b.bin"},
      // Both values zero-padded to eight lower-case digits, name first.
      {ZipError::crc_mismatch(0xABCDEF, 0x1, "tree.db"),
       "CRC mismatch for entry tree.db: expected 0x00abcdef, got 0x00000001"},
      {ZipError::size_mismatch("x"), "size mismatch for entry x"},
      {ZipError::unsafe_name("../evil.txt"), "unsafe entry name: ../evil.txt"},
      {ZipError::too_large("the archive's list of entries does not fit in memory"),
       "too large for a ZIP archive: the archive's list of entries does not fit in memory"},
      {ZipError::io_error({ENOENT, std::system_category()}), "io: No such file or directory"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports every row whose text differs.
  for (const auto& c : cases) EXPECT_EQ(fmt_zip_error(c.error), c.text);
}

}  // namespace
