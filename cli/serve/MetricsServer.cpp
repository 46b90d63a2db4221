#include "cli/serve/MetricsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CivetServer.h>
#include <civetweb.h>
#include <prometheus/exposer.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

namespace lr51::cli {
namespace {

constexpr char kPage[] =
    "<!DOCTYPE html>\n"
    "<html><head><meta charset=\"utf-8\"><title>lr51 serve</title></head>\n"
    "<body><h1>lr51 serve</h1>\n"
    "<p>The readings of a Lumenrider51-K7 instrument for Prometheus: "
    "<a href=\"/metrics\">/metrics</a>.</p></body></html>\n";

// The page on /, answered before the exposer looks at the request; every other path is
// the exposer's (/metrics, or "not found").
int AnswerPage(mg_connection* connection) {
  const mg_request_info* request = mg_get_request_info(connection);
  if (request == nullptr || request->local_uri == nullptr ||
      std::strcmp(request->local_uri, "/") != 0) {
    return 0;
  }
  mg_send_http_ok(connection, "text/html; charset=utf-8", sizeof kPage - 1);
  if (std::strcmp(request->request_method, "HEAD") != 0)
    mg_write(connection, kPage, sizeof kPage - 1);
  return 200;
}

// A socket address of `address`; a wildcard address (every network of the machine) is
// reached on the loopback address of its family.
socklen_t SocketAddress(const ListenAddress& address, sockaddr_storage& storage) {
  storage = {};
  if (address.ipv6) {
    auto& a = reinterpret_cast<sockaddr_in6&>(storage);
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(address.port);
    inet_pton(AF_INET6, address.host.c_str(), &a.sin6_addr);
    return sizeof a;
  }
  auto& a = reinterpret_cast<sockaddr_in&>(storage);
  a.sin_family = AF_INET;
  a.sin_port = htons(address.port);
  inet_pton(AF_INET, address.host.c_str(), &a.sin_addr);
  return sizeof a;
}

// The web server says only that it could not listen; the system says why, asked the
// same way (the web server reuses an address that lingers after a close as well).
std::string WhyNotListening(const ListenAddress& address) {
  const int fd = socket(address.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::strerror(errno);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_storage storage;
  const socklen_t length = SocketAddress(address, storage);
  const int result = bind(fd, reinterpret_cast<const sockaddr*>(&storage), length);
  const int error = errno;
  close(fd);
  if (result == 0) return "the web server could not start";
  if (error == EADDRINUSE) return "the port is in use; give another with --listen ADDR:PORT";
  return std::strerror(error);
}

// Connects to the server and lets go at once: its listening thread waits for a
// connection up to a second before it looks whether it is to stop.
void Knock(ListenAddress address) {
  if (address.ipv6 && address.host == "::") address.host = "::1";
  if (!address.ipv6 && address.host == "0.0.0.0") address.host = "127.0.0.1";
  const int fd = socket(address.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_storage storage;
  const socklen_t length = SocketAddress(address, storage);
  connect(fd, reinterpret_cast<const sockaddr*>(&storage), length);
  close(fd);
}

}  // namespace

std::unique_ptr<MetricsServer> MetricsServer::Start(const ListenAddress& address,
                                                    std::string& error) {
  std::unique_ptr<MetricsServer> server(new MetricsServer());
  server->address_ = address;
  static const CivetCallbacks callbacks = [] {
    CivetCallbacks c;
    c.begin_request = AnswerPage;
    return c;
  }();
  try {
    // Two threads: Prometheus scrapes one request at a time, and a second one answers
    // a person's look meanwhile.
    server->exposer_ = std::make_unique<prometheus::Exposer>(
        std::vector<std::string>{"listening_ports", address.Text(), "num_threads", "2"},
        &callbacks);
    const std::vector<int> ports = server->exposer_->GetListeningPorts();
    if (!ports.empty()) server->address_.port = static_cast<std::uint16_t>(ports.front());
  } catch (const std::exception&) {
    error = "cannot listen on " + address.Text() + ": " + WhyNotListening(address);
    return nullptr;
  }
  return server;
}

MetricsServer::~MetricsServer() {
  // The exposer stops once its listening thread has looked (civetweb joins its threads):
  // a knock now and then makes it look at once, so that the program ends within about one
  // read bound of a stop request, not a second later.
  std::atomic<bool> stopped{false};
  std::thread knocker([this, &stopped] {
    while (!stopped.load()) {
      Knock(address_);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  exposer_.reset();
  stopped = true;
  knocker.join();
}

void MetricsServer::Serve(const std::shared_ptr<prometheus::Collectable>& metrics) {
  metrics_ = metrics;
  exposer_->RegisterCollectable(metrics_);
}

}  // namespace lr51::cli
