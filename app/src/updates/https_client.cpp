// The HTTPS request on libcurl. Only "https" is allowed as a protocol, so a
// plain-http address or a redirect to one fails inside libcurl before any
// byte is sent to it; the certificate of every host is verified.
#include "qvl/app/updates/https_client.hpp"

#include <charconv>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "qvl/core/unicode.hpp"

namespace qvl::app::updates {

namespace {

struct Transfer {
  const HttpsRequest* request = nullptr;   //!< what is being fetched
  HttpsResponse response;                  //!< filled while it runs
  std::optional<std::uint64_t> announced;  //!< the last response's whole Content-Length
  long status = 0;                         //!< the last status line's code
};

// Header lines of every response on the way (redirects included); a status
// line starts a new response, so only the last one's values remain.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line = core::trim_ascii_space(std::string_view(data, size * count));
  if (line.starts_with("HTTP/")) {
    transfer.announced.reset();
    transfer.response.reason.clear();
    // "HTTP/1.1 404 Not Found": the phrase follows the code.
    const auto code_start = line.find(' ');
    const auto code_end = line.find(' ', code_start + 1);
    const std::string_view code = line.substr(code_start + 1, code_end - code_start - 1);
    transfer.status = 0;
    std::from_chars(code.data(), code.data() + code.size(), transfer.status);
    if (code_end != std::string_view::npos)
      transfer.response.reason = std::string(core::trim_ascii_space(line.substr(code_end + 1)));
  } else if (auto colon = line.find(':');
             colon != std::string_view::npos && core::ascii_iequals(line.substr(0, colon), "content-length")) {
    const std::string_view value = core::trim_ascii_space(line.substr(colon + 1));
    std::uint64_t length = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error == std::errc() && end == value.data() + value.size()) transfer.announced = length;
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view chunk(data, size * count);
  // Only a successful answer's body is the content; a failure's is kept.
  if (transfer.request->on_chunk && transfer.status >= 200 && transfer.status < 300)
    transfer.request->on_chunk(chunk, transfer.announced);
  else
    transfer.response.body.append(chunk);
  return chunk.size();
}

void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::expected<HttpsResponse, std::string> https_request(const HttpsRequest& request, const HttpsOptions& options) {
  initialise_curl_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected(std::string("could not start the HTTP client"));
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  for (const auto& header : request.headers) headers.reset(curl_slist_append(headers.release(), header.c_str()));

  Transfer transfer;
  transfer.request = &request;
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file->c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
  // A transfer that delivers nothing for the stall time is given up.
  const auto stall_seconds = std::chrono::ceil<std::chrono::seconds>(options.stall_timeout).count();
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<decltype(stall_seconds)>(stall_seconds, 1)));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (request.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);

  if (CURLcode code = curl_easy_perform(c); code != CURLE_OK)
    return std::unexpected(std::string(error_text[0] != '\0' ? error_text : curl_easy_strerror(code)));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}

}  // namespace qvl::app::updates
