// Media links for writing: GEDCOM writes media as shared OBJE records, so
// every complete media object in a record's list becomes (or is found among)
// the document's media records and the link is reduced to a pointer. Equal
// objects in different records end up as one record.
#include "writer_internal.hpp"

#include <algorithm>

namespace qvl::gedcom {

std::vector<GMediaObject> media_from_paths(const std::vector<std::string>& paths) {
  std::vector<GMediaObject> out;
  for (const std::string& p : paths) {
    GMediaObject m;
    m.files.push_back(GMediaFile{p, std::nullopt, std::nullopt, std::nullopt});
    out.push_back(std::move(m));
  }
  return out;
}

void prepare_media_links(std::vector<GMediaObject>& records, std::vector<GMediaObject>& links,
                         const std::vector<std::string>& paths) {
  if (links.empty() && !paths.empty()) links = media_from_paths(paths);
  for (GMediaObject& link : links) {
    if (link.files.empty()) continue;
    std::vector<Node> kept_lines = std::move(link.link_lines);
    link.link_lines.clear();
    auto found = std::find(records.begin(), records.end(), link);
    std::size_t index;
    if (found != records.end()) {
      index = static_cast<std::size_t>(found - records.begin());
    } else {
      const std::size_t before = records.size();
      records.push_back(link);
      if (!records.back().id) {
        for (std::size_t n = before + 1;; ++n) {
          std::string candidate = "LM" + std::to_string(n);
          if (std::none_of(records.begin(), records.end(), [&](const GMediaObject& r) { return r.id == candidate; })) {
            records.back().id = std::move(candidate);
            break;
          }
        }
      }
      index = records.size() - 1;
    }
    GMediaObject pointer;
    pointer.id = records[index].id;
    pointer.link_lines = std::move(kept_lines);
    link = std::move(pointer);
  }
}

}  // namespace qvl::gedcom
