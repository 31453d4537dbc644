// The updater's check, download and hand-over. The order is what keeps a
// bad release off the machine: the whole package stays in memory until its
// signature has been checked, and only the checked bytes are written, to a
// file nobody else can replace, which alone is handed on.
#include "qvl/app/updates/updater.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/app/host/spawn.hpp"
#include "qvl/app/updates/release_signature.hpp"
#include "qvl/app/updates/semantic_version.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/reader.hpp"

namespace qvl::app::updates {

namespace {

namespace fs = std::filesystem;

// Turns a release manifest into an offer, fetches the package it names and hands a saved copy to a
// launcher. Updater::build rejects unusable settings, check returns an offer only for a version
// above the running one, and download gives back the bytes only once their signature holds.
// install_package checks no signature itself, so its caller must pass bytes that came from
// download. Failures travel as text in std::expected, while an empty optional from check means
// there is nothing newer.
constexpr std::string_view user_agent = "User-Agent: quorvel-updater/0.5.0";

#if defined(__x86_64__)
constexpr std::string_view architecture = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view architecture = "aarch64";
#else
constexpr std::string_view architecture = "unknown";
#endif
// The kind of package this build is installed from.
constexpr std::string_view installer_kind = "deb";
constexpr std::string_view package_file_name = "quorvel-update.deb";

bool two_digits(std::string_view text, std::size_t at, int low, int high, int& value) {
  // The length is tested first, so neither index can run past the end. value is written even when
  // the range test then fails.
  if (at + 2 > text.size() || !core::is_ascii_digit(text[at]) || !core::is_ascii_digit(text[at + 1])) return false;
  value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return value >= low && value <= high;
}

// Checks "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)"; none when it is one,
// else the reason.
std::optional<std::string> rfc3339_problem(std::string_view t) {
  int year_hi = 0, year_lo = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, zone = 0;
  // The shortest valid form, "2024-05-01T10:20:30Z", has 20 characters. Past this test the fixed
  // positions up to t[19] can be read without further checks.
  if (t.size() < 20) return "premature end of input";
  // The year is read as two pairs, 2024 as 20 and 24, because two_digits takes exactly two
  // characters.
  const bool date = two_digits(t, 0, 0, 99, year_hi) && two_digits(t, 2, 0, 99, year_lo) && t[4] == '-' &&
                    two_digits(t, 5, 1, 12, month) && t[7] == '-' && two_digits(t, 8, 1, 31, day);
  // A second of 60 is accepted for leap seconds, and a lower-case t or a space may stand in for
  // the T.
  const bool time = (t[10] == 'T' || t[10] == 't' || t[10] == ' ') && two_digits(t, 11, 0, 23, hour) && t[13] == ':' &&
                    two_digits(t, 14, 0, 59, minute) && t[16] == ':' && two_digits(t, 17, 0, 60, second);
  if (!date || !time) return "the input does not match the format description";
  std::size_t at = 19;
  if (t[at] == '.') {
    // Steps over the dot and remembers where the digits begin, so that a dot with no digit after
    // it can be refused.
    const std::size_t digits_start = ++at;
    while (at < t.size() && core::is_ascii_digit(t[at])) ++at;
    if (at == digits_start) return "the input does not match the format description";
  }
  if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) {
    ++at;
  } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
    // For "+02:30" the hours start one past the sign, the colon is three past it and the minutes
    // four, six characters in all. The size test guards the direct read of the colon.
    if (!two_digits(t, at + 1, 0, 23, zone) || at + 3 >= t.size() || t[at + 3] != ':' ||
        !two_digits(t, at + 4, 0, 59, zone))
      return "the input does not match the format description";
    at += 6;
  } else {
    return "premature end of input";
  }
  if (at != t.size()) return "unexpected trailing characters; the end of input was expected";
  return std::nullopt;
}

std::optional<std::string> text_member(const json::Value& object, std::string_view key) {
  auto found = object.find(key);
  // A member of another type is treated like an absent one, so a numeric "version" is reported as
  // a missing field.
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool is_https(std::string_view url) { return core::ascii_to_lower(url.substr(0, 8)) == "https://"; }

}  // namespace

std::vector<std::string> platform_keys() {
  // The order matters: read_release_manifest takes the first key it finds, so the entry for this
  // package kind, such as linux-x86_64-deb, wins over plain linux-x86_64.
  return {fmt::format("linux-{}-{}", architecture, installer_kind), fmt::format("linux-{}", architecture)};
}

