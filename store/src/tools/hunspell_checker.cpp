// Hunspell behind the SpellService interface. Hunspell checks single words in
// its dictionary's own encoding (UTF-8 or a legacy one such as ISO8859-1,
// named by the .aff file's SET line), so each text is cut into words by ICU
// and every word converted before it is looked up; a word the encoding
// cannot hold is not in that dictionary and counts as misspelt.
//
// Only letter words are checked: numbers, punctuation, ideographic and kana
// runs are left alone, as is any word that holds a digit ("1850s", "3rd"),
// since those are dates and references in a family tree, not prose.
#include "qvl/store/tools/hunspell_checker.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <hunspell/hunspell.hxx>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include "qvl/core/unicode.hpp"
#include "qvl/core/utf16.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store::tools {

namespace fs = std::filesystem;

namespace {

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

struct BreakClose {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakClose>;

bool is_utf8_name(std::string_view encoding) {
  return core::ascii_iequals(encoding, "UTF-8") || core::ascii_iequals(encoding, "UTF8");
}

bool is_letter_word(std::u16string_view word) {
  for (std::size_t i = 0; i < word.size();) {
    UChar32 c;
    U16_NEXT(word.data(), i, word.size(), c);
    if (u_isdigit(c)) return false;
  }
  return true;
}

bool holds_line_break(std::string_view word) { return word.find_first_of("\r\n") != std::string_view::npos; }

// The words of a word list file, one per line, blank lines dropped; an
// unreadable file has none.
std::vector<std::string> read_word_list(const fs::path& file) {
  std::vector<std::string> words;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && core::is_valid_utf8(line)) words.push_back(std::move(line));
  }
  return words;
}

// Writes the word list through a temporary file in the same folder that is
// flushed and then renamed over the list, so a crash leaves the old list or
// the new one. The system's error text on failure.
[[nodiscard]] std::expected<void, std::string> write_word_list(const fs::path& file,
                                                               const std::vector<std::string>& words) {
  std::error_code made;
  fs::create_directories(file.parent_path(), made);
  if (made) return std::unexpected(os_error_text(made.value()));
  const fs::path temp = fs::path(file).concat(".tmp");
  // The list lives among the app-data files, which only the user may read.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  std::string bytes;
  for (const std::string& word : words) bytes.append(word).push_back('\n');
  int failure = 0;
  for (std::size_t done = 0; done < bytes.size() && failure == 0;) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno != EINTR) failure = errno;
    if (put > 0) done += static_cast<std::size_t>(put);
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temp.c_str(), file.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temp.c_str());
    return std::unexpected(os_error_text(failure));
  }
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace

// One loaded dictionary with its converter, word iterator and word list.
class HunspellService::Language final : public SpellChecker {
 public:
  Language(std::unique_ptr<Hunspell> hunspell, Converter converter, BreakIterator words, fs::path word_list)
      : hunspell_(std::move(hunspell)),
        converter_(std::move(converter)),
        words_(std::move(words)),
        word_list_(std::move(word_list)) {
    for (const std::string& word : read_word_list(word_list_))
      if (auto encoded = encode(core::to_utf16(word))) hunspell_->add(*encoded);
  }

