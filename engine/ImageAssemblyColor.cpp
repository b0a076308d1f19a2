// ImageAssembly's colour operations: colour adjustment through the effect
// plug-ins, and chroma keying of the photo over a background.
#include <stdexcept>
#include <vector>

#include "engine/ChromaKeyModule.h"
#include "engine/ImageAssembly.h"
#include "platform/EffectBindings.h"
#include "platform/PictureServices.h"
#include "platform/RowWorkers.h"

namespace {

// The colour filter, contrast and brightness change each channel by its
// value alone, so the effects tell their tables by changing a probe that
// holds every channel value once: pixel v of the probe is (v, v, v). False
// when an effect gives no picture.
bool effectTables(int red, int green, int blue, int contrast, int brightness, platform::ChannelTables& out) {
  auto probe = Picture::create(256, 1);
  if (probe->isNull()) return false;
  QRgb* row = reinterpret_cast<QRgb*>(probe->image().scanLine(0));
  for (int v = 0; v < 256; ++v) row[v] = qRgb(v, v, v);
  PicturePtr p = EffectBindings::ColorFilterApply(probe, red, green, blue);
  if (!p) return false;
  p = EffectBindings::ContrastApply(p, contrast);
  if (!p) return false;
  EffectBindings::BrightnessApplyInPlace(p, brightness);
  const QImage im = platform::rgb32(*p);
  if (im.width() != 256 || im.height() != 1) return false;
  const QRgb* mapped = reinterpret_cast<const QRgb*>(im.constScanLine(0));
  for (int v = 0; v < 256; ++v) {
    out.red[v] = uchar(qRed(mapped[v]));
    out.green[v] = uchar(qGreen(mapped[v]));
    out.blue[v] = uchar(qBlue(mapped[v]));
  }
  return true;
}

// first, then second.
platform::ChannelTables composed(const platform::ChannelTables& first,
                                 const platform::ChannelTables& second) {
  platform::ChannelTables t;
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) t.of(c)[v] = second.of(c)[first.of(c)[v]];
  return t;
}

}  // namespace

PicturePtr ImageAssembly::ColorTone(const PicturePtr& picture, bool grayscale, bool sepia) {
  if (!picture) return nullptr;
  if (grayscale) return EffectBindings::GrayscaleApply(picture, 1);
  if (sepia) return EffectBindings::SepiaApply(picture, 15);
  return picture;
}

bool ImageAssembly::ColorTables(const Picture& toned, int red, int green, int blue, int contrast,
                                int brightness, bool autoLevels, AutoLevelsStage stage,
                                platform::ChannelTables& tables) {
  // Automatic levels, the colour filter, contrast and brightness are maps
  // of each channel: one table per channel does them all, with the same
  // result as running them in turn. The levels after brightness count the
  // picture as the effects leave it: each count moves to its value's
  // mapped value.
  platform::ChannelTables effects;
  if (!effectTables(red, green, blue, contrast, brightness, effects)) return false;
  tables = effects;
  if (autoLevels && stage == AutoLevelsStage::AfterTone) {
    tables = composed(platform::autoLevelsTables(platform::channelCounts(toned)), effects);
  } else if (autoLevels) {
    const platform::ChannelCounts before = platform::channelCounts(toned);
    platform::ChannelCounts after{};
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 256; ++v) after.of(c)[effects.of(c)[v]] += before.of(c)[v];
    tables = composed(effects, platform::autoLevelsTables(after));
  }
  return true;
}

PicturePtr ImageAssembly::ColorAdjustment(const PicturePtr& picture, bool grayscale, bool sepia, int red,
                                          int green, int blue, int contrast, int brightness, bool autoLevels,
                                          AutoLevelsStage stage) {
  PicturePtr work = ColorTone(picture, grayscale, sepia);
  if (!work) return nullptr;
  const QImage::Format format = work->image().format();
  if (format == QImage::Format_RGB32 || format == QImage::Format_RGB888) {
    platform::ChannelTables tables;
    if (!ColorTables(*work, red, green, blue, contrast, brightness, autoLevels, stage, tables))
      return nullptr;
    return platform::mappedChannels(*work, tables);
  }
  // Other formats: the steps in turn.
  if (autoLevels && stage == AutoLevelsStage::AfterTone) work = platform::autoLevels(*work);
  if (!work) return nullptr;
  // Always a new picture from here on: the given one is never touched.
  work = EffectBindings::ColorFilterApply(work, red, green, blue);
  if (!work) return nullptr;
  work = EffectBindings::ContrastApply(work, contrast);
  if (!work) return nullptr;
  EffectBindings::BrightnessApplyInPlace(work, brightness);
  if (autoLevels && stage == AutoLevelsStage::Last) work = platform::autoLevels(*work);
  return work;
}

PicturePtr ImageAssembly::ColorAdjustment(const PicturePtr& picture, const ColorSettings& s,
                                          AutoLevelsStage stage) {
  return ColorAdjustment(picture, s.graychecker, s.sepiachecker, s.RedSliderval, s.GreenSliderVal,
                         s.BlueSliderVal, s.contrastsliderval, s.brightnesssliderval, s.AutoLevelsCheck,
                         stage);
}

namespace {

inline uint32_t mixChannel(uint32_t under, uint32_t over, uint32_t opacity) {
  return (under * (255 - opacity) + over * opacity + 127) / 255;
}

// `over` laid on `under` at opacity 0..255.
inline QRgb mix(QRgb under, QRgb over, uint32_t opacity) {
  if (opacity == 0) return under;
  if (opacity == 255) return over;
  return 0xff000000u | (mixChannel(qRed(under), qRed(over), opacity) << 16) |
         (mixChannel(qGreen(under), qGreen(over), opacity) << 8) |
         mixChannel(qBlue(under), qBlue(over), opacity);
}

}  // namespace

