#pragma once
// ImageAssembly: the object that turns one camera picture into a print.
//
// This file holds its picture operations: cover resize, colour adjustment,
// white frame, caption strip, QR code picture and chroma keying. Each takes
// everything it needs as arguments (a settings struct where a step reads
// several of the process's settings), so the settings windows' previews and
// the test print call the very same functions with their own values, with no
// processing pass running. The pass itself adds its state and steps to this
// class.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Picture.h"
#include "platform/PictureServices.h"

struct FBPropertiesRecord;
struct PassReporter;
struct ScannedPicture;
struct SetupRecord;
class TiffDataCoreClass;
namespace platform {
struct PrinterPageSetup;
class RecordSet;
}  // namespace platform
namespace OutputNaming {
struct Settings;
}  // namespace OutputNaming

class ImageAssembly {
 public:
  // ---- settings a step reads, named as the process's settings -------------

  struct ColorSettings {
    bool graychecker = false;
    bool sepiachecker = false;
    int RedSliderval = 0;
    int GreenSliderVal = 0;
    int BlueSliderVal = 0;
    int contrastsliderval = 0;
    int brightnesssliderval = 0;
    bool AutoLevelsCheck = false;
  };

  struct CaptionSettings {
    bool IncludeExtension = false;  // the editor's "Exclude Extension"
    QString TypeFontName = QStringLiteral("Select Font...");
    QString FontSize;  // hundredths of an inch, as text
    bool BoldVal = false;
    bool UnderlineVal = false;
    bool ItalicVal = false;
    int CyanVal = 0;  // 0..100
    int MagentaVal = 0;
    int YellowVal = 0;
    bool TextBackingVal = false;
    QString TextAlign;  // "Left", "Center" or "Right"
  };

  struct QRSettings {
    QString QRStringVal;
    bool QRAppendName = false;
    QString QRCorrectionValue;  // "L", "M", "Q" or "H"
    int QRDotSize = 4;          // pixels per module
    int QRMarginSize = 2;       // quiet-zone factor
  };

  // The ten key values: what the chroma previews key with too.
  struct ChromaKeyValues {
    double ChromaColorMin = 0, ChromaColorMax = 0;            // hue range of the screen
    double ChromaSaturationMin = 0, ChromaSaturationMax = 0;  // its saturation range
    double ChromaBrightnessMin = 0, ChromaBrightnessMax = 0;  // its value range
    double ChromaLuminanceMin = 0, ChromaLuminanceMax = 0;    // hue range of the spill removal
    double ChromaDropOff = 0;
    int ChromaBlur = 0;
  };

  struct ChromaSettings : ChromaKeyValues {
    bool ColorAdjustCheck = false;
    ColorSettings color;
  };

  // ---- cover resize --------------------------------------------------------

  // Where the picture lands: scaled to t x u with its top-left corner at
  // (x, y) of the a x b result.
  struct CoverPlacement {
    int t = 0, u = 0, x = 0, y = 0;
  };
  static CoverPlacement CoverGeometry(int W, int H, int a, int b);

  // A new a x b RGB32 picture: the picture scaled, aspect kept, to cover it
  // and cropped centred. Null for a missing picture or a size below 1.
  static PicturePtr MasterResize(const PicturePtr& picture, int width, int height);

  // ---- colour adjustment -----------------------------------------------------

  // Where automatic levels work: right after the tone step (the pass, the
  // chroma window and the test print) or after brightness, last (the
  // editor's colour preview).
  enum class AutoLevelsStage { AfterTone, Last };

  // Tone (grayscale wins over sepia), automatic levels, colour filter,
  // contrast, brightness, through the effect plug-ins. A new picture, or null
  // when none is given or an effect gives none. The result keeps the given
  // picture's mask (automatic levels too).
  static PicturePtr ColorAdjustment(const PicturePtr& picture, bool grayscale, bool sepia, int red, int green,
                                    int blue, int contrast, int brightness, bool autoLevels,
                                    AutoLevelsStage stage = AutoLevelsStage::AfterTone);
  static PicturePtr ColorAdjustment(const PicturePtr& picture, const ColorSettings& s,
                                    AutoLevelsStage stage = AutoLevelsStage::AfterTone);
  // The same in two parts, for a caller that lays the adjusted picture over
  // another in one pass of its own: the tone step (the given picture itself
  // when neither tone is on; null when the effect gives no picture), then
  // the tables of every step after it, one per channel, for the toned
  // picture (false when an effect gives no picture). For a toned picture of
  // 32 or 24 bits, ColorAdjustment is that picture looked up in the tables.
  static PicturePtr ColorTone(const PicturePtr& picture, bool grayscale, bool sepia);
  static bool ColorTables(const Picture& toned, int red, int green, int blue, int contrast, int brightness,
                          bool autoLevels, AutoLevelsStage stage, platform::ChannelTables& tables);

