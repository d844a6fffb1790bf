// Every member of the strings that libstdc++'s own code calls (the exceptions' messages,
// the formatting of their texts), compiled by clang with their unwind entries. Linked
// before the library (mirel_string_instances()), these instances are the ones the image
// keeps; GCC's, whose unwind entries lld drops, stay out (README.md beside this file).
#include <string>

template class std::basic_string<char>;
template class std::basic_string<wchar_t>;
