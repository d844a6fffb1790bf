// mirel3th_exception_state_check.exe: mirel3th.dll keeps the C++ runtime's per-thread
// exception state itself, laid out as runtime/exception_state.h says. Built in the
// product tree with the DLL's own toolchain, this program hands that runtime such a
// state, between guard words, and checks that it reads and writes the two fields as the
// DLL assumes and nothing beside them. Run by the Windows tests: exit code 0 when all
// holds, else 1 with a line for each check that failed.
#include "runtime/exception_state.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

constexpr std::uint32_t Guard = 0x5EB7A11Du;

// One state for the whole program, which starts no threads.
struct GuardedState {
    std::uint32_t before[4];
    mirel::ExceptionState state;
    std::uint32_t after[4];
} guarded = {{Guard, Guard, Guard, Guard}, {}, {Guard, Guard, Guard, Guard}};

int failures = 0;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "exception state: %s\n", what);
    ++failures;
}

// The state between checks: guards whole, nothing in flight or being handled.
void CheckAtRest(const char* when) {
    for (const std::uint32_t word : guarded.before) Check(word == Guard, "the word before the state changed");
    for (const std::uint32_t word : guarded.after) Check(word == Guard, "the word after the state changed");
    Check(guarded.state.caughtExceptions == nullptr, when);
    Check(guarded.state.uncaughtExceptions == 0, when);
}

// What a destructor sees while an exception passes through it.
struct UnwindWitness {
    unsigned int& fieldSeen;
    int& runtimeSeen;
    ~UnwindWitness() {
        fieldSeen = guarded.state.uncaughtExceptions;
        runtimeSeen = std::uncaught_exceptions();
    }
};

void CountsTheExceptionInFlight() {
    unsigned int fieldSeen = 0;
    int runtimeSeen = 0;
    try {
        const UnwindWitness witness{fieldSeen, runtimeSeen};
        throw std::runtime_error("in flight");
    } catch (const std::runtime_error&) {
        Check(guarded.state.uncaughtExceptions == 0, "a caught exception is still counted as uncaught");
    }
    Check(fieldSeen == 1, "the exception in flight is not counted in the state");
    Check(runtimeSeen == 1, "std::uncaught_exceptions reads another count");
    CheckAtRest("something is left after an exception was caught");
}

void ChainsTheExceptionsBeingHandled() {
    try {
        throw std::runtime_error("outer");
    } catch (const std::runtime_error& outer) {
        void* const outerHandled = guarded.state.caughtExceptions;
        Check(outerHandled != nullptr, "the exception being handled is not in the state");
        try {
            throw std::logic_error("inner");
        } catch (const std::logic_error&) {
            Check(guarded.state.caughtExceptions != nullptr && guarded.state.caughtExceptions != outerHandled,
                  "a nested exception being handled is not first in the state");
        }
        Check(guarded.state.caughtExceptions == outerHandled, "the outer exception is not back first");
        // The runtime finds the exception being handled through the same field.
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const std::runtime_error& again) {
            Check(&again == &outer, "std::current_exception found another exception");
        }
        Check(guarded.state.caughtExceptions == outerHandled, "the outer exception is not back first");
    }
    CheckAtRest("something is left after nested exceptions were handled");
}

void RethrowCountsTheExceptionAgain() {
    unsigned int fieldSeen = 0;
    int runtimeSeen = 0;
    try {
        try {
            throw 7;
        } catch (int) {
            const UnwindWitness witness{fieldSeen, runtimeSeen};
            throw;
        }
    } catch (int value) {
        Check(value == 7, "the rethrown exception is another");
    }
    Check(fieldSeen == 1, "a rethrown exception is not counted in the state");
    Check(runtimeSeen == 1, "std::uncaught_exceptions reads another count");
    CheckAtRest("something is left after a rethrow");
}

}  // namespace

// The runtime's entry points for the state, as runtime/exception_runtime.cpp defines them.
extern "C" void* __cxa_get_globals_fast() noexcept { return &guarded.state; }
extern "C" void* __cxa_get_globals() noexcept { return &guarded.state; }

int main() {
    CheckAtRest("the state is not empty at the start");
    CountsTheExceptionInFlight();
    ChainsTheExceptionsBeingHandled();
    RethrowCountsTheExceptionAgain();
    if (failures == 0) std::printf("the runtime keeps the exception state as mirel3th.dll lays it out\n");
    return failures == 0 ? 0 : 1;
}
