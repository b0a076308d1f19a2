#pragma once
// Connects the processing passes to the rest of the GUI: the approval window
// answers them, and quitting releases and waits for a pass. The main window
// itself starts the passes from its heartbeat and points the print counter
// at the log database.

namespace PassWiring {

// Call once on the GUI thread at start-up.
void install();

}  // namespace PassWiring