  // ---- white frame -------------------------------------------------------------

  // What the frame's margins are: white (the pass and the test print: a new
  // 24-bit picture without a mask) or transparent (the crop windows: a new
  // 32-bit picture whose mask is black over the reduced photo and white over
  // the margins and the even-border bands).
  enum class FrameMargins { White, Transparent };
  // Which pair of borders the even-border bands widen: chosen by the
  // picture's shape (at least as wide as tall: top and bottom), or fixed
  // (the landscape and the portrait crop window).
  enum class EvenBands { ByShape, TopAndBottom, LeftAndRight };

  // The photo reduced to percent % and centred on a frame of its full size;
  // with evenBorders the two thinner borders are widened to the others. Null
  // when a picture cannot be made. A white frame is 24 bits as the pass
  // prints it, or 32 (depth 32) for a caller that draws on it next.
  static PicturePtr WhiteFrame(const PicturePtr& picture, int percent, bool evenBorders,
                               FrameMargins margins = FrameMargins::White,
                               EvenBands bands = EvenBands::ByShape, int depth = 24);

  // ---- caption strip --------------------------------------------------------------

  // How a caption block looks. The caller resolves the family (the pass
  // and the editor's preview stand "Verdana" in for "Select Font...") and the
  // size in pixels.
  struct CaptionStyle {
    QString family;
    int pixels = 1;
    bool bold = false, underline = false, italic = false;
    QColor colour = Qt::black;
    bool backing = false;       // drawn stretched behind the text, its mask making it opaque
    PicturePtr backingPicture;  // null: the built-in TextBacking()
  };
  // The text in its block: (text width + width / 8) x (text height + height /
  // 2), the text centred with its baseline at ascent + height / 4, a mask
  // that is opaque over the glyphs and the backing only. `block` is null
  // when the text has no width (the height is still given).
  struct CaptionBlock {
    PicturePtr block;     // its mask set
    int width = 0;        // of the block
    int height = 0;       // of the block; at least 1
    QString drawnFamily;  // the family actually drawn (a substitute when the named one is missing)
  };
  static CaptionBlock RenderCaptionBlock(const QString& text, const CaptionStyle& style);
  // The block placed on a new width x height picture, transparent elsewhere:
  // x by `align` ("Right": width - block width, "Left": 0, anything else
  // centred), y = trunc(height / 2 - block height / 2); what falls outside is
  // cut. Its colours and mask are copied as they are. Null when width or
  // height is below 1.
  static PicturePtr PlaceCaption(const CaptionBlock& block, int width, int height, const QString& align);
  // The caption colour of cyan, magenta and yellow 0..100 (held to that
  // range): red 1 - cyan, green 1 - magenta, blue 1 - yellow.
  static QColor CaptionColour(int cyan, int magenta, int yellow);

  struct CaptionStrip {
    PicturePtr TextTag;      // width x block height, its mask set
    PicturePtr TextTagMask;  // TextTag's mask
    QString drawnFamily;     // the font family actually drawn (a substitute when the named one is missing)
    int fontPixels = 0;      // S
  };
  // The caption strip of `text`, `width` pixels wide, at `rez` pixels per inch.
  // `backing` is drawn stretched behind the text when the settings ask for it
  // (null: the built-in TextBacking()).
  static CaptionStrip RenderCaption(const QString& text, int width, double rez, const CaptionSettings& s,
                                    const PicturePtr& backing = nullptr);
  // Font size in pixels: Ceil((Val(FontSize) x 0.01) x rez).
  static int CaptionFontPixels(const QString& fontSize, double rez);
  // The black backing picture offered by the editor.
  static PicturePtr TextBacking();

  // Sets TextTag and TextTagMask from RenderCaption(text, width, rez, s).
  void DrawText(const QString& text, int width, const CaptionSettings& s);

  // ---- QR code picture ---------------------------------------------------------------

  struct QRPicture {
    PicturePtr PQR;    // the bare symbol, opaque over it
    PicturePtr QRPic;  // the symbol inside its white quiet zone, no mask
    int version = 0;
    int modules = 0;
    QString failure;  // why there are no pictures (empty when there are)
  };
  // The text the QR code carries: QRStringVal, then "/" and the composite's
  // file name when QRAppendName is set.
  static QString QRContent(const QRSettings& s, const QString& compositeFileName);
  // Null pictures, and the reason in failure, when the content cannot be
  // encoded; nothing is logged here (a preview of an empty tab is no fault).
  // The quiet zone is QRDotSize x QRDotSize x QRMarginSize pixels on each
  // side; the editor's preview gives it as a real number instead (from the
  // typed dot size), the picture then trunc(symbol + 2 x border) wide with
  // the symbol at trunc(border).
  static QRPicture RenderQR(const QString& content, const QRSettings& s,
                            std::optional<double> border = std::nullopt);
  // Sets PQR and QRPic for CompositeFileName; called only where a QR code
  // is asked for, so a code that cannot be made is logged here, once.
  void QRGenerate(const QRSettings& s);

