// What ended a call by an exception, for the trace's line about it.
#pragma once

namespace mirel {

// Construct it inside a catch block. Name() is "out of memory" for std::bad_alloc, else
// the caught exception's type as the source spells it ("std::length_error",
// "TarnJson::Error"), or its name as the compiler encodes it when that cannot be
// spelled out (the spelling takes memory).
class CaughtException {
public:
    CaughtException() noexcept;
    ~CaughtException();
    CaughtException(const CaughtException&) = delete;
    CaughtException& operator=(const CaughtException&) = delete;

    const char* Name() const noexcept { return name_; }

private:
    char* spelled_ = nullptr;  // from the runtime's demangler, which allocates it with malloc
    const char* name_ = "an exception of unknown type";  // one thrown by another language's runtime
};

}  // namespace mirel