std::expected<std::optional<UpdateOffer>, std::string> read_release_manifest(std::string_view text,
                                                                             std::string_view current) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  const json::Value& manifest = *parsed;
  if (!manifest.is_object()) return std::unexpected(std::string("invalid type: expected a release manifest object"));
  const auto version_text = text_member(manifest, "version");
  if (!version_text) return std::unexpected(std::string("missing field `version`"));
  // The date may be absent, but a malformed one rejects the whole manifest, even when its version
  // is not newer.
  if (auto date = text_member(manifest, "pub_date")) {
    if (auto problem = rfc3339_problem(*date)) return std::unexpected("invalid value for `pub_date`: " + *problem);
  }
  const auto version = parse_semantic_version(*version_text);
  if (!version) return std::unexpected(version.error());
  const auto running = parse_semantic_version(current);
  if (!running) return std::unexpected(running.error());
  // An equal or older version ends here, before the platform entry is looked at. A manifest
  // without a package for this platform is therefore an error only when it announces something
  // newer.
  if (!(*version > *running)) return std::nullopt;

  // Without a "platforms" object, url and signature are read from the top level. The pointer
  // refers into parsed, which must outlive it.
  const json::Value* entry = &manifest;
  if (auto platforms = manifest.find("platforms"); platforms != manifest.end() && platforms->is_object()) {
    entry = nullptr;
    const auto keys = platform_keys();
    for (const auto& key : keys)
      if (auto found = platforms->find(key); found != platforms->end() && found->is_object()) {
        entry = &*found;
        break;
      }
    if (!entry)
      return std::unexpected(
          fmt::format("None of the fallback platforms `[\"{}\"]` were found in the response `platforms` object",
                      fmt::join(keys, "\", \"")));
  }
  const auto url = text_member(*entry, "url");
  const auto signature = text_member(*entry, "signature");
  if (!url) return std::unexpected(std::string("missing field `url`"));
  if (!signature) return std::unexpected(std::string("missing field `signature`"));
  // The version keeps the manifest's own spelling, and the notes come from the top level even when
  // a platform entry supplies the url.
  return UpdateOffer{*version_text, std::string(current), text_member(manifest, "notes"), *url, *signature};
}

std::expected<Updater, std::string> Updater::build(UpdaterSettings settings) {
  if (core::trim_white_space(settings.endpoint).empty())
    return std::unexpected(std::string("Updater does not have any endpoints set."));
  if (!is_https(settings.endpoint))
    return std::unexpected(std::string("The configured updater endpoint must use a secure protocol like `https`."));
  if (core::trim_white_space(settings.public_key).empty())
    return std::unexpected(std::string("Updater does not have a public key set."));
  return Updater(std::move(settings));
}

std::expected<std::optional<UpdateOffer>, std::string> Updater::check() const {
  HttpsRequest request{settings_.endpoint, "GET", {"Accept: application/json", std::string(user_agent)}, {}, {}};
  auto response = https_request(request, settings_.check_options);
  if (!response) return std::unexpected(response.error());
  // 204 means no content, which is taken as no update rather than as an error.
  if (response->status == 204) return std::nullopt;
  if (response->status < 200 || response->status >= 300)
    return std::unexpected(std::string("Could not fetch a valid release JSON from the remote"));
  return read_release_manifest(response->body, settings_.current_version);
}

std::expected<std::string, std::string> Updater::download(const UpdateOffer& offer, const ChunkCallback& on_chunk,
                                                          const std::function<void()>& on_finish) const {
  std::string bytes;
  HttpsRequest request{offer.url, "GET", {"Accept: application/octet-stream", std::string(user_agent)}, {}, {}};
  request.on_chunk = [&](std::string_view chunk, std::optional<std::uint64_t> announced) {
    bytes.append(chunk);
    if (on_chunk) on_chunk(chunk.size(), announced);
  };
  auto response = https_request(request, settings_.download_options);
  if (!response) return std::unexpected(response.error());
  // Whatever body was collected with a failing status is dropped here and never reaches the
  // signature check.
  if (response->status < 200 || response->status >= 300)
    return std::unexpected(
        fmt::format("Download request failed with status: {} {}", response->status, response->reason));
  // Called before the signature is verified, so the caller can already show its next phase and
  // still receive an error afterwards.
  if (on_finish) on_finish();
  if (auto verified = verify_release_signature(bytes, offer.signature, settings_.public_key, offer.version); !verified)
    return std::unexpected(verified.error());
  return bytes;
}

std::expected<fs::path, std::string> install_package(std::string_view bytes, const InstallerLauncher& launcher) {
  // An empty TMPDIR is treated like an unset one; otherwise the folder would be made relative to
  // the working directory.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "quorvel-update-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real path
  // afterwards. The folder it makes is open to its owner only.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(std::string("failed to create temporary directory"));
  const fs::path file = fs::path(pattern) / package_file_name;
  // O_EXCL refuses a file that already exists, O_NOFOLLOW refuses a symbolic link, and O_CLOEXEC
  // keeps the descriptor out of programs started later.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const auto failed = [&](int error) {
    return std::unexpected(fmt::format("failed to write the installer: {}", std::strerror(error)));
  };
  if (fd < 0) return failed(errno);
  for (std::size_t written = 0; written < bytes.size();) {
    // write may take only part of the data: if 600 of 1000 bytes go through, the next round offers
    // the remaining 400 from offset 600.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // A signal that interrupts the call before anything was written is no failure, so the same
    // piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may overwrite errno and the message would then name the wrong
      // cause.
      const int error = errno;
      ::close(fd);
      return failed(error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) return failed(errno);
  // Started only once the file is complete and closed, so the other program cannot read a
  // half-written package.
  if (auto started = launcher({"xdg-open", file.string()}); !started) return std::unexpected(started.error());
  return file;
}

std::expected<void, std::string> open_with_desktop_installer(const std::vector<std::string>& arguments) {
  // The effective user is tested, so a start through sudo is refused as well.
  if (::geteuid() == 0) return std::unexpected(std::string("the installer is not started for the root user"));
  return host::start_program(arguments);
}

}  // namespace qvl::app::updates
