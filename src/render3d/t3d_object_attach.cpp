/*
 * Hangs one T3DObject on another by joining a named point of each, keeps those links current and
 * undoes them. Attach adds a TObjetAttache link to the host's attachments. ResolveAttachments then
 * turns the point names into vertex indices, and MapAttachmentGroups lists the host groups that
 * hold the host vertex, which the animator uses to carry the attached object with those groups.
 * DetachAll empties the list and puts each object back at its owner's place.
 */
#include "render3d/object_owner.h"
#include "render3d/t3d_object.h"

namespace dodari {

namespace {

// Returns -1 for an unknown name; the stored -1 then fails every index check that reads it.
std::int32_t NamedPointVertex(const T3DObject& object, const std::string& name)
{
    const int i = object.IndexOfNamedPoint(name);
    return i >= 0 ? object.mesh.namedPoints[static_cast<std::size_t>(i)].vertex : -1;
}

} // namespace

bool T3DObject::Attach(IObjectOwner* hostOwner, const std::string& hostPoint, T3DObject& object,
                       IObjectOwner* objectOwner, const std::string& attachedPoint)
{
    if (&object == this)
        return false;
    const int h = IndexOfNamedPoint(hostPoint);
    const int a = object.IndexOfNamedPoint(attachedPoint);
    if (h < 0 || a < 0)
        return false;
    // An object hangs on one host at a time: one it hung on before lets go of it first, or that
    // host would pose it too and, gone later, write into it.
    if (object.attached && object.hostObject_ && object.hostObject_ != this)
        object.hostObject_->forgetAttachment(&object);
    object.attached = true;
    object.host = hostOwner;
    object.hostObject_ = this;
    object.ComputeBounds();
    auto link = std::make_unique<TObjetAttache>();
    link->attachedObject = &object;
    link->attachedOwner = objectOwner;
    link->attachedPointName = attachedPoint;
    link->attachedVertex = object.mesh.namedPoints[static_cast<std::size_t>(a)].vertex;
    link->hostPointName = hostPoint;
    link->hostVertex = mesh.namedPoints[static_cast<std::size_t>(h)].vertex;
    attachments.push_back(std::move(link));
    // Both passes run over every link, not just the new one.
    ResolveAttachments();
    MapAttachmentGroups();
    return true;
}

void T3DObject::ResolveAttachments()
{
    for (auto& link : attachments) {
        link->hostVertex = NamedPointVertex(*this, link->hostPointName);
        link->attachedVertex =
            link->attachedObject ? NamedPointVertex(*link->attachedObject, link->attachedPointName) : -1;
    }
}

void T3DObject::MapAttachmentGroups()
{
    for (auto& link : attachments) {
        link->hostGroups.Clear();
        // A vertex in groups 2 and 5 gives hostGroups {2, 5}, so both groups' motion carries the
        // object; a link without a host vertex gets no groups.
        if (link->hostVertex < 0)
            continue;
        for (std::size_t g = 0; g < mesh.groups.size(); ++g)
            for (std::int32_t index : mesh.groups[g].indices)
                if (index == link->hostVertex)
                    link->hostGroups.Add(static_cast<std::int32_t>(g));
    }
}

void T3DObject::repose()
{
    ResetPose();
    if (rotated)
        ApplyRotation();
    if (translated)
        ApplyTranslation();
    if (renderMode == RenderBatches)
        BuildBatches();
    ComputeBounds();
}

void T3DObject::DetachAll()
{
    // Taken out first: reposing an object can reach back into this list through its owner.
    std::vector<std::unique_ptr<TObjetAttache>> links = std::move(attachments);
    attachments.clear();
    for (auto& link : links) {
        T3DObject* object = link->attachedObject;
        if (!object)
            continue;
        object->attached = false;
        object->host = nullptr;
        object->hostObject_ = nullptr;
        if (IObjectOwner* owner = link->attachedOwner) {
            // The owner's position serves as both pivot and offset, so the object turns about the
            // spot where it is placed.
            object->rotationPivot = owner->OwnerPosition();
            object->SetOffset(owner->OwnerPosition());
            object->SetRotation(owner->OwnerAngles());
        }
        // repose resets the pose, rotates, translates, rebuilds batches in mode 7, then computes
        // the bounds, in that order.
        if (object->loaded)
            object->repose();
    }
}

} // namespace dodari
