/*
 * Keeps a tab bar and a list of pages in step: the bar holds the selection, and each change shows
 * the page of that index, hides the others and is passed on as currentChanged. Tabs and pages are
 * matched by index alone, so both must grow together.
 */
#include "ui/kit/TabPanel.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

TabPanel::TabPanel(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
  bar_->setObjectName(QStringLiteral("tabs"));
  bar_->setFocusPolicy(Qt::NoFocus);
  // Nor do its scroll arrows: the panel takes no keyboard focus at all.
  for (QWidget* part : bar_->findChildren<QWidget*>()) part->setFocusPolicy(Qt::NoFocus);
  bar_->setDrawBase(false);
  connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
    showPage(index);
    emit currentChanged(index);
  });
}

int TabPanel::addTab(const QString& caption) {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("page%1").arg(pages_.size() + 1));
  page->setGeometry(rect());
  // Stored before the tab is added: the first tab selects itself inside QTabBar's addTab, and
  // showPage then already needs its page.
  pages_.push_back(page);
  // Pages lie under the tabs, so the tabs keep their clicks.
  bar_->raise();
  const int index = bar_->addTab(caption);
  // A later tab leaves the selection alone, so this call is what keeps its new page hidden.
  showPage(bar_->currentIndex());
  bar_->resize(bar_->sizeHint().width(), bar_->sizeHint().height());
  return index;
}

int TabPanel::count() const { return static_cast<int>(pages_.size()); }

QWidget* TabPanel::page(int index) const {
  return index >= 0 && index < count() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int TabPanel::value() const { return bar_->currentIndex(); }

void TabPanel::setValue(int index) { bar_->setCurrentIndex(index); }

void TabPanel::showPage(int index) {
  for (int i = 0; i < count(); ++i) pages_[static_cast<size_t>(i)]->setVisible(i == index);
}

void TabPanel::resizeEvent(QResizeEvent*) {
  for (QWidget* p : pages_) p->setGeometry(rect());
  bar_->resize(qMin(width(), bar_->sizeHint().width()), bar_->sizeHint().height());
}

void TabPanel::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  // The frame starts halfway down the tabs: tabs 24 pixels high put its top edge at row 12.
  const int top = bar_->sizeHint().height() / 2;
  frame.rect = rect().adjusted(0, top, 0, 0);
  frame.tabBarSize = bar_->sizeHint();
  frame.shape = QTabBar::RoundedNorth;
  p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}
