// Fuzz target for the note-markup parser: any bytes, made valid UTF-8 as
// every stored note is, through the plain and masked texts and the node
// tree. The masked text must keep every character's position, and the plain
// text never grows.
#include "qvl/core/note_markup.hpp"
#include "qvl/core/unicode.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = qvl::core::repair_utf8(std::string_view(reinterpret_cast<const char*>(data), size));

  const std::string masked = qvl::core::note_masked_text(text, "markup");
  if (qvl::core::scalar_length(masked) != qvl::core::scalar_length(text)) std::abort();
  const std::string plain = qvl::core::note_plain_text(text, "markup");
  if (qvl::core::scalar_length(plain) > qvl::core::scalar_length(text)) std::abort();

  // The first line as one range, and as a sub-range.
  const std::u32string line = qvl::core::to_utf32(text.substr(0, text.find('\n')));
  qvl::core::parse_note_inline(line, 0, line.size());
  if (line.size() > 2) qvl::core::parse_note_inline(line, 1, line.size() - 1);
  return 0;
}
