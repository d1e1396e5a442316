/*
 * Adds an object's mesh to the exporter as one model, then adds each loaded attached object as a
 * further model tied to a vertex of that host model. Each attached object is shifted so that its
 * attachment vertex lands on the host's vertex. Attachments with no object, or an unloaded one,
 * are skipped without a note. Those whose vertex indices fail the meshes' checks are reported and
 * skipped.
 */
#include "export/dressed_object.h"

#include "platform/cp1252.h"
#include "render3d/scalar_math.h"
#include "render3d/t3d_object.h"

namespace dodari {

ExportedObject AddDressedObject(ModelExporter& exporter, const T3DObject& object, bool withSkin,
                                std::vector<std::string>& problems)
{
    ExportedObject out;
    ModelExportInput input;
    input.mesh = &object.mesh;
    input.name = object.filePath;
    // The host is divided by WorldScale, as the shift below is, so host and rider positions end up
    // in the same units.
    input.unitScale = 1.0f / WorldScale;
    input.objectTransparency = object.transparency;
    input.withSkin = withSkin;
    out.model = exporter.addModel(input);
    for (const auto& link : object.attachments) {
        const T3DObject* rider = link->attachedObject;
        if (!rider || !rider->loaded)
            continue;
        // Both indices are checked here because the vertex reads below index the arrays directly
        // after a cast to size_t.
        if (!rider->mesh.ValidVertex(link->attachedVertex) || !object.mesh.ValidVertex(link->hostVertex)) {
            problems.push_back(utf8FromCp1252(rider->filePath) +
                               ": attached by a named point that no longer exists; left out");
            continue;
        }
        // The viewer hangs the rider's rest pose so that its point meets the host's.
        const TVector3 h = object.mesh.vertices[static_cast<std::size_t>(link->hostVertex)].position;
        const TVector3 a = rider->mesh.vertices[static_cast<std::size_t>(link->attachedVertex)].position;
        ModelExportInput r;
        r.mesh = &rider->mesh;
        r.name = rider->filePath;
        r.unitScale = 1.0f / WorldScale;
        r.objectTransparency = rider->transparency;
        // shift = (host point − rider point) / WorldScale. For example, a host point of (10, 0,
        // 0), a rider point of (4, 2, 0) and a WorldScale of 2 give (3, −1, 0).
        r.shift = {(h.x - a.x) / WorldScale, (h.y - a.y) / WorldScale, (h.z - a.z) / WorldScale};
        r.withSkin = withSkin;
        const int node = exporter.addAttachedModel(r, out.model, link->hostVertex);
        // Only a non-negative node index is recorded as a rider node.
        if (node >= 0)
            out.riderNodes.push_back(node);
    }
    return out;
}

} // namespace dodari
