// The one piece of state that outlives a call: the two ids that Init stores.
#pragma once

#include <cstdint>

namespace mirel {

struct ModuleConfigRecord {
    std::int32_t firstId;   // names the report window; first argument of Initialize
    std::int32_t secondId;  // second argument of Initialize
};

// Zero at load (static storage). Written by Init only, without a lock: callers must
// not run Init while another export runs.
extern ModuleConfigRecord ModuleConfig;

}  // namespace mirel
