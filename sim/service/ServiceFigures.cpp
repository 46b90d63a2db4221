#include "sim/service/ServiceFigures.h"

namespace lr51::vbus {

ConnectionStats ServiceFigures::Now(const InterfaceCounts& c) {
  ConnectionStats s;
  s.path = c.path;
  s.made = c.made;
  s.delivered = c.delivered;
  s.dropped = c.dropped + (c.reader ? c.reader->Dropped() : 0);
  if (c.streamed) {
    s.read = c.reader ? c.reader->Taken() : 0;
    s.readWithoutWaiting = c.reader ? c.reader->TakenWithoutWaiting() : 0;
  }
  return s;
}

void ServiceFigures::Opened(const std::shared_ptr<InterfaceCounts>& counts) {
  std::lock_guard lock(mutex_);
  counts->order = opened_++;
  entries_[counts->order].open = counts;
}

void ServiceFigures::Closed(const std::shared_ptr<InterfaceCounts>& counts) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(counts->order);
  if (it == entries_.end() || !it->second.open) return;
  it->second.closed = Now(*counts);
  it->second.open.reset();
  counts->reader.reset();
  closedByRead_.emplace(it->second.closed.read.value_or(0), counts->order);
  if (closedByRead_.size() <= keptClosed_) return;
  // The closed one that read the least (the earliest of those) goes into its path's sum.
  const auto least = closedByRead_.begin();
  const auto gone = entries_.find(least->second);
  const ConnectionStats& one = gone->second.closed;
  ConnectionStats& sum = summed_[one.path];
  sum.path = one.path;
  sum.made += one.made;
  sum.delivered += one.delivered;
  sum.dropped += one.dropped;
  if (one.read) sum.read = sum.read.value_or(0) + *one.read;
  sum.readWithoutWaiting += one.readWithoutWaiting;
  ++sum.summed;
  entries_.erase(gone);
  closedByRead_.erase(least);
}

std::vector<ConnectionStats> ServiceFigures::Stats() const {
  std::lock_guard lock(mutex_);
  std::vector<ConnectionStats> all;
  all.reserve(entries_.size() + summed_.size());
  for (const auto& [order, entry] : entries_) {
    all.push_back(entry.open ? Now(*entry.open) : entry.closed);
  }
  for (const auto& [path, sum] : summed_) all.push_back(sum);
  return all;
}

}  // namespace lr51::vbus
