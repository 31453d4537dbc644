// The writer's exact output: escapes, number forms, key order, layouts; and
// large texts written into the memory of texts sent before.
#include "qvl/json/writer.hpp"

#include "qvl/json/reader.hpp"
#include "qvl/json/text_buffers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qvl::json {
namespace {

// Pins the exact bytes the JSON writer produces, and how the memory of large texts is reused. Most
// tests drive a Writer by hand, opening a container, giving a key or member before its value and
// closing again, then compare the whole text, separators included. The later tests encode large
// lists or recycle buffers through a store that outlives a single test, so they empty it before
// measuring.
std::string compact_string(std::string_view s) {
  Writer w;
  w.value(s);
  return w.take();
}

TEST(WriterEscape, EscapesOnlyWhatJsonNeeds) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"b\\c\td\x01", R"("b\\c\td\u0001")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"\xc3\xa9/\x7f", "\"\xc3\xa9/\x7f\""},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {std::string("\x00\x1f", 2), R"("\u0000\u001f")"},
      {"", R"("")"},
      {"0123456789\"abcdefghij\\klmnopqrstu\x1fvwxyz\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9!",
       "\"0123456789\\\"abcdefghij\\\\klmnopqrstu\\u001fvwxyz\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9!\""},
  };
  for (const auto& c : cases) EXPECT_EQ(compact_string(c.text), c.written) << c.written;
}

// Texts are tested for escapes a word at a time, and short ones such as
// keys byte by byte: a byte to escape must be found at every place of
// every length, in values and in keys.
TEST(WriterEscape, EveryPlaceOfShortAndLongTexts) {
  for (char special : {'"', '\\', '\x01', '\n', '\x1f'}) {
    // Nineteen bytes make two whole eight-byte words and a rest of three, so the special byte
    // lands in a full word, at its edges and in the tail.
    for (std::size_t length = 1; length <= 19; ++length) {
      for (std::size_t place = 0; place < length; ++place) {
        std::string text(length, 'k');
        text[place] = special;
        // nlohmann's own output serves as the independent reference for the expected escapes.
        const std::string quoted = nlohmann::json(text).dump();
        EXPECT_EQ(compact_string(text), quoted) << quoted;
        Writer w;
        w.begin_object();
        w.key(text);
        w.value(1);
        // A second member follows so that a key or value whose end was misjudged would also spoil
        // the text after it.
        w.member("next", 2);
        w.end_object();
        EXPECT_EQ(w.take(), "{" + quoted + ":1,\"next\":2}") << quoted;
      }
    }
  }
}

