// Fuzz target for the GEDCOM reader: any bytes are decoded, lexed and read
// into the document model, and a document that reads is written in both
// versions. Nothing may crash or trip a sanitizer.
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/gedcom/writer.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto parsed = qvl::gedcom::parse_gedcom_nodes(bytes);
  if (!parsed) return 0;
  qvl::gedcom::GedcomDocument doc = qvl::gedcom::read_gedcom_document(*parsed);
  for (bool gedcom7 : {false, true}) {
    qvl::gedcom::GedcomHeaderInfo header{"Quorvel", "0.5.0", {}, gedcom7};
    (void)qvl::gedcom::write_gedcom(doc, header);
  }
  return 0;
}
