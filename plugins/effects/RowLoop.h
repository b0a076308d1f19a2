// The per-row loop shared by the row workers of both plug-ins. A worker
// hands a per-pixel function; the loop walks the rows of its band, reads the
// three channels through the host's offsets, writes only those three bytes
// of each result pixel, and counts the rows done. The common layouts get a
// loop with the offsets fixed at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MPImageFilter.h"

namespace rowloop {

struct Rgb {
  int r, g, b;
};

// Plain: out = fn(in).
template <int BPP, int RO, int GO, int BO, typename Fn>
inline void PlainRows(const MPParamBlock* block, StdMPEffectParams* p, int bpp, int ro, int go, int bo,
                      Fn& fn) {
  if constexpr (BPP != 0) {
    bpp = BPP;
    ro = RO;
    go = GO;
    bo = BO;
  }
  const int columns = p->generic.columns;
  for (int32_t row = block->firstRow; row < block->endRow; ++row) {
    const uint8_t* s = p->sourceBase + static_cast<ptrdiff_t>(row) * p->sourceStride;
    uint8_t* d = p->resultBase + static_cast<ptrdiff_t>(row) * p->resultStride;
    for (int x = 0; x < columns; ++x) {
      const Rgb in{s[ro], s[go], s[bo]};
      const Rgb out = fn(in);
      d[ro] = static_cast<uint8_t>(out.r);
      d[go] = static_cast<uint8_t>(out.g);
      d[bo] = static_cast<uint8_t>(out.b);
      s += bpp;
      d += bpp;
    }
    p->generic.rowsDone.fetch_add(1, std::memory_order_relaxed);
  }
}

// Masked: out = mix(in, fn(in), mask pixel).
template <int BPP, int RO, int GO, int BO, typename Fn, typename Mix>
inline void MaskedRows(const MPParamBlock* block, StdMPEffectParams* p, int bpp, int ro, int go, int bo,
                       Fn& fn, Mix& mix) {
  if constexpr (BPP != 0) {
    bpp = BPP;
    ro = RO;
    go = GO;
    bo = BO;
  }
  const int columns = p->generic.columns;
  const int mbpp = p->maskBytesPerPixel;
  const int mro = p->maskRedOffset, mgo = p->maskGreenOffset, mbo = p->maskBlueOffset;
  for (int32_t row = block->firstRow; row < block->endRow; ++row) {
    const uint8_t* s = p->sourceBase + static_cast<ptrdiff_t>(row) * p->sourceStride;
    uint8_t* d = p->resultBase + static_cast<ptrdiff_t>(row) * p->resultStride;
    const uint8_t* m = p->maskBase + static_cast<ptrdiff_t>(row) * p->maskStride;
    for (int x = 0; x < columns; ++x) {
      const Rgb in{s[ro], s[go], s[bo]};
      const Rgb mk{m[mro], m[mgo], m[mbo]};
      const Rgb out = mix(in, fn(in), mk);
      d[ro] = static_cast<uint8_t>(out.r);
      d[go] = static_cast<uint8_t>(out.g);
      d[bo] = static_cast<uint8_t>(out.b);
      s += bpp;
      d += bpp;
      m += mbpp;
    }
    p->generic.rowsDone.fetch_add(1, std::memory_order_relaxed);
  }
}

inline bool Is(const StdMPEffectParams* p, int bpp, int ro, int go, int bo) {
  return p->bytesPerPixel == bpp && p->redOffset == ro && p->greenOffset == go && p->blueOffset == bo;
}

template <typename Fn>
inline void Plain(MPParamBlock* block, Fn fn) {
  auto* p = static_cast<StdMPEffectParams*>(block->params);
  if (Is(p, 4, 2, 1, 0))
    PlainRows<4, 2, 1, 0>(block, p, 0, 0, 0, 0, fn);
  else if (Is(p, 3, 0, 1, 2))
    PlainRows<3, 0, 1, 2>(block, p, 0, 0, 0, 0, fn);
  else
    PlainRows<0, 0, 0, 0>(block, p, p->bytesPerPixel, p->redOffset, p->greenOffset, p->blueOffset, fn);
}

template <typename Fn, typename Mix>
inline void Masked(MPParamBlock* block, Fn fn, Mix mix) {
  auto* p = static_cast<StdMPEffectParams*>(block->params);
  if (Is(p, 4, 2, 1, 0))
    MaskedRows<4, 2, 1, 0>(block, p, 0, 0, 0, 0, fn, mix);
  else if (Is(p, 3, 0, 1, 2))
    MaskedRows<3, 0, 1, 2>(block, p, 0, 0, 0, 0, fn, mix);
  else
    MaskedRows<0, 0, 0, 0>(block, p, p->bytesPerPixel, p->redOffset, p->greenOffset, p->blueOffset, fn, mix);
}

}  // namespace rowloop
