// Record readers from parsed values and from text: forms, presences, error
// order, enumerations and records tagged by "kind".
#include "qvl/json/record.hpp"

#include "qvl/json/reader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace rec {

// Pins how JSON is read into typed C++ records, enumerations, variants and pairs. Sample types are
// paired with Describe specialisations that give the readers their JSON names, presences and
// variants. Tables of text and expected error then go down two paths: from_parsed parses
// everything first and reads from the value, so its errors carry no position, while read_text
// meets members in written order and adds line and column. A specialisation must stand before the
// first use that instantiates Describe for its type, which is why type, description and tests
// follow in that order.
struct Triple {
  std::int64_t a = 0;
  std::int32_t year = 0;
  bool flag = false;
};

// The optional timestamp lets the tests tell three inputs apart: absent, null and a number.
struct Entry {
  std::string path;
  std::string name;
  std::optional<std::uint64_t> opened_at;
};

enum class Sex { Unknown, Male, Female, Other };

// The trailing underscore is there because private is a C++ keyword; the description maps the
// member to the JSON name "private".
struct Person {
  std::vector<Entry> names;
  Sex sex = Sex::Unknown;
  bool private_ = false;
};

// One member for each width under test. All are described as defaulted, so a case can give a
// single member and leave out the rest.
struct Widths {
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  double f64 = 0;
};

enum class Group { Couple, ParentChild };

struct Couple {
  std::int64_t first = 0;
  std::int64_t second = 0;
};
// reviewed starts as true, so a test can tell an initialiser that was kept from a bool that was
// merely zeroed.
struct ParentChild {
  std::int64_t child = 0;
  bool reviewed = true;
};
struct Nothing {};
// Deriving from the variant makes a distinct type for Describe to be specialised on, while
// std::get and std::holds_alternative still accept it. The inherited constructors let an
// alternative convert straight into it.
struct Key : std::variant<Couple, ParentChild, Nothing> {
  using variant::variant;
};

}  // namespace rec

