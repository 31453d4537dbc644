// The addresses that facts hold only in their kept GEDCOM lines. A file's
// address structure below an event (`1 RESI` / `2 ADDR …` with its ADR1 …
// CTRY parts) has no column in the tree: the import keeps it verbatim with
// the fact, and the export writes it back. Reports print a fact from the
// report snapshot, so the snapshot's facts carry the address in their
// description, where every fact row and list of contacts already looks.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>

#include "qvl/gedcom/document.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {
struct ReportSnapshot;
}  // namespace qvl::store::tools

namespace qvl::migrate {

//! The kept details of facts that may hold an address, by fact id.
using KeptAddresses = std::unordered_map<std::int64_t, gedcom::ExchangeExtras>;

//! Reads the kept details of the facts that name an ADDR line or are ADDR
//! facts; details that do not read are left out. Fails with the text of a
//! failed read of the tree.
[[nodiscard]] std::expected<KeptAddresses, std::string> read_kept_addresses(store::TreeDocument& doc);

//! Adds to the description of each fact of the snapshot, of persons and
//! couples, the address its kept lines hold: the text of its first ADDR
//! line (its CONT lines as further lines), then each of ADR1, ADR2, ADR3,
//! CITY, STAE, POST and CTRY that does not repeat what is there already,
//! joined by ", ", after the description and " — ". An ADDR fact's own
//! parts follow its description after ", ".
void add_kept_addresses(store::tools::ReportSnapshot& snapshot, const KeptAddresses& addresses);

}  // namespace qvl::migrate