// The keying works on grey planes of one byte per pixel (key, soft key,
// fringe mask): as masks, 0 is opaque and 255 transparent. The pictures the
// steps describe (subject layer, screen layer, fringe layer, subject
// composite) are blended per pixel in one pass at the end, which gives the
// same pixels as drawing them one over the other.
QByteArray ImageAssembly::ChromaKeying(const PicturePtr& photo, const PicturePtr& background,
                                       const ChromaSettings& s) {
  if (!photo || photo->isNull()) throw std::invalid_argument("chroma keying was given no photo");
  const int W = photo->width(), H = photo->height();
  const size_t N = size_t(W) * size_t(H);

  // Key: white (255) over the screen, black (0) over the subject.
  const PicturePtr keyPic =
      ChromaKeyModule::ChromaKeyHSV(photo, s.ChromaColorMin, s.ChromaColorMax, s.ChromaSaturationMin,
                                    s.ChromaSaturationMax, s.ChromaBrightnessMin, s.ChromaBrightnessMax);
  if (!keyPic) throw std::runtime_error("chroma keying could not make the key");
  std::vector<uchar> key(N);
  for (int y = 0; y < H; ++y) {
    const QRgb* k = reinterpret_cast<const QRgb*>(keyPic->image().constScanLine(y));
    uchar* out = &key[size_t(y) * W];
    for (int x = 0; x < W; ++x) out[x] = uchar(qBlue(k[x]));
  }

  // Subject layer: the photo's colours with the spill removed (the key is
  // its mask, applied at the end).
  auto subject = std::make_shared<Picture>(platform::flattenedOnWhite(*photo).copy());
  ChromaKeyModule::SelectiveLuminance(subject, s.ChromaLuminanceMin, s.ChromaLuminanceMax, true,
                                      s.ChromaDropOff);
  const QImage& S = subject->image();

  // Backdrop: the background stretched to the photo's size.
  QImage B;
  if (background && !background->isNull()) {
    if (background->width() == W && background->height() == H && !background->hasMask() &&
        !background->transparentWhite()) {
      B = platform::rgb32(*background);
    } else {
      B = QImage(W, H, QImage::Format_RGB32);
      B.fill(Qt::white);
      platform::drawScaled(platform::flattenedOnWhite(*background), B, 0, 0, W, H);
    }
  }
  const bool hasBackdrop = !B.isNull();

  // Soft key: the inverted key blurred (radius 2, then the extra softening),
  // inverted back: grey ramps across the edge.
  std::vector<uchar> soft(N);
  for (size_t i = 0; i < N; ++i) soft[i] = uchar(255 - key[i]);
  platform::boxBlurPlane(soft.data(), W, H, W, 2);
  if (s.ChromaBlur != 0) platform::boxBlurPlane(soft.data(), W, H, W, s.ChromaBlur);
  for (size_t i = 0; i < N; ++i) soft[i] = uchar(255 - soft[i]);

  // Fringe mask: the soft key over the screen, white over the subject.
  std::vector<uchar> fringe;
  if (hasBackdrop) {
    fringe.resize(N);
    for (size_t i = 0; i < N; ++i) fringe[i] = key[i] == 255 ? soft[i] : 255;
    if (s.ChromaBlur != 0) platform::boxBlurPlane(fringe.data(), W, H, W, s.ChromaBlur);
  }

  auto result = Picture::create(W, H);
  QImage& R = result->image();
  PicturePtr resultMask;
  if (!hasBackdrop) {
    resultMask = result->ensureMask();
  }
  platform::parallelFor(H, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const QRgb* sp = reinterpret_cast<const QRgb*>(S.constScanLine(y));
      QRgb* rp = reinterpret_cast<QRgb*>(R.scanLine(y));
      const uchar* kp = &key[size_t(y) * W];
      const uchar* skp = &soft[size_t(y) * W];
      if (hasBackdrop) {
        const QRgb* bp = reinterpret_cast<const QRgb*>(B.constScanLine(y));
        const uchar* fp = &fringe[size_t(y) * W];
        for (int x = 0; x < W; ++x) {
          // Subject composite: the subject where the key is black, the
          // backdrop elsewhere; laid on the backdrop through the soft key,
          // then the fringe layer (the backdrop) through the fringe mask.
          const QRgb sc = kp[x] == 0 ? (sp[x] | 0xff000000u) : bp[x];
          const QRgb f1 = mix(bp[x], sc, 255u - skp[x]);
          rp[x] = mix(f1, bp[x], 255u - fp[x]);
        }
      } else {
        QRgb* mp = reinterpret_cast<QRgb*>(resultMask->image().scanLine(y));
        for (int x = 0; x < W; ++x) {
          rp[x] = kp[x] == 0 ? (sp[x] | 0xff000000u) : 0xffffffffu;
          mp[x] = qRgb(skp[x], skp[x], skp[x]);
        }
      }
    }
  });

  PicturePtr out = result;
  if (s.ColorAdjustCheck) {
    out = ColorAdjustment(result, s.color);
    if (!out) throw std::runtime_error("the colour adjustment of the keyed picture gave no picture");
  }
  // The pass decodes these bytes again at once: speed matters, size does not.
  const QByteArray png = platform::encodePng(*out, 0, true);
  if (png.isEmpty()) throw std::runtime_error("the keyed picture could not be encoded");
  return png;
}
