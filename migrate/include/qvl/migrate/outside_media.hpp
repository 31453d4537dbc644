// The user's choice, per import, about media files that a GEDCOM file names
// outside its own folder. A downloaded file can name any path on the disk;
// the preview counts such files and the import links them only when the
// user agreed.
#pragma once

namespace qvl::migrate {

//! Whether an import links media files that lie outside the GEDCOM file's
//! folder; the user chooses per import.
enum class OutsideMedia {
  Refused,   //!< not linked: the safe default
  Followed,  //!< linked, as the user agreed
};

}  // namespace qvl::migrate
