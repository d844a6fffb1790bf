// The component's call log: one UTF-8 line per event, appended to the file named by
// MIRELCORE_LOG, so tests can compare the exact sequence of calls the library made.
#pragma once

#include "trace/trace_line.h"

namespace mirelcore {

// One line of the log, built in the trace's line buffer: what does not fit in
// TraceLine::Capacity is cut as in the trace. Nothing allocates, so an event is logged
// also when memory has run out.
class LogLine {
public:
    template <typename... Parts>
    explicit LogLine(const Parts&... parts) {
        (Add(parts), ...);
    }

    // Any part that TraceLine takes: texts, UTF-16 as UTF-8, decimal integers.
    template <typename Part>
    LogLine& Add(const Part& part) {
        line_.Append(part);
        return *this;
    }
    // "(null)" for a null pointer.
    LogLine& Add(const wchar_t* text) {
        if (text == nullptr) return Add("(null)");
        line_.Append(text);
        return *this;
    }

    // Appends the line and a line feed, in turn with any other thread or process that
    // writes the log, and closes the file again at once: the log must survive the
    // component being unloaded, or the process dying, right after the event.
    // Does nothing when MIRELCORE_LOG is unset or empty. Call once, last.
    void Write();

private:
    mirel::TraceLine line_;
};

inline void LogEvent(const char* event) { LogLine(event).Write(); }

}  // namespace mirelcore
