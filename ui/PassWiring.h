#pragma once
// Connects the processing passes to the rest of the GUI: the approval window
// answers them. The main window itself starts the passes from its heartbeat
// (its controller's runner, which quitting releases and waits for) and
// points the print counter at the log database.

namespace PassWiring {

// Call once on the GUI thread at start-up.
void install();

}  // namespace PassWiring
