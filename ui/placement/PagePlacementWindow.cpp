/*
 * Lets the user place a sample photo or a QR code on a scaled page and saves the position through
 * pointers into the settings. obtain() keeps one window per family and page kind, and runs the
 * opening that loads the picture and its overlays. Mouse, keys and framing controls change
 * CurrentX/CurrentY, the grip in deltax/deltay or the cached picture layer, then call Redraw,
 * which composes the canvas and derives StartLeft/StartTop. Save writes those two through slots_;
 * Cancel just turns the window's switch off. closing_ marks a window that is on its way out.
 */
#include "ui/placement/PagePlacementWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "engine/Orientation.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "ui/UiPictures.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/LiveModifiers.h"
#include "ui/kit/WindowBuilder.h"

using placement::PageKind;

namespace {

using kit::Kind;

// Processing frames from 11 to 99 %, so the window offers nothing smaller.
constexpr int kMinPercent = 11;
// 100 means no reduction. It is also what an unusable saved value falls back to.
constexpr int kMaxPercent = 100;

const char kCanvasTip[] =
    "Use the arrow keys or drag the image to position. Arrow+Shift moves the image in larger increments.";

// Portrait crop windows are 5 pixels taller than landscape ones (599 against 594), the same 5 that
// controlTable adds as `down`. Change both together.
QSize windowSize(PagePlacementWindow::Family family, PageKind kind) {
  if (family == PagePlacementWindow::Family::QR) return {446, 510};
  return {446, kind == PageKind::Landscape ? 594 : 599};
}

// The rows every placement window has: the canvas in its frame, Reset and
// the page size above it, the position text and Save and Cancel below it
// (`saveTop`: the top of the buttons, `bottom`: of the position text).
std::vector<kit::ControlRow> commonRows(int saveLeft, int saveTop, int bottom, std::uint32_t labelFlags,
                                        const char* resetTip) {
  const int s = 11;
  // The box round the position text starts 5 pixels above it and is 26 high for a text of 16,
  // which leaves 5 pixels above and below.
  return {
      {Kind::PushButton, "PushButton1", nullptr, 0, {saveLeft, saveTop, 80, 20}, kit::LT, -1, 0, "Save"},
      {Kind::PushButton, "PushButton2", nullptr, 0, {224, saveTop, 80, 20}, kit::LT, -1, 0, "Cancel"},
      {Kind::GroupBox, "GroupBox1", nullptr, 0, {12, 45, 422, 418}},
      {Kind::Canvas,
       "CropCanvas",
       "GroupBox1",
       0,
       {23, 54, 400, 400},
       kit::LT,
       -1,
       0,
       nullptr,
       kit::NoFocus,
       kCanvasTip},
      {Kind::GroupBox, "GroupBox2", nullptr, 0, {66, bottom - 5, 88, 26}},
      {Kind::Label,
       "PositionTxt",
       "GroupBox2",
       0,
       {70, bottom, 82, 16},
       kit::LT,
       -1,
       s,
       "X=342 Y=231",
       kit::AlignCentre | kit::Transparent,
       kCanvasTip},
      {Kind::Label, "Label1", nullptr, 0, {142, 17, 163, 20}, kit::LT, -1, 0, "Untitled", labelFlags},
      {Kind::BevelButton, "BevelButton1", nullptr, 0, {12, 17, 60, 22}, kit::LT, -1, s, "Reset", 0, resetTip},
      {Kind::Label,
       "PositionTxt1",
       nullptr,
       0,
       {12, bottom, 51, 16},
       kit::LT,
       -1,
       s,
       "Position:",
       kit::Transparent},
  };
}

// A QR window has the common rows alone. A crop window adds the sample button and the Resize
// group, and buildControls binds those extra names for that family only, so the two must stay in
// step.
std::vector<kit::ControlRow> controlTable(PagePlacementWindow::Family family, PageKind kind) {
  if (family == PagePlacementWindow::Family::QR)
    return commonRows(340, 473, 476, kit::Bold | kit::AlignCentre | kit::Opaque,
                      "Reset the QR code to its default position (lower left corner of the page).");
  const int s = 11;
  // Portrait makes the Resize group 5 pixels taller and pushes what lies below it down as much.
  // Landscape ends the group at 467 + 82 = 549 with the buttons at 561; portrait has 554 and 566,
  // so the gap stays 12.
  const int down = kind == PageKind::Landscape ? 0 : 5;
  std::vector<kit::ControlRow> rows = {
      {Kind::BevelButton,
       "ChromaBackgroundBtn",
       nullptr,
       0,
       {kind == PageKind::Landscape ? 332 : 333, 17, 91, 22},
       kit::LT,
       -1,
       s,
       "Select Image...",
       0,
       "Load a sample image."},
  };
  for (const kit::ControlRow& r : commonRows(353, 561 + down, 563 + down, kit::Bold | kit::AlignCentre,
                                             "Reset the image to the default position (center crop)."))
    rows.push_back(r);
  // As in commonRows, the group box is listed ahead of the rows that name it as their parent.
  const kit::ControlRow framing[] = {
      {Kind::GroupBox, "GroupBox3", nullptr, 0, {12, 467, 422, 82 + down}, kit::LT, -1, s, "Resize"},
      {Kind::TextField,
       "WhiteSpaceText",
       "GroupBox3",
       0,
       {236, 490, 55, 22},
       kit::LT,
       -1,
       s,
       "100",
       kit::AlignCentre,
       "Photo reduction in percent."},
      {.kind = Kind::Slider,
       .name = "WhiteSpaceSlider",
       .parent = "GroupBox3",
       .rect = {24, 496, 185, 16},
       .tip = "Adjust the reduction size of your photo.",
       .extra = {.minimum = kMinPercent, .maximum = kMaxPercent, .value = kMaxPercent}},
      {Kind::TextField,
       "WhiteSpaceInchText",
       "GroupBox3",
       0,
       {330, 490, 55, 22},
       kit::LT,
       -1,
       s,
       "0",
       kit::AlignCentre,
       "Photo reduction in inches."},
      {Kind::Label, "StaticText21", "GroupBox3", 0, {296, 491, 19, 20}, kit::LT, -1, 0, "%"},
      {Kind::Label, "StaticText25", "GroupBox3", 0, {389, 491, 38, 20}, kit::LT, -1, s, "Inches"},
      {Kind::CheckBox,
       "EvenBorderscheckbox",
       "GroupBox3",
       0,
       {61, 520, 162, 20},
       kit::LT,
       -1,
       s,
       "Even borders on all edges",
       0,
       "Slightly crops your image after reduction to create a uniform frame."},
      {Kind::Label,
       "StaticText26",
       "GroupBox3",
       0,
       {233, 523, 153, 16},
       kit::LT,
       -1,
       s,
       "Minimal cropping will occur."},
  };
  rows.insert(rows.end(), std::begin(framing), std::end(framing));
  return rows;
}

}  // namespace

