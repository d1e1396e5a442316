#pragma once
// Exports a catalogue entry to a glTF 2.0 binary (.glb): an FTL model (its rest pose in file
// units) or a script's dressed object (its mesh after the script's load and init events ran:
// tweaks, skins, scale, transparency, attached objects), with TEA animations as glTF animations.
// The window and dodari-pak both call ExportEntryToGlb.
//
// The file is written to a temporary name beside the target and renamed over it once complete,
// so the target never holds a partial file. A damaged model exports what loads; every part left
// out is named in the report.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace dodari {

class Catalogue;
class T3DObject;

class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GlbExportRequest {
    std::string entry;                   // catalogue path of an FTL or ASL entry
    std::vector<std::string> animations; // TEA catalogue paths, or names found as LOADANIM finds them
    std::string target;                  // native path of the .glb to write
};

struct GlbExportReport {
    std::string kind;                 // "model", "script" or "object"
    std::string mesh;                 // catalogue path of the exported mesh
    std::vector<std::string> skipped; // what could not be exported, each naming its entry
    std::size_t triangles = 0;
    std::size_t vertices = 0; // glTF vertices (corners of different texture coordinates split)
    std::size_t materials = 0;
    std::size_t joints = 0;
    std::vector<std::string> animations; // names of the animations written
    std::size_t bytes = 0;
};

// Called between the steps of an export: step counts up to steps; `what` names the step.
using GlbExportProgress = std::function<void(int step, int steps, const std::string& what)>;

// Throws ExportError when the entry is missing or not a model or script, when a script has no
// mesh, when an animation named is missing, or when the file cannot be written; reading a damaged
// archive throws the archive's error, and a script that cannot be read its script error. Strings
// of the report and of errors are UTF-8.
GlbExportReport ExportEntryToGlb(Catalogue& catalogue, const GlbExportRequest& request,
                                 const GlbExportProgress& progress = {});

// Exports an object as a script left it: its mesh (tweaks, skins and scale applied), its
// transparency, the objects hung on it, the animations of its animation table and those named in
// `animations`. Throws ExportError as ExportEntryToGlb does.
GlbExportReport ExportObjectToGlb(Catalogue& catalogue, const T3DObject& object,
                                  const std::vector<std::string>& animations, const std::string& target,
                                  const GlbExportProgress& progress = {});

// Writes bytes to `target` through a temporary file in the same folder, renamed when complete.
void WriteFileReplacing(const std::string& target, std::span<const std::uint8_t> bytes);

} // namespace dodari
