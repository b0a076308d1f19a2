#include "ui/facebook/SelectPageWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>

#include "core/FBProperties.h"
#include "platform/DialogService.h"
#include "ui/facebook/FacebookWiring.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

QPointer<SelectPageWindow> SelectPageWindow::instance_;

namespace {

// The page list: "Name" and "Category" at 70% and 30% of the width, rows
// striped light blue-grey (even rows, from the first) and white (odd rows)
// down the whole list, also below the last page.
class PageList : public QTreeWidget {
 public:
  explicit PageList(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Category")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The two columns always share the width exactly.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QTreeWidget::resizeEvent(e);
    header()->resizeSection(0, viewport()->width() * 7 / 10);
  }
  void paintEvent(QPaintEvent* e) override {
    // Rows scroll by whole items, so the first visible row is the scroll
    // position and rows start at the viewport's top.
    QPainter p(viewport());
    const int height = std::max(1, topLevelItemCount() ? sizeHintForRow(0) : fontMetrics().height() + 4);
    int row = verticalScrollBar()->value();
    for (int top = 0; top < viewport()->height(); top += height, ++row)
      p.fillRect(0, top, viewport()->width(), height,
                 row % 2 == 0 ? QColor(230, 235, 244) : QColor(Qt::white));
    p.end();
    QTreeWidget::paintEvent(e);
  }
};

QObject* makePageList(QWidget* parent) { return new PageList(parent); }

// clang-format off
const kit::ControlRow kControls[] = {
    {.kind = kit::Kind::Timer, .name = "CloseMeTimer", .extra = {.period = 100, .mode = kit::TimerOff}},
    {kit::Kind::Label, "StaticText1", nullptr, 0, {16, 14, 299, 20}, kit::LTRB, 2, 14, "Select the Fan Page you wish to post to:", kit::AlignCentre},
    {kit::Kind::PressReleaseButton, "OkBtn", nullptr, 0, {255, 169, 60, 22}, kit::RB, 1, 0, "Ok", kit::NoFocus},
    {kit::Kind::Custom, "Listbox1", nullptr, 0, {16, 46, 299, 100}, kit::LTRB, 0, 11, nullptr, 0, nullptr, {.make = makePageList}},
};
// clang-format on

}  // namespace

SelectPageWindow::SelectPageWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      anchors_(QSize(335, 210)) {
  setObjectName(QStringLiteral("SelectPageWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(QStringLiteral("Select a Fan Page"));
  setFixedSize(335, 210);
  kit::WindowBuilder built(this, anchors_);
  if (!built.build(kControls) || !KIT_BIND(built, CloseMeTimer) || !KIT_BIND(built, StaticText1) ||
      !KIT_BIND(built, OkBtn) || !KIT_BIND(built, Listbox1))
    throw std::logic_error("SelectPageWindow: control table");
  kit::EventBinder events(built);
  events.wire({
      {"CloseMeTimer", kit::Action, kit::handler(this, &SelectPageWindow::CloseMeTimer_Action)},
      {"OkBtn", kit::MouseDown, kit::handler(this, &SelectPageWindow::OkBtn_MouseDown)},
      {"OkBtn", kit::MouseUp, kit::handler(this, &SelectPageWindow::OkBtn_MouseUp)},
      {"Listbox1", kit::Open, kit::handler(this, &SelectPageWindow::Listbox1_Open)},
      {"Listbox1", kit::KeyDown, kit::handler(this, &SelectPageWindow::Listbox1_KeyDown)},
      {"Listbox1", kit::DoubleClick, kit::handler(this, &SelectPageWindow::Listbox1_DoubleClick)},
  });
  events.open();
}

SelectPageWindow* SelectPageWindow::instance() {
  if (!instance_) {
    instance_ = new SelectPageWindow();
    instance_->show();
  }
  return instance_;
}

bool SelectPageWindow::exists() { return !instance_.isNull(); }

void SelectPageWindow::Listbox1_Open() {
  Listbox1->clear();
  for (qsizetype i = 0; i < FBProperties.PagesFound.size(); ++i) {
    auto* row = new QTreeWidgetItem(Listbox1);
    row->setText(0, FBProperties.NameFound.value(i));
    row->setText(1, FBProperties.CategoryFound.value(i));
    row->setData(0, Qt::UserRole, FBProperties.PagesFound.at(i));
  }
  FBProperties.NameFound.clear();
  FBProperties.CategoryFound.clear();
  FBProperties.PagesFound.clear();
}

void SelectPageWindow::choose() {
  QTreeWidgetItem* row = Listbox1->currentItem();
  if (!row || !row->isSelected()) row = Listbox1->topLevelItem(0);
  if (row) FBProperties.PageToken = row->data(0, Qt::UserRole).toString();
  // A later choice re-arms the timer: the last choice wins.
  CloseMeTimer->setSingleShot(true);
  CloseMeTimer->start();
}

bool SelectPageWindow::OkBtn_MouseDown() { return true; }
void SelectPageWindow::OkBtn_MouseUp() { choose(); }
void SelectPageWindow::Listbox1_DoubleClick() { choose(); }

bool SelectPageWindow::Listbox1_KeyDown(const QString& key) {
  if (key == QString(QChar(13)) || key == QString(QChar(3))) choose();
  return false;
}

void SelectPageWindow::CloseMeTimer_Action() {
  // The album chosen for the user's own photos does not apply to a page.
  if (FacebookWiring::editorAlbumTicked()) {
    FBProperties.AlbumID.clear();
    FBProperties.LastAlbumID.clear();
    FacebookWiring::untickEditorAlbum();
    platform::messageBox(
        QStringLiteral("Your current album does not apply to your Fan Page.\nPlease set your album again."),
        platform::DialogIcon::Caution);
  }
  closing_ = true;
  close();
}

void SelectPageWindow::reject() {}  // Escape: a page must be chosen

void SelectPageWindow::closeEvent(QCloseEvent* e) {
  // The window manager's close is ignored likewise.
  if (!closing_) {
    e->ignore();
    return;
  }
  // (QDialog's own close would ask reject() first.)
  e->accept();
  // Closed: the next opening builds a new window.
  if (instance_ == this) instance_ = nullptr;
}
