// The loopback web host: the request checks, the bridge endpoints, the
// event streams and the asset serving.
#include "qvl/app/host/web_host.hpp"

#include <httplib.h>
#include <openssl/crypto.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "qvl/app/commands/handler_frame.hpp"
#include "qvl/app/host/descriptor_limit.hpp"
#include "host/loopback_server.hpp"
#include "host/request_budget.hpp"
#include "qvl/app/host/assets.hpp"
#include "qvl/app/host/system_fonts.hpp"
#include "qvl/app/host/spawn.hpp"
#include "qvl/json/large_pages.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/json/text_buffers.hpp"
#include "qvl/json/writer.hpp"

#include <nlohmann/json.hpp>

namespace qvl::app::host {

namespace {

constexpr std::string_view cookie_name = "quorvel_session";
constexpr std::string_view window_header = "Quorvel-Window";
constexpr std::string_view args_header = "Quorvel-Args";
// Event streams send a comment this often, so a reader that went away is
// noticed within a few seconds and its window's grace period can start.
constexpr std::chrono::milliseconds heartbeat{1000};
// Enough workers for every event stream a session may hold, and as many
// again for the calls of its windows.
constexpr std::size_t worker_count = 2 * max_event_streams + 16;
// The launch address's answer: on to the front end, now with the cookie.
constexpr std::string_view forward_to_root_page =
    "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"refresh\" content=\"0;url=/\">\n"
    "<title>Quorvel</title>\n<a href=\"/\">Open Quorvel</a>\n";
// The body of a request that is not a command call.
constexpr std::uint64_t max_small_request_bytes = 64 * 1024;

bool equal_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The value of one cookie in a Cookie header, or empty.
std::string_view cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const auto end = header.find(';');
    std::string_view part = header.substr(0, end);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=') {
      return part.substr(name.size() + 1);
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

// An answer text that hands its memory back for the next large answer once
// the response is done with it, that is once its last byte has been sent.
struct SentText {
  std::string text;
  explicit SentText(std::string sent) : text(std::move(sent)) {}
  ~SentText() { json::recycle_text(std::move(text)); }
  SentText(const SentText&) = delete;
  SentText& operator=(const SentText&) = delete;
  std::size_t size() const { return text.size(); }
  const char* data() const { return text.data(); }
};

// A body answered as it is, written to the socket from its own memory:
// httplib would otherwise compress JSON and text answers itself, costing
// each call far more than the loopback saves.
template <class Body, class Held>
void send_held(httplib::Response& res, Held held, std::string_view type) {
  auto body = std::make_shared<Body>(std::move(held));
  res.set_content_provider(body->size(), std::string(type),
                           [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             return sink.write(reinterpret_cast<const char*>(body->data()) + offset, length);
                           });
}

void send_plain(httplib::Response& res, std::string body, std::string_view type) {
  send_held<SentText>(res, std::move(body), type);
}

void send_bytes(httplib::Response& res, std::vector<std::uint8_t> bytes, std::string_view type) {
  send_held<std::vector<std::uint8_t>>(res, std::move(bytes), type);
}

// Bytes with the program's lifetime (the embedded front end), sent from
// where they lie.
void send_static(httplib::Response& res, std::span<const std::uint8_t> bytes, std::string_view type) {
  send_held<std::span<const std::uint8_t>>(res, bytes, type);
}

void send_error(httplib::Response& res, int status, std::string_view text) {
  res.status = status;
  send_plain(res, json::encode_string_result(text), "application/json");
}

// The body length a request announces; none when it announces none or the
// header is no number.
std::optional<std::uint64_t> announced_length(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return std::nullopt;
  const std::string length = req.get_header_value("Content-Length");
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(length.c_str(), &end, 10);
  if (end == length.c_str()) return std::nullopt;
  return bytes;
}

// The most bytes a request's body may bring: the length it announces, or
// `limit` when it is sent in chunks or until the connection ends.
std::uint64_t most_body_bytes(const httplib::Request& req, std::uint64_t limit) {
  if (req.has_header("Transfer-Encoding")) return limit;
  return std::min(announced_length(req).value_or(limit), limit);
}

// How reading a request's body ended.
enum class BodyRead {
  Whole,     // every byte arrived
  TooLarge,  // it passed its limit and was not read further
  Broken,    // the connection ended or the framing was wrong first
};

// A request's body read from the connection straight into the container
// it is taken in (the argument text, or the bytes of a binary body), in
// whatever framing it comes, and stopped as soon as it passes `limit`. Room
// for the announced length is made once, in large pages when it is large,
// so a large body is neither grown step by step nor copied afterwards.
template <class Body>
BodyRead read_body(const httplib::Request& req, const httplib::ContentReader& read, Body& body, std::uint64_t limit) {
  if (const auto length = announced_length(req); length && *length <= limit) {
    body.reserve(*length);
    json::ask_for_large_pages(body.data(), body.capacity());
  }
  bool too_large = false;
  const bool whole = read([&](const char* data, std::size_t length) {
    if (body.size() + length > limit) {
      too_large = true;
      return false;
    }
    // Taken as the container's own element type, so the piece is appended
    // as one block copy rather than converted byte by byte.
    const auto* piece = reinterpret_cast<const typename Body::value_type*>(data);
    body.insert(body.end(), piece, piece + length);
    return true;
  });
  if (too_large) return BodyRead::TooLarge;
  return whole ? BodyRead::Whole : BodyRead::Broken;
}

// The answer to a body that was not read whole. The rest of the body is
// never read, so the connection cannot be used again.
void refuse_body(httplib::Response& res, BodyRead read) {
  res.set_header("Connection", "close");
  if (read == BodyRead::TooLarge) {
    send_error(res, 413, "Payload Too Large");
  } else {
    send_error(res, 400, "Bad Request");
  }
}

// The body of a request that is not a call (a window's opening, a menu
// item, a beacon): a few bytes of JSON at most. None, after answering,
// when it was not read whole.
std::optional<std::string> read_small_body(const httplib::Request& req, const httplib::ContentReader& read,
                                           httplib::Response& res) {
  std::string body;
  if (const BodyRead got = read_body(req, read, body, max_small_request_bytes); got != BodyRead::Whole) {
    refuse_body(res, got);
    return std::nullopt;
  }
  return body;
}

// The window token of a request: its header, else its "window" parameter
// (an EventSource and a beacon cannot set headers).
std::string window_token(const httplib::Request& req) {
  if (req.has_header(std::string(window_header).c_str()))
    return req.get_header_value(std::string(window_header).c_str());
  return req.get_param_value("window");
}

// One call waiting for its answer and for the dispatcher's word on whether
// its command exists.
struct PendingCall {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<commands::CommandAnswer> answer;
  std::optional<bool> found;
};

// Takes a call out of its window's line when the request ends.
struct TicketRelease {
  WindowCallOrder& order;
  const WindowCallOrder::Ticket& ticket;
  ~TicketRelease() { order.finish(ticket); }
};

}  // namespace

std::string content_security_policy() {
  std::string scripts = "script-src 'self'";
  for (std::string_view hash : embedded_script_hashes()) {
    scripts += ' ';
    scripts.append(hash);
  }
  return "default-src 'self'; " + scripts +
         "; worker-src 'self' blob:; img-src 'self' data: blob: https://tile.openstreetmap.org "
         "https://tiles.maps.eox.at; connect-src 'self' https://photon.komoot.io; object-src 'none'; base-uri 'self'; "
         "frame-ancestors 'none'";
}

// The request handling, kept apart from the Host members.
class WebHost::Routes {
 public:
  explicit Routes(WebHost& host) : host_(host), policy_(content_security_policy()) {}