namespace qvl::json {

// The list order is also the order of the array form: `[1,2,true]` fills a, year and flag. The
// defaulted member comes last, so an array may stop before it and `[1,2]` still reads.
template <>
struct Describe<rec::Triple> {
  static const Record<rec::Triple>& record() {
    static const Record<rec::Triple> r{
        "Triple",
        {required<&rec::Triple::a>("a"), required<&rec::Triple::year>("year"), defaulted<&rec::Triple::flag>("flag")}};
    return r;
  }
};

// optional differs from defaulted in the array form: the place must be filled, if only by null. So
// `["p","n",null]` reads, while `["p","n"]` fails with length 2.
template <>
struct Describe<rec::Entry> {
  static const Record<rec::Entry>& record() {
    static const Record<rec::Entry> r{"Entry",
                                      {required<&rec::Entry::path>("path"), required<&rec::Entry::name>("name"),
                                       optional<&rec::Entry::opened_at>("opened_at")}};
    return r;
  }
};

// Names are matched by exact case, and the order here is the order in which the "expected one of"
// text lists them.
template <>
struct Describe<rec::Sex> {
  static const Enumeration<rec::Sex>& enumeration() {
    static const Enumeration<rec::Sex> e{{"Unknown", rec::Sex::Unknown},
                                         {"Male", rec::Sex::Male},
                                         {"Female", rec::Sex::Female},
                                         {"Other", rec::Sex::Other}};
    return e;
  }
};

// With just two names the error text joins them by "or" instead of listing them after "one of".
template <>
struct Describe<rec::Group> {
  static const Enumeration<rec::Group>& enumeration() {
    static const Enumeration<rec::Group> e{{"couple", rec::Group::Couple}, {"parent_child", rec::Group::ParentChild}};
    return e;
  }
};

template <>
struct Describe<rec::Person> {
  static const Record<rec::Person>& record() {
    static const Record<rec::Person> r{"Person",
                                       {required<&rec::Person::names>("names"), required<&rec::Person::sex>("sex"),
                                        defaulted<&rec::Person::private_>("private")}};
    return r;
  }
};

template <>
struct Describe<rec::Widths> {
  static const Record<rec::Widths>& record() {
    static const Record<rec::Widths> r{"Widths",
                                       {defaulted<&rec::Widths::u8>("u8"), defaulted<&rec::Widths::u16>("u16"),
                                        defaulted<&rec::Widths::u32>("u32"), defaulted<&rec::Widths::f64>("f64")}};
    return r;
  }
};

template <>
struct Describe<rec::Couple> {
  static const Record<rec::Couple>& record() {
    static const Record<rec::Couple> r{
        "Couple", {required<&rec::Couple::first>("first"), required<&rec::Couple::second>("second")}};
    return r;
  }
};

template <>
struct Describe<rec::ParentChild> {
  static const Record<rec::ParentChild>& record() {
    static const Record<rec::ParentChild> r{
        "ParentChild",
        {required<&rec::ParentChild::child>("child"), defaulted<&rec::ParentChild::reviewed>("reviewed")}};
    return r;
  }
};

// The first string is the value of "kind" that selects the alternative; the second is the name
// error texts use, as in `Key::Couple`. Nothing has no description of its own, since it has no
// members to read.
template <>
struct Describe<rec::Key> {
  static const Tagged<rec::Key>& tagged() {
    static const Tagged<rec::Key> t{"Key",
                                    {alternative<rec::Key, rec::Couple>("couple", "Couple"),
                                     alternative<rec::Key, rec::ParentChild>("parent_child", "ParentChild"),
                                     alternative<rec::Key, rec::Nothing>("none", "None")}};
    return t;
  }
};

namespace {

// Parses the text as a call's value would be, then reads a T from it.
template <class T>
Result<T> from_parsed(std::string_view text) {
  // Tables run through this helper must hold well-formed JSON, because a syntax error would leave
  // no value to read from. Syntax errors belong in the tables for read_text.
  auto value = parse(text);
  EXPECT_TRUE(value) << value.error();
  return read_value<T>(*value);
}

struct Case {
  const char* text;
  const char* error;  // empty when the read succeeds
};

// Runs a table through the parsed path. When a read succeeds though an error was expected,
// "(read)" stands in for the error, so the failure message shows what happened and error() is not
// called on a success.
template <class T>
void expect_value_reads(std::span<const Case> cases) {
  for (const auto& c : cases) {
    auto r = from_parsed<T>(c.text);
    if (*c.error == '\0')
      EXPECT_TRUE(r) << c.text << ": " << r.error();
    else
      EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.text;
  }
}

// The same check for reading directly from text; the expected errors here end in a line and
// column.
template <class T>
void expect_text_reads(std::span<const Case> cases) {
  for (const auto& c : cases) {
    auto r = read_text<T>(c.text);
    if (*c.error == '\0')
      EXPECT_TRUE(r) << c.text << ": " << r.error();
    else
      EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.text;
  }
}

TEST(RecordFromValue, ObjectAndArrayForms) {
  // A number of the wrong class is an invalid type, one of the right class but outside the range
  // an invalid value: 5.0 and 1e20 are floats, while 3000000000 is an integer above the i32
  // maximum of 2147483647. Missing members are reported after those present have been read, so
  // `{"year":"bad"}` complains of year and not of the absent a. Unknown names are ignored, and a
  // defaulted member may be absent but not null.
  const Case cases[] = {
      {R"({"a":1,"year":2})", ""},
      {R"({"a":-3,"year":2,"colour":[1,2]})", ""},
      {R"({"a":1,"year":1,"A":"x","Year":true})", ""},
      {"[1,2]", ""},
      {"[1,2,true]", ""},
      {"[1]", "invalid length 1, expected struct Triple with 3 elements"},
      {"[]", "invalid length 0, expected struct Triple with 3 elements"},
      {"[1,2,true,4]", "invalid length 4, expected fewer elements in array"},
      {R"({"a":5.0,"year":1})", "invalid type: floating point `5.0`, expected i64"},
      {R"({"a":9223372036854775808,"year":1})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"a":1e20,"year":1})", "invalid type: floating point `1e+20`, expected i64"},
      {R"({"a":1,"year":3000000000})", "invalid value: integer `3000000000`, expected i32"},
      {R"({"a":1,"year":-3000000000})", "invalid value: integer `-3000000000`, expected i32"},
      {R"({"year":"x","a":true})", "invalid type: boolean `true`, expected i64"},
      {R"({"flag":"yes","a":1,"year":1})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"year":"bad"})", "invalid type: string \"bad\", expected i32"},
      {"{}", "missing field `a`"},
      {R"({"a":1})", "missing field `year`"},
      {R"({"A":1,"year":1})", "missing field `a`"},
      {R"({"a":null,"year":1})", "invalid type: null, expected i64"},
      {R"({"a":1,"year":1,"flag":null})", "invalid type: null, expected a boolean"},
      {R"("x\"y")", R"(invalid type: string "x\"y", expected struct Triple)"},
      {"3", "invalid type: integer `3`, expected struct Triple"},
      {"null", "invalid type: null, expected struct Triple"},
  };
  expect_value_reads<rec::Triple>(cases);
  // The table checks just success or error; the values themselves are checked here, with the
  // left-out flag keeping its initial false.
  auto read = from_parsed<rec::Triple>(R"([7,-8])");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->a, 7);
  EXPECT_EQ(read->year, -8);
  EXPECT_FALSE(read->flag);
}

TEST(RecordFromValue, OptionalMembersAndNesting) {
  const Case entries[] = {
      {R"(["p","n",null])", ""},
      {R"(["p","n"])", "invalid length 2, expected struct Entry with 3 elements"},
      {R"({"path":"p","name":"n","opened_at":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"path":null,"name":"n"})", "invalid type: null, expected a string"},
      {R"({"path":"p","name":5})", "invalid type: integer `5`, expected a string"},
  };
  expect_value_reads<rec::Entry>(entries);
  auto entry = from_parsed<rec::Entry>(R"({"name":"n","path":"p","opened_at":null})");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->path, "p");
  EXPECT_FALSE(entry->opened_at);

