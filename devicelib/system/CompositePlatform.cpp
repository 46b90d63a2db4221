#include "devicelib/system/CompositePlatform.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <unordered_set>
#include <utility>

namespace lr51 {
namespace {

// The members' sources behind one epoll descriptor, which is readable while any of
// theirs is.
class MergedArrivalSource final : public ArrivalSource {
 public:
  MergedArrivalSource(int epollFd, std::vector<std::unique_ptr<ArrivalSource>> sources)
      : epollFd_(epollFd), sources_(std::move(sources)), watched_(sources_.size(), true) {}
  ~MergedArrivalSource() override { close(epollFd_); }
  MergedArrivalSource(const MergedArrivalSource&) = delete;
  MergedArrivalSource& operator=(const MergedArrivalSource&) = delete;

  int PollFd() const override { return epollFd_; }

  void Dispatch(const Callback& onArrival) override {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      if (!watched_[i]) continue;
      pollfd ready{sources_[i]->PollFd(), POLLIN, 0};
      if (poll(&ready, 1, 0) <= 0 || ready.revents == 0) continue;
      if ((ready.revents & POLLIN) != 0) sources_[i]->Dispatch(onArrival);
      // A source whose descriptor has hung up stays readable for ever; left in the set
      // it would keep the window thread busy.
      if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, ready.fd, nullptr);
        watched_[i] = false;
      }
    }
  }

 private:
  const int epollFd_;
  const std::vector<std::unique_ptr<ArrivalSource>> sources_;
  std::vector<bool> watched_;
};

}  // namespace

CompositePlatform::CompositePlatform(std::vector<std::unique_ptr<HidPlatform>> members)
    : members_(std::move(members)) {}

std::optional<std::vector<std::string>> CompositePlatform::ListInterfaces() {
  std::optional<std::vector<std::string>> all;
  std::vector<std::pair<std::string, std::size_t>> listedBy;
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    auto paths = members_[i]->ListInterfaces();
    if (!paths) continue;
    if (!all) all.emplace();
    for (auto& path : *paths) {
      if (!seen.insert(path).second) continue;
      listedBy.emplace_back(path, i);
      all->push_back(std::move(path));
    }
  }
  std::lock_guard lock(ownersMutex_);
  for (auto& [path, member] : listedBy) owners_.insert_or_assign(std::move(path), member);
  return all;
}

std::optional<std::size_t> CompositePlatform::OwnerOf(const std::string& path) {
  std::lock_guard lock(ownersMutex_);
  if (const auto found = owners_.find(path); found != owners_.end()) return found->second;
  return std::nullopt;
}

DeviceHandle CompositePlatform::Open(const std::string& path, OpenMode mode) {
  if (const auto owner = OwnerOf(path)) return members_[*owner]->Open(path, mode);
  for (const auto& member : members_) {
    if (DeviceHandle handle = member->Open(path, mode)) return handle;
  }
  return {};
}

std::shared_ptr<ExchangeLock> CompositePlatform::ExchangeLockOf(const std::string& path,
                                                                std::u16string_view serial) {
  if (const auto owner = OwnerOf(path)) return members_[*owner]->ExchangeLockOf(path, serial);
  for (const auto& member : members_) {
    if (auto lock = member->ExchangeLockOf(path, serial)) return lock;
  }
  return nullptr;
}

std::string CompositePlatform::RaiseReadingPriority() {
  if (members_.empty()) return "reading thread: normal priority (no platform)";
  return members_.front()->RaiseReadingPriority();
}

std::unique_ptr<ArrivalSource> CompositePlatform::WatchArrivals() {
  std::vector<std::unique_ptr<ArrivalSource>> sources;
  for (const auto& member : members_) {
    if (auto source = member->WatchArrivals()) sources.push_back(std::move(source));
  }
  if (sources.empty()) return nullptr;
  if (sources.size() == 1) return std::move(sources.front());
  const int epollFd = epoll_create1(EPOLL_CLOEXEC);
  if (epollFd < 0) return std::move(sources.front());
  for (const auto& source : sources) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = source->PollFd();
    epoll_ctl(epollFd, EPOLL_CTL_ADD, source->PollFd(), &event);
  }
  return std::make_unique<MergedArrivalSource>(epollFd, std::move(sources));
}

}  // namespace lr51