  void install(httplib::Server& server) {
    server.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return check(req, res); });
    // Every body is read through `read_body`, which caps it in any framing.
    using Reader = httplib::ContentReader;
    server.Post("/window", [this](const httplib::Request& req, httplib::Response& res, const Reader& read) {
      open_window(req, res, read);
    });
    server.Post("/window/close", [this](const httplib::Request& req, httplib::Response& res, const Reader& read) {
      close_window(req, res, read);
    });
    server.Post(R"(/ipc/([^/]+))", [this](const httplib::Request& req, httplib::Response& res, const Reader& read) {
      ipc(req, res, read);
    });
    server.Get("/events", [this](const httplib::Request& req, httplib::Response& res) { events(req, res); });
    server.Post("/menu", [this](const httplib::Request& req, httplib::Response& res, const Reader& read) {
      menu(req, res, read);
    });
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { asset(req, res); });
  }

 private:
  using Handled = httplib::Server::HandlerResponse;

  // Every request passes here before it is routed and before its body is
  // read: the Host and Origin checks, the method, the size limit, the
  // launch address and the session cookie.
  Handled check(const httplib::Request& req, httplib::Response& res) {
    res.set_header("Content-Security-Policy", policy_);
    res.set_header("Cache-Control", "no-store");
    const std::string host = req.get_header_value("Host");
    const std::string port = std::to_string(host_.port_);
    if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
      send_error(res, 403, "Forbidden");
      return Handled::Handled;
    }
    if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + host) {
      send_error(res, 403, "Forbidden");
      return Handled::Handled;
    }
    if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
      // httplib would read such a request's body whole, past every cap.
      res.set_header("Connection", "close");
      send_error(res, 405, "Method Not Allowed");
      return Handled::Handled;
    }
    if (req.has_header("Content-Length")) {
      const auto bytes = announced_length(req);
      if (!bytes || *bytes > host_.options_.max_request_bytes) {
        // The body is never read; the connection cannot be used again.
        res.set_header("Connection", "close");
        send_error(res, 413, "Payload Too Large");
        return Handled::Handled;
      }
    }
    if (req.path.starts_with("/launch/")) {
      // The secret gives the cookie once: whoever reads the address later
      // (a browser's history, a file left behind) gets nothing from it.
      if (req.method != "GET" || !equal_secret(std::string_view(req.path).substr(8), host_.launch_secret_) ||
          host_.launch_used_.exchange(true)) {
        send_error(res, 403, "Forbidden");
        return Handled::Handled;
      }
      host_.remove_launch_page();
      res.set_header("Set-Cookie",
                     std::string(cookie_name) + "=" + host_.session_cookie_ + "; HttpOnly; SameSite=Strict; Path=/");
      // Forwarded by the page rather than by a 303: when the browser came
      // from the launch page, a file, the browser counts a redirect as part
      // of that cross-site navigation and withholds the strict cookie from
      // "/"; a navigation the page itself starts is our own.
      send_plain(res, std::string(forward_to_root_page), "text/html; charset=utf-8");
      return Handled::Handled;
    }
    if (!equal_secret(cookie_value(req.get_header_value("Cookie"), cookie_name), host_.session_cookie_)) {
      send_error(res, 403, "Forbidden");
      return Handled::Handled;
    }
    return Handled::Unhandled;
  }

  // The label of the request's window; answers 403 when the token names none.
  std::optional<std::string> window_of(const httplib::Request& req, httplib::Response& res) {
    auto label = host_.windows_.label_of(window_token(req));
    if (!label) send_error(res, 403, "Forbidden");
    return label;
  }

  void open_window(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    const auto text = read_small_body(req, read, res);
    if (!text) return;
    std::optional<std::string> token;
    if (!text->empty()) {
      auto body = json::parse(*text);
      if (body && body->is_object() && body->contains("token") && (*body)["token"].is_string()) {
        token = (*body)["token"].get<std::string>();
      }
    }
    auto opened = host_.windows_.open_for_page(token, host_.handlers_.next_label, WebWindows::Clock::now());
    host_.housekeeping_wake_.notify_all();
    json::Writer writer;
    writer.begin_object();
    writer.key("label");
    writer.value(opened.label);
    writer.key("token");
    writer.value(opened.token);
    writer.end_object();
    send_plain(res, writer.take(), "application/json");
  }

  void close_window(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    if (!read_small_body(req, read, res)) return;
    if (!host_.windows_.page_leaving(window_token(req), WebWindows::Clock::now())) {
      send_error(res, 403, "Forbidden");
      return;
    }
    host_.housekeeping_wake_.notify_all();
    res.status = 204;
  }

  void ipc(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    // The body is read before anything is answered, so a kept connection
    // stays in step.
    // The body's share of the host's memory, held until the answer is
    // given; the body itself may live on in a command that runs later, as
    // a backup's restore does, but is then no longer the host's.
    const std::uint64_t limit = host_.options_.max_request_bytes;
    const auto share = host_.request_budget_->take(most_body_bytes(req, limit), host_.stopping_);
    if (!share) {
      res.set_header("Connection", "close");
      send_error(res, 503, "Quorvel is closing");
      return;
    }
    commands::CommandArguments arguments;
    BodyRead got = BodyRead::Broken;
    if (req.get_header_value("Content-Type") == "application/octet-stream") {
      got = read_body(req, read, arguments.bytes.emplace(), limit);
      const std::string args = req.get_header_value(std::string(args_header).c_str());
      arguments.json = args.empty() ? "{}" : args;
    } else {
      std::string body;
      got = read_body(req, read, body, limit);
      if (!body.empty()) arguments.json = std::move(body);
    }
    if (got != BodyRead::Whole) {
      refuse_body(res, got);
      return;
    }
    auto label = window_of(req, res);
    if (!label) return;
    std::string command = req.matches[1].str();
    // `null` or `"x"` is a malformed call, not one without arguments.
    if (auto refusal = commands::handler::non_object_arguments(command, arguments.json)) {
      send_error(res, 400, *refusal);
      return;
    }
    host_.windows_.focus(*label);
    const bool reads_only = host_.handlers_.reads_only && host_.handlers_.reads_only(command);
    const auto ticket = host_.call_order_.arrive(
        *label, reads_only ? WindowCallOrder::Access::Reads : WindowCallOrder::Access::Changes);
    // Taken out of the line on every way out; when the call ran, it was
    // already taken out as it ended.
    const TicketRelease release{host_.call_order_, ticket};
    auto pending = std::make_shared<PendingCall>();
    auto call = std::make_shared<commands::CommandCall>(
        commands::CommandCall{std::move(command), *label, std::move(arguments),
                              commands::CommandResponder([pending](commands::CommandAnswer answer) {
                                {
                                  std::lock_guard lock(pending->mutex);
                                  pending->answer = std::move(answer);
                                }
                                pending->done.notify_all();
                              })});
    auto run = [this, call, pending, ticket] {
      const bool found = host_.handlers_.invoke(std::move(*call));
      host_.call_order_.finish(ticket);
      {
        std::lock_guard lock(pending->mutex);
        pending->found = found;
      }
      pending->done.notify_all();
    };
    std::function<void()> queue;
    if (!reads_only) queue = [this, &run] { host_.main_thread_.post(run); };
    if (!host_.call_order_.wait_turn(ticket, host_.stopping_, queue)) {
      send_error(res, 503, "Quorvel is closing");
      return;
    }
    if (reads_only) run();
    std::unique_lock lock(pending->mutex);
    while (!(pending->answer && pending->found)) {
      if (host_.stopping_) {
        lock.unlock();
        send_error(res, 503, "Quorvel is closing");
        return;
      }
      pending->done.wait_for(lock, std::chrono::milliseconds(100));
    }
    auto answer = std::move(*pending->answer);
    const bool found = *pending->found;
    lock.unlock();
    switch (answer.kind) {
      case commands::CommandAnswer::Kind::Json: send_plain(res, std::move(answer.body), "application/json"); break;
      case commands::CommandAnswer::Kind::Bytes:
        send_bytes(res, std::move(answer.bytes), "application/octet-stream");
        break;
      case commands::CommandAnswer::Kind::Error: send_error(res, found ? 422 : 404, answer.body); break;
    }
  }

  void events(const httplib::Request& req, httplib::Response& res) {
    auto stream = host_.windows_.attach_stream(window_token(req));
    if (!stream) {
      if (host_.windows_.label_of(window_token(req))) {
        send_error(res, 429, "Too many event streams");
      } else {
        send_error(res, 403, "Forbidden");
      }
      return;
    }
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream](std::size_t, httplib::DataSink& sink) {
          auto text = stream->take(heartbeat);
          if (!text) return false;
          if (text->empty()) *text = ":\n\n";
          return sink.write(text->data(), text->size());
        },
        [this, stream](bool) {
          host_.windows_.detach_stream(stream, WebWindows::Clock::now());
          host_.housekeeping_wake_.notify_all();
        });
  }

  void menu(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    const auto text = read_small_body(req, read, res);
    if (!text) return;
    auto label = window_of(req, res);
    if (!label) return;
    auto body = json::parse(*text);
    if (!body || !body->is_object() || !body->contains("id") || !(*body)["id"].is_string()) {
      send_error(res, 422, "missing field `id`");
      return;
    }
    host_.windows_.focus(*label);
    // A menu item acts for its window as a call that changes things does.
    const auto ticket = host_.call_order_.arrive(*label, WindowCallOrder::Access::Changes);
    auto run = [this, ticket, id = (*body)["id"].get<std::string>()] {
      host_.handlers_.menu(ticket.label, id);
      host_.call_order_.finish(ticket);
    };
    if (!host_.call_order_.wait_turn(ticket, host_.stopping_, [this, &run] { host_.main_thread_.post(run); })) {
      host_.call_order_.finish(ticket);
      send_error(res, 503, "Quorvel is closing");
      return;
    }
    res.status = 204;
  }

  void asset(const httplib::Request& req, httplib::Response& res) {
    if (is_system_font_path(req.path)) {
      system_font(req.path, res);
      return;
    }
    const Asset* found = asset_for_request(embedded_assets(), req.path);
    if (!found) {
      send_error(res, 404, "Not Found");
      return;
    }
    const std::string type(media_type_for(found->path));
    const std::string accepted = req.get_header_value("Accept-Encoding");
    if (accepted.find("br") != std::string::npos) {
      res.set_header("Content-Encoding", "br");
      res.set_header("Vary", "Accept-Encoding");
      send_static(res, found->brotli, type);
      return;
    }
    auto data = decompress_asset(*found);
    if (!data) {
      send_error(res, 500, "Internal Server Error");
      return;
    }
    send_plain(res, std::move(*data), type);
  }

  // A fallback face for printing, from the fixed list only.
  void system_font(std::string_view path, httplib::Response& res) {
    const auto font = system_font_for(path);
    if (!font) {
      send_error(res, 404, "Not Found");
      return;
    }
    auto bytes = read_system_font(*font);
    if (!bytes) {
      send_error(res, 404, bytes.error());
      return;
    }
    send_plain(res, std::move(*bytes), system_font_type(*font));
  }

  WebHost& host_;
  const std::string policy_;  // the content-security policy sent on every answer
};

