// The session cookie a page receives by opening the launch address, as the
// browser does first; every other request of the bridge needs it.
#pragma once

#include <httplib.h>

#include <string>

namespace qvl::app::host {

//! Empty when the launch address gave no answer.
inline std::string session_cookie(httplib::Client& client, const std::string& launch_address) {
  auto launched = client.Get(launch_address.substr(launch_address.find("/launch/")).c_str());
  if (!launched) return {};
  const std::string set_cookie = launched->get_header_value("Set-Cookie");
  return set_cookie.substr(0, set_cookie.find(';'));
}

}  // namespace qvl::app::host
