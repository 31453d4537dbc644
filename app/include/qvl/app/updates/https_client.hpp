// One HTTPS request with libcurl, as every outside service of the program
// is reached: https only, for the first address and for every redirect; the
// system's certificate store; a time limit on connecting and on a transfer
// that stalls, and optionally on the whole request.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::app::updates {

//! How a request may wait and whom it trusts.
struct HttpsOptions {
  std::optional<std::string> ca_file;  //!< a certificate file to trust instead of the system store (tests)
  std::chrono::milliseconds connect_timeout{15'000};  //!< to set up the connection
  std::chrono::milliseconds stall_timeout{30'000};    //!< with no byte received
  std::chrono::milliseconds total_timeout{0};         //!< for the whole request; 0: none
};

//! What to send.
struct HttpsRequest {
  std::string url;                   //!< must be https
  std::string method = "GET";        //!< "GET" or "POST"
  std::vector<std::string> headers;  //!< "Name: value" lines
  std::string body;                  //!< sent with POST
  //! Called for each chunk of the body with the announced length (a whole
  //! "Content-Length"), if any, while the status is a success; the chunk is
  //! not kept in the response then.
  std::function<void(std::string_view chunk, std::optional<std::uint64_t> announced)> on_chunk;
};

//! What came back.
struct HttpsResponse {
  long status = 0;     //!< the final status code
  std::string reason;  //!< its reason phrase ("Not Found"), when the server sent one
  std::string body;    //!< the body, unless `on_chunk` took it
};

//! Runs the request, following redirects within https. Fails with the
//! client's text: a refused address or redirect, a certificate, connection
//! or transfer failure, a time-out.
[[nodiscard]] std::expected<HttpsResponse, std::string> https_request(const HttpsRequest& request,
                                                                      const HttpsOptions& options);

}  // namespace qvl::app::updates
