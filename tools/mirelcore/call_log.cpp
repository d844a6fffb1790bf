#include "call_log.h"

#include "win_environment.h"

namespace mirelcore {

void LogEvent(const std::string& line) {
    const std::optional<std::wstring> path = mirel::tools::EnvironmentValue(L"MIRELCORE_LOG");
    if (!path || path->empty()) return;
    mirel::tools::AppendToFile(*path, line + "\n");
}

}  // namespace mirelcore
