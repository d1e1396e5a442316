/*
 * Storage for the start-up values the header declares; both stay empty until set.
 */
#include "app/app_globals.h"

namespace dodari {

std::string GameDir;
std::string LanguageName;

} // namespace dodari