  // ---- chroma keying -----------------------------------------------------------------

  // The photo keyed over the background (null: none), spill removed, edge
  // feathered, colour-adjusted when the settings ask for it; returned as PNG
  // bytes (with the transparency of the screen area when there is no
  // background). Throws std::invalid_argument for a missing photo.
  static QByteArray ChromaKeying(const PicturePtr& photo, const PicturePtr& background,
                                 const ChromaSettings& s);

  // ---- stored pictures ---------------------------------------------------------------

  // Decodes a background or overlay stored with the process. Empty data
  // gives null silently; data that does not decode gives null and one log
  // line naming `what`, so the step goes on without it (or, for a caller
  // that cannot go on without it, `goesOn` false, says so).
  static PicturePtr DecodeStoredPicture(const QByteArray& bytes, const QString& what, bool goesOn = true);

  // ---- state of the picture in hand -----------------------------------------------

  double rez = 300;           // pixels per inch of the composite
  QString CompositeFileName;  // file name of the composite in hand
  PicturePtr TextTag;         // caption strip
  PicturePtr TextTagMask;     // its mask
  PicturePtr PQR;             // bare QR symbol
  PicturePtr QRPic;           // QR code with its quiet zone

  // ---- the processing pass (ImageAssemblyPass.cpp, ImageAssemblyOutput.cpp;
  // its state in ImageAssemblyPass.h; PassRunner runs it) ---------------------------------------------

  struct PassState;
  std::shared_ptr<PassState> Pass;  // the pass in hand; null outside a pass

  void Event_Run();
  void Processing();
  bool CheckFolderImages(ScannedPicture* out);
  void DisableProblemProcess(const QString& processID);
  static QString InsertTIFFDataBlock(TiffDataCoreClass* store, const QString& unused);
  static int GetOrientation(const QString& text);
  static PicturePtr RotateImage(const PicturePtr& picture, int angle);
  // False when the composite could not be written.
  bool SaveImage(const PicturePtr& picture, int orientation, const QString& processID);
  // False when a copy could not be printed.
  bool TimeToPrint(const PicturePtr& picture, const platform::PrinterPageSetup& setup, double width,
                   double height);
  void PrinterSelect();
  void CheckforInterrupt(const PicturePtr& picture);
  void PrintCounter();
  void AutoIncFileName();
  // The process's Facebook row (secrets resolved) and its e-mail row, the
  // latter into the pass's settings snapshot. The columns of secrets that
  // cannot be read are added to *unreadable. False, with the database's
  // message in *readError, when the row itself cannot be read (its table or
  // a column missing, a database error); a missing row gives empty values.
  bool FBLoadAppSet(const QString& processID, FBPropertiesRecord& into, QStringList* unreadable,
                    QString* readError);
  bool EmailLoadAppSet(const QString& processID, QStringList* unreadable, QString* readError);
  // False when the photo could not be queued.
  bool FBPosting(const QImage& picture, const QString& imageName, const FBPropertiesRecord& facebook);
  static QImage InterruptThumbResize(const PicturePtr& picture);
  bool PrintIt(const QImage& picture, const platform::PrinterPageSetup& setup, const QString& printer);
  // The picture enlarged by the bleed (plus the 50 pixels every print gets)
  // in width and height, cropped centred. A bleed that would make a side not
  // above 0 or more than twice the picture's is not applied: the picture
  // itself is returned, with one log line.
  static PicturePtr BleedCopy(const PicturePtr& picture, qint32 bleed);
  // The composite's size for a photo: the preset's longer side along the
  // photo's longer side, at 300 pixels per inch.
  static QSize PrintSizeFor(QSize photo, double inchW, double inchH);
  static ColorSettings ColorOf(const SetupRecord& s);
  static CaptionSettings CaptionOf(const SetupRecord& s);
  static QRSettings QROf(const SetupRecord& s);
  static ChromaSettings ChromaOf(const SetupRecord& s);

 private:
  void ServeProcess(const platform::RecordSet& row);
  void LoadProcess(const platform::RecordSet& row);
  QByteArray FetchPicture(const char* column) const;
  void OrientationStep();
  void ComposeAndDeliver();
  void DrawOverlay(const char* landscapeColumn, const char* portraitColumn, const QString& what);
  OutputNaming::Settings NamingSettings() const;
  void NamingStep();
  void FinishPicture();
  // Logs a failed write of the output journal (the output itself stands).
  void JournalFailed(bool written);
  void DrawCaptionOn(const PicturePtr& picture);
  void DrawQROn(const PicturePtr& picture);
};
