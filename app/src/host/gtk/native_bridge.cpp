// The native host's request routing: the origin checks, the embedded front
// end, and the command and menu calls in their windows' order.
#include "qvl/app/host/native_bridge.hpp"

#include <memory>

#include "qvl/app/commands/handler_frame.hpp"
#include "qvl/app/host/assets.hpp"
#include "qvl/app/host/system_fonts.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/json/writer.hpp"

#include <nlohmann/json.hpp>

namespace qvl::app::host {

namespace {

constexpr std::string_view native_root = "quorvel://localhost/";
constexpr std::string_view closing_text = "Quorvel is closing";

// The path of an address of our own origin, without its query and fragment;
// none for any other address.
std::optional<std::string> own_path(std::string_view uri) {
  if (!uri.starts_with(native_root)) return std::nullopt;
  std::string_view path = uri.substr(native_root.size() - 1);
  path = path.substr(0, path.find_first_of("?#"));
  return std::string(path);
}

// Every answer carries the page's content-security policy and is never
// cached: a cached page could outlive the program that made it.
SchemeResponse native_answer(int status, std::string_view type, std::string body) {
  SchemeResponse response;
  response.status = status;
  response.content_type = std::string(type);
  response.body = std::move(body);
  response.headers = {{"Content-Type", std::string(type)},
                      {"Content-Security-Policy", content_security_policy()},
                      {"Cache-Control", "no-store"}};
  return response;
}

SchemeResponse native_refusal(int status, std::string_view text) {
  return native_answer(status, "application/json", json::encode_string_result(text));
}

// A fallback face for printing, from the fixed list only.
SchemeResponse native_system_font(std::string_view path) {
  const auto font = system_font_for(path);
  if (!font) return native_refusal(404, "Not Found");
  auto bytes = read_system_font(*font);
  if (!bytes) return native_refusal(404, bytes.error());
  return native_answer(200, system_font_type(*font), std::move(*bytes));
}

SchemeResponse native_asset(std::string_view path) {
  if (is_system_font_path(path)) return native_system_font(path);
  const Asset* found = asset_for_request(embedded_assets(), path);
  if (!found) return native_refusal(404, "Not Found");
  auto data = decompress_asset(*found);
  if (!data) return native_refusal(500, "Internal Server Error");
  return native_answer(200, media_type_for(found->path), std::move(*data));
}

SchemeResponse native_command_answer(commands::CommandAnswer answer, bool found) {
  switch (answer.kind) {
    case commands::CommandAnswer::Kind::Json: return native_answer(200, "application/json", std::move(answer.body));
    case commands::CommandAnswer::Kind::Bytes:
      return native_answer(200, "application/octet-stream", std::string(answer.bytes.begin(), answer.bytes.end()));
    case commands::CommandAnswer::Kind::Error: return native_refusal(found ? 422 : 404, answer.body);
  }
  return native_refusal(500, "Internal Server Error");
}

// A call's answer and the dispatcher's word on whether its command exists
// come separately, in either order; whichever comes second replies.
struct NativePendingCall {
  std::mutex mutex;
  std::optional<commands::CommandAnswer> answer;
  std::optional<bool> found;
  NativeBridge::Reply reply;

  void settle(std::optional<commands::CommandAnswer> new_answer, std::optional<bool> new_found) {
    std::unique_lock lock(mutex);
    if (new_answer) answer = std::move(new_answer);
    if (new_found) found = new_found;
    if (!answer || !found || !reply) return;
    auto send = std::move(reply);
    reply = nullptr;
    auto response = native_command_answer(std::move(*answer), *found);
    lock.unlock();
    send(std::move(response));
  }

