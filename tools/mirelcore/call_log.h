// The component's call log: one UTF-8 line per event, appended to the file named by
// MIRELCORE_LOG, so tests can compare the exact sequence of calls the library made.
#pragma once

#include <string>

namespace mirelcore {

// Appends `line` and a line feed, and closes the file again at once: the log must survive
// the component being unloaded, or the process dying, right after the event.
// Does nothing when MIRELCORE_LOG is unset.
void LogEvent(const std::string& line);

}  // namespace mirelcore
