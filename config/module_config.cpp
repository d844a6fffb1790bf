/*
 * Gives the header's extern record its single definition, shared by all includers.
 */
#include "config/module_config.h"

namespace mirel {

// Constant initialisation, so even other files' static constructors read zeros here.
ModuleConfigRecord ModuleConfig = {0, 0};

}  // namespace mirel
