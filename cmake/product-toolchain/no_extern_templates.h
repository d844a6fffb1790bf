// Forced into every C++ source of the clang toolchain. lld drops the unwind entries of
// the template instances that GCC compiled into libstdc++ (GCC gives each entry a
// section of its own that lld does not keep), so an exception thrown through one of
// them, a bad_alloc out of a string's growth for one, ends the process. Without the
// library's extern templates clang compiles each instance the code uses itself, unwind
// entries included; string_instances.cpp covers the strings the library uses inside.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
