/*
 * Shows the rows of table Paper in one modal window and deletes the selected one when no process
 * uses it. The constructor builds and binds the controls, wires the handlers and fills the list
 * through searchdb, the same path that reloads it later. A deletion, started by key or by "-",
 * passes askToDelete and then DeletePrinter, which consults CheckUsage before it touches the
 * table. The hidden ID column carries each row's key from the query to the DELETE. Every way out
 * meets in deletecancelbtn_Action, where closing_ lets the work run once.
 */
#include "ui/paper/PaperSizeDeleteWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <stdexcept>

#include "core/App.h"
#include "platform/Database.h"
#include "platform/DialogService.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"
#include "ui/paper/PaperSizeWindow.h"

// Cleared in closeEvent, because WA_DeleteOnClose deletes the window only later and instance()
// must not hand out one that is already closing. The QPointer also turns null by itself when the
// window is destroyed with its opener.
QPointer<PaperSizeDeleteWindow> PaperSizeDeleteWindow::instance_;

namespace {

using kit::Kind;

// The list fills the top; "+" and "-" below it at the left, "Ok" at the
// right. The list's last five columns (ID and the spare columns) never
// show.
const kit::ControlRow kControls[] = {
    {Kind::ListBox,
     "PrintListBox",
     nullptr,
     0,
     {12, 0, 241, 122},
     kit::LT,
     0,
     0,
     "Name\nHeight\nWidth",
     0,
     "Choose a Paper Setting to Delete",
     {.columns = 8}},
    {Kind::PushButton,
     "deletecancelbtn",
     nullptr,
     0,
     {173, 134, 80, 20},
     kit::LT,
     2,
     0,
     "Ok",
     kit::DefaultButton},
    {Kind::BevelButton,
     "AddPrinterBtn",
     nullptr,
     0,
     {12, 134, 32, 22},
     kit::LT,
     3,
     0,
     "+",
     0,
     "Add a Printer"},
    {Kind::BevelButton,
     "RemovePrinterBtn",
     nullptr,
     0,
     {48, 134, 32, 22},
     kit::LT,
     4,
     0,
     "-",
     kit::Disabled,
     "Remove a Printer"},
};

// The order here fixes the list's columns: Name, PageHeight and PageWidth land in the visible
// columns 0 to 2, ID in column 3, where DeletePrinter reads it, and the rest in 4 to 7. Keep it in
// step with the table's column count of 8 and the loop that hides columns 3 to 7.
const QString kColumns = QStringLiteral("Name, PageHeight, PageWidth, ID, Blank2, Blank3, Blank4, Blank5");

}  // namespace