  // Answers with `response` instead, unless the call has been answered.
  void refuse(SchemeResponse response) {
    std::unique_lock lock(mutex);
    if (!reply) return;
    auto send = std::move(reply);
    reply = nullptr;
    lock.unlock();
    send(std::move(response));
  }
};

}  // namespace

std::string event_script(std::string_view event, std::string_view payload) {
  // The payload is the back end's own compact JSON, which is a script
  // expression as it stands; the name is quoted as a JSON string.
  std::string script = "globalThis.__quorvelEvent?.(";
  script += json::encode_string_result(event);
  script += ", ";
  script.append(payload.empty() ? std::string_view("null") : payload);
  script += ");";
  return script;
}

NativeBridge::NativeBridge(WebHostHandlers handlers, PostToMain post, commands::WorkerPool& pool)
    : handlers_(std::move(handlers)), post_(std::move(post)), pool_(pool) {}

NativeBridge::~NativeBridge() { stop(); }

// The jobs still on the pool see the stop at their next look at their turn
// and refuse their calls, so the wait is short; it must end before the
// bridge goes, since every job uses it.
void NativeBridge::stop() {
  std::unique_lock lock(jobs_mutex_);
  stopping_ = true;
  jobs_done_.wait(lock, [&] { return jobs_in_flight_ == 0; });
}

// The pool takes jobs oldest first, so the earliest call still waiting is
// always on a worker and no window's line can wait on a job nobody runs.
bool NativeBridge::queue_work(std::function<void()> job) {
  {
    std::lock_guard lock(jobs_mutex_);
    if (stopping_) return false;
    ++jobs_in_flight_;
  }
  auto ended = [this] {
    std::lock_guard lock(jobs_mutex_);
    --jobs_in_flight_;
    jobs_done_.notify_all();
  };
  if (pool_.submit("window call", [job = std::move(job), ended] {
        job();
        ended();
      }))
    return true;
  ended();
  return false;
}

void NativeBridge::handle(SchemeRequest request, Reply reply) {
  auto path = own_path(request.uri);
  if (!path || (request.origin && *request.origin != native_origin)) {
    reply(native_refusal(403, "Forbidden"));
    return;
  }
  if (request.body.size() > max_request_bytes) {
    reply(native_refusal(413, "Payload Too Large"));
    return;
  }
  if (request.method == "GET") {
    reply(native_asset(*path));
    return;
  }
  if (request.method != "POST") {
    reply(native_refusal(405, "Method Not Allowed"));
    return;
  }
  if (*path == "/window") {
    json::Writer writer;
    writer.begin_object();
    writer.key("label");
    writer.value(request.window);
    writer.end_object();
    reply(native_answer(200, "application/json", writer.take()));
  } else if (path->starts_with("/ipc/") && path->size() > 5) {
    std::string command = path->substr(5);
    call(std::move(request), std::move(command), std::move(reply));
  } else if (*path == "/menu") {
    menu(std::move(request), std::move(reply));
  } else {
    reply(native_refusal(404, "Not Found"));
  }
}

void NativeBridge::call(SchemeRequest request, std::string command, Reply reply) {
  commands::CommandArguments arguments;
  if (request.content_type == "application/octet-stream") {
    arguments.bytes.emplace(request.body.begin(), request.body.end());
    arguments.json = request.args.empty() ? "{}" : request.args;
  } else if (!request.body.empty()) {
    arguments.json = std::move(request.body);
  }
  // `null` or `"x"` is a malformed call, not one without arguments.
  if (auto refusal = commands::handler::non_object_arguments(command, arguments.json)) {
    reply(native_refusal(400, *refusal));
    return;
  }
  const bool reads_only = handlers_.reads_only && handlers_.reads_only(command);
  // The ticket is taken here, on the main thread, in the order the page's
  // requests came.
  const auto ticket = call_order_.arrive(
      request.window, reads_only ? WindowCallOrder::Access::Reads : WindowCallOrder::Access::Changes);
  auto pending = std::make_shared<NativePendingCall>();
  pending->reply = std::move(reply);
  auto call = std::make_shared<commands::CommandCall>(
      commands::CommandCall{std::move(command), request.window, std::move(arguments),
                            commands::CommandResponder([pending](commands::CommandAnswer answer) {
                              pending->settle(std::move(answer), {});
                            })});
  auto run = [this, call, pending, ticket] {
    const bool found = handlers_.invoke(std::move(*call));
    call_order_.finish(ticket);
    pending->settle({}, found);
  };
  auto refuse = [this, pending, ticket] {
    call_order_.finish(ticket);
    pending->refuse(native_refusal(503, closing_text));
  };
  const bool queued = queue_work([this, run, refuse, ticket, reads_only] {
    const bool started = call_order_.wait_turn(
        ticket, stopping_, reads_only ? std::function<void()>() : [this, &run] { post_(run); });
    if (!started) {
      refuse();
      return;
    }
    if (reads_only) run();
  });
  if (!queued) refuse();
}

void NativeBridge::menu(SchemeRequest request, Reply reply) {
  auto body = json::parse(request.body);
  if (!body || !body->is_object() || !body->contains("id") || !(*body)["id"].is_string()) {
    reply(native_refusal(422, "missing field `id`"));
    return;
  }
  // A menu item acts for its window as a call that changes things does.
  const auto ticket = call_order_.arrive(request.window, WindowCallOrder::Access::Changes);
  auto run = [this, ticket, id = (*body)["id"].get<std::string>()] {
    handlers_.menu(ticket.label, id);
    call_order_.finish(ticket);
  };
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  auto refuse = [this, ticket, shared_reply] {
    call_order_.finish(ticket);
    (*shared_reply)(native_refusal(503, closing_text));
  };
  const bool queued = queue_work([this, run, refuse, ticket, shared_reply] {
    if (!call_order_.wait_turn(ticket, stopping_, [this, &run] { post_(run); })) {
      refuse();
      return;
    }
    (*shared_reply)(native_answer(204, "application/json", {}));
  });
  if (!queued) refuse();
}

void NativeBridge::post_window_task(std::string_view label, std::function<void()> task) {
  const auto ticket = call_order_.arrive(label, WindowCallOrder::Access::Changes);
  post_([this, ticket, task = std::move(task)] {
    task();
    call_order_.finish(ticket);
  });
}

}  // namespace qvl::app::host
