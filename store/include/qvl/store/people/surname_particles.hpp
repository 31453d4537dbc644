// The surname particles of names ("de" of "de Medici"), as an SPFX line
// named them. The tree keeps such a line among the GEDCOM details kept for
// its person (the "gedcom-extra:person:" setting), under the entry of the
// NAME line it belongs to, which names the name's row; a name counts its
// particle only while its surname still starts with it
// (core::applied_surname_prefix). Read-only.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <unordered_map>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Name row id -> the particle kept for it.
using SurnameParticles = std::unordered_map<std::int64_t, std::string>;

//! The particles kept for the names of every person. Kept details that do
//! not read as the stored object form name none.
[[nodiscard]] std::expected<SurnameParticles, StoreError> kept_surname_particles(TreeDocument& doc);

//! The particles kept for the names of the persons `person_ids`.
[[nodiscard]] std::expected<SurnameParticles, StoreError> kept_surname_particles(
    TreeDocument& doc, std::span<const std::int64_t> person_ids);

//! Keeps `particle` for name `name_id` of person `person_id`: an SPFX line
//! under the name's entry in the person's kept details (the entry made, at
//! `occurrence` among the person's names, when there is none; the details
//! made when there are none), unless the entry names a particle already.
//! Kept details that are not a JSON object are left as they are.
[[nodiscard]] std::expected<void, StoreError> keep_surname_particle(TreeDocument& doc, std::int64_t person_id,
                                                                    std::int64_t name_id, std::int64_t occurrence,
                                                                    const std::string& particle);

}  // namespace qvl::store
