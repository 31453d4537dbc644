// The updater: asks the update server for its release manifest, downloads
// the release into memory while reporting each chunk, checks its signature
// over the whole download and only then writes it, into a private folder,
// and hands exactly that file to the desktop's package installer.
//
// Linux: the release is a package for the desktop's installer (GNOME
// Software, Discover, …), handed over with `xdg-open`; the program never
// runs an installer itself, and never hands one over as the root user.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/app/updates/https_client.hpp"

namespace qvl::app::updates {

//! What the updater is built from.
struct UpdaterSettings {
  std::string endpoint;           //!< HTTPS address of the release manifest
  std::string public_key;         //!< base64 of the two-line public-key file
  std::string current_version;    //!< the running version, "0.5.0"
  HttpsOptions check_options;     //!< for the manifest request
  HttpsOptions download_options;  //!< for the download
};

//! A newer release the server offers.
struct UpdateOffer {
  std::string version;               //!< the release's version
  std::string current_version;       //!< the running version
  std::optional<std::string> notes;  //!< release notes
  std::string url;                   //!< the package's HTTPS address
  std::string signature;             //!< base64 of its signature file
};

//! The platform keys tried in the manifest, in order.
std::vector<std::string> platform_keys();

//! Reads a release manifest; fails with the reader's text, "missing field
//! `version`", "invalid value for `pub_date`: …", or the keys tried when no
//! entry is there for this platform. `current` is the running version.
[[nodiscard]] std::expected<std::optional<UpdateOffer>, std::string> read_release_manifest(std::string_view text,
                                                                                           std::string_view current);

//! Called for each chunk with its length and the announced length, if any.
using ChunkCallback = std::function<void(std::uint64_t length, std::optional<std::uint64_t> announced)>;
//! Starts a program with an argument vector (the program's name first).
using InstallerLauncher = std::function<std::expected<void, std::string>(const std::vector<std::string>& arguments)>;

class Updater {
 public:
  //! Fails with "Updater does not have any endpoints set.", "The configured
  //! updater endpoint must use a secure protocol like `https`." or
  //! "Updater does not have a public key set.".
  [[nodiscard]] static std::expected<Updater, std::string> build(UpdaterSettings settings);

  //! One GET of the manifest: none for status 204 or a release that is not
  //! newer; fails with "Could not fetch a valid release JSON from the
  //! remote" for a failure status, the client's text, or the manifest's.
  [[nodiscard]] std::expected<std::optional<UpdateOffer>, std::string> check() const;

  //! Downloads the release into memory, calling `on_chunk` per chunk and
  //! `on_finish` after the last, then verifies its signature. Fails with
  //! "Download request failed with status: 404 Not Found", the client's
  //! text or the signature's. Nothing reaches the disk.
  [[nodiscard]] std::expected<std::string, std::string> download(const UpdateOffer& offer,
                                                                 const ChunkCallback& on_chunk,
                                                                 const std::function<void()>& on_finish) const;

 private:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}
  UpdaterSettings settings_;  //!< as built
};

//! Writes the verified package into a new private folder (mode 0700, the
//! file created exclusively, no link followed) and hands that file to the
//! launcher as `xdg-open <file>`; answers the file. Fails with "failed to
//! create temporary directory", "failed to write the installer: …" or the
//! launcher's text.
[[nodiscard]] std::expected<std::filesystem::path, std::string> install_package(std::string_view bytes,
                                                                                const InstallerLauncher& launcher);

//! The desktop's package installer through `xdg-open`; refuses to start it
//! for the root user ("the installer is not started for the root user").
[[nodiscard]] std::expected<void, std::string> open_with_desktop_installer(const std::vector<std::string>& arguments);

}  // namespace qvl::app::updates
