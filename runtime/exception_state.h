// The C++ runtime's per-thread exception state, its __cxa_eh_globals for this target
// (not ARM EH), whose layout no header of the toolchain gives. exception_runtime.cpp
// keeps one of these per thread in place of the runtime's own, so the runtime must read
// and write it as laid out here: runtime/exception_state_check.cpp checks that it
// does, so that a toolchain that lays it out otherwise fails there and never in a host.
#pragma once

namespace mirel {

struct ExceptionState {
    void* caughtExceptions;           // the exceptions being handled, innermost first
    unsigned int uncaughtExceptions;  // thrown and not yet caught
};

}  // namespace mirel
