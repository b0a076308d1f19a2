#pragma once
// Pixel memory for the large pictures that the effect plug-ins create one
// after another (a colour chain makes a new print-sized picture per effect
// and drops the one before). A large buffer that a picture gives back is
// kept for the next picture of about the same size: fresh memory from the
// kernel costs one page fault per 4 KiB page, each page zeroed, and an
// unmap when it is freed, which on a 50 MB picture takes longer than the
// effect itself. Small pictures use the ordinary allocator.
#include <QImage>

namespace platform {

// A picture of the given size and format whose pixel bytes are NOT set,
// or a null image when it cannot be made. Its row layout (bytes per line)
// is the one QImage gives a picture of that size and format.
QImage uninitializedImage(int width, int height, QImage::Format format);

// How many buffers and bytes the pool keeps at most.
constexpr int kPixelPoolMaxBuffers = 3;
constexpr qsizetype kPixelPoolMaxBytes = qsizetype{512} << 20;
// Buffers smaller than this are not pooled.
constexpr qsizetype kPixelPoolMinBytes = qsizetype{4} << 20;

// The number of bytes the pool keeps right now (for tests).
qsizetype pixelPoolKeptBytes();

}  // namespace platform
