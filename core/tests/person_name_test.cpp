// Person names: construction from typed text and the display and GEDCOM
// forms, where empty and absent parts must behave alike.
#include "qvl/core/person_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvl/json/writer.hpp"

namespace qvl::core {
namespace {

// Absent parts are passed as nullopt and empty ones as "", so the tables can test both. The id,
// kind and preferred flag keep their defaults.
PersonName name_of(std::optional<std::string> prefix, std::optional<std::string> given,
                   std::optional<std::string> surname, std::optional<std::string> suffix,
                   std::optional<std::string> nickname) {
  PersonName name;
  name.prefix = std::move(prefix);
  name.given = std::move(given);
  name.surname = std::move(surname);
  name.suffix = std::move(suffix);
  name.nickname = std::move(nickname);
  return name;
}

// A surname of blanks only becomes absent, not an empty string. The new name has no id and starts
// as the preferred primary name.
TEST(NewPersonName, TrimsAndLeavesEmptyPartsOut) {
  const PersonName name = new_person_name("  Anna ", " \t");
  EXPECT_EQ(name.given, "Anna");
  EXPECT_FALSE(name.surname.has_value());
  EXPECT_FALSE(name.id.has_value());
  EXPECT_EQ(name.kind, NameKind::Primary);
  EXPECT_TRUE(name.preferred);
  EXPECT_FALSE(name.prefix || name.suffix || name.nickname);
}

TEST(SplitTypedName, TakesTheSlashedSurnameOrTheLastWordWithItsParticles) {
  struct Case {
    std::string typed;
    std::string given;
    std::string surname;
    std::string suffix;
  };
  // Without slashes the last word is the surname, and lower-case particles directly before it join
  // it: from "Tour" the split reaches back over "la" and "de". If that uses up the words, the
  // given name is empty. With slashes, the text between them is the surname, the text after them
  // the suffix, and a missing second slash lets the surname run to the end.
  const std::vector<Case> cases = {
      {"Anna Lund", "Anna", "Lund", ""},
      {"  Anna  Maria   Lund ", "Anna Maria", "Lund", ""},
      {"Anna", "Anna", "", ""},
      {"", "", "", ""},
      {"Marie Thérèse de la Tour", "Marie Thérèse", "de la Tour", ""},
      {"Ludwig van Beethoven", "Ludwig", "van Beethoven", ""},
      {"Johann von der Heide", "Johann", "von der Heide", ""},
      {"de la Tour", "", "de la Tour", ""},
      // A capitalised word is a given name, and a particle ends no surname.
      {"Vincent Van Gogh", "Vincent Van", "Gogh", ""},
      {"Anna de", "Anna", "de", ""},
      // The GEDCOM form says where the surname is.
      {"Jean /de la Fontaine/", "Jean", "de la Fontaine", ""},
      {"Jean  Baptiste /Fontaine/  Jr", "Jean Baptiste", "Fontaine", "Jr"},
      {"/Lund/", "", "Lund", ""},
      {"Anna //", "Anna", "", ""},
      {"Anna /Lund", "Anna", "Lund", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedName name = split_typed_name(c.typed);
    EXPECT_EQ(name.given, c.given);
    EXPECT_EQ(name.surname, c.surname);
    EXPECT_EQ(name.suffix, c.suffix);
  }
}

TEST(PersonNameDisplay, JoinsPartsOrFallsBackToNickname) {
  const std::nullopt_t none = std::nullopt;
  // The nickname shows only when the other four parts are absent or empty; a suffix alone is
  // enough to keep it out. Parts are joined as they are, so the blank in " Anna" stays.
  const struct {
    PersonName name;
    std::string_view expected;
  } cases[] = {
      {name_of("Dr.", none, "Lund", none, none), "Dr. Lund"},
      {name_of("Dr.", "Anna", "Lund", "Jr", "Bud"), "Dr. Anna Lund Jr"},
      {name_of(none, none, none, none, "Bud"), "Bud"},
      {name_of(none, none, none, "Jr", "Bud"), "Jr"},
      {name_of("", "", "", "", "Bud"), "Bud"},
      {name_of(none, none, none, none, ""), ""},
      {name_of(none, " Anna", "", "", none), " Anna"},
      {name_of(none, none, none, none, none), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(person_name_display(c.name), c.expected);
    // A name is blank exactly when its display text is empty, so a nickname alone makes it
    // non-blank. The same table checks that the two functions agree.
    EXPECT_EQ(person_name_is_blank(c.name), c.expected.empty());
  }
}

TEST(GedcomNameValue, SlashesTheSurnameAndTrimsTheWhole) {
  const std::nullopt_t none = std::nullopt;
  // Prefix and nickname never enter this value, so a name with nothing else gives an empty text.
  // Unlike the display form, the result is trimmed: "  Anna" loses its leading blanks.
  const struct {
    PersonName name;
    std::string_view expected;
  } cases[] = {
      {name_of(none, "John", "Smith", "Jr", none), "John /Smith/ Jr"},
      {name_of(none, none, "Smith", none, none), "/Smith/"},
      {name_of(none, "John", none, none, none), "John"},
      {name_of(none, "  Anna", "Lund", none, none), "Anna /Lund/"},
      {name_of("Dr.", "", "", "", "Bud"), ""},
      // A suffix keeps the empty surname before it, or a reader takes the
      // suffix for given names.
      {name_of(none, none, none, "Jr", none), "// Jr"},
      {name_of(none, "Cassandra", "", "of Troy", none), "Cassandra // of Troy"},
      {name_of(none, none, none, none, none), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gedcom_name_value(c.name), c.expected);
}

TEST(SurnamePrefix, CountsOnlyWhileTheSurnameStartsWithIt) {
  const std::nullopt_t none = std::nullopt;
  // The applied column is the particle when the surname begins with it and more text follows,
  // otherwise nothing. The proper column is the surname without the applied particle and the
  // blanks after it, or the whole surname when none applies. "van der  Berg" gives "Berg" despite
  // two blanks, and "d'" needs no blank at all.
  const struct {
    std::optional<std::string> surname, particle;
    std::optional<std::string_view> applied;
    std::string_view proper;
  } cases[] = {
      {"de Medici", "de", "de", "Medici"},
      {"van der  Berg", "van der", "van der", "Berg"},
      {"d'Artagnan", "d'", "d'", "Artagnan"},
      {"Medici", "de", none, "Medici"},  // edited away from its particle
      {"de", "de", none, "de"},          // nothing after the particle
      {"van Gogh", none, none, "van Gogh"},
      {"de Medici", "", none, "de Medici"},
      {none, "de", none, ""},
  };
  for (const auto& c : cases) {
    // Both functions take plain texts, so an absent surname or particle is passed as an empty one
    // and behaves the same.
    const std::string surname = c.surname.value_or(""), particle = c.particle.value_or("");
    EXPECT_EQ(applied_surname_prefix(surname, particle), c.applied) << c.surname.value_or("-");
    EXPECT_EQ(surname_proper(surname, particle), c.proper) << c.surname.value_or("-");
  }
}

// An unsaved name has no id member at all, while other absent parts are written as null so that
// readers find a fixed set of members.
TEST(PersonNameJson, LeavesOutOnlyAnAbsentId) {
  PersonName name = new_person_name("Anna", "");
  json::Writer unsaved;
  unsaved.value(name);
  EXPECT_EQ(unsaved.text(),
            R"({"kind":"primary","given":"Anna","surname":null,"prefix":null,"suffix":null,"nickname":null,)"
            R"("preferred":true})");

  name.id = 42;
  name.kind = NameKind::Alternate;
  // An empty nickname is present, so it is written as "" and not as null.
  name.nickname = "";
  name.preferred = false;
  json::Writer saved;
  saved.value(name);
  EXPECT_EQ(saved.text(), R"({"id":42,"kind":"alternate","given":"Anna","surname":null,"prefix":null,"suffix":null,)"
                          R"("nickname":"","preferred":false})");
}

}  // namespace
}  // namespace qvl::core