PaperSizeDeleteWindow::PaperSizeDeleteWindow(QWidget* opener)
    : QDialog(opener, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("PaperSizeDeleteWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Manage Output Sizes"));
  setFixedSize(265, 174);
  setWindowModality(Qt::ApplicationModal);

  kit::WindowBuilder built(this, anchors_);
  // build must come first, since each KIT_BIND looks up a created control by the member's own
  // spelling; renaming a member means renaming its table row too. On a throw, instance_ stays null
  // and the next instance() call tries again.
  if (!built.build(kControls) || !KIT_BIND(built, PrintListBox) || !KIT_BIND(built, deletecancelbtn) ||
      !KIT_BIND(built, AddPrinterBtn) || !KIT_BIND(built, RemovePrinterBtn))
    throw std::runtime_error("the paper preset manager's controls could not be built");

  QTreeWidget* list = PrintListBox;
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->header()->setSectionsMovable(false);
  list->header()->setSectionResizeMode(QHeaderView::Interactive);
  list->header()->setStretchLastSection(false);
  // The frame is taken off both sides before the width is shared out 2:1:1. A list 241 wide with a
  // 1-pixel frame leaves 239, giving columns of 119, 59 and 59; integer division rounds down, so
  // their sum of 237 still fits.
  const int width = list->width() - 2 * list->frameWidth();
  list->setColumnWidth(0, width / 2);
  list->setColumnWidth(1, width / 4);
  list->setColumnWidth(2, width / 4);
  for (int c = 3; c < 8; ++c) list->setColumnHidden(c, true);
  // Rows are dragged whole to another place; the order is not stored.
  list->setDragDropMode(QAbstractItemView::InternalMove);
  list->setDragEnabled(true);
  list->setAcceptDrops(true);
  list->setDropIndicatorShown(true);
  // Even rows (the first is row 0) #E6EBF4, odd rows white.
  list->setAlternatingRowColors(true);
  QPalette pal = list->palette();
  pal.setColor(QPalette::Base, QColor(0xE6, 0xEB, 0xF4));
  pal.setColor(QPalette::AlternateBase, Qt::white);
  list->setPalette(pal);

  using kit::handler;
  kit::EventBinder events(built);
  events.wire({
      {"PrintListBox", kit::CellClick, handler(this, &PaperSizeDeleteWindow::PrintListBox_CellClick)},
      {"PrintListBox", kit::KeyDown, handler(this, &PaperSizeDeleteWindow::PrintListBox_KeyDown)},
      {"PrintListBox", kit::KeyUp, handler(this, &PaperSizeDeleteWindow::PrintListBox_KeyUp)},
      {"deletecancelbtn", kit::Action, handler(this, &PaperSizeDeleteWindow::deletecancelbtn_Action)},
      {"AddPrinterBtn", kit::Action, handler(this, &PaperSizeDeleteWindow::AddPrinterBtn_Action)},
      {"RemovePrinterBtn", kit::MouseDown, handler(this, &PaperSizeDeleteWindow::RemovePrinterBtn_MouseDown)},
      {"RemovePrinterBtn", kit::MouseUp, handler(this, &PaperSizeDeleteWindow::RemovePrinterBtn_MouseUp)},
  });
  // Runs last, because searchdb needs the bound list with its columns already set up.
  Event_Open();
}

PaperSizeDeleteWindow* PaperSizeDeleteWindow::instance(QWidget* opener) {
  // The opener counts only when a window is created; an open manager is returned as it is.
  // instance_ is assigned after the constructor returns, so current() is still null during the
  // first searchdb.
  if (!instance_) {
    instance_ = new PaperSizeDeleteWindow(opener);
    instance_->show();
  }
  return instance_;
}

PaperSizeDeleteWindow* PaperSizeDeleteWindow::current() { return instance_; }

void PaperSizeDeleteWindow::Event_Open() { searchdb(); }

// ---------------------------------------------------------------- the list

void PaperSizeDeleteWindow::searchdb() {
  QTreeWidget* list = PrintListBox;
  if (!App::PaperSizeDB) {
    list->clear();
    return;
  }
  platform::RecordSet rs = App::PaperSizeDB->select(QStringLiteral("SELECT %1 FROM Paper").arg(kColumns));
  if (!rs.isValid()) {
    // The list stays empty rather than showing what may be gone.
    list->clear();
    App::DisplayDatabaseError(false, App::PaperSizeDB.get());
    return;
  }
  PopulateListBox(list, rs);
}

// Reads from the record set's current position to its end and closes it, so the caller can't use
// rs for rows afterwards. clear() deletes the old items, which makes row pointers taken earlier
// invalid.
void PaperSizeDeleteWindow::PopulateListBox(QTreeWidget* list, platform::RecordSet& rs) {
  list->clear();
  while (!rs.eof()) {
    auto* row = new QTreeWidgetItem(list);
    // Selectable and dragged whole, never a drop target: rows stay one level.
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
                  Qt::ItemNeverHasChildren);
    // Record fields count from 1 and list columns from 0: field 4, the ID, goes to column 3.
    for (int i = 1; i <= rs.fieldCount(); ++i) {
      row->setTextAlignment(i - 1, Qt::AlignLeft | Qt::AlignVCenter);
      row->setText(i - 1, rs.text(i));
    }
    rs.moveNext();
  }
  rs.close();
}

void PaperSizeDeleteWindow::PrintListBox_CellClick() { RemovePrinterBtn->setEnabled(true); }

bool PaperSizeDeleteWindow::PrintListBox_KeyDown(const QString& key) {
  // Every key stays in the list (the selection never moves by keyboard),
  // but Escape, which leaves the window as "Ok" does.
  return key != QString(QChar(27));
}

