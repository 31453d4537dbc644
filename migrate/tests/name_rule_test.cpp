// The name rule end to end: a NAME line and its pieces as read, the name as
// shown and sorted, the lines written back in both versions (from the read
// document and from the tree), and the written lines read again giving the
// same name. Surname particles, surname-first names, empty surnames,
// slashes and commas are the cases where names used to change on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "qvl/core/person_name.hpp"
#include "qvl/core/phonetic.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/gedcom/writer.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/surname_particles.hpp"

#include "import_fixture.hpp"
#include "tree_fixture.hpp"

namespace qvl::migrate {
namespace {

using testing::import_text;
using testing::memory_tree;

// The parts of a name; nullptr is an absent part.
struct Members {
  const char* given = nullptr;
  const char* surname = nullptr;
  const char* surname_prefix = nullptr;
  const char* prefix = nullptr;
  const char* suffix = nullptr;
  const char* nickname = nullptr;
};

std::optional<std::string> part(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

core::PersonName name_of(const Members& m) {
  core::PersonName name;
  name.given = part(m.given);
  name.surname = part(m.surname);
  name.prefix = part(m.prefix);
  name.suffix = part(m.suffix);
  name.nickname = part(m.nickname);
  name.preferred = true;
  return name;
}

// The particle an SPFX line named, as the read person keeps it: that line
// among the lines kept under its first NAME line.
std::optional<std::string> kept_particle(const gedcom::GIndividual& person) {
  for (const gedcom::NestedUnknown& entry : person.extras.nested_unknown)
    if (entry.tag == "NAME" && entry.occurrence == 0)
      for (const gedcom::Node& line : entry.children)
        if (line.tag == "SPFX") return line.value;
  return std::nullopt;
}

// The particle the tree keeps for a name of person `id`.
std::optional<std::string> stored_particle(store::TreeDocument& doc, std::int64_t id) {
  auto particles = store::kept_surname_particles(doc, std::span<const std::int64_t>(&id, 1));
  EXPECT_TRUE(particles.has_value());
  if (!particles || particles->empty()) return std::nullopt;
  return particles->begin()->second;
}

// A name's parts alone, without its row id.
core::PersonName parts_only(core::PersonName name) {
  name.id.reset();
  return name;
}

struct NameCase {
  const char* what;
  const char* lines;                // the NAME block of a file; nullptr for a name typed in the program
  Members members;                  // as read (or as typed)
  const char* display;              // person_name_display
  const char* sort_key;             // what the family-name order sorts the person by
  const char* written;              // the NAME block written back, lines joined by "|", the same in 5.5.1 and 7.0
  const char* written70 = nullptr;  // where 7.0 writes another NAME block: its names hold one pair of slashes
};

const NameCase cases[] = {
    {"surname prefix",
     "1 NAME Maria /de MEDICIS/\n2 GIVN Maria\n2 SPFX de\n2 SURN MEDICIS\n",
     {.given = "Maria", .surname = "de MEDICIS", .surname_prefix = "de"},
     "Maria de MEDICIS",
     "MEDICIS",
     "1 NAME Maria /de MEDICIS/|2 GIVN Maria|2 SURN MEDICIS|2 SPFX de"},
    {"surname prefix of two words, no GIVN",
     "1 NAME Jan /van der Berg/\n2 SPFX van der\n2 SURN Berg\n",
     {.given = "Jan", .surname = "van der Berg", .surname_prefix = "van der"},
     "Jan van der Berg",
     "Berg",
     "1 NAME Jan /van der Berg/|2 GIVN Jan|2 SURN Berg|2 SPFX van der"},
    {"elided surname prefix",
     "1 NAME Charles /d'Artagnan/\n2 GIVN Charles\n2 SPFX d'\n2 SURN Artagnan\n",
     {.given = "Charles", .surname = "d'Artagnan", .surname_prefix = "d'"},
     "Charles d'Artagnan",
     "Artagnan",
     "1 NAME Charles /d'Artagnan/|2 GIVN Charles|2 SURN Artagnan|2 SPFX d'"},
    {"every piece, title and nickname in the line",
     "1 NAME Lt. Cmndr. Joseph \"John\" /de Allen/ jr.\n2 NPFX Lt. Cmndr.\n2 GIVN Joseph\n2 NICK John\n"
     "2 SPFX de\n2 SURN Allen\n2 NSFX jr.\n",
     {.given = "Joseph",
      .surname = "de Allen",
      .surname_prefix = "de",
      .prefix = "Lt. Cmndr.",
      .suffix = "jr.",
      .nickname = "John"},
     "Lt. Cmndr. Joseph de Allen jr.",
     "Allen",
     "1 NAME Lt. Cmndr. Joseph \"John\" /de Allen/ jr.|2 GIVN Joseph|2 SURN Allen|2 NSFX jr.|2 SPFX de|"
     "2 NPFX Lt. Cmndr.|2 NICK John"},
    {"surname first",
     "1 NAME /Liu/ Qin\n2 GIVN Qin\n2 SURN Liu\n",
     {.given = "Qin", .surname = "Liu"},
     "Qin Liu",
     "Liu",
     "1 NAME /Liu/ Qin|2 GIVN Qin|2 SURN Liu"},
    {"empty surname between given name and suffix",
     "1 NAME Cassandra // of Troy\n",
     {.given = "Cassandra", .suffix = "of Troy"},
     "Cassandra of Troy",
     "Cassandra of Troy",
     "1 NAME Cassandra // of Troy|2 GIVN Cassandra|2 NSFX of Troy"},
    {"given name with a slash, named by GIVN",
     "1 NAME Jean/Jacques /Rousseau/\n2 GIVN Jean/Jacques\n2 SURN Rousseau\n",
     {.given = "Jean/Jacques", .surname = "Rousseau"},
     "Jean/Jacques Rousseau",
     "Rousseau",
     "1 NAME Jean/Jacques /Rousseau/|2 GIVN Jean/Jacques|2 SURN Rousseau",
     "1 NAME Jean Jacques /Rousseau/|2 GIVN Jean/Jacques|2 SURN Rousseau"},
    {"a line that cannot be split",
     "1 NAME Jules/Jim /Verne/\n",
     {.given = "Jules", .surname = "Jim ", .suffix = "Verne/"},
     "Jules Jim  Verne/",
     "Jim ",
     "1 NAME Jules/Jim /Verne/|2 GIVN Jules|2 SURN Jim |2 NSFX Verne/",
     "1 NAME Jules/Jim /Verne|2 GIVN Jules|2 SURN Jim |2 NSFX Verne/"},
    {"commas of the given names",
     "1 NAME Thibaut I, comte de Blois\n2 GIVN Thibaut I, comte de Blois\n",
     {.given = "Thibaut I, comte de Blois"},
     "Thibaut I, comte de Blois",
     "Thibaut I, comte de Blois",
     "1 NAME Thibaut I, comte de Blois|2 GIVN Thibaut I, comte de Blois"},
    {"given names only", "1 NAME John\n", {.given = "John"}, "John", "John", "1 NAME John|2 GIVN John"},
    {"surname only", "1 NAME /Smith/\n", {.surname = "Smith"}, "Smith", "Smith", "1 NAME /Smith/|2 SURN Smith"},
    {"suffix",
     "1 NAME John /Doe/ Jr.\n",
     {.given = "John", .surname = "Doe", .suffix = "Jr."},
     "John Doe Jr.",
     "Doe",
     "1 NAME John /Doe/ Jr.|2 GIVN John|2 SURN Doe|2 NSFX Jr."},
    {"nickname",
     "1 NAME Robert /Jones/\n2 NICK Bob\n",
     {.given = "Robert", .surname = "Jones", .nickname = "Bob"},
     "Robert Jones",
     "Jones",
     "1 NAME Robert /Jones/|2 GIVN Robert|2 SURN Jones|2 NICK Bob"},
    {"empty slashes at the end", "1 NAME Anna //\n", {.given = "Anna"}, "Anna", "Anna", "1 NAME Anna //|2 GIVN Anna"},
    {"title in the line, named by NPFX",
     "1 NAME Dr. Eva /Holm/\n2 NPFX Dr.\n",
     {.given = "Eva", .surname = "Holm", .prefix = "Dr."},
     "Dr. Eva Holm",
     "Holm",
     "1 NAME Dr. Eva /Holm/|2 GIVN Eva|2 SURN Holm|2 NPFX Dr."},
    {"title typed in the program",
     nullptr,
     {.given = "Anna", .surname = "Lund", .prefix = "Dr."},
     "Dr. Anna Lund",
     "Lund",
     "1 NAME Anna /Lund/|2 GIVN Anna|2 SURN Lund|2 NPFX Dr."},
    {"surname with a particle typed in the program",
     nullptr,
     {.given = "Vincent", .surname = "van Gogh"},
     "Vincent van Gogh",
     "van Gogh",
     "1 NAME Vincent /van Gogh/|2 GIVN Vincent|2 SURN van Gogh"},
};

const char* written_by(const NameCase& c, bool gedcom7) { return gedcom7 && c.written70 ? c.written70 : c.written; }

std::string record_of(const NameCase& c, std::size_t index) {
  return "0 @I" + std::to_string(index) + "@ INDI\n" + c.lines;
}

std::string file_of(const std::string& records) { return "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n" + records + "0 TRLR\n"; }

gedcom::GedcomDocument read_text(const std::string& text) {
  auto parsed = gedcom::parse_gedcom_nodes(text);
  EXPECT_TRUE(parsed.has_value());
  return parsed ? gedcom::read_gedcom_document(*parsed) : gedcom::GedcomDocument{};
}

// The NAME line and its piece lines of the file's only person.
std::string name_block(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  bool person = false, inside = false;
  while (std::getline(in, line)) {
    if (line.starts_with("0 ")) {
      person = line.ends_with(" INDI");
      inside = false;
    } else if (line.starts_with("1 NAME")) {
      inside = person;
    } else if (!line.starts_with("2 ")) {
      inside = false;
      continue;
    } else if (std::string_view tag = std::string_view(line).substr(2, 4);
               tag != "GIVN" && tag != "SURN" && tag != "SPFX" && tag != "NSFX" && tag != "NPFX" && tag != "NICK") {
      continue;
    }
    if (!inside) continue;
    if (!out.empty()) out += '|';
    out += line;
  }
  return out;
}

ExportOptions version(bool gedcom7) {
  ExportOptions options;
  options.gedcom7 = gedcom7;
  return options;
}

// The only person's first name as the tree holds it.
core::PersonName stored_name(store::TreeDocument& doc) {
  auto ids = store::person_ids_in_order(doc);
  EXPECT_TRUE(ids && ids->size() == 1);
  if (!ids || ids->empty()) return {};
  auto detail = store::load_person_detail(doc, ids->front(), false);
  EXPECT_TRUE(detail && !detail->names.empty());
  return detail && !detail->names.empty() ? parts_only(detail->names.front()) : core::PersonName{};
}

// A tree holding the case's person: imported from its lines, or typed.
store::TreeDocument tree_of(const NameCase& c) {
  store::TreeDocument doc = memory_tree();
  if (c.lines) {
    auto imported = import_text(doc, file_of(record_of(c, 1)));
    EXPECT_TRUE(imported.has_value()) << (imported ? "" : imported.error());
  } else {
    store::PersonInput input;
    input.names = {name_of(c.members)};
    auto id = store::insert_person(doc, input);
    EXPECT_TRUE(id && store::refresh_person_summary(doc, *id).has_value());
  }
  return doc;
}

TEST(NameRule, ReadShownSortedWrittenAndReadAgain) {
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const core::PersonName expected = name_of(c.members);
    EXPECT_EQ(core::person_name_display(expected), c.display);
    const std::string surname = expected.surname.value_or("");
    const std::string_view proper =
        core::surname_proper(surname, c.members.surname_prefix ? c.members.surname_prefix : "");
    EXPECT_EQ(proper.empty() ? std::string_view(c.display) : proper, c.sort_key);

    if (c.lines) {
      gedcom::GedcomDocument read = read_text(file_of(record_of(c, 1)));
      ASSERT_EQ(read.individuals.size(), 1u);
      ASSERT_EQ(read.individuals[0].names.size(), 1u);
      EXPECT_EQ(read.individuals[0].names[0], expected);
      EXPECT_EQ(kept_particle(read.individuals[0]), part(c.members.surname_prefix));
      // Written straight from the document read, as a file passes through.
      for (bool gedcom7 : {true, false}) {
        const std::string text = gedcom::write_gedcom(read, {"Quorvel", "0.5.0", {}, gedcom7}).text;
        EXPECT_EQ(name_block(text), written_by(c, gedcom7)) << (gedcom7 ? "7.0" : "5.5.1");
      }
    }

    store::TreeDocument first = tree_of(c);
    EXPECT_EQ(stored_name(first), expected);
    auto listed = store::list_person_summaries(first, "", 10, 0, true, std::nullopt);
    ASSERT_TRUE(listed && listed->size() == 1);
    EXPECT_EQ(listed->front().display_name, c.display);
    const std::int64_t id = listed->front().id;
    EXPECT_EQ(stored_particle(first, id), part(c.members.surname_prefix));
    // Duplicates are found by the sound of the same key.
    EXPECT_EQ(testing::text_of(first, "SELECT soundex FROM person"),
              core::soundex_key(c.members.surname ? c.sort_key : ""));

    for (bool gedcom7 : {true, false}) {
      SCOPED_TRACE(gedcom7 ? "7.0" : "5.5.1");
      auto exported = preview_gedcom_export(first, version(gedcom7));
      ASSERT_TRUE(exported.has_value()) << exported.error();
      EXPECT_EQ(name_block(exported->text), written_by(c, gedcom7));
      // Read again, the written lines give the same name, which goes out
      // the same way once more.
      gedcom::GedcomDocument again = read_text(exported->text);
      ASSERT_EQ(again.individuals.size(), 1u);
      EXPECT_EQ(again.individuals[0].names, std::vector<core::PersonName>{expected});
      EXPECT_EQ(kept_particle(again.individuals[0]), part(c.members.surname_prefix));
      store::TreeDocument second = memory_tree();
      ASSERT_TRUE(import_text(second, exported->text).has_value());
      EXPECT_EQ(stored_name(second), expected);
      EXPECT_EQ(stored_particle(second, store::person_ids_in_order(second)->front()), part(c.members.surname_prefix));
      auto once_more = preview_gedcom_export(second, version(gedcom7));
      ASSERT_TRUE(once_more.has_value()) << once_more.error();
      EXPECT_EQ(name_block(once_more->text), written_by(c, gedcom7));
    }
  }
}

// A NAME line is written back as it came only while it says the name: an
// edited name gets a line built afresh.
TEST(NameRule, AnEditedNameIsWrittenAfresh) {
  const struct {
    const char* lines;
    void (*edit)(core::PersonName&);
    const char* written;
  } edits[] = {
      {"1 NAME /Liu/ Qin\n2 GIVN Qin\n2 SURN Liu\n", [](core::PersonName& n) { std::swap(n.given, n.surname); },
       "1 NAME Liu /Qin/|2 GIVN Liu|2 SURN Qin"},
      {"1 NAME Anna //\n", [](core::PersonName& n) { n.given = "Anna Maria"; }, "1 NAME Anna Maria|2 GIVN Anna Maria"},
      {"1 NAME Dr. Eva /Holm/\n2 NPFX Dr.\n", [](core::PersonName& n) { n.prefix.reset(); },
       "1 NAME Eva /Holm/|2 GIVN Eva|2 SURN Holm"},
      {"1 NAME Maria /de MEDICIS/\n2 SPFX de\n2 SURN MEDICIS\n", [](core::PersonName& n) { n.surname = "Medici"; },
       "1 NAME Maria /Medici/|2 GIVN Maria|2 SURN Medici"},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.lines);
    store::TreeDocument doc = memory_tree();
    ASSERT_TRUE(import_text(doc, file_of(std::string("0 @I1@ INDI\n") + e.lines)).has_value());
    auto ids = store::person_ids_in_order(doc);
    ASSERT_TRUE(ids && ids->size() == 1);
    auto detail = store::load_person_detail(doc, ids->front(), false);
    ASSERT_TRUE(detail.has_value());
    std::vector<core::PersonName> names = detail->names;
    e.edit(names.front());
    ASSERT_TRUE(store::write_person_names(doc, ids->front(), names).has_value());
    for (bool gedcom7 : {true, false}) {
      auto exported = preview_gedcom_export(doc, version(gedcom7));
      ASSERT_TRUE(exported.has_value()) << exported.error();
      EXPECT_EQ(name_block(exported->text), e.written) << (gedcom7 ? "7.0" : "5.5.1");
    }
  }
}

// The family-name order sorts every case by its key, the surname without
// its particle, as the People index lists them.
TEST(NameRule, FamilyOrderSortsUnderTheSurnameProper) {
  store::TreeDocument doc = memory_tree();
  std::string records;
  std::size_t index = 0;
  for (const NameCase& c : cases)
    if (c.lines) records += record_of(c, ++index);
  ASSERT_TRUE(import_text(doc, file_of(records)).has_value());
  for (const NameCase& c : cases) {
    if (c.lines) continue;
    store::PersonInput input;
    input.names = {name_of(c.members)};
    auto id = store::insert_person(doc, input);
    ASSERT_TRUE(id && store::refresh_person_summary(doc, *id).has_value());
  }
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
  };
  std::vector<const NameCase*> expected;
  for (const NameCase& c : cases) expected.push_back(&c);
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const NameCase* a, const NameCase* b) { return lower(a->sort_key) < lower(b->sort_key); });
  auto listed = store::list_person_summaries(doc, "", 100, 0, true, std::nullopt);
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ((*listed)[k].display_name, expected[k]->display) << k;
}

}  // namespace
}  // namespace qvl::migrate
