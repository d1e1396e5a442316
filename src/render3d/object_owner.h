#pragma once
// What a 3D object needs to know about the script object that owns it: where the owner stands
// (an object returns there when it is detached from a host) and the owner's own 3D object. The
// script layer implements it; tests fake it.
#include "render3d/vector3.h"

namespace dodari {

class T3DObject;

class IObjectOwner {
public:
    virtual ~IObjectOwner() = default;
    virtual TVector3 OwnerPosition() const = 0;
    virtual TVector3 OwnerAngles() const = 0; // degrees
    virtual T3DObject* OwnerObject() = 0;
};

} // namespace dodari
