/*
 * Looks up the log's path on each write, so a changed MIRELCORE_LOG applies from the next line.
 */
#include "tools/mirelcore/call_log.h"

#include "tools/mirelcore/win_text.h"

#include "platform/append_in_turn.h"

namespace mirelcore {

void LogLine::Write() {
    WideText path;
    if (!EnvironmentValue(L"MIRELCORE_LOG", path) || path.Size() == 0 || path.Failed()) return;
    // Finish supplies the line feed.
    const std::string_view bytes = line_.Finish();
    mirel::AppendInTurn(path.Data(), bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace mirelcore
