// What this DLL does differently from the toolchain's C++ exception runtime, which is
// linked in: the per-thread exception state, and the emergency reserve at unload
// (cmake/product-toolchain/README.md tells the chain it belongs to).
//
// The per-thread state (the exceptions being handled and the count of those thrown and
// not yet caught) is kept here in place of the toolchain's own. The toolchain keeps it
// in emulated thread-local storage, which sets up its key and a thread's block on first
// use and aborts the process when it gets no memory for them: with memory exhausted,
// the first exception a thread threw in this DLL ended the host (exit code 3) before
// any handler of an export could catch it. That key was also a TLS index taken at each
// load and never given back. Here each thread takes a slot of a fixed table in static
// storage, so an exception needs no memory beyond the runtime's emergency reserve, and
// a thread gives its slot back when it ends.
#include <windows.h>

#include <cstdlib>

#include "runtime/exception_state.h"

// Frees the emergency reserve of the toolchain's runtime (declared in none of its headers).
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

using mirel::ExceptionState;

struct ThreadSlot {
    volatile LONG owner;  // the thread's id; 0 while free
    ExceptionState state;
};

// More threads than this, alive at once and each having thrown in this DLL, cannot
// exist in a 32-bit process with the default 1 MiB of stack each.
constexpr int SlotCount = 2048;
ThreadSlot threadSlots[SlotCount];

ThreadSlot* FindSlot(LONG thread) {
    for (ThreadSlot& slot : threadSlots) {
        if (slot.owner == thread) return &slot;
    }
    return nullptr;
}

ExceptionState* CurrentThreadState() {
    const LONG thread = static_cast<LONG>(GetCurrentThreadId());
    if (ThreadSlot* slot = FindSlot(thread)) return &slot->state;
    for (ThreadSlot& slot : threadSlots) {
        if (InterlockedCompareExchange(&slot.owner, thread, 0) == 0) return &slot.state;
    }
    std::abort();  // what the toolchain's own does when it has no room for a thread
}

void ReleaseThreadSlot() {
    if (ThreadSlot* slot = FindSlot(static_cast<LONG>(GetCurrentThreadId()))) {
        slot->state = ExceptionState{};
        InterlockedExchange(&slot->owner, 0);
    }
}

// Called by the loader for this DLL's thread and process events (a TLS callback, like
// the C runtime's own). A thread that ends frees its slot, empty as a thread leaves it.
// When the DLL is unloaded from a running process, the runtime's emergency reserve for
// exceptions thrown without memory (a heap block taken at load) is given back; at
// process exit the heap goes anyway.
void NTAPI OnLoaderEvent(PVOID, DWORD reason, PVOID reserved) {
    if (reason == DLL_THREAD_DETACH) ReleaseThreadSlot();
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
}

extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK loaderEventCallback = OnLoaderEvent;

}  // namespace

// The runtime's entry points for that state; defining them here keeps the toolchain's
// versions, and its emulated thread-local storage, out of the DLL.
extern "C" void* __cxa_get_globals_fast() noexcept { return CurrentThreadState(); }
extern "C" void* __cxa_get_globals() noexcept { return CurrentThreadState(); }
