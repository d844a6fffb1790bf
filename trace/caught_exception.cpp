#include "trace/caught_exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <new>
#include <typeinfo>

namespace mirel {

CaughtException::CaughtException() noexcept {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return;
    if (*type == typeid(std::bad_alloc)) {
        name_ = "out of memory";
        return;
    }
    int status = 0;
    spelled_ = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    name_ = spelled_ != nullptr ? spelled_ : type->name();
}

CaughtException::~CaughtException() { std::free(spelled_); }

}  // namespace mirel
