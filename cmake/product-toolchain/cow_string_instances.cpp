// The reference-counted string of the old ABI, which holds the messages of the standard
// exceptions (std::length_error and the others), compiled by clang for the same reason
// as string_instances.cpp (README.md beside this file). Built with _GLIBCXX_USE_CXX11_ABI=0.
#include <string>

template class std::basic_string<char>;