TEST(WriterNumbers, FloatsInShortestRoundTripForm) {
  struct Case {
    double value;
    const char* written;
  };
  // The form changes with size: 0.00001 and 1e15 are written out, 1e-6 and 1e16 with an exponent,
  // whose plus sign is kept. Whole numbers keep ".0" so that they read back as floats, since the
  // reader holds 5 and 5.0 apart. NaN and the infinities have no JSON form and become null.
  const Case cases[] = {
      {100.0, "100.0"},
      {0.1, "0.1"},
      {1e16, "1e+16"},
      {1.25e-7, "1.25e-7"},
      {1.5e-7, "1.5e-7"},
      {1e-6, "1e-6"},
      {0.00001, "0.00001"},
      {0.000123, "0.000123"},
      {3.0, "3.0"},
      {12.5, "12.5"},
      {-2.5, "-2.5"},
      {1e15, "1000000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    Writer w;
    w.value(c.value);
    EXPECT_EQ(w.text(), c.written);
  }
}

TEST(WriterNumbers, IntegersInFull) {
  Writer w;
  w.begin_array();
  w.value(std::numeric_limits<std::int64_t>::min());
  w.value(std::numeric_limits<std::uint64_t>::max());
  w.value(0);
  // std::uint8_t is a character type in C++, so this checks that it is written as the number 255
  // and not as a byte of text.
  w.value(static_cast<std::uint8_t>(255));
  w.end_array();
  EXPECT_EQ(w.text(), "[-9223372036854775808,18446744073709551615,0,255]");
}

TEST(WriterRecords, MembersInWrittenOrderAndAbsentAsNull) {
  Writer w;
  w.begin_object();
  w.member("z", 1);
  // An empty optional still writes its key, with null as the value, so the member does not vanish
  // from the object.
  w.member("error", std::optional<std::string>{});
  w.member("list", std::vector<int>{});
  w.member("a", std::vector<std::string>{"x", "y"});
  w.member("ok", true);
  w.end_object();
  EXPECT_EQ(w.text(), R"({"z":1,"error":null,"list":[],"a":["x","y"],"ok":true})");
}

// A ready text takes a value's place with its separators, as a member, in
// an array and nested, exactly as the value written there would.
TEST(WriterRecords, ReadyTextStandsWhereItsValueWouldBe) {
  Writer ready;
  ready.begin_object();
  ready.member("id", 7);
  // The quotes in the name are escaped once, while this text is made. Placing it below must copy
  // it as it stands; a second escape would change its content.
  ready.member("name", "Ann \"Nan\"");
  ready.end_object();
  const std::string person = ready.take();

  Writer w;
  w.begin_object();
  w.member("first", ReadyJson{person});
  w.key("all");
  w.begin_array();
  w.value(ReadyJson{person});
  w.value(ReadyJson{"null"});
  w.value(ReadyJson{person});
  w.end_array();
  w.member("last", 1);
  w.end_object();
  EXPECT_EQ(w.text(), R"({"first":{"id":7,"name":"Ann \"Nan\""},"all":[{"id":7,"name":"Ann \"Nan\""},null,)"
                      R"({"id":7,"name":"Ann \"Nan\""}],"last":1})");
}

TEST(WriterRecords, MapsAndHeldValuesInKeyByteOrder) {
  std::map<std::string, int> map;
  map["b"] = 1;
  map["a"] = 2;
  map["B"] = 3;
  Writer w;
  w.value(map);
  EXPECT_EQ(w.text(), R"({"B":3,"a":2,"b":1})");

  // Keys come out in byte order at every depth, whatever the order of insertion: A is 0x41, a is
  // 0x61, and the two-byte key starts with 0xc3, so it comes last. The inner list of name and
  // number pairs is taken by nlohmann as an object.
  Value held = Value::object();
  held["b"] = Value::array({1, Value{{"y", 1}, {"x", 2}}});
  held["a"] = nullptr;
  held["\xc3\xa9"] = 1.0;
  held["A"] = "t";
  EXPECT_EQ(to_text(held), "{\"A\":\"t\",\"a\":null,\"b\":[1,{\"x\":2,\"y\":1}],\"\xc3\xa9\":1.0}");
}

TEST(WriterPretty, TwoSpaceIndentAndEmptyContainersOnOneLine) {
  Writer w(Layout::Pretty);
  w.begin_object();
  w.member("a", std::vector<int>{1, 2});
  // An empty object between filled members shows that the line break and indent are written for
  // the first element, not on opening the container.
  w.key("b");
  w.begin_object();
  w.end_object();
  w.member("c", std::vector<int>{});
  w.key("d");
  w.begin_object();
  w.member("e", "x");
  w.end_object();
  w.end_object();
  EXPECT_EQ(w.text(),
            "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {},\n  \"c\": [],\n  \"d\": {\n    \"e\": \"x\"\n  }\n}");

  Writer empty(Layout::Pretty);
  empty.value(std::vector<int>{});
  EXPECT_EQ(empty.text(), "[]");
}

TEST(WriterBytes, ArrayOfIntegersInBothLayouts) {
  const std::vector<std::uint8_t> data{0, 7, 255};
  Writer w;
  w.begin_object();
  w.key("bytes");
  w.bytes(data);
  w.end_object();
  EXPECT_EQ(w.text(), R"({"bytes":[0,7,255]})");

  Writer p(Layout::Pretty);
  p.begin_object();
  p.key("bytes");
  p.bytes(data);
  p.key("none");
  // An empty span must give `[]` with no line break inside, like any other empty container.
  p.bytes({});
  p.end_object();
  EXPECT_EQ(p.text(), "{\n  \"bytes\": [\n    0,\n    7,\n    255\n  ],\n  \"none\": []\n}");
}

