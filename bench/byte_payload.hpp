// What the benchmarks of the byte arguments share: the 64 MiB payload (a
// rendered PDF) as bytes and as the JSON arguments of report_export_pdf,
// the plain floor that turns the array's digits into bytes by a bare loop,
// and the process's resident memory for the peak-over-payload figure.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "qvl/json/large_pages.hpp"

namespace qvl::bench {

inline constexpr std::size_t payload_size = 64u << 20;

//! Resident memory in kilobytes: the current size ("VmRSS:") or the peak
//! since the last reset of the peak ("VmHWM:").
inline std::int64_t memory_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::atoll(line.c_str() + std::char_traits<char>::length(field));
  return 0;
}
inline void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

//! The payload: bytes of every value.
inline const std::vector<std::uint8_t>& payload() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> out(payload_size);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>((i * 131) >> 3);
    return out;
  }();
  return bytes;
}

//! The payload as the JSON arguments of report_export_pdf.
inline const std::string& payload_json() {
  static const std::string text = [] {
    std::string out = R"({"path":"/tmp/report.pdf","bytes":[)";
    out.reserve(payload_size * 4 + 64);
    for (std::size_t i = 0; i < payload().size(); ++i) {
      if (i != 0) out += ',';
      out += std::to_string(payload()[i]);
    }
    return out + "]}";
  }();
  return text;
}

//! The floor: the array's digits turned into bytes by a bare loop, into
//! memory of the same kind the reader writes into.
inline std::vector<std::uint8_t> bytes_by_bare_loop(const std::string& text) {
  std::vector<std::uint8_t> out;
  out.reserve(payload_size);
  json::ask_for_large_pages(out.data(), out.capacity());
  const char* at = text.data() + text.find('[') + 1;
  const char* end = text.data() + text.size();
  while (at < end && *at != ']') {
    unsigned value = 0;
    at = std::from_chars(at, end, value).ptr;
    out.push_back(static_cast<std::uint8_t>(value));
    if (*at == ',') ++at;
  }
  return out;
}

}  // namespace qvl::bench
