// The built-in fact-type catalogue as program constants, in the order in
// which the seeding code receives it and the lookups search it. Two tags
// (_MILT and MILI) share a name; lookups go by tag, so that is harmless.
#include "qvl/core/fact_types.hpp"

#include "qvl/core/unicode.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace qvl::core {

namespace {

// fact_class_text indexes this array with the numeric value of a FactClass, so each text's
// position is its meaning: value 0 gives "person_event" and value 7 gives "relationship_lds".
// Reordering these texts, or the enumerators without them, changes the text returned for a class
// and the compiler does not notice. The fixed size of 8 rejects a ninth text, but a text left out
// would leave an empty one at the end.
constexpr std::array<std::string_view, 8> fact_class_texts = {
    "person_event", "person_attribute",   "person_contact",         "person_identifier",
    "person_lds",   "relationship_event", "relationship_attribute", "relationship_lds",
};

// A new row needs no other edit while its tag is unique, upper case and at most seven bytes long:
// the row count and the key index below are worked out from this table at compile time. Row order
// does not affect a lookup by tag, but fact_type_table passes it on to its callers. The sentence
// of a person class speaks of [person] and that of a relationship class of [couple], so changing a
// row's class means changing its sentence too.
constexpr BuiltinFactType builtin_fact_types[] = {
    {"BIRT", "Birth", "vital", "[person] was born< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"DEAT", "Death", "vital", "[person] died< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"BURI", "Burial", "funeral", "[person] was buried< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"CREM", "Cremation", "funeral", "[person] was cremated< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"CHR", "Christening", "religious", "[person] was christened< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"CHRA", "Christening (adult)", "religious", "[person] was christened as an adult< on [date]>< in [place]>.",
     FactClass::PersonEvent},
    {"BAPM", "Baptism", "religious", "[person] was baptized< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"ADOP", "Adoption", "family", "[person] was adopted< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"BARM", "Bar Mitzvah", "religious", "[person] had a bar mitzvah< on [date]>< in [place]>.",
     FactClass::PersonEvent},
    {"BASM", "Bat Mitzvah", "religious", "[person] had a bat mitzvah< on [date]>< in [place]>.",
     FactClass::PersonEvent},
    {"BLES", "Blessing", "religious", "[person] was blessed< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"CONF", "Confirmation", "religious", "[person] was confirmed< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"FCOM", "First Communion", "religious", "[person] received first communion< on [date]>< in [place]>.",
     FactClass::PersonEvent},
    {"GRAD", "Graduation", "education", "[person] graduated< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"EDUC", "Education", "education", "[person] pursued education< [value]>< on [date]>< in [place]>.",
     FactClass::PersonAttribute},
    {"OCCU", "Occupation", "work", "[person] worked as [value]< on [date]>< in [place]>.", FactClass::PersonAttribute},
    {"RESI", "Residence", "place", "[person] resided< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"IMMI", "Immigration", "migration", "[person] immigrated< on [date]>< to [place]>.", FactClass::PersonEvent},
    {"EMIG", "Emigration", "migration", "[person] emigrated< on [date]>< from [place]>.", FactClass::PersonEvent},
    {"NATU", "Naturalization", "migration", "[person] was naturalized< on [date]>< in [place]>.",
     FactClass::PersonEvent},
    {"CENS", "Census", "records", "[person] appeared in a census< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"_MILT", "Military Service", "military", "[person] served in the military< on [date]>< in [place]>.",
     FactClass::PersonEvent},
    {"MILI", "Military Service", "military", "[person] served in the military< on [date]>< in [place]>.",
     FactClass::PersonEvent},
    {"WILL", "Will", "legal", "[person] signed a will< on [date]>.", FactClass::PersonEvent},
    {"PROB", "Probate", "legal", "[person]'s estate was probated< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"RETI", "Retirement", "work", "[person] retired< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"_FUN", "Funeral", "funeral", "[person]'s funeral was held< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"ARVL", "Arrival", "migration", "[person] arrived< on [date]>< in [place]>.", FactClass::PersonEvent},
    {"DPRT", "Departure", "migration", "[person] departed< on [date]>< from [place]>.", FactClass::PersonEvent},
    {"DSCR", "Physical Description", "physical", "[person] was described as [value].", FactClass::PersonAttribute},
    {"_HEIG", "Height", "physical", "[person]'s height was [value].", FactClass::PersonAttribute},
    {"_WEIG", "Weight", "physical", "[person]'s weight was [value].", FactClass::PersonAttribute},
    {"_DCAUSE", "Cause of Death", "vital", "[person] died of [value].", FactClass::PersonAttribute},
    {"_MDCL", "Medical Condition", "health", "[person] experienced [value].", FactClass::PersonAttribute},
    {"_DNA", "DNA Markers", "genetics", "[person] had DNA markers [value].", FactClass::PersonAttribute},
    {"NATI", "Nationality", "cultural", "[person] was of [value] nationality.", FactClass::PersonAttribute},
    {"RELI", "Religion", "religious", "[person] practiced [value].", FactClass::PersonAttribute},
    {"CAST", "Caste", "cultural", "[person] belonged to the [value] caste.", FactClass::PersonAttribute},
    {"SSN", "Social Security Number", "identifier", "[person] had social security number [value].",
     FactClass::PersonIdentifier},
    {"AFN", "Ancestral File Number", "identifier", "[person] had ancestral file number [value].",
     FactClass::PersonIdentifier},
    {"FSID", "FamilySearch ID", "identifier", "[person] had FamilySearch ID [value].", FactClass::PersonIdentifier},
    {"REFN", "Person ID", "identifier", "[person] had reference number [value].", FactClass::PersonIdentifier},
    {"_EMPLOY", "Employment", "work", "[person] was employed< on [date]>< at [place]>.", FactClass::PersonAttribute},
    {"ADDR", "Address", "contact", "[person] lived at [value].", FactClass::PersonContact},
    {"EMAIL", "Email", "contact", "[person] could be reached at [value].", FactClass::PersonContact},
    {"PHON", "Phone Number", "contact", "[person] could be reached at [value].", FactClass::PersonContact},
    {"_WEB", "Web Address", "contact", "[person] was associated with the web address [value].",
     FactClass::PersonContact},
    {"BAPL", "Baptism (LDS)", "lds", "[person] was baptized in the LDS church< on [date]>< in [place]>.",
     FactClass::PersonLds},
    {"CONL", "Confirmation (LDS)", "lds", "[person] was confirmed in the LDS church< on [date]>< in [place]>.",
     FactClass::PersonLds},
    {"ENDL", "Endowment (LDS)", "lds", "[person] received an LDS endowment< on [date]>< in [place]>.",
     FactClass::PersonLds},
    {"SLGC", "Sealed to Parents (LDS)", "lds", "[person] was sealed to parents< on [date]>< in [place]>.",
     FactClass::PersonLds},
    {"_INIT", "Initiatory (LDS)", "lds", "[person] received the LDS initiatory ordinance< on [date]>< in [place]>.",
     FactClass::PersonLds},
    {"_MISN", "Mission (LDS)", "lds", "[person] served an LDS mission< on [date]>< in [place]>.", FactClass::PersonLds},
    {"MARR", "Marriage", "vital", "[couple] were married< on [date]>< in [place]>.", FactClass::RelationshipEvent},
    {"ENGA", "Engagement", "family", "[couple] became engaged< on [date]>< in [place]>.", FactClass::RelationshipEvent},
    {"DIV", "Divorce", "vital", "[couple] were divorced< on [date]>< in [place]>.", FactClass::RelationshipEvent},
    {"DIVF", "Divorce Filed", "legal", "[couple] filed for divorce< on [date]>< in [place]>.",
     FactClass::RelationshipEvent},
    {"ANUL", "Annulment", "legal", "[couple]'s marriage was annulled< on [date]>< in [place]>.",
     FactClass::RelationshipEvent},
    {"MARB", "Marriage Bann", "religious", "Marriage banns were published for [couple]< on [date]>< in [place]>.",
     FactClass::RelationshipEvent},
    {"MARC", "Marriage Contract", "legal", "[couple] signed a marriage contract< on [date]>.",
     FactClass::RelationshipEvent},
    {"MARL", "Marriage License", "legal", "[couple] obtained a marriage license< on [date]>< in [place]>.",
     FactClass::RelationshipEvent},
    {"MARS", "Marriage Settlement", "legal", "[couple] arranged a marriage settlement< on [date]>.",
     FactClass::RelationshipEvent},
    {"_SEPR", "Separation", "family", "[couple] separated< on [date]>< in [place]>.", FactClass::RelationshipEvent},
    {"REFNU", "Relationship ID", "identifier", "[couple] had reference number [value].",
     FactClass::RelationshipAttribute},
    {"SLGS", "Sealed to Spouse (LDS)", "lds", "[couple] were sealed< on [date]>< in [place]>.",
     FactClass::RelationshipLds},
};

// Taken from the table itself, so the key index always has exactly one slot for each row.
constexpr std::size_t builtin_count = std::size(builtin_fact_types);
// Seven is also the most that folded_tag_key can hold: a 64-bit key has eight bytes, one for the
// length and seven for the tag. The limit cannot be raised without a wider key.
constexpr std::size_t longest_builtin_tag = 7;  // "_DCAUSE", "_EMPLOY"

// Checked while compiling, because find_builtin_fact_type turns away longer tags before it
// searches: a row with an eight-byte tag would sit in the table and never be found.
static_assert(std::ranges::all_of(builtin_fact_types, [](const BuiltinFactType& row) {
  return row.tag.size() <= longest_builtin_tag &&
         std::ranges::none_of(row.tag, [](char c) { return c >= 'a' && c <= 'z'; });
}));

// A tag of at most seven bytes, ASCII letters folded to upper case, as one
// number: its length above its bytes, so two tags have equal keys only when
// they are equal once folded. Readers ask once or twice per fact line;
// comparing numbers beats comparing texts.
constexpr std::uint64_t folded_tag_key(std::string_view tag) {
  // The length goes in first and each byte then pushes it up by eight bits. "DIV" starts as 3 and
  // becomes 0x0344, 0x034449 and finally 0x03444956; "div" gives the same number.
  std::uint64_t key = tag.size();
  for (char c : tag) {
    // Only a to z are changed. Digits, the underscore and bytes above 127 pass through as they
    // are, and no locale is consulted, so the result is the same at compile time and at run time.
    const char folded = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    // The cast to unsigned char matters where char is signed: a byte such as 0xC3 would otherwise
    // widen to a negative number and set all the higher bits, wiping out the length and the bytes
    // already packed. With an eighth byte the length would be shifted out of the top, and a tag
    // made of the byte 7 followed by "_DCAUSE" would get the same key as "_DCAUSE".
    key = key << 8 | static_cast<unsigned char>(folded);
  }
  return key;
}

// One entry of the search index: a folded tag and the position of its row in builtin_fact_types.
// The rows themselves stay in catalogue order and only these small entries are sorted.
struct KeyedRow {
  std::uint64_t key;
  // One byte reaches positions 0 to 255. A catalogue of more than 256 rows would need a wider type
  // here and in the cast that fills it, since that explicit cast would wrap silently.
  std::uint8_t row;
};

// The rows ordered by key for a binary search. Every catalogue tag is upper
// case and unique, so searching with the folded tag finds the row a scan
// with case folding would find.
constexpr std::array<KeyedRow, builtin_count> rows_by_key = [] {
  std::array<KeyedRow, builtin_count> rows{};
  for (std::size_t i = 0; i < builtin_count; ++i)
    rows[i] = {folded_tag_key(builtin_fact_types[i].tag), static_cast<std::uint8_t>(i)};
  // Since the length is the top part of a key, shorter tags come first and equal lengths follow
  // byte order: AFN, CHR, DIV and SSN stand ahead of all the four-byte tags. The sort is not
  // stable, which makes no difference while no two keys are equal.
  std::ranges::sort(rows, {}, &KeyedRow::key);
  return rows;
}();

// In an ascending list a neighbour that is greater or equal can only be equal, so this stops the
// build when two rows share a tag. Without it the binary search would find just one of them, and
// which one would depend on the sort.
static_assert(std::ranges::adjacent_find(rows_by_key, std::ranges::greater_equal{}, &KeyedRow::key) ==
              rows_by_key.end());

// Fact tags outside the catalogue that files of other programs carry, by
// the names GEDCOM and those programs give them: a fact list shows these
// rather than the bare tag. Only names, never types of the tree.
constexpr std::pair<std::string_view, std::string_view> other_fact_names[] = {
    {"ALIA", "Also Known As"},
    {"EVEN", "Event"},
    {"FACT", "Fact"},
    {"IDNO", "Identification Number"},
    {"INIL", "Initiatory (LDS)"},
    {"NCHI", "Number of Children"},
    {"NMR", "Number of Marriages"},
    {"ORDN", "Ordination"},
    {"PROP", "Property"},
    {"TITL", "Title"},
    {"_CIRC", "Circumcision"},
    {"_DEG", "Degree"},
    {"_DEST", "Destination"},
    {"_ELEC", "Elected"},
    {"_EXCM", "Excommunication"},
    {"_MILTID", "Military Serial Number"},
    {"_NAMS", "Namesake"},
    {"_ORDI", "Ordinance"},
    {"_ORIG", "Origin"},
    {"_SETT", "Settled"},
    {"_SOSADABOVILLE", "Sosa-d'Aboville Number"},
};

}  // namespace

// Returns null for a tag outside the catalogue. A pointer that is not null refers to the constant
// table, so it stays valid for the whole run and must not be freed.
const BuiltinFactType* find_builtin_fact_type(std::string_view tag) {
  // This has to come before the key is built, because keys are distinct only up to seven bytes.
  if (tag.size() > longest_builtin_tag) return nullptr;
  const std::uint64_t key = folded_tag_key(tag);
  // Gives the first entry whose key is not below the one sought, which may belong to another tag
  // or be the end of the index.
  const auto* at = std::ranges::lower_bound(rows_by_key, key, {}, &KeyedRow::key);
  // The end is tested first, as it must not be read: "_ZZZZZZ" sorts after the last entry,
  // "_EMPLOY", and lands there. An empty tag has key 0 and lands on the first entry, AFN, where
  // the differing key makes it a miss.
  if (at == rows_by_key.end() || at->key != key) return nullptr;
  return &builtin_fact_types[at->row];
}

// The value must be one of the eight that have a text: the index is not checked, and a number cast
// to FactClass from outside that range would read past the array.
std::string_view fact_class_text(FactClass fact_class) {
  return fact_class_texts[static_cast<std::size_t>(fact_class)];
}

// Each call builds a new vector in catalogue order, so a caller may sort or change its copy
// without affecting the lookups.
std::vector<BuiltinFactType> fact_type_table() {
  return {std::begin(builtin_fact_types), std::end(builtin_fact_types)};
}

// Tries the catalogue, then the additional names, then falls back on the tag itself, so an unknown
// tag still yields something to show. "birt" gives "Birth", while "_XYZ" comes back unchanged, in
// the case it was given.
std::string fact_type_name(std::string_view tag) {
  if (const BuiltinFactType* row = find_builtin_fact_type(tag)) return std::string(row->name);
  // A plain scan, reached only when the catalogue has no such tag; an entry here that repeated a
  // catalogue tag would never be used. It also serves tags too long for a key, such as
  // "_SOSADABOVILLE".
  for (const auto& [other, name] : other_fact_names)
    if (ascii_iequals(other, tag)) return std::string(name);
  return std::string(tag);
}

// A tag outside the catalogue counts as a person attribute, even one that fact_type_name can name,
// such as "TITL". The answer alone does not tell an unknown tag from a real attribute such as
// "OCCU"; a caller that needs to know must ask find_builtin_fact_type.
FactClass fact_class_for_tag(std::string_view tag) {
  const BuiltinFactType* row = find_builtin_fact_type(tag);
  return row != nullptr ? row->fact_class : FactClass::PersonAttribute;
}

}  // namespace qvl::core
