// Fuzzes the readers of citation guidance and extras. Both reach the program
// from outside: a GEDCOM file's guidance structure, a pasted citation, a
// command argument, a tree's stored extra. Whatever reads must write back
// to a text that reads as the same record.
#include "qvl/core/citation_guidance.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvl::core;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto extra = parse_citation_extra_json(text)) {
    auto again = parse_citation_extra_json(serialize_citation_extra(*extra));
    if (!again || *again != *extra) std::abort();
    const CitationExtra stored = normalized_citation_extra(*extra);
    if (normalized_citation_extra(stored) != stored) std::abort();
  }
  if (auto guidance = parse_citation_guidance_json(text)) {
    auto again = parse_citation_guidance_json(serialize_citation_guidance(*guidance));
    if (!again || *again != *guidance) std::abort();
  }
  return 0;
}
