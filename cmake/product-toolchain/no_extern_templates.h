// Forced into every C++ source by toolchain.cmake; README.md beside this file tells why.
// lld drops the unwind entries of the template instances that GCC compiled into
// libstdc++, so an exception thrown through one of them, a bad_alloc out of a string's
// growth for one, ends the process. Without the library's extern templates clang
// compiles each instance the code uses itself, unwind entries included;
// string_instances.cpp covers the strings the library uses inside.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
