#pragma once
// Set-up shared by the pass tests and the pipeline benchmark: the process row
// they start from and a pass run as the timer runs it. No test framework is
// needed, so the benchmark links it too.
#include <QByteArray>
#include <QImage>
#include <QString>

#include "core/Setup.h"
#include "engine/PassMemory.h"
#include "engine/PassRunner.h"
#include "platform/Database.h"
#include "tests/support/Encoded.h"

namespace passfixture {

// A 6 x 4 process named `name` watching `folder`: saves JPEG composites,
// archives the camera files, prints nothing and adds nothing to the photo (no
// caption, QR code, chroma key, border, watermark, colour adjustment or
// shrinking).
SetupRecord plainProcess(const QString& name, const QString& folder);

// Makes the process print on `printer`, on 4 x 6 inch paper laid landscape.
void printOn(SetupRecord& r, const QString& printer);

// The runner of the test process's passes and the memory they share, as the
// controller owns them in the program.
PassRunner& runner();
PassMemory& memory();

// Runs one pass, as the timer starts it, and waits for its end; with
// processEvents the GUI thread's events are served meanwhile (every 5 ms).
// `with` runs it on another runner (another run of the program).
void runPass(bool processEvents = true, PassRunner* with = nullptr);

// A picture's bytes in `format` ("PNG", "JPG"), at `quality` (-1 for the
// writer's default): the overlays, backgrounds and camera files of a process.
using testsupport::encoded;

// The print count stored in the log database's Counter table; `none` when
// there is no row.
QString storedCount(platform::Database& logDb, const QString& none = {});

}  // namespace passfixture
