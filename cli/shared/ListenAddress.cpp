#include "cli/shared/ListenAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace lr51::cli {
namespace {

std::optional<std::uint16_t> ParsePort(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string ListenAddress::Text() const {
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool ListenAddress::Loopback() const {
  if (ipv6) {
    in6_addr address{};
    return inet_pton(AF_INET6, host.c_str(), &address) == 1 && IN6_IS_ADDR_LOOPBACK(&address);
  }
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

std::optional<ListenAddress> ParseListenAddress(const std::string& text) {
  ListenAddress listen;
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    const auto port = ParsePort(text);
    if (!port) return std::nullopt;
    listen.port = *port;
    return listen;
  }
  const auto port = ParsePort(text.substr(colon + 1));
  if (!port) return std::nullopt;
  listen.port = *port;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    in6_addr address{};
    if (inet_pton(AF_INET6, host.c_str(), &address) != 1) return std::nullopt;
    listen.host = host;
    listen.ipv6 = true;
    return listen;
  }
  if (host == "localhost") return listen;
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
  listen.host = host;
  return listen;
}

}  // namespace lr51::cli