  // Nested records accept both forms too, even mixed within one list. In the second case the wrong
  // type of path is reported ahead of the missing name in the same entry.
  const Case people[] = {
      {R"({"names":[{"path":"p","name":"n"},["q","m",7]],"sex":"Male"})", ""},
      {R"({"names":[{"path":"p","name":"n"},{"path":1}],"sex":"Male"})",
       "invalid type: integer `1`, expected a string"},
      {R"({"names":{},"sex":"Male"})", "invalid type: map, expected a sequence"},
      {R"({"Names":[],"sex":"Male"})", "missing field `names`"},
      {R"({"names":[],"sex":"male"})", "unknown variant `male`, expected one of `Unknown`, `Male`, `Female`, `Other`"},
      {R"([[],"Other",true])", ""},
      {R"([[],"Other",true,1])", "invalid length 4, expected fewer elements in array"},
  };
  expect_value_reads<rec::Person>(people);
  // Combines the less common forms: an entry as an array, the enumeration as an object with a null
  // member, and the member whose C++ name differs from its JSON name.
  auto person = from_parsed<rec::Person>(R"({"names":[["q","m",7]],"sex":{"Female":null},"private":true})");
  ASSERT_TRUE(person);
  EXPECT_EQ(person->sex, rec::Sex::Female);
  EXPECT_EQ(person->names.at(0).opened_at, 7u);
  EXPECT_TRUE(person->private_);
}

TEST(RecordFromValue, IntegerWidthsAndFloats) {
  // The accepted row holds the upper limit of each unsigned width, and the failing rows step one
  // past a limit: 256 for u8, -1 for u16, 4294967296 for u32. An integer is accepted where a float
  // is wanted, but a numeric string is not.
  const Case cases[] = {
      {R"({"u8":255,"u16":65535,"u32":4294967295,"f64":-3})", ""},
      {R"({"u8":256})", "invalid value: integer `256`, expected u8"},
      {R"({"u16":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"u32":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"u8":1.5})", "invalid type: floating point `1.5`, expected u8"},
      {R"({"f64":"1"})", "invalid type: string \"1\", expected f64"},
  };
  expect_value_reads<rec::Widths>(cases);
  auto w = from_parsed<rec::Widths>(R"({"f64":18446744073709551615})");
  ASSERT_TRUE(w);
  // A double cannot hold this integer exactly; the literal rounds to the same double, 2^64, so
  // exact comparison works.
  EXPECT_EQ(w->f64, 18446744073709551615.0);
}