WebHost::WebHost(WebHostOptions options, WebHostHandlers handlers)
    : options_(options),
      handlers_(std::move(handlers)),
      launch_secret_(random_hex(32)),
      session_cookie_(random_hex(32)),
      windows_(options.close_grace),
      dialogs_(options.dialogs ? options.dialogs : std::shared_ptr<DialogService>(make_dialog_service())),
      request_budget_(std::make_unique<RequestBudget>(options.max_request_bytes_held)),
      server_(std::make_unique<LoopbackServer>(worker_count, options.head_time_limit)),
      routes_(std::make_unique<Routes>(*this)) {}

WebHost::~WebHost() { stop(); }

std::expected<void, std::string> WebHost::start() {
  // A page that goes away mid-answer must end that answer, not the process.
  std::signal(SIGPIPE, SIG_IGN);
  server_->set_payload_max_length(options_.max_request_bytes);
  server_->set_keep_alive_max_count(100000);
  server_->set_tcp_nodelay(true);
  routes_->install(*server_);
  if (auto bound = bind_port(); !bound) return bound;
  (void)server_->widen_accept_queue();
  server_->hold_at_most(waiting_connections_within(raise_descriptor_limit(), worker_count));
  listener_ = std::thread([this] {
    if (!server_->serve()) std::cerr << "The web host could not watch its connections\n";
  });
  housekeeper_ = std::thread([this] { housekeep(); });
  return {};
}

