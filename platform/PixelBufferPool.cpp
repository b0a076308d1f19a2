#include "platform/PixelBufferPool.h"

#include <malloc.h>

#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BRISOLA_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRISOLA_POOL_ASAN 1
#endif
#endif
#ifdef BRISOLA_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

namespace {

// Pictures below the pool's size (the editor's previews, the print-size
// pictures of a pass) come from the ordinary allocator, whose defaults map
// many of them fresh from the kernel and hand them back when freed: a
// preview made of a dozen such pictures then pays a zeroed page fault per
// 4 KiB on every step of a drag. Kept in the heap, freed picture memory is
// used again; pictures above 32 MB are still mapped and handed back.
[[maybe_unused]] const bool kHeapKeepsPictures = [] {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  return true;
}();

constexpr size_t kAlignment = 4096;

struct Block {
  void* data;
  size_t capacity;
};

// A kept buffer is poisoned under AddressSanitizer, so that a picture's
// pixels used after the picture is gone are still caught.
void poison(const Block& b) {
#ifdef BRISOLA_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(b.data, b.capacity);
#else
  (void)b;
#endif
}
void unpoison(const Block& b) {
#ifdef BRISOLA_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(b.data, b.capacity);
#else
  (void)b;
#endif
}

class Pool {
 public:
  // A buffer of at least `size` bytes: a kept one that is not much larger,
  // else a new one (nullptr when there is no memory).
  Block take(size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      size_t best = kept_.size();
      for (size_t i = 0; i < kept_.size(); ++i) {
        const size_t c = kept_[i].capacity;
        if (c >= size && c - size <= size / 4 && (best == kept_.size() || c < kept_[best].capacity)) best = i;
      }
      if (best != kept_.size()) {
        Block b = kept_[best];
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(best));
        bytes_ -= b.capacity;
        unpoison(b);
        return b;
      }
    }
    const size_t capacity = (size + kAlignment - 1) / kAlignment * kAlignment;
    return Block{std::aligned_alloc(kAlignment, capacity), capacity};
  }

  // Keeps the buffer (newest first) and frees the oldest ones beyond the
  // limits.
  void give(Block b) {
    std::vector<Block> drop;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      poison(b);
      kept_.insert(kept_.begin(), b);
      bytes_ += b.capacity;
      while (!kept_.empty() && (kept_.size() > static_cast<size_t>(kPixelPoolMaxBuffers) ||
                                bytes_ > static_cast<size_t>(kPixelPoolMaxBytes))) {
        drop.push_back(kept_.back());
        bytes_ -= kept_.back().capacity;
        kept_.pop_back();
      }
    }
    for (const Block& d : drop) {
      unpoison(d);
      std::free(d.data);
    }
  }

  size_t keptBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  std::mutex mutex_;
  std::vector<Block> kept_;
  size_t bytes_ = 0;
};

// Never destroyed: a picture may give its buffer back during exit.
Pool& pool() {
  static Pool* p = new Pool();
  return *p;
}

void giveBack(void* info) {
  auto* block = static_cast<Block*>(info);
  pool().give(*block);
  delete block;
}

}  // namespace

QImage uninitializedImage(int width, int height, QImage::Format format) {
  if (width <= 0 || height <= 0 || format == QImage::Format_Invalid) return QImage();
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  // Rows are 32-bit aligned, as QImage lays them out itself.
  const qint64 bytesPerLine = ((qint64{width} * depth + 31) >> 5) << 2;
  if (bytesPerLine > std::numeric_limits<qint64>::max() / height) return QImage();
  const qint64 size = bytesPerLine * height;
  if (size < kPixelPoolMinBytes || size > kPixelPoolMaxBytes || depth == 0)
    return QImage(width, height, format);
  Block block = pool().take(static_cast<size_t>(size));
  if (!block.data) return QImage();
  auto* info = new Block(block);
  QImage image(static_cast<uchar*>(block.data), width, height, static_cast<qsizetype>(bytesPerLine), format,
               &giveBack, info);
  if (image.isNull()) giveBack(info);
  return image;
}

qsizetype pixelPoolKeptBytes() { return static_cast<qsizetype>(pool().keptBytes()); }

}  // namespace platform