TEST(EnumerationFromValue, StringOrSingleNullMember) {
  // A variant without data may be written as its name or as an object with that one name and null.
  // The count of members is checked first, so two valid names still fail as a map without a single
  // key.
  const Case cases[] = {
      {R"("parent_child")", ""},
      {R"({"couple":null})", ""},
      {R"("Couple")", "unknown variant `Couple`, expected `couple` or `parent_child`"},
      {R"({"x":null})", "unknown variant `x`, expected `couple` or `parent_child`"},
      {R"({"couple":1})", "invalid type: integer `1`, expected unit"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"couple":null,"parent_child":null})", "invalid value: map, expected map with a single key"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {"[\"couple\"]", "invalid type: sequence, expected string or map"},
  };
  expect_value_reads<rec::Group>(cases);
}

TEST(TaggedFromValue, KindSelectsTheVariant) {
  // In the object form "kind" may stand anywhere, and unknown members are ignored. In the array
  // form it is the first element and is left out of the counts: `["couple",1]` has length 1 where
  // 2 are needed. `["parent_child",4]` reads because reviewed is defaulted. Surplus elements fail
  // even for the variant without members, although surplus object members do not.
  const Case cases[] = {
      {R"({"second":2,"kind":"couple","first":1})", ""},
      {R"({"kind":"none","junk":[1]})", ""},
      {R"(["parent_child",4])", ""},
      {R"({"first":1,"second":2})", "missing field `kind`"},
      {R"({"kind":5})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"kind":"x"})", "unknown variant `x`, expected one of `couple`, `parent_child`, `none`"},
      {R"({"kind":"couple","first":1})", "missing field `second`"},
      {R"({"kind":"couple","first":"a","second":"b"})", "invalid type: string \"a\", expected i64"},
      {R"(["couple",1])", "invalid length 1, expected struct variant Key::Couple with 2 elements"},
      {R"(["couple",1,2,3])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["parent_child",1,true,3])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["none",1])", "invalid length 1, expected 0 elements in sequence"},
      {"[]", "missing field `kind`"},
      {"[1]", "invalid type: integer `1`, expected variant identifier"},
      {R"("couple")", "invalid type: string \"couple\", expected internally tagged enum Key"},
  };
  expect_value_reads<rec::Key>(cases);
  auto key = from_parsed<rec::Key>(R"({"kind":"parent_child","child":9})");
  ASSERT_TRUE(key);
  // Must be an assertion, since std::get throws when another alternative is held.
  ASSERT_TRUE(std::holds_alternative<rec::ParentChild>(*key));
  EXPECT_EQ(std::get<rec::ParentChild>(*key).child, 9);
  EXPECT_TRUE(std::get<rec::ParentChild>(*key).reviewed);
}

