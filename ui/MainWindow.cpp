#include "ui/MainWindow.h"

namespace {
MainWindow* current = nullptr;
}

MainWindow* MainWindow::instance() {
  if (!current) {
    new MainWindow();
    current->show();
  }
  return current;
}

bool MainWindow::exists() { return current != nullptr; }

MainWindow::MainWindow() {
  current = this;
  setObjectName(QStringLiteral("MainWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Brisola"));
  resize(664, 420);
}

MainWindow::~MainWindow() {
  if (current == this) current = nullptr;
}