void WebHost::stop() {
  if (stopping_.exchange(true)) return;
  remove_launch_page();
  housekeeping_wake_.notify_all();
  windows_.end_all_streams();
  server_->shut_down();
  if (listener_.joinable()) listener_.join();
  if (housekeeper_.joinable()) housekeeper_.join();
  main_thread_.quit();
}

void WebHost::post_window_task(std::string_view label, std::function<void()> task) {
  const auto ticket = call_order_.arrive(label, WindowCallOrder::Access::Changes);
  main_thread_.post([this, ticket, task = std::move(task)] {
    task();
    call_order_.finish(ticket);
  });
}

std::string WebHost::launch_address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/launch/" + launch_secret_;
}

bool WebHost::desktop_available() const {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return options_.open_browser && ((x11 && *x11) || (wayland && *wayland));
}

void WebHost::open_browser() {
  if (!desktop_available()) return;
  auto page = write_launch_page();
  if (!page) {
    std::cerr << page.error() << '\n';
    return;
  }
  if (auto opened = start_program({"xdg-open", page->string()}); !opened) std::cerr << opened.error() << '\n';
}

void WebHost::housekeep() {
  std::unique_lock lock(housekeeping_mutex_);
  while (!stopping_) {
    const auto deadline = windows_.next_deadline();
    const auto wake = deadline ? *deadline : WebWindows::Clock::now() + std::chrono::seconds(1);
    housekeeping_wake_.wait_until(lock, std::min(wake, WebWindows::Clock::now() + std::chrono::seconds(1)));
    if (stopping_) break;
    for (const auto& label : windows_.expire(WebWindows::Clock::now())) window_gone(label);
  }
}