TEST(RecordFromText, WrittenOrderDuplicatesAndPositions) {
  // A repeated known member is refused as soon as its key is read, before its value: the second
  // "path" closes at column 29. Unknown members may repeat, yet their values must still be valid
  // JSON, as `{"x":[1,}}` shows. A wrong scalar is reported at its last byte, whereas a wrong list
  // is reported just before its bracket, so `{"path":1` gives column 9 and `{"path":[1]` column 8.
  // Elements past the last member are trailing characters here, not an invalid length as from a
  // parsed value.
  const Case entries[] = {
      {R"({"path":"x","name":"y","path":"z"})", "duplicate field `path` at line 1 column 29"},
      {R"({"path":"x","name":"y","extra":1,"extra":2})", ""},
      {R"(["p","n",null,4])", "trailing characters at line 1 column 15"},
      {R"(["p","n",null,])", "trailing comma at line 1 column 15"},
      {R"(["p","n"])", "invalid length 2, expected struct Entry with 3 elements at line 1 column 9"},
      {R"({"path":"p"})", "missing field `name` at line 1 column 12"},
      {R"({"path":"p" , "name":"n" } x)", "trailing characters at line 1 column 28"},
      {R"({"x":[1,}})", "expected value at line 1 column 9"},
      {R"({"x":{"a":[1,{"b":null}],"c":"\u0041"},"path":"p","name":"n"})", ""},
      {R"({"path":1,"name":"n"})", "invalid type: integer `1`, expected a string at line 1 column 9"},
      {R"({"path":[1],"name":"n"})", "invalid type: sequence, expected a string at line 1 column 8"},
      {"{\"path\":\"\xff\",\"name\":\"n\"}", "invalid unicode code point at line 1 column 11"},
      {"{\n  \"path\": \"p\",\n  \"name\": 5\n}", "invalid type: integer `5`, expected a string at line 3 column 11"},
      {R"({"path":"p","name":"n","opened_at":1.5})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 38"},
      {"7", "invalid type: integer `7`, expected struct Entry at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  expect_text_reads<rec::Entry>(entries);

  // In text the first fault in written order wins.
  const Case triples[] = {
      {R"({"year":"x","a":true})", "invalid type: string \"x\", expected i32 at line 1 column 11"},
      {"[1,2]", ""},
  };
  expect_text_reads<rec::Triple>(triples);

  // Enumerations fail differently in text: a value that begins with neither a quote nor a brace is
  // a plain "expected value", where the parsed path names its type. A second member is noticed
  // once the first null has been read, at column 30, because the closing brace has to follow. An
  // error inside a nested record carries the position in the whole text, here the inner brace at
  // column 22.
  const Case people[] = {
      {R"({"names":[["p","n",null]],"sex":{"Other":null}})", ""},
      {R"({"names":[],"sex":"male"})",
       "unknown variant `male`, expected one of `Unknown`, `Male`, `Female`, `Other` at line 1 column 24"},
      {R"({"names":[],"sex":{"Male":1}})", "invalid type: integer `1`, expected unit at line 1 column 27"},
      {R"({"names":[],"sex":5})", "expected value at line 1 column 19"},
      {R"({"names":[],"sex":{"Male":[1]}})", "invalid type: sequence, expected unit at line 1 column 26"},
      {R"({"names":[],"sex":{"Male":null,"Other":null}})", "expected value at line 1 column 30"},
      {R"({"names":[{"path":"p"}],"sex":"Male"})", "missing field `name` at line 1 column 22"},
  };
  expect_text_reads<rec::Person>(people);

  // Members in reverse of the described order still reach their own fields.
  auto entry = read_text<rec::Entry>(R"({"opened_at":5,"name":"n","path":"p"})");
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->opened_at, 5u);
}

TEST(RecordFromText, NestingLimit) {
  // A list of lists 127 deep reads; one level more fails.
  using Deep = std::vector<Value>;
  // The outermost list is read as a vector and the 126 inside it as plain values, so both kinds of
  // reading must count against the same limit.
  EXPECT_TRUE(read_text<Deep>(std::string(127, '[') + std::string(127, ']')));
  auto failed = read_text<Deep>(std::string(128, '[') + std::string(128, ']'));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "recursion limit exceeded at line 1 column 128");
}

}  // namespace
}  // namespace qvl::json

namespace rec {
struct Exact {
  std::int32_t year = 0;
  std::optional<std::uint8_t> month;
};
struct Phrase {};
// Holds one alternative for each way a named variant can carry data: a record, nothing, or a
// single value. The plain std::string shows that an alternative need not be a described type.
struct DateKind : std::variant<Exact, Phrase, std::string> {
  using variant::variant;
};
}  // namespace rec

