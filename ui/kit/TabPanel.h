#pragma once
// A tab panel: a row of small tabs over a framed area and one page per tab.
// Each page covers the whole panel (under the tabs), so a control given in
// window coordinates is placed on its page by the panel's own position
// alone. Only the selected tab's page is shown. Value is the selected tab.
#include <QWidget>
#include <vector>

class QTabBar;

class TabPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TabPanel(QWidget* parent = nullptr);

  int addTab(const QString& caption);
  int count() const;
  QWidget* page(int index) const;
  QTabBar* tabBar() const { return bar_; }

  int value() const;
  void setValue(int index);

 signals:
  void currentChanged(int index);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void showPage(int index);

  QTabBar* bar_;
  std::vector<QWidget*> pages_;
};
