// The JSON forms of the window list rows and of the window event payloads.
#include "qvl/app/shell/window_records.hpp"

#include <algorithm>
#include <utility>

#include "qvl/json/writer.hpp"

namespace qvl::app {

TreeChangedPayload tree_changed_for(std::vector<std::string> labels) {
  // std::string compares its characters as unsigned bytes, which is the
  // order the payload promises.
  std::ranges::sort(labels);
  return TreeChangedPayload{std::move(labels)};
}

void write_json(json::Writer& writer, const WindowInfo& info) {
  writer.begin_object();
  writer.member("label", info.label);
  writer.member("title", info.title);
  writer.member("path", info.path);
  writer.member("current", info.current);
  writer.member("same_document", info.same_document);
  writer.end_object();
}

void write_json(json::Writer& writer, const TreeChangedPayload& payload) {
  writer.begin_object();
  writer.member("windows", payload.windows);
  writer.end_object();
}

void write_json(json::Writer& writer, const MenuCommandPayload& payload) {
  writer.begin_object();
  writer.member("window", payload.window);
  writer.member("id", payload.id);
  writer.end_object();
}

std::string encode_window_list_result(const std::vector<WindowInfo>& rows) { return json::encode_compact(rows); }

std::string encode_tree_changed_payload(const TreeChangedPayload& payload) { return json::encode_compact(payload); }

std::string encode_menu_command_payload(const MenuCommandPayload& payload) { return json::encode_compact(payload); }

}  // namespace qvl::app
