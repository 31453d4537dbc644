// Kept surname particles: a particle belongs to the name its line is kept
// under, of the person whose details keep it; details that are no such
// object name none and fail nothing.
#include "qvl/store/people/surname_particles.hpp"

#include <gtest/gtest.h>

#include <string>

#include "history/workspace_fixture.hpp"
#include "people/particle_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::error_of;

class KeptSurnameParticles : public test_support::WorkspaceTree {
 protected:
  // 1 Eva with names 10 and 11, 2 Karl with name 20.
  void SetUp() override {
    exec(
        "INSERT INTO person(id, guid, sex) VALUES (1, 'g1', 'F'), (2, 'g2', 'M');"
        "INSERT INTO person_name(id, person_id, kind, given, surname, preferred) VALUES"
        " (10, 1, 'primary', 'Eva', 'de Berg', 0), (11, 1, 'alternate', 'Eve', 'de Berg', 1),"
        " (20, 2, 'primary', 'Karl', 'de Holm', 1)");
  }

  SurnameParticles particles() {
    const std::int64_t ids[] = {1, 2};
    auto found = kept_surname_particles(doc(), ids);
    EXPECT_TRUE(found.has_value()) << error_of(found);
    return found.value_or(SurnameParticles{});
  }
};

TEST_F(KeptSurnameParticles, AParticleIsThatOfItsOwnNameInItsOwnPersonsDetails) {
  test_support::keep_particle(doc(), 1, 20, "de");  // Karl's name in Eva's details
  test_support::keep_particle(doc(), 2, 10, "de");  // Eva's name in Karl's
  EXPECT_EQ(particles(), SurnameParticles{});
  test_support::keep_particle(doc(), 1, 11, "de");
  EXPECT_EQ(particles(), (SurnameParticles{{11, "de"}}));
  for (const char* details : {"not json", "[1,2]", R"({"nested_unknown":{"a":"b"}})",
                              R"({"nested_unknown":["SPFX",{"tag":"NAME","identity":11,"children":"SPFX"}]})"}) {
    exec("UPDATE setting SET value = '" + std::string(details) + "' WHERE name = 'gedcom-extra:person:1'");
    EXPECT_EQ(particles(), SurnameParticles{}) << details;
  }
}

}  // namespace
}  // namespace qvl::store
