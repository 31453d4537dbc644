// The session cookie a page receives by opening the launch address, as the
// browser does first; every other request of the bridge needs it. And the
// window a page with that cookie opens next.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

#include "qvl/app/host/web_windows.hpp"

namespace qvl::app::host {

//! Empty when the launch address gave no answer.
inline std::string session_cookie(httplib::Client& client, const std::string& launch_address) {
  auto launched = client.Get(launch_address.substr(launch_address.find("/launch/")).c_str());
  if (!launched) return {};
  const std::string set_cookie = launched->get_header_value("Set-Cookie");
  return set_cookie.substr(0, set_cookie.find(';'));
}

//! The window the page opens with `cookie`; empty (and a failed test) when
//! the host refuses it.
inline OpenedWindow open_page_window(httplib::Client& client, const std::string& cookie) {
  auto result = client.Post("/window", {{"Cookie", cookie}}, "{}", "application/json");
  EXPECT_TRUE(result && result->status == 200);
  if (!result) return {};
  auto parsed = nlohmann::json::parse(result->body);
  return {parsed["label"].get<std::string>(), parsed["token"].get<std::string>()};
}

}  // namespace qvl::app::host
