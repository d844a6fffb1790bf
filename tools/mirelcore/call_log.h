// The component's call log: one UTF-8 line per event, appended to the file named by
// MIRELCORE_LOG, so tests can compare the exact sequence of calls the library made.
#pragma once

#include "tools/mirelcore/text_buffer.h"

#include <cstdint>

namespace mirelcore {

// One line of the log, built up and then written.
class LogLine {
public:
    explicit LogLine(const char* event) { line_.Append(event); }
    LogLine(const char* event, std::size_t size) { line_.Append(event, size); }

    LogLine& Add(const char* text) {
        line_.Append(text);
        return *this;
    }
    LogLine& Add(std::int32_t number);
    // UTF-16 text written as UTF-8; "(null)" for a null pointer.
    LogLine& Add(const wchar_t* text);

    // The line so far, UTF-8.
    const Bytes& Text() const { return line_; }

    // Appends the line and a line feed, in turn with any other thread or process that
    // writes the log, and closes the file again at once: the log must survive the
    // component being unloaded, or the process dying, right after the event.
    // Does nothing when MIRELCORE_LOG is unset or empty.
    void Write();

private:
    Bytes line_;
};

inline void LogEvent(const char* event) { LogLine(event).Write(); }

}  // namespace mirelcore
