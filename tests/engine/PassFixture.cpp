/*
 * Prepares process rows, runs passes to their end and reads back the stored print count. A test
 * adapts a row from plainProcess, if need be with printOn, and then calls runPass. Unless another
 * runner is named, the passes go through one static runner, so its PassMemory carries over from
 * one pass to the next.
 */
#include "PassFixture.h"

#include <QCoreApplication>
#include <chrono>
#include <future>

#include "engine/ImageAssembly.h"
#include "engine/ImageAssemblyPass.h"
#include "platform/PrinterPageSetup.h"

namespace passfixture {

SetupRecord plainProcess(const QString& name, const QString& folder) {
  SetupRecord r;
  r.ClearSet();
  r.Enabled = QStringLiteral("True");
  r.SettingsName = name;
  r.PrintFolder = folder;
  r.PInchW = 6;
  r.PInchH = 4;
  r.CompositeSave = true;
  r.ArchiveFolder = true;
  r.PrintImage = false;
  r.PrintFileName = false;
  r.QRCompositeOn = false;
  r.ChromaCheck = false;
  r.BorderCheck = false;
  r.WatermarkCheck = false;
  r.ColorAdjustCheck = false;
  r.ShrinkLandscape = 0;
  return r;
}

void printOn(SetupRecord& r, const QString& printer) {
  r.PrintImage = true;
  r.PrinterName = printer;
  platform::PrinterPageSetup setup;
  setup.printerName = printer;
  setup.paperWidth = 288;
  setup.paperHeight = 432;
  setup.landscape = true;
  r.PrinterSetupSettings = setup.toBase64();
}

PassRunner& runner() {
  static PassRunner r(std::make_shared<PassMemory>());
  return r;
}

PassMemory& memory() { return runner().memory(); }

void runPass(bool processEvents, PassRunner* with) {
  // The callback holds done by reference, so this function may not return before it has run; both
  // ways of waiting below see to that.
  std::promise<void> done;
  (with ? *with : runner()).start({}, {}, [&] { done.set_value(); });
  auto f = done.get_future();
  if (!processEvents) {
    f.wait();
    return;
  }
  while (f.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    QCoreApplication::processEvents();
}

QString storedCount(platform::Database& logDb, const QString& none) {
  platform::RecordSet rs = logDb.select(QStringLiteral("SELECT Counting FROM Counter"));
  // A record set that is not valid gives none as well.
  return rs.isValid() && !rs.eof() ? rs.text(QStringLiteral("Counting")) : none;
}

}  // namespace passfixture
