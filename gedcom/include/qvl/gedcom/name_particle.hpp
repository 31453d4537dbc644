// The surname particle an SPFX line named ("de" of "de Medici"): the reader
// keeps that line among the lines kept under its NAME line, and the writer
// and the import find it there.
#pragma once

#include <optional>
#include <string_view>

#include "qvl/core/person_name.hpp"
#include "qvl/gedcom/document.hpp"

namespace qvl::gedcom {

//! The surname particle kept for a name (by the name's row id, or by its
//! position among the names when it has none), whether or not the surname
//! still starts with it.
std::optional<std::string_view> kept_surname_particle(const ExchangeExtras& extras, const core::PersonName& name,
                                                      unsigned position);

//! Whether a kept line is the SPFX line that names a surname particle.
bool is_particle_line(const Node& line);

}  // namespace qvl::gedcom