void PaperSizeDeleteWindow::PrintListBox_KeyUp(const QString& key) {
  if (key.isEmpty()) return;
  const QString code = QString::number(key.at(0).unicode());
  if (code != QLatin1String("8") && code != QLatin1String("127")) return;
  if (askToDelete()) DeletePrinter();
}

bool PaperSizeDeleteWindow::RemovePrinterBtn_MouseDown() { return true; }

void PaperSizeDeleteWindow::RemovePrinterBtn_MouseUp() {
  if (!askToDelete()) return;
  DeletePrinter();
  // "-" goes grey after a refused or failed deletion as well; the next click on a list cell
  // enables it again.
  if (RemovePrinterBtn) RemovePrinterBtn->setEnabled(false);
}

bool PaperSizeDeleteWindow::askToDelete() {
  const QTreeWidgetItem* row = PrintListBox->currentItem();
  // In Qt the current item need not be selected, so both are checked before a name is put in the
  // question.
  if (!row || !row->isSelected()) return false;
  const int answer = platform::choiceBox(
      QStringLiteral("Are you sure you want to delete ") + row->text(0) + QStringLiteral("?"),
      {QStringLiteral("OK"), QStringLiteral("Cancel")}, 0, 1, platform::DialogIcon::Caution);
  return answer == 0;
}

// ---------------------------------------------------------------- deleting

void PaperSizeDeleteWindow::DeletePrinter() {
  const QTreeWidgetItem* row = PrintListBox->currentItem();
  if (!row || !App::PaperSizeDB) return;
  // Copied out of the row because searchdb deletes the list's items. The name serves the usage
  // check, as Setup refers to presets by name; the ID picks the row to delete.
  const QString name = row->text(0);
  const QString id = row->text(3);
  const std::optional<bool> used = CheckUsage(name);
  if (!used) return;  // the settings database was not answering: reported, nothing deleted
  if (*used) {
    platform::messageBox(
        QStringLiteral("You cannot delete a setting\nthat is being used by a Process Folder."),
        platform::DialogIcon::Caution);
    return;
  }
  if (!App::PaperSizeDB->execute(QStringLiteral("DELETE FROM Paper WHERE ID = ?"), {id})) {
    App::DisplayDatabaseError(true, App::PaperSizeDB.get());
    return;
  }
  searchdb();
}

// Three answers: true for at least one Setup row with this name, false for none, and nullopt when
// there is no database or the query fails. DeletePrinter stops on nullopt, so a missing answer is
// not taken for "unused".
std::optional<bool> PaperSizeDeleteWindow::CheckUsage(const QString& name) {
  if (!App::BsSettingsDB) return std::nullopt;
  const platform::RecordSet rs =
      App::BsSettingsDB->select(QStringLiteral("SELECT ID FROM Setup WHERE PrintSize = ?"), {name});
  if (!rs.isValid()) {
    App::DisplayDatabaseError(false, App::BsSettingsDB.get());
    return std::nullopt;
  }
  return rs.rowCount() >= 1;
}

// ---------------------------------------------------------------- ways out

void PaperSizeDeleteWindow::AddPrinterBtn_Action() { PaperSizeWIndow::instance(this)->show(); }

// closing_ is set before close() so that closeEvent accepts at once instead of calling back here.
// The signal can follow close() because the deletion is deferred to the event loop. When the
// window manager starts the close, this runs inside closeEvent, and the inner close() returns
// without a second close event.
void PaperSizeDeleteWindow::deletecancelbtn_Action() {
  if (closing_) return;
  closing_ = true;
  close();
  emit closedWithOk();
}

void PaperSizeDeleteWindow::reject() { deletecancelbtn_Action(); }

void PaperSizeDeleteWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close is "Ok".
  if (!closing_) deletecancelbtn_Action();
  if (!closing_) {
    event->ignore();
    return;
  }
  // Closing ends the instance (QDialog's own close would ask reject() again).
  if (instance_ == this) instance_ = nullptr;
  event->accept();
}