namespace qvl::json {

template <>
struct Describe<rec::Exact> {
  static const Record<rec::Exact>& record() {
    static const Record<rec::Exact> r{"Exact",
                                      {required<&rec::Exact::year>("year"), optional<&rec::Exact::month>("month")}};
    return r;
  }
};

// Each maker fixes what may follow the variant's name: record_variant wants an object,
// unit_variant accepts the bare name or null, and value_variant reads one value of its type.
template <>
struct Describe<rec::DateKind> {
  static const Named<rec::DateKind>& named() {
    static const Named<rec::DateKind> n{
        "DateKind",
        {record_variant<rec::DateKind, rec::Exact>("Exact"), unit_variant<rec::DateKind, rec::Phrase>("Phrase"),
         value_variant<rec::DateKind, std::string>("Text")}};
    return n;
  }
};

namespace {

TEST(NamedFromValue, OneMemberNamedAfterTheVariant) {
  // A record inside a named variant must be an object; `[1900,3]` is refused although the same
  // record type on its own has an array form. A bare name counts as a unit variant, so "Exact" and
  // "Text" are recognised but fail for lack of data, while "exact" is not known at all. The
  // single-member rule comes before the contents: `{"Exact":{},"Text":""}` fails on its two
  // members, not on the missing year.
  const Case cases[] = {
      {R"({"Exact":{"year":1900,"month":3}})", ""},
      {R"("Phrase")", ""},
      {R"({"Phrase":null})", ""},
      {R"({"Text":"abt 1900"})", ""},
      {R"({"Exact":{"month":3}})", "missing field `year`"},
      {R"({"Exact":[1900,3]})", "invalid type: sequence, expected struct variant"},
      {R"("Exact")", "invalid type: unit variant, expected struct variant"},
      {R"("Text")", "invalid type: unit variant, expected newtype variant"},
      {R"({"Text":5})", "invalid type: integer `5`, expected a string"},
      {R"({"Phrase":{}})", "invalid type: map, expected unit"},
      {R"("exact")", "unknown variant `exact`, expected one of `Exact`, `Phrase`, `Text`"},
      {R"({"Exact":{},"Text":""})", "invalid value: map, expected map with a single key"},
      {"[]", "invalid type: sequence, expected string or map"},
  };
  expect_value_reads<rec::DateKind>(cases);
  auto kind = from_parsed<rec::DateKind>(R"({"Exact":{"year":1900}})");
  ASSERT_TRUE(kind);
  ASSERT_TRUE(std::holds_alternative<rec::Exact>(*kind));
  EXPECT_EQ(std::get<rec::Exact>(*kind).year, 1900);
  // The spaces on both sides check that blanks around the whole value are accepted.
  auto text = read_text<rec::DateKind>(R"( {"Text":"x"} )");
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(std::get<std::string>(*text), "x");
}

}  // namespace
}  // namespace qvl::json

namespace qvl::json {
namespace {

TEST(PairAndSingleValues, PairsAreTwoElementArrays) {
  using Pair = std::pair<std::int64_t, std::string>;
  // Too few elements and too many are worded differently: the short array names the tuple size,
  // the long one asks for fewer elements.
  const Case values[] = {
      {R"([1,"a"])", ""},
      {"[1]", "invalid length 1, expected a tuple of size 2"},
      {R"([1,"a",3])", "invalid length 3, expected fewer elements in array"},
      {R"(["a","a"])", "invalid type: string \"a\", expected i64"},
      {"{}", "invalid type: map, expected a tuple of size 2"},
  };
  expect_value_reads<Pair>(values);
  // From text the third element is met as a stray byte at column 8, after both parts were read, so
  // the error is one of trailing characters and not of length.
  const Case texts[] = {
      {R"([1,"a"])", ""},
      {"[1]", "invalid length 1, expected a tuple of size 2 at line 1 column 3"},
      {R"([1,"a",3])", "trailing characters at line 1 column 8"},
  };
  expect_text_reads<Pair>(texts);

  // The single-value helpers report without a position, and they do not convert: the string "true"
  // is not a boolean.
  EXPECT_EQ(value_to_string(Value(5)).error(), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(value_to_bool(Value("true")).error(), "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(*value_to_string(Value("x")), "x");
}

}  // namespace
}  // namespace qvl::json
