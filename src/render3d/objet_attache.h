#pragma once
// One object hung on a host object: which named point of each meets the other, and which host
// groups move the attached object when the host is animated.
#include <cstdint>
#include <string>

#include "render3d/integer_lists.h"

namespace dodari {

class T3DObject;
class IObjectOwner;

class TObjetAttache {
public:
    T3DObject* attachedObject = nullptr;    // not owned
    IObjectOwner* attachedOwner = nullptr;  // not owned; where the object returns on detaching
    std::string attachedPointName;
    std::int32_t attachedVertex = -1;       // -1 when the named point no longer exists
    std::string hostPointName;
    std::int32_t hostVertex = -1;           // -1 when the named point no longer exists
    TIntegerSortedList hostGroups{32};      // host groups whose lists hold the host vertex
};

} // namespace dodari
