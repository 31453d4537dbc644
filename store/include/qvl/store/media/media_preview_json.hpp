// The reading descriptions of a media item's presentation as the media
// editor sends it back, and of its image edits (also read from the stored
// `edits_json` text): every member is required. Kept apart from
// media_preview.hpp so that users of the plain records do not pull in the
// JSON reader.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/media/media_preview.hpp"

namespace qvl::json {

template <>
struct Describe<store::ImageEdits> {
  static const Record<store::ImageEdits>& record();
};
template <>
struct Describe<store::Presentation> {
  static const Record<store::Presentation>& record();
};

}  // namespace qvl::json
