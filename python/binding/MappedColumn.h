#pragma once
// One figure of every reading of a run, in memory of its own mapped from the system. It
// grows in place (mremap moves pages, never copies them), and only the pages written
// count as memory used, so a column of N readings costs N * sizeof(T) bytes at every
// moment of the run, with no copy beside it while it grows. Its memory is handed to the
// NumPy array that shows it, which unmaps it when the array goes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <new>
#include <utility>

namespace lr51::script {

// Memory given up by a column: `bytes` mapped at `data`, for munmap.
struct MappedMemory {
  void* data = nullptr;
  std::size_t bytes = 0;
  std::size_t count = 0;  // the readings it holds

  static void Unmap(MappedMemory& memory) {
    if (memory.data != nullptr) munmap(memory.data, memory.bytes);
    memory = MappedMemory{};
  }
};

template <typename T>
class MappedColumn {
 public:
  MappedColumn() = default;
  MappedColumn(const MappedColumn&) = delete;
  MappedColumn& operator=(const MappedColumn&) = delete;
  MappedColumn(MappedColumn&& other) noexcept { *this = std::move(other); }
  MappedColumn& operator=(MappedColumn&& other) noexcept {
    if (this != &other) {
      Free();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  ~MappedColumn() { Free(); }

  // Room for `count` readings; throws std::bad_alloc when the system has none.
  void Reserve(std::size_t count) {
    if (count > capacity_) Resize(count);
  }
  void Push(T value) {
    if (size_ == capacity_) Resize(capacity_ < kFirst ? kFirst : capacity_ * 2);
    data_[size_++] = value;
  }
  std::size_t Size() const { return size_; }
  const T* Data() const { return data_; }

  // Gives the memory up, cut to the pages the readings need.
  MappedMemory Release() {
    MappedMemory memory;
    if (data_ == nullptr) return memory;
    const std::size_t needed = Bytes(size_ == 0 ? 1 : size_);
    if (needed < Bytes(capacity_)) {
      munmap(reinterpret_cast<char*>(data_) + needed, Bytes(capacity_) - needed);
    }
    memory = {data_, needed, size_};
    data_ = nullptr;
    size_ = capacity_ = 0;
    return memory;
  }

 private:
  static constexpr std::size_t kFirst = 4096;

  static std::size_t Bytes(std::size_t count) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (count * sizeof(T) + page - 1) / page * page;
  }

  void Resize(std::size_t count) {
    if (count > (static_cast<std::size_t>(-1) / 2) / sizeof(T)) throw std::bad_alloc();
    void* memory = data_ == nullptr ? mmap(nullptr, Bytes(count), PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                    : mremap(data_, Bytes(capacity_), Bytes(count), MREMAP_MAYMOVE);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<T*>(memory);
    capacity_ = Bytes(count) / sizeof(T);
  }

  void Free() {
    if (data_ != nullptr) munmap(data_, Bytes(capacity_));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace lr51::script
