// Where this library's own file lies.
#pragma once

#include <string>

namespace mirel {

// The folder of the module that contains this code, up to and including its last
// backslash; empty when the path has no backslash or cannot be had. The path is never
// cut: a cut path would end in another folder.
std::wstring OwnFolder();

}  // namespace mirel
