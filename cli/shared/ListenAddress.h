#pragma once
// Where lr51 serve answers: an address of this machine and a port, as --listen gives them.
// Only numeric addresses are taken (a name would be looked up, and could say anything),
// so that the text handed to the web server is always one it reads as an address.

#include <cstdint>
#include <optional>
#include <string>

namespace lr51::cli {

struct ListenAddress {
  std::string host = "127.0.0.1";  // an IPv4 or IPv6 address, without brackets
  std::uint16_t port = 9851;       // 0: a free port, chosen by the system
  bool ipv6 = false;

  // "127.0.0.1:9851", "[::1]:9851"
  std::string Text() const;
  // Only this machine can reach it (127.0.0.0/8, ::1).
  bool Loopback() const;
};

// "ADDR:PORT" with ADDR an IPv4 address, an IPv6 address in brackets or "localhost"
// (127.0.0.1), or a PORT alone (on 127.0.0.1); PORT 0 to 65535. Empty for anything else.
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

}  // namespace lr51::cli
