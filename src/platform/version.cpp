/*
 * Returns the version text the build defines; the build fails without it.
 */
#include "platform/version.h"

#ifndef DODARI_VERSION_STRING
#error "DODARI_VERSION_STRING must be set by the build"
#endif

namespace dodari {

std::string programVersion()
{
    return DODARI_VERSION_STRING;
}

} // namespace dodari
