// The Soundex key with its Latin-1 fold.
#include "qvl/core/phonetic.hpp"

#include <gtest/gtest.h>

namespace qvl::core {
namespace {

TEST(SoundexKey, KeysNamesByTheirLetters) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Robert", "R163"},
      {"Rupert", "R163"},
      {"Ashcraft", "A261"},  // H is transparent
      {"Tymczak", "T522"},
      {"Pfister", "P236"},  // F shares the first letter's digit
      {"Lee", "L000"},
      {"Müller", "M460"},
      {"Muller", "M460"},
      {"Strauß", "S362"},
      {"Ørsted", "O623"},
      {"O’Brien", "O165"},
      {"van der Berg", "V536"},
      {"robert", "R163"},
      {"Washington", "W252"},
      {"Gutierrez", "G362"},
      {"Jackson", "J250"},
      {"Æbelø", "B400"},  // Æ is dropped
      {"Þór", "T600"},
      {"ÿves", "Y120"},
      {"Çelik", "C420"},
      {"", ""},
      {"123", ""},
      {"—", ""},
      {"Æ", ""},
      {"Москва", ""},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(soundex_key(name), key) << name;
}

}  // namespace
}  // namespace qvl::core
