#include "devicelib/vbus/ReaderCounts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

namespace lr51::vbus {

// Two processes update and read the counters: lock-free atomics, each with one writer
// (the reader, but for droppedInService, the service's).
struct ReaderShared {
  std::uint64_t taken;
  std::uint64_t dropped;
  std::uint64_t takenWithoutWaiting;
  std::uint64_t droppedInService;
};

namespace {

constexpr char kPrefix[] = "reader-";

ReaderShared* Map(int fd) {
  void* at = mmap(nullptr, sizeof(ReaderShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return at == MAP_FAILED ? nullptr : static_cast<ReaderShared*>(at);
}

std::uint64_t Load(const std::uint64_t& v) {
  return std::atomic_ref<const std::uint64_t>(v).load(std::memory_order_acquire);
}

void Increment(std::uint64_t& v, std::uint64_t by = 1) {
  std::atomic_ref<std::uint64_t>(v).fetch_add(by, std::memory_order_release);
}

}  // namespace

static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free);

std::unique_ptr<ReaderCounts> ReaderCounts::Create(const std::string& folder, std::string& name) {
  std::string path = folder + "/" + kPrefix + "XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  ReaderShared* shared = ftruncate(fd, sizeof(ReaderShared)) == 0 ? Map(fd) : nullptr;
  close(fd);
  if (shared == nullptr) {
    unlink(path.c_str());
    return nullptr;
  }
  name = path.substr(folder.size() + 1);
  return std::unique_ptr<ReaderCounts>(new ReaderCounts(shared, std::move(path)));
}

std::unique_ptr<ReaderCounts> ReaderCounts::Open(const std::string& folder,
                                                 const std::string& name) {
  // Only a name of the service's own making, in the folder: never a path elsewhere.
  if (!name.starts_with(kPrefix) || name.find('/') != std::string::npos) return nullptr;
  const std::string path = folder + "/" + name;
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  ReaderShared* shared = Map(fd);
  close(fd);
  unlink(path.c_str());
  if (shared == nullptr) return nullptr;
  return std::unique_ptr<ReaderCounts>(new ReaderCounts(shared, ""));
}

ReaderCounts::ReaderCounts(ReaderShared* shared, std::string path)
    : shared_(shared), path_(std::move(path)) {}

ReaderCounts::~ReaderCounts() {
  munmap(shared_, sizeof(ReaderShared));
  if (!path_.empty()) unlink(path_.c_str());
}

void ReaderCounts::AddTaken(bool withoutWaiting) {
  if (withoutWaiting) Increment(shared_->takenWithoutWaiting);
  Increment(shared_->taken);
}
void ReaderCounts::AddDropped() { Increment(shared_->dropped); }
std::uint64_t ReaderCounts::Taken() const { return Load(shared_->taken); }
std::uint64_t ReaderCounts::TakenWithoutWaiting() const {
  return Load(shared_->takenWithoutWaiting);
}
std::uint64_t ReaderCounts::Dropped() const { return Load(shared_->dropped); }
void ReaderCounts::AddDroppedInService(std::uint64_t reports) {
  Increment(shared_->droppedInService, reports);
}
std::uint64_t ReaderCounts::DroppedInService() const { return Load(shared_->droppedInService); }

}  // namespace lr51::vbus