TEST(WriterRoundTrip, WrittenTextParsesBackToTheSameValue) {
  // Comparing text with text works because the input is already in the writer's own form: no
  // spaces, keys in byte order, and numbers such as 1e+100 spelled as the writer spells them.
  const char* text = R"({"a":[1,-2,3.5,1e+100,"\u0001\"x"],"b":{"c":null,"d":false},"e":18446744073709551615})";
  auto parsed = parse(text);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(to_text(*parsed), text);
}

// A large list of names that tells about how long its text will be; the
// hint may be short, as any estimate may.
struct NameList {
  std::vector<std::string> names;
  std::size_t hint;
};
// Writes the names alone, so the text equals that of the plain list and the hint can vary without
// changing the output.
void write_json(Writer& w, const NameList& list) { w.value(list.names); }
std::size_t json_size_hint(const NameList& list) { return list.hint; }

// Empties the memory kept by earlier tests.
void forget_kept_texts() {
  while (kept_text_bytes() > 0) text_buffer(kept_text_min_bytes);
}

TEST(WriterKeptMemory, ALargeTextIsWrittenIntoTheMemoryOfTheOneSentBefore) {
  NameList list;
  const std::string long_name(120, 'n');
  // The quotes and the tab need escapes, so the written text is longer than the names, and the
  // two-byte character checks that UTF-8 survives in long texts.
  for (int i = 0; i < 20'000; ++i) list.names.push_back(long_name + " \"" + std::to_string(i) + "\"\t\xc3\xa9");
  Writer plain;
  plain.value(list.names);
  const std::string expected = plain.take();
  // Below this size a recycled text would not be kept, and the pointer comparison further down
  // would prove nothing.
  ASSERT_GT(expected.size(), kept_text_min_bytes);

  // The first hint leaves a fifth to spare; the second is half the true size, so the text has to
  // outgrow it while being written.
  for (const std::size_t hint : {expected.size() * 6 / 5, expected.size() / 2}) {
    SCOPED_TRACE(hint);
    forget_kept_texts();
    list.hint = hint;
    std::string first = encode_compact(list);
    EXPECT_EQ(first, expected);
    // The address must be taken before the move, as the string gives up its memory there.
    const char* memory = first.data();
    recycle_text(std::move(first));
    const std::string second = encode_compact(list);
    EXPECT_EQ(second, expected);
    // Equal addresses prove that the second text was written into the recycled memory, without a
    // new allocation or a move on the way.
    EXPECT_EQ(second.data(), memory);
    // A buffer that has been handed out no longer counts as kept.
    EXPECT_EQ(kept_text_bytes(), 0u);
  }
}

TEST(WriterKeptMemory, FewLargeBuffersAreKeptAndTheRestFreed) {
  constexpr std::size_t mib = std::size_t{1} << 20;
  struct Case {
    std::vector<std::size_t> recycled;  // capacities, in order
    std::size_t kept;
  };
  // Half a MiB is too small to be kept. With three buffers the two largest remain, whatever the
  // order: 2, 4, 3 drops the earlier 2, and 4, 3, 2 refuses the late 2, leaving 7 MiB both times.
  const Case cases[] = {
      {{mib / 2}, 0},
      {{2 * mib, 4 * mib}, 6 * mib},
      {{2 * mib, 4 * mib, 3 * mib}, 7 * mib},
      {{4 * mib, 3 * mib, 2 * mib}, 7 * mib},
  };
  for (const auto& c : cases) {
    forget_kept_texts();
    for (const std::size_t capacity : c.recycled) {
      std::string text;
      // The strings stay empty, so what is counted must be capacity and not length.
      text.reserve(capacity);
      recycle_text(std::move(text));
    }
    EXPECT_EQ(kept_text_bytes(), c.kept) << c.recycled.size() << " buffers, the first " << c.recycled.front();
  }
  // The smallest buffer large enough is handed out.
  const std::string taken = text_buffer(3 * mib);
  EXPECT_EQ(taken.capacity(), 3 * mib);
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(kept_text_bytes(), 4 * mib);
  forget_kept_texts();
}

}  // namespace
}  // namespace qvl::json
