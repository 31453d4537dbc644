#include "occurrence_events.hpp"

#include <algorithm>
#include <array>

namespace qvl::gedcom {

namespace {

// The individual and family events of both versions whose line value is
// "Y" or nothing, in byte order. EVEN, FACT and the attributes take a text
// of their own.
constexpr std::array<std::string_view, 31> occurrence_events = {
    "ADOP", "ANUL", "BAPM", "BARM", "BASM", "BIRT", "BLES", "BURI", "CENS", "CHR",  "CHRA",
    "CONF", "CREM", "DEAT", "DIV",  "DIVF", "EMIG", "ENGA", "FCOM", "GRAD", "IMMI", "MARB",
    "MARC", "MARL", "MARR", "MARS", "NATU", "ORDN", "PROB", "RETI", "WILL",
};

static_assert(std::ranges::is_sorted(occurrence_events));

}  // namespace

bool is_occurrence_event(std::string_view tag) { return std::ranges::binary_search(occurrence_events, tag); }

}  // namespace qvl::gedcom