  std::vector<CheckerError> check(std::u16string_view text) override {
    std::lock_guard lock(mutex_);
    std::vector<CheckerError> errors;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(words_.get(), text.data(), static_cast<std::int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return {};
    std::int32_t start = ubrk_first(words_.get());
    for (std::int32_t end = ubrk_next(words_.get()); end != UBRK_DONE; start = end, end = ubrk_next(words_.get())) {
      const std::int32_t rule = ubrk_getRuleStatus(words_.get());
      if (rule < UBRK_WORD_LETTER || rule >= UBRK_WORD_LETTER_LIMIT) continue;
      const std::u16string_view word =
          text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
      if (!is_letter_word(word)) continue;
      auto encoded = encode(word);
      if (!encoded || !hunspell_->spell(*encoded))
        errors.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start),
                          CorrectiveAction::GetSuggestions});
    }
    // The iterator must not keep pointing into the caller's text.
    ubrk_setText(words_.get(), u"", 0, &status);
    return errors;
  }

  std::vector<std::string> suggest(std::u16string_view word) override {
    std::lock_guard lock(mutex_);
    auto encoded = encode(word);
    if (!encoded) return {};
    std::vector<std::string> suggestions;
    for (const std::string& suggestion : hunspell_->suggest(*encoded))
      if (auto decoded = decode(suggestion)) suggestions.push_back(std::move(*decoded));
    return suggestions;
  }

  std::expected<void, std::string> add(std::u16string_view word) override {
    std::lock_guard lock(mutex_);
    const std::string text = core::utf16_to_utf8_lossy(word);
    // A word list holds one word per line, so neither an empty word nor one
    // with a line break can be kept.
    if (text.empty() || holds_line_break(text)) return std::unexpected(os_error_text(EINVAL));
    auto encoded = encode(word);
    if (!encoded) return std::unexpected(os_error_text(EILSEQ));
    std::vector<std::string> words = read_word_list(word_list_);
    if (std::find(words.begin(), words.end(), text) == words.end()) {
      words.push_back(text);
      auto written = write_word_list(word_list_, words);
      if (!written) return written;
    }
    hunspell_->add(*encoded);
    return {};
  }

 private:
  // The word in the dictionary's encoding; nothing when it cannot be
  // written in it.
  std::optional<std::string> encode(std::u16string_view word) {
    if (!converter_) return core::utf16_to_utf8_lossy(word);
    UErrorCode status = U_ZERO_ERROR;
    std::string out(
        static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(word.size(), ucnv_getMaxCharSize(converter_.get()))),
        '\0');
    ucnv_resetFromUnicode(converter_.get());
    const std::int32_t length = ucnv_fromUChars(converter_.get(), out.data(), static_cast<std::int32_t>(out.size()),
                                                word.data(), static_cast<std::int32_t>(word.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }

  // A dictionary text as UTF-8; nothing when it is not valid in the
  // dictionary's encoding.
  std::optional<std::string> decode(std::string_view bytes) {
    if (!converter_) {
      if (!core::is_valid_utf8(bytes)) return std::nullopt;
      return std::string(bytes);
    }
    UErrorCode status = U_ZERO_ERROR;
    std::u16string units(bytes.size() * 2 + 1, u'\0');
    ucnv_resetToUnicode(converter_.get());
    const std::int32_t length = ucnv_toUChars(converter_.get(), units.data(), static_cast<std::int32_t>(units.size()),
                                              bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    units.resize(static_cast<std::size_t>(length));
    return core::utf16_to_utf8_lossy(units);
  }

  std::mutex mutex_;                    //!< guards everything below
  std::unique_ptr<Hunspell> hunspell_;  //!< the dictionary with the added words
  Converter converter_;                 //!< to and from its encoding; null for UTF-8
  BreakIterator words_;                 //!< ICU word boundaries
  fs::path word_list_;                  //!< where added words are kept
};

std::optional<std::string> language_tag_of_locale(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
  std::string tag(locale);
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

std::optional<std::string> locale_language_tag() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return language_tag_of_locale(value);
  }
  return std::nullopt;
}

HunspellOptions system_hunspell_options(const fs::path& app_data_folder) {
  return {{fs::path(system_dictionary_folder)}, app_data_folder / "spelling", locale_language_tag()};
}

HunspellService::HunspellService(HunspellOptions options) : options_(std::move(options)) {}

HunspellService::~HunspellService() = default;

std::map<std::string, fs::path, std::less<>> HunspellService::installed() const {
  std::map<std::string, fs::path, std::less<>> found;
  for (const fs::path& folder : options_.dictionary_folders) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const fs::path& aff = it->path();
      if (aff.extension() != ".aff") continue;
      fs::path base = fs::path(aff).replace_extension();
      std::error_code ignored;
      if (!fs::is_regular_file(aff, ignored) || !fs::is_regular_file(fs::path(base).concat(".dic"), ignored)) continue;
      std::string tag = base.filename().string();
      if (!core::is_valid_utf8(tag)) continue;
      for (char& c : tag)
        if (c == '_') c = '-';
      found.emplace(std::move(tag), std::move(base));
    }
  }
  return found;
}

bool HunspellService::available() {
  {
    std::lock_guard lock(mutex_);
    if (!languages_.empty()) return true;
  }
  return !installed().empty();
}

std::vector<std::string> HunspellService::supported_languages() {
  std::vector<std::string> tags;
  for (auto& [tag, base] : installed()) tags.push_back(tag);
  return tags;
}

bool HunspellService::is_supported(std::string_view tag) {
  {
    std::lock_guard lock(mutex_);
    if (languages_.contains(tag)) return true;
  }
  return installed().contains(tag);
}

std::optional<std::string> HunspellService::user_locale() { return options_.user_locale; }

SpellChecker* HunspellService::create_checker(std::string_view tag) {
  std::lock_guard lock(mutex_);
  if (auto loaded = languages_.find(tag); loaded != languages_.end()) return loaded->second.get();
  // Only a tag found among the installed dictionaries names a file, so a
  // tag from outside never reaches the file system as a path.
  const auto dictionaries = installed();
  const auto pair = dictionaries.find(tag);
  if (pair == dictionaries.end()) return nullptr;
  const std::string aff = fs::path(pair->second).concat(".aff").string();
  const std::string dic = fs::path(pair->second).concat(".dic").string();
  auto hunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
  Converter converter;
  if (const std::string& encoding = hunspell->get_dict_encoding(); !is_utf8_name(encoding)) {
    UErrorCode status = U_ZERO_ERROR;
    converter.reset(ucnv_open(encoding.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
  }
  UErrorCode status = U_ZERO_ERROR;
  const std::string locale = pair->second.filename().string();
  BreakIterator words(ubrk_open(UBRK_WORD, locale.c_str(), nullptr, 0, &status));
  if (U_FAILURE(status)) return nullptr;
  fs::path word_list = options_.words_folder / (pair->first + ".txt");
  auto language =
      std::make_unique<Language>(std::move(hunspell), std::move(converter), std::move(words), std::move(word_list));
  SpellChecker* checker = language.get();
  languages_.emplace(pair->first, std::move(language));
  return checker;
}

}  // namespace qvl::store::tools
