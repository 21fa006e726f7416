#include "publishing/server_address.h"

#include <string>

namespace quillbay {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  if (host.substr(0, 4) != "127.") return false;
  int parts = 2;  // "127" and the part after its dot
  for (const char c : host.substr(4)) {
    if (c == '.')
      ++parts;
    else if (c < '0' || c > '9')
      return false;
  }
  return parts == 4;
}

}  // namespace

std::optional<std::string> CheckedServer(std::string_view typed) {
  std::string text = Lower(typed);
  while (!text.empty() && text.back() == '/') text.pop_back();
  std::string_view rest;
  bool https = false;
  if (text.rfind("https://", 0) == 0) {
    https = true;
    rest = std::string_view(text).substr(8);
  } else if (text.rfind("http://", 0) == 0) {
    rest = std::string_view(text).substr(7);
  } else {
    return std::nullopt;
  }
  if (rest.empty() || rest.find_first_of("/?#@ \\") != std::string_view::npos) return std::nullopt;
  std::string_view host = rest;
  if (host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view after = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!after.empty() &&
        (after.front() != ':' || after.size() < 2 ||
         after.substr(1).find_first_not_of("0123456789") != std::string_view::npos))
      return std::nullopt;
    if (host != "[::1]") return std::nullopt;  // no other literal addresses
  } else {
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view port = host.substr(colon + 1);
      if (port.empty() || port.size() > 5 ||
          port.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
      const int number = std::stoi(std::string(port));
      if (number < 1 || number > 65535) return std::nullopt;
      host = host.substr(0, colon);
    }
    if (host.empty() ||
        host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") != std::string_view::npos)
      return std::nullopt;
  }
  if (!https && !IsLoopbackHost(host)) return std::nullopt;
  return text;
}

}  // namespace quillbay
