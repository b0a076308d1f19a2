#pragma once
// Connects the processing passes to the GUI: the main window's heartbeat
// starts them, their busy light and disabled processes reach the window, the
// approval window answers them, and quitting releases and waits for a pass.
class MainWindow;

namespace PassWiring {

// Wires the main window as soon as it exists (it is created later, when the
// splash hands over). Call once on the GUI thread at start-up.
void install();

// Wires a main window now.
void attach(MainWindow& window);

}  // namespace PassWiring