void WebHost::window_gone(const std::string& label) {
  main_thread_.post([this, label] { handlers_.closed(label); });
}

void WebHost::emit_all(std::string_view event, std::string_view payload) {
  windows_.send(std::nullopt, event_wire(event, payload));
}

void WebHost::emit_to(std::string_view label, std::string_view event, std::string_view payload) {
  windows_.send(label, event_wire(event, payload));
}

std::expected<void, std::string> WebHost::create_window(const WindowRequest& request) {
  const std::string token = windows_.add(request.label, request.title, WebWindows::Clock::now());
  housekeeping_wake_.notify_all();
  const std::string address = "http://127.0.0.1:" + std::to_string(port_) + "/?window=" + token;
  if (!desktop_available()) {
    // Nobody to show it to: whoever drives the program opens the address.
    std::cout << address << std::endl;
    return {};
  }
  if (auto opened = start_program({"xdg-open", address}); !opened) {
    windows_.remove(request.label);
    return std::unexpected(opened.error());
  }
  return {};
}

std::vector<std::string> WebHost::window_labels() { return windows_.labels(); }

bool WebHost::has_window(std::string_view label) { return windows_.contains(label); }

std::optional<std::string> WebHost::window_title(std::string_view label) { return windows_.title(label); }

bool WebHost::set_window_title(std::string_view label, std::string_view title) {
  return windows_.set_title(label, title);
}

