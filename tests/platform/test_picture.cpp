/*
 * Checks Picture at pixel level: the channel offsets must match the raw byte layout at both
 * depths, and drawing must honour a mask.
 */
#include <gtest/gtest.h>

#include "platform/Graphics.h"
#include "platform/Picture.h"

TEST(Picture, ChannelOffsetsAddressTheRightBytes) {
  for (int depth : {24, 32}) {
    auto pic = Picture::create(2, 1, depth);
    pic->image().setPixel(1, 0, qRgb(10, 20, 30));
    // The row holds two pixels, so one pixel's worth of bytes past the start is pixel (1, 0).
    const uchar* px = pic->constBits() + pic->bytesPerPixel();
    EXPECT_EQ(px[pic->redOffset()], 10) << depth;
    EXPECT_EQ(px[pic->greenOffset()], 20) << depth;
    EXPECT_EQ(px[pic->blueOffset()], 30) << depth;
  }
}

TEST(Picture, MaskBlackOpaqueWhiteTransparent) {
  auto top = Picture::create(2, 1);
  top->image().fill(qRgb(255, 0, 0));
  auto mask = top->ensureMask();
  mask->image().setPixel(1, 0, qRgb(255, 255, 255));
  auto base = Picture::create(2, 1);
  base->image().fill(qRgb(0, 0, 255));
  {
    // g ends with this block, so drawing is finished before base is read.
    Graphics g = base->graphics();
    g.drawPicture(*top, 0, 0);
  }
  EXPECT_EQ(base->image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(base->image().pixel(1, 0), qRgb(0, 0, 255));
}
