// Turning the FILE text of a GEDCOM media file into what the tree stores.
// Relative names resolve against the GEDCOM file's folder ("\" read as
// "/"), "file://" addresses are decoded, percent escapes are tried decoded
// too, and a picture whose old folder is gone is looked for beside the
// GEDCOM file. Only a regular file (after following links) within the size
// limit of the media import is taken, so a crafted file cannot make the
// tree point at a pipe or a device. A GEDCOM file comes from anywhere, so
// what it names must also be of a media type and lie in no hidden folder,
// and a file outside the GEDCOM file's own folder is linked only when the
// user agreed to it after the preview showed how many there are: otherwise
// "../secret/passwords.txt" would put a private file's bytes in the tree's
// media list, its copies and its backups. Absolute POSIX paths are absolute;
// Windows drive and network paths name another system's files and are kept
// as text, only their last component being tried beside the GEDCOM file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/migrate/outside_media.hpp"

namespace qvl::migrate {

//! The text with each "%" and two hexadecimal digits replaced by the byte
//! they give, when the result is valid UTF-8 without a NUL character;
//! otherwise the text unchanged.
std::string percent_decode_or_keep(std::string_view text);

//! Whether the text is a path of a Windows system: a drive letter and ":"
//! ("C:\x", "C:x"), or a network or device path beginning "\\".
bool is_windows_path_text(std::string_view text);

//! One path per candidate text, in order: a Windows path gives none, an
//! absolute POSIX text is taken unchanged, any other text is joined to the
//! base folder with "\" read as "/".
std::vector<std::filesystem::path> media_path_candidates(const std::vector<std::string>& texts,
                                                         const std::filesystem::path& base_folder);

//! What became of one FILE text.
struct ResolvedMediaPath {
  enum class Kind {
    Link,     //!< a web or mail address, stored unchanged and never tested
    Found,    //!< an existing regular file, stored as its canonical path
    Missing,  //!< nothing usable exists; a fallback name is stored
    Refused,  //!< something exists but is not a regular media file within the limit; nothing is linked
    Outside,  //!< a media file exists only outside the base folder, and those are refused; nothing is linked
  };
  Kind kind = Kind::Missing;    //!< the outcome
  std::string file_name;        //!< what the media item stores (empty when refused)
  std::string refusal;          //!< why an existing file was refused
  bool outside_folder = false;  //!< a found file lies outside the base folder
};

//! Resolves a non-empty FILE text against the base folder (empty: the
//! working folder). A file outside that folder is taken only with
//! `outside` Followed; the last component beside the folder is still tried.
//! Never fails; the outcome says what to report.
ResolvedMediaPath resolve_media_path(std::string_view text, const std::filesystem::path& base_folder,
                                     OutsideMedia outside);

}  // namespace qvl::migrate
