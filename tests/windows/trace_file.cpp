/*
 * Takes a trace line apart with one regular expression, and turns a list of lines into their event
 * texts for comparison with expected ones.
 */
#include "trace_file.h"

#include <gtest/gtest.h>

#include <regex>

namespace mirel::test {

bool ParseTraceLine(const std::string& line, TraceEvent& parts) {
    static const std::regex pattern(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (pid \d+ tid \d+) )"
        R"(((?:Init|ReportInfo|NavigateUrl|NavigateMirelUrl|GetUserInfo|mirelcore\.dll \(development\)): [^\r\n]+))");
    std::smatch match;
    if (!std::regex_match(line, match, pattern)) return false;
    parts = {match[1].str(), match[2].str()};
    return true;
}

Lines TraceFile::EventsOf(const Lines& lines) {
    Lines events;
    for (const std::string& line : lines) {
        TraceEvent parts;
        EXPECT_TRUE(ParseTraceLine(line, parts)) << "malformed trace line: " << line;
        // A malformed line has already failed the test; it is kept whole, so positions still
        // match.
        events.push_back(parts.event.empty() ? line : parts.event);
    }
    return events;
}

}  // namespace mirel::test