std::optional<WindowFlags> WebHost::window_flags(std::string_view label) { return windows_.flags(label); }

bool WebHost::focus_window(std::string_view label) {
  if (!windows_.change_flags(label, [](WindowFlags& flags) { flags.minimized = false; })) return false;
  windows_.focus(label);
  return true;
}

bool WebHost::set_maximized(std::string_view label, bool maximized) {
  return windows_.change_flags(label, [&](WindowFlags& flags) { flags.maximized = maximized; });
}

bool WebHost::set_minimized(std::string_view label, bool minimized) {
  return windows_.change_flags(label, [&](WindowFlags& flags) { flags.minimized = minimized; });
}

bool WebHost::close_window(std::string_view label) {
  if (!windows_.remove(label)) return false;
  window_gone(std::string(label));
  return true;
}

std::expected<void, std::string> WebHost::open_url(std::string_view url) {
  return start_program({"xdg-open", std::string(url)});
}

std::expected<void, std::string> WebHost::reveal_path(std::string_view path) {
  // The folder is opened, never the file itself: opening a file would run
  // whatever program its type names.
  return start_program({"xdg-open", std::filesystem::path(path).parent_path().string()});
}

// The work reports on the thread that runs it, this one; a terminal has no
// window to be transient for.
void WebHost::run_showing_progress(std::string_view /*label*/, std::string_view title,
                                   const std::function<void(const ProgressReport&)>& work) {
  const auto started = std::chrono::steady_clock::now();
  std::string said;
  work([&](std::string_view step, double) {
    if (step == said || std::chrono::steady_clock::now() - started < progress_delay) return;
    said = std::string(step);
    std::cerr << title << ": " << step << std::endl;
  });
}

}  // namespace qvl::app::host
