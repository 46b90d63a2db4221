#pragma once
// The web side of lr51 serve: the pull exposer of prometheus-cpp, which answers
// GET /metrics with the text format of what it was given to serve, and a short page on /
// that links there. Nothing here computes a figure (ServeMetrics does).

#include <memory>
#include <string>

#include "cli/shared/ListenAddress.h"

namespace prometheus {
class Collectable;
class Exposer;
}  // namespace prometheus

namespace lr51::cli {

class MetricsServer {
 public:
  // Listens on `address` and answers at once; null and the one-line reason in `error`
  // when it cannot (the port is in use, the address is none of this machine's).
  static std::unique_ptr<MetricsServer> Start(const ListenAddress& address, std::string& error);
  ~MetricsServer();  // stops answering; a scrape under way is finished first
  MetricsServer(const MetricsServer&) = delete;
  MetricsServer& operator=(const MetricsServer&) = delete;

  // From now on /metrics holds what `metrics` collects.
  void Serve(const std::shared_ptr<prometheus::Collectable>& metrics);
  // Where it listens, with the port the system chose for port 0.
  const ListenAddress& Address() const { return address_; }

 private:
  MetricsServer() = default;

  std::unique_ptr<prometheus::Exposer> exposer_;
  std::shared_ptr<prometheus::Collectable> metrics_;
  ListenAddress address_;
};

}  // namespace lr51::cli
