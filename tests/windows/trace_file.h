// Reading the library's opt-in trace in the Windows tests: the variable that names the
// file, and the lines taken apart into their writer and their event.
#pragma once

#include "test_bed.h"

#include <string>

namespace mirel::test {

// One line: the time, "pid <n> tid <n>", then the writer (an export, or the development
// component as "mirelcore.dll (development)") once, a colon and the
// event. `writer` is "pid <n> tid <n>", `event` is "<Export>: <event>".
struct TraceEvent {
    std::string writer;
    std::string event;
};

// False, with `parts` untouched, for a line that is not of that form.
bool ParseTraceLine(const std::string& line, TraceEvent& parts);

// MIREL3TH_TRACE pointed at a file while the object lives; the processes this one
// starts inherit it.
class TraceFile {
public:
    explicit TraceFile(const std::wstring& path) : path_(path), variable_(L"MIREL3TH_TRACE", path) {}

    const std::wstring& Path() const { return path_; }
    std::string Bytes() const { return ReadBytes(path_); }
    // Each line's "<Export>: <event>", after checking that every line has the form above.
    Lines Events() const { return EventsOf(ReadLines(path_)); }

    static Lines EventsOf(const Lines& lines);

private:
    std::wstring path_;
    ScopedEnvironment variable_;
};

}  // namespace mirel::test