// family_ and kind_ must be set before buildControls, which picks its table by them. The picture
// is not loaded here: obtain() runs the opening once the window is registered, because a failed
// opening has to unregister it.
PagePlacementWindow::PagePlacementWindow(Family family, PageKind kind, const QString& title,
                                         const Slots& where, const PlacementInputs& inputs)
    : QDialog(inputs.editor, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      family_(family),
      kind_(kind),
      slots_(where),
      inputs_(inputs),
      anchors_(windowSize(family, kind)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  setFixedSize(windowSize(family, kind));
  setWindowModality(inputs.editor ? Qt::WindowModal : Qt::ApplicationModal);
  buildControls();
}

void PagePlacementWindow::buildControls() {
  const std::vector<kit::ControlRow> rows = controlTable(family_, kind_);
  kit::WindowBuilder built(this, anchors_);
  bool ok = built.build(rows) && KIT_BIND(built, PushButton1) && KIT_BIND(built, PushButton2) &&
            KIT_BIND(built, GroupBox1) && KIT_BIND(built, CropCanvas) && KIT_BIND(built, GroupBox2) &&
            KIT_BIND(built, PositionTxt) && KIT_BIND(built, Label1) && KIT_BIND(built, BevelButton1) &&
            KIT_BIND(built, PositionTxt1);
  // In a QR window these members stay unbound, so code that both families can reach has to test
  // the family or the control first.
  if (ok && family_ == Family::Crop)
    ok = KIT_BIND(built, ChromaBackgroundBtn) && KIT_BIND(built, GroupBox3) &&
         KIT_BIND(built, WhiteSpaceText) && KIT_BIND(built, WhiteSpaceSlider) &&
         KIT_BIND(built, WhiteSpaceInchText) && KIT_BIND(built, StaticText21) &&
         KIT_BIND(built, StaticText25) && KIT_BIND(built, EvenBorderscheckbox) &&
         KIT_BIND(built, StaticText26);
  if (!ok) throw std::runtime_error("a placement window's controls could not be built");

  // Return and Escape do nothing here, so neither button is a default one.
  for (QPushButton* b : {PushButton1.get(), PushButton2.get()}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  using kit::handler;
  kit::EventBinder events(built);
  events.wire({
      {"PushButton1", kit::Action, handler(this, &PagePlacementWindow::PushButton1_Action)},
      {"PushButton2", kit::Action, handler(this, &PagePlacementWindow::PushButton2_Action)},
      {"CropCanvas", kit::MouseDown, handler(this, &PagePlacementWindow::CropCanvas_MouseDown)},
      {"CropCanvas", kit::MouseDrag, handler(this, &PagePlacementWindow::CropCanvas_MouseDrag)},
      {"BevelButton1", kit::MouseUp, handler(this, &PagePlacementWindow::BevelButton1_MouseUp)},
      {"BevelButton1", kit::MouseDown, handler(this, &PagePlacementWindow::BevelButton1_MouseDown)},
  });
  if (family_ == Family::Crop) {
    WhiteSpaceSlider->setSingleStep(1);
    WhiteSpaceSlider->setPageStep(5);
    // With tracking on, the value changes during the drag, so the preview follows the handle and
    // does not wait for its release.
    WhiteSpaceSlider->setTracking(true);
    WhiteSpaceSlider->setTickPosition(QSlider::TicksBelow);
    // Wired apart from the common events because these controls do not exist in a QR window.
    events.wire({
        {"ChromaBackgroundBtn", kit::MouseDown,
         handler(this, &PagePlacementWindow::ChromaBackgroundBtn_MouseDown)},
        {"ChromaBackgroundBtn", kit::MouseUp,
         handler(this, &PagePlacementWindow::ChromaBackgroundBtn_MouseUp)},
        {"WhiteSpaceText", kit::LostFocus, handler(this, &PagePlacementWindow::WhiteSpaceText_LostFocus)},
        {"WhiteSpaceSlider", kit::ValueChanged,
         handler(this, &PagePlacementWindow::WhiteSpaceSlider_ValueChanged)},
        {"WhiteSpaceInchText", kit::LostFocus,
         handler(this, &PagePlacementWindow::WhiteSpaceInchText_LostFocus)},
        {"EvenBorderscheckbox", kit::Action, handler(this, &PagePlacementWindow::EvenBorderscheckbox_Action)},
    });
  }

  // Every key reaches the window's key handler first.
  installEventFilter(this);
  // findChildren sees the children that exist now, so this has to come after the build. A control
  // added later would need its own filter.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Returns a reference so that callers can fill or clear the slot itself. Crop with Landscape is
// [0][0]; QR with Portrait is [1][1].
QPointer<PagePlacementWindow>& PagePlacementWindow::openWindow(Family family, PageKind kind) {
  static QPointer<PagePlacementWindow> windows[2][2];
  return windows[family == Family::Crop ? 0 : 1][kind == PageKind::Landscape ? 0 : 1];
}

PagePlacementWindow* PagePlacementWindow::obtain(Family family, PageKind kind,
                                                 const std::function<PagePlacementWindow*()>& make) {
  QPointer<PagePlacementWindow>& slot = openWindow(family, kind);
  // A window that is closing may still exist until the event loop deletes it. It is not handed out
  // again; a new one takes over its slot.
  if (slot && !slot->closing_) return slot;
  PagePlacementWindow* w = make();
  // Registered before the opening runs, since closeWindow clears the slot when the opening fails.
  // Stored afterwards, the slot would hold a window already due for deletion.
  slot = w;
  if (!w->runOpening()) return nullptr;
  return w;
}

// A closing window counts as gone even while its object is still there.
bool PagePlacementWindow::isOpen(Family family, PageKind kind) {
  const QPointer<PagePlacementWindow>& slot = openWindow(family, kind);
  return slot && !slot->closing_;
}

// ---- opening -------------------------------------------------------------------

bool PagePlacementWindow::runOpening() {
  opening_ = true;
  Label1_Open();
  if (family_ == Family::Crop) {
    // The box shows the saved setting, so a plain Save keeps it.
    EvenBorderscheckbox->setChecked(*slots_.shrinkEven);
    // The framing controls are set before CropCanvas_Open so that the first drawing already uses
    // them. The slider's handler may run here, but its Redraw returns at once because image_ is
    // still null.
    WhiteSpaceSlider_Open();
  }
  const bool ok = CropCanvas_Open();
  opening_ = false;
  return ok;
}

// A QR window stays open even without a picture. A crop window gives up on any failure of
// openCrop: a cancelled dialog, an unreadable file or a page smaller than one pixel.
bool PagePlacementWindow::CropCanvas_Open() {
  if (family_ == Family::QR) {
    openQR();
    return true;
  }
  if (openCrop()) return true;
  // No sample photo: the switch goes off with the box, and the window is
  // never shown.
  *slots_.windowSwitch = false;
  // Closes without emitting cancelled(); the caller learns of the failure from the null that
  // obtain() returns.
  closeWindow();
  return false;
}

// Returns null both when the user cancels and when the file cannot be read or decoded; `cancelled`
// tells the two apart.
PicturePtr PagePlacementWindow::chooseSample(bool* cancelled) {
  platform::FileDialogOptions o;
  o.title = QStringLiteral("Select a JPEG image.");
  o.prompt = QStringLiteral(
      " Please select a sample JPEG image. Use an image similar to those you will need to process. ");
  o.acceptCaption = QStringLiteral("Select");
  o.filter = QStringLiteral("image/jpeg (*.jpg *.jpeg)");
  const QString path = platform::openFileDialog(o);
  *cancelled = path.isEmpty();
  if (path.isEmpty()) return nullptr;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray bytes = f.readAll();
  // Portrait windows go through Orientation to get an upright picture, while the others hand the
  // bytes straight to decodePicture.
  if (kind_ == PageKind::Portrait) return Orientation::uprightFromFile(bytes, nullptr, path, true).picture;
  return platform::decodePicture(bytes);
}

bool PagePlacementWindow::openCrop() {
  bool cancelled = false;
  const PicturePtr sample = chooseSample(&cancelled);
  if (cancelled) return false;
  // Must precede MasterResize, which fits the sample to the page size set here.
  PageSizing();
  if (CropPageWidth < 1 || CropPageHeight < 1 || !sample) return false;
  image_ = MasterResize(sample, CropPageWidth, CropPageHeight);
  if (!image_) return false;
  // The full sample is kept so that Reset can fit it afresh and does not have to scale an already
  // scaled picture.
  orgImage_ = sample;
  loadOverlays();
  if (*slots_.setFlag) {
    // Saved offsets count from the page's corner, so the corner of a page centred on the canvas is
    // added back. With a side of 400, a page 300 high and a saved top of 12, imageY_ is 200 - 150
    // + 12 = 62. Redraw does the reverse when it sets StartTop.
    const int h2 = placement::kCanvasSide / 2, w2 = placement::kCanvasSide / 2;
    imageY_ = platform::wholeNumber(h2 - CropPageHeight / 2.0 + *slots_.cropTop);
    imageX_ = platform::wholeNumber(w2 - CropPageWidth / 2.0 + *slots_.cropLeft);
    CurrentX = imageX_;
    CurrentY = imageY_;
  } else {
    centrePicture();
  }
  Redraw();
  return true;
}

// Each early return leaves image_ null. The window then stays empty: drawing, dragging and keys do
// nothing, and Save keeps no position.
void PagePlacementWindow::openQR() {
  PageSizing();
  if (CropPageWidth < 1 || CropPageHeight < 1) return;
  const PicturePtr qr = inputs_.qrPicture;
  if (!qr || qr->isNull() || qr->width() < 1 || qr->height() < 1) return;
  const QSize target =
      placement::qrPreviewSize(QSize(qr->width(), qr->height()), Setup.PaperWidth, Setup.Paperheight);
  image_ = QRMasterResize(qr, target.width(), target.height());
  if (!image_) return;
  loadOverlays();
  QPoint at;
  if (*slots_.setFlag) {
    at.setX(platform::wholeNumber(placement::kCanvasSide / 2 - CropPageWidth / 2.0 + *slots_.qrLeft));
    at.setY(platform::wholeNumber(placement::kCanvasSide / 2 - CropPageHeight / 2.0 + *slots_.qrTop));
  } else {
    // Uses the height of image_, so the picture must have been resized by now.
    at = defaultQRCorner();
  }
  imageX_ = CurrentX = at.x();
  imageY_ = CurrentY = at.y();
  Redraw();
}

// Decodes an overlay only if it has data and its option is on; for the watermark either of two
// options will do.
void PagePlacementWindow::loadOverlays() {
  border_ = nullptr;
  WMBorder = nullptr;
  if (!slots_.border->isEmpty() && inputs_.BorderCheckbox) border_ = platform::decodePicture(*slots_.border);
  if (!slots_.watermark->isEmpty() && (inputs_.WatermarkPrintsCheck || inputs_.WatermarkSaveCheckbox))
    WMBorder = platform::decodePicture(*slots_.watermark);
  // An empty size matches no valid page, so the next Redraw rebuilds the background and overlays
  // with the new pictures.
  layersPage_ = QSize();
}

// Only a portrait crop window swaps the figures: with PaperWidth 6 and Paperheight 4 it puts 4
// before 6, and the other windows put 6 first.
void PagePlacementWindow::Label1_Open() {
  const bool turned = family_ == Family::Crop && kind_ == PageKind::Portrait;
  const double first = turned ? Setup.Paperheight : Setup.PaperWidth;
  const double second = turned ? Setup.PaperWidth : Setup.Paperheight;
  Label1->setText(QStringLiteral("Page Size: ") + platform::displayNumber(first) + QStringLiteral("x") +
                  platform::displayNumber(second));
}

PicturePtr PagePlacementWindow::MasterResize(const PicturePtr& picture, int width, int height) {
  return ImageAssembly::MasterResize(picture, width, height);
}

PicturePtr PagePlacementWindow::QRMasterResize(const PicturePtr& picture, int width, int height) {
  return placement::coverKeepingAspect(picture, width, height);
}

// ---- page and redraw -----------------------------------------------------------------

void PagePlacementWindow::PageSizing() {
  // Read from Setup on each call, so a changed paper size takes effect at the next Redraw.
  const placement::Page page = placement::pageSizing(Setup.PaperWidth, Setup.Paperheight, kind_);
  CropPageWidth = page.width;
  CropPageHeight = page.height;
}

// Does nothing without a picture or a valid page. Background and overlays are cached by page size,
// and the picture layer until it is null again, so a drag repeats just the composing step.
void PagePlacementWindow::Redraw() {
  if (!image_) return;
  PageSizing();
  const placement::Page page = placement::pageSizing(Setup.PaperWidth, Setup.Paperheight, kind_);
  if (!page.isValid()) return;
  const QSize size(page.width, page.height);
  if (layersPage_ != size) {
    if (family_ == Family::Crop) {
      const PicturePtr tile = UiPicture(QStringLiteral("trans-bg"));
      background_ = placement::tiledPage(size, tile ? tile->image() : QImage());
    } else {
      background_ = placement::silhouettePage(size, UiPicture(QStringLiteral("Large-Silhouette")),
                                              inputs_.colourAdjust);
    }
    overlays_ = placement::overlaysOnPage(size, WMBorder, border_);
    layersPage_ = size;
  }
  // The layer depends on image_, the percentage and the even borders option. Code that changes one
  // of these must call invalidatePicture before Redraw, or the old layer is shown.
  if (pictureLayer_.isNull())
    pictureLayer_ = family_ == Family::Crop ? placement::framedPhoto(image_, percent(), evenBorders(), kind_,
                                                                     inputs_.colourAdjust)
                                            : placement::drawable(image_);

  placement::Layers layers;
  layers.background = background_;
  layers.overlays = overlays_;
  layers.picture = pictureLayer_;
  if (family_ == Family::QR) {
    // A QR code is drawn above the overlays on a white page with grey around it; crop windows keep
    // the defaults of Layers.
    layers.canvasColour = qRgb(150, 150, 150);
    layers.whitePage = true;
    layers.pictureOnTop = true;
    layers.outlineWidth = 2;
  }
  // During a drag CurrentX is the pointer and deltax the distance from the picture's left edge to
  // where it was gripped. A picture at 62 gripped at 100 has a deltax of 38, and a pointer at 110
  // puts it at 72. Other moves set the deltas to zero, and CurrentX is then the edge itself.
  const QPoint at(CurrentX - deltax, CurrentY - deltay);
  CropRefreshPic = placement::compose(page, layers, at);
  // Position relative to the page's corner, which is what Save stores: with page.x at 50, a
  // picture at 62 gives 12. It is negative when the picture starts left of the page.
  StartLeft = at.x() - page.x;
  StartTop = at.y() - page.y;
  PositionTxt->setText(placement::positionText(StartLeft, StartTop));
  CropCanvas->setBackdrop(CropRefreshPic);
  // Written back so that the next hit test and the next arrow key start from where the picture is
  // now.
  imageX_ = at.x();
  imageY_ = at.y();
}

// Needs image_. The casts drop the fraction: a side of 400 and a height of 301 give 49.5, so 49. A
// picture larger than the canvas gets a negative position. After a drag the deltas must be cleared
// too, or Redraw subtracts the old grip from the centre.
void PagePlacementWindow::centrePicture() {
  imageY_ = int(placement::kCanvasSide / 2.0 - image_->height() / 2.0);
  imageX_ = int(placement::kCanvasSide / 2.0 - image_->width() / 2.0);
  CurrentX = imageX_;
  CurrentY = imageY_;
}

// Lower left corner with a margin of 5. Landscape takes the canvas's left edge and the page's
// bottom; portrait takes the page's left edge and the canvas's bottom. With a side of 400, a code
// 60 high and a landscape page 300 high, y is 50 + 300 - 65 = 285.
QPoint PagePlacementWindow::defaultQRCorner() const {
  const int side = placement::kCanvasSide, h = image_ ? image_->height() : 0;
  if (kind_ == PageKind::Landscape) return {5, int((side - CropPageHeight) / 2.0 + CropPageHeight - (h + 5))};
  return {int((side - CropPageWidth) / 2.0 + 5), side - (h + 5)};
}

// ---- moving the picture ----------------------------------------------------------------

bool PagePlacementWindow::CropCanvas_MouseDown(int x, int y) {
  if (!image_) return false;
  const int w = image_->width(), h = image_->height();
  // The comparisons are strict, so the picture's outermost left and top pixels do not grip it. The
  // test uses the size of image_, whatever reduction is set.
  if (!(imageX_ < x && x < imageX_ + w && imageY_ < y && y < imageY_ + h)) return false;
  deltax = x - imageX_;
  deltay = y - imageY_;
  return true;
}

// Stores the raw pointer position and leaves the grip for Redraw to subtract. Nothing holds the
// picture within the page.
void PagePlacementWindow::CropCanvas_MouseDrag(int x, int y) {
  CurrentX = x;
  CurrentY = y;
  Redraw();
}

// Codes 28 to 31 move left, right, up and down, by 1 pixel or by 5 with Shift. Other keys change
// nothing.
bool PagePlacementWindow::Event_KeyDown(const QString& key) {
  if (key.isEmpty() || !image_) return true;
  const int step = LiveModifiers::shift() ? 5 : 1;
  QPoint to(imageX_, imageY_);
  switch (key.at(0).unicode()) {
    case 28:
      to.rx() -= step;
      break;
    case 29:
      to.rx() += step;
      break;
    case 30:
      to.ry() -= step;
      break;
    case 31:
      to.ry() += step;
      break;
    default:
      return true;
  }
  // CurrentX and CurrentY now hold the picture's corner, not a pointer, so a grip left from an
  // earlier drag must not be subtracted.
  deltax = deltay = 0;
  CurrentX = to.x();
  CurrentY = to.y();
  Redraw();
  return true;
}

bool PagePlacementWindow::BevelButton1_MouseDown(int, int) { return true; }

bool PagePlacementWindow::BevelButton1_MouseUp(int, int) {
  if (!image_) return false;
  deltax = deltay = 0;
  if (family_ == Family::Crop) {
    // If the refit fails, the present picture is kept and just centred. The percentage and the
    // even borders box are not reset.
    if (PicturePtr fitted = MasterResize(orgImage_, CropPageWidth, CropPageHeight)) image_ = fitted;
    invalidatePicture();
    centrePicture();
  } else {
    const QPoint at = defaultQRCorner();
    imageX_ = CurrentX = at.x();
    imageY_ = CurrentY = at.y();
  }
  Redraw();
  return false;
}

bool PagePlacementWindow::ChromaBackgroundBtn_MouseDown(int, int) { return true; }

bool PagePlacementWindow::ChromaBackgroundBtn_MouseUp(int, int) {
  bool cancelled = false;
  const PicturePtr sample = chooseSample(&cancelled);
  // A file that yields no picture keeps the current sample.
  PicturePtr fitted = sample ? MasterResize(sample, CropPageWidth, CropPageHeight) : nullptr;
  // Cancelling the dialog ends here as well, with nothing changed.
  if (!fitted) return false;
  // Both pictures change together, so a later Reset fits the new sample and not the old one.
  orgImage_ = sample;
  image_ = fitted;
  invalidatePicture();
  deltax = deltay = 0;
  centrePicture();
  Redraw();
  return false;
}

// ---- framing -------------------------------------------------------------------------------

double PagePlacementWindow::paperSide() const {
  return placement::longerSide(Setup.PaperWidth, Setup.Paperheight);
}

int PagePlacementWindow::percent() const {
  return WhiteSpaceSlider ? WhiteSpaceSlider->value() : kMaxPercent;
}

bool PagePlacementWindow::evenBorders() const {
  if (!EvenBorderscheckbox || !EvenBorderscheckbox->isChecked()) return false;
  const double v = platform::numberValue(WhiteSpaceText->text());
  // Reads the percentage from the text field, not the slider, so that field must be up to date
  // before Redraw. At 100 the tick has no effect.
  return v > 9 && v < 100;
}

void PagePlacementWindow::setFramingFields(int p) {
  WhiteSpaceText->setText(QString::number(p));
  WhiteSpaceInchText->setText(platform::displayNumber(placement::inchOf(p, paperSide())));
}

// Commits a typed percentage. setValue runs the slider's handler only when the value changes, so
// the fields are also written here: with the slider already at 11, a typed 5 sends no signal, yet
// the text must return to 11.
void PagePlacementWindow::WhiteSpaceText_LostFocus() {
  const double v = platform::numberValue(WhiteSpaceText->text());
  if (v > kMaxPercent) {
    WhiteSpaceText->setText(QStringLiteral("100"));
    WhiteSpaceInchText->setText(QStringLiteral("0"));
    WhiteSpaceSlider->setValue(kMaxPercent);
  } else if (v < kMinPercent) {
    WhiteSpaceText->setText(QString::number(kMinPercent));
    WhiteSpaceSlider->setValue(kMinPercent);
    WhiteSpaceInchText->setText(platform::displayNumber(placement::inchOf(kMinPercent, paperSide())));
  } else {
    WhiteSpaceSlider->setValue(int(v));
    WhiteSpaceInchText->setText(
        platform::displayNumber(placement::inchOf(WhiteSpaceSlider->value(), paperSide())));
  }
  // Tells Save that this figure is committed. setText clears the flag too, but the in-range branch
  // does not itself call it on this field.
  WhiteSpaceText->setModified(false);
  invalidatePicture();
  Redraw();
}

// Fills both fields before the redraw, because evenBorders reads the percentage from the text.
void PagePlacementWindow::WhiteSpaceSlider_ValueChanged() {
  const int p = WhiteSpaceSlider->value();
  if (p > kMaxPercent) {
    WhiteSpaceSlider->setValue(kMaxPercent);
    setFramingFields(kMaxPercent);
  } else if (p < kMinPercent) {
    WhiteSpaceSlider->setValue(kMinPercent);
    setFramingFields(kMinPercent);
  } else {
    setFramingFields(p);
  }
  invalidatePicture();
  Redraw();
}

void PagePlacementWindow::WhiteSpaceSlider_Open() {
  const int s = *slots_.shrink;
  // A saved value outside 11 to 100, such as 0, opens as 100. The slider starts at 100 in the
  // table, so in that case no signal comes and the fields keep their "100" and "0" from the table.
  WhiteSpaceSlider->setValue(s >= kMinPercent && s <= kMaxPercent ? s : kMaxPercent);
}

// Commits a typed width in inches. A negative one means no reduction, and half the longer paper
// side or more gives the smallest size: for a side of 6, that is 3 and up.
void PagePlacementWindow::WhiteSpaceInchText_LostFocus() {
  const double v = platform::numberValue(WhiteSpaceInchText->text());
  const double side = paperSide();
  if (v < 0) {
    WhiteSpaceText->setText(QStringLiteral("100"));
    WhiteSpaceSlider->setValue(kMaxPercent);
    WhiteSpaceInchText->setText(QStringLiteral("0"));
  } else if (v >= side / 2) {
    WhiteSpaceText->setText(QString::number(kMinPercent));
    WhiteSpaceSlider->setValue(kMinPercent);
  } else {
    // Widths just short of half the side could fall below the smallest percentage, hence the max.
    // When the slider moves, its handler rewrites the inches from the whole percent, so the typed
    // figure may come back slightly changed.
    WhiteSpaceSlider->setValue(std::max(kMinPercent, placement::percentOf(v, side)));
  }
  WhiteSpaceInchText->setModified(false);
  invalidatePicture();
  Redraw();
}

void PagePlacementWindow::EvenBorderscheckbox_Action() {
  invalidatePicture();
  Redraw();
}

// ---- Save and Cancel -----------------------------------------------------------------------

void PagePlacementWindow::PushButton1_Action() {
  if (family_ == Family::Crop) {
    // A figure typed and not yet committed counts: commit it first.
    if (WhiteSpaceText->isModified()) WhiteSpaceText_LostFocus();
    // The percentage goes first. Its commit rewrites this field with setText, which clears the
    // modified flag, so if both were edited the percentage wins. Both commits also redraw, so the
    // values stored below match the picture shown.
    if (WhiteSpaceInchText->isModified()) WhiteSpaceInchText_LostFocus();
    *slots_.cropTop = StartTop;
    *slots_.cropLeft = StartLeft;
    *slots_.setFlag = true;
    *slots_.shrink = WhiteSpaceSlider->value();
    *slots_.shrinkEven = EvenBorderscheckbox->isChecked();
  } else if (image_) {
    // Without a QR picture there is no position to keep.
    *slots_.qrTop = StartTop;
    *slots_.qrLeft = StartLeft;
    *slots_.setFlag = true;
  }
  // The window's switch stays as it is and cancelled() is not emitted, which is what sets Save
  // apart from Cancel.
  closeWindow();
}

// Leaves the saved position and framing untouched.
void PagePlacementWindow::PushButton2_Action() {
  *slots_.windowSwitch = false;
  // Set before the signal, so that a receiver asking isOpen() already finds the window gone.
  closing_ = true;
  emit cancelled();
  closeWindow();
}

void PagePlacementWindow::closeWindow() {
  // Must come before close(), or closeEvent would treat the call as a Cancel and turn the switch
  // off.
  closing_ = true;
  // The slot may already belong to a newer window, which must not be cleared.
  if (openWindow(family_, kind_) == this) openWindow(family_, kind_) = nullptr;
  close();
  // WA_DeleteOnClose may have scheduled the deletion already; Qt deletes the object once, however
  // often this is asked.
  deleteLater();
}

// QDialog calls this for Escape; left empty, it keeps the window open.
void PagePlacementWindow::reject() {}

void PagePlacementWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close is Cancel.
  if (!closing_) {
    *slots_.windowSwitch = false;
    // Does the work of Cancel in place, as calling closeWindow would call close() again from
    // within its own event.
    closing_ = true;
    if (openWindow(family_, kind_) == this) openWindow(family_, kind_) = nullptr;
    emit cancelled();
  }
  // QDialog's closeEvent is not called: it would ask the empty reject(), find the window still
  // visible and refuse the close.
  event->accept();
}

// Returning true swallows the key and false lets it go on to the widget. In a text field just
// Return, Enter and Escape are swallowed.
bool PagePlacementWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int k = key->key();
  // Tab keeps moving the focus between the controls.
  if (k == Qt::Key_Tab || k == Qt::Key_Backtab) return false;
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape;
  // A text field keeps its keys (the arrows move its cursor).
  if (qobject_cast<QLineEdit*>(focusWidget())) return enter;
  // Space still presses a focused button.
  if (k == Qt::Key_Space && qobject_cast<QAbstractButton*>(watched)) return false;
  if (watched != this && !qobject_cast<QWidget*>(watched)) return false;
  // What is left goes to the picture and is then swallowed, so the arrow keys move the picture
  // even when the slider has the focus.
  Event_KeyDown(kit::keyText(key));
  return true;
}
