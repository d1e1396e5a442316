/*
 * Sends a catalogue entry down one export path chosen by its file type: FTL models are read and
 * exported directly, ASL scripts are run and their dressed object exported, and level files go to
 * the level exporter. Models and objects share one flow. Requested animations are resolved first,
 * so a missing one throws before any work is done. Then a GltfDocument and a ModelExporter are
 * built, the model is added, and each TEA animation is read and added. Finally finish fills the
 * report's counts and writes the GLB through WriteFileReplacing. Problem texts arrive in CP1252
 * and are converted to UTF-8 as they enter report.skipped, while a Step counter announces each
 * step.
 */
#include "export/glb_export.h"
#include "export/export_steps.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "export/animation_export.h"
#include "export/dressed_object.h"
#include "export/gltf_document.h"
#include "export/level_export.h"
#include "level/level_files.h"
#include "export/model_export.h"
#include "export/texture_images.h"
#include "platform/cp1252.h"
#include "render3d/ftl_reader.h"
#include "render3d/scalar_math.h"
#include "render3d/tea_reader.h"
#include "render3d/file_name_text.h"
#include "render3d/text_util.h"
#include "script/script_error.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// A TEA entry by catalogue path, else by name in the folders LOADANIM looks in.
const TreeNode* findAnimation(Catalogue& catalogue, const std::string& name)
{
    // A name ending in .TEA is first tried as a full catalogue path. When it is not found, or is
    // not an entry, the name with a .tea extension is looked up in each folder in turn, and the
    // first entry wins.
    if (UpperFileExt(name) == ".TEA") {
        if (const TreeNode* node = catalogue.FindTreeNode(name); node && node->isEntry())
            return node;
    }
    for (const char* folder : {"GRAPH\\obj3d\\anims\\FIX_Inter\\", "GRAPH\\obj3d\\anims\\NPC\\"}) {
        const TreeNode* node = catalogue.FindNodeByPath(folder + ChangeFileExt(name, ".tea"));
        if (node && node->isEntry())
            return node;
    }
    return nullptr;
}

using Step = ExportSteps;

// A resolved animation: the name it is written under in glTF, and its catalogue entry.
struct NamedAnimation {
    std::string name;
    const TreeNode* node;
};

void addAnimations(GltfDocument& document, Catalogue& catalogue, const ExportedModel& model,
                   const std::vector<NamedAnimation>& animations, float animationScale, GlbExportReport& report,
                   Step& step)
{
    // Each animation takes one progress step, whether or not it ends up added.
    for (const NamedAnimation& a : animations) {
        const std::string path = Catalogue::GetNodePath(a.node);
        step("animation " + utf8FromCp1252(path));
        TeaReadResult tea = ReadTea(ReadEntryData(catalogue, a.node), path, false);
        // Read problems are reported even when AddAnimation then adds nothing. AddAnimation
        // appends its own problems straight to report.skipped, and the name is listed only when it
        // returns true.
        for (const std::string& p : tea.problems)
            report.skipped.push_back(utf8FromCp1252(p));
        if (AddAnimation(document, model, tea.file, a.name, path, animationScale, report.skipped))
            report.animations.push_back(utf8FromCp1252(a.name));
    }
}

// Drops everything up to the last backslash, then everything from the last dot. For example,
// "GRAPH\anims\walk.tea" gives "walk" and "a.b.tea" gives "a.b", while a name without a dot is
// kept whole.
std::string baseName(const std::string& path)
{
    std::string name = path;
    if (const auto sep = name.find_last_of('\\'); sep != std::string::npos)
        name.erase(0, sep + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Throws on the first name not found, so the caller gets either every requested animation or an
// exception. Each name is taken from the found entry's path, so a full path and a bare name give
// the same base name.
std::vector<NamedAnimation> resolveAnimations(Catalogue& catalogue, const std::vector<std::string>& names)
{
    std::vector<NamedAnimation> animations;
    for (const std::string& name : names) {
        const TreeNode* a = findAnimation(catalogue, name);
        if (a == nullptr)
            throw ExportError(utf8FromCp1252(name) + ": no such animation in the catalogue");
        animations.push_back({baseName(Catalogue::GetNodePath(a)), a});
    }
    return animations;
}

GlbExportReport finish(const GltfDocument& document, const ModelExporter& exporter, const ExportedModel& exported,
                       GlbExportReport& report, const std::string& target)
{
    // Counts are filled before writing. If the write throws, the report is never returned.
    report.triangles = exported.triangles;
    report.vertices = exported.gltfVertices;
    report.materials = exporter.materialCount();
    // The group joints plus the root joint, or zero without a root joint. For example, three group
    // joints and a root give 4.
    report.joints = exported.rootJoint < 0 ? 0 : exported.groupJoints.size() + 1;
    const std::string glb = document.glbBytes();
    // Views the serialised string as bytes without copying it.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(glb.data()), glb.size());
    report.bytes = bytes.size();
    WriteFileReplacing(target, bytes);
    return report;
}

} // namespace

void WriteFileReplacing(const std::string& target, std::span<const std::uint8_t> bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so every
    // failure path below leaves the old target as it was.
    QSaveFile file(QString::fromStdString(target));
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(target + ": cannot write (" + file.errorString().toStdString() + ")");
    const qint64 written = file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // A short write cancels the save before throwing, so commit is never reached. The error text
    // is read before cancelWriting, which could change it.
    if (written != static_cast<qint64>(bytes.size())) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        throw ExportError(target + ": cannot write (" + why + ")");
    }
    if (!file.commit())
        throw ExportError(target + ": cannot write (" + file.errorString().toStdString() + ")");
}

namespace {

// Converts each CP1252 problem to UTF-8 as it is appended.
void addProblems(GlbExportReport& report, const std::vector<std::string>& cp1252Problems)
{
    for (const std::string& p : cp1252Problems)
        report.skipped.push_back(utf8FromCp1252(p));
}

GlbExportReport exportModelEntry(Catalogue& catalogue, const TreeNode* node, const GlbExportRequest& request,
                                 const GlbExportProgress& progress)
{
    const std::string entryPath = Catalogue::GetNodePath(node);
    const std::vector<NamedAnimation> animations = resolveAnimations(catalogue, request.animations);
    GlbExportReport report;
    report.kind = "model";
    report.mesh = utf8FromCp1252(entryPath);
    // There is one step for the model, one for textures, one per animation and one for writing.
    // For example, two animations give 5 steps, announced as 0 to 4.
    Step step{progress, 3 + static_cast<int>(animations.size())};
    step("model " + report.mesh);
    FtlReadResult ftl = ReadFtl(ReadEntryData(catalogue, node), entryPath);
    addProblems(report, ftl.problems);
    if (!ftl.model.HasIdentity())
        throw ExportError(report.mesh + ": not an FTL model (no \"FTL\" identity); nothing exported");
    step("textures");
    GltfDocument document;
    // The exporter appends texture and mesh problems straight to report.skipped.
    ModelExporter exporter(document, CatalogueTextureDecoder(catalogue), report.skipped);
    ModelExportInput input;
    input.mesh = &ftl.model;
    input.name = entryPath;
    const ExportedModel exported = exporter.addModel(input);
    // A bare model has no script to set an animation scale, so translations are used at scale 1.
    addAnimations(document, catalogue, exported, animations, 1.0f, report, step);
    step("writing " + request.target);
    return finish(document, exporter, exported, report, request.target);
}

GlbExportReport exportScriptEntry(Catalogue& catalogue, const TreeNode* node, const GlbExportRequest& request,
                                  const GlbExportProgress& progress)
{
    const std::string shown = utf8FromCp1252(Catalogue::GetNodePath(node));
    // Fails early, before the script runs, when an animation asked for is missing.
    resolveAnimations(catalogue, request.animations);
    TScriptObj script;
    script.tree = &catalogue;
    script.runLineLimit = 1'000'000;
    // This call announces step 0. ExportObjectToGlb then starts its own count at 1, so the
    // numbering carries on.
    if (progress)
        progress(0, 1, "script " + shown);
    script.loadScript(node, catalogue, nullptr, false, true);
    std::vector<std::string> runProblems;
    // An exception from the run becomes a report line instead of ending the export, and the object
    // is exported in whatever state the script left it.
    try {
        script.run(-1, false);
    } catch (const std::exception& e) {
        runProblems.push_back(shown + ": the script stopped: " + utf8FromCp1252(e.what()) +
                              "; the object is exported as dressed so far");
    }
    if (!script.lastRunProblem.empty())
        runProblems.push_back(utf8FromCp1252(script.lastRunProblem));
    // When the script never loaded the object, its mesh is loaded directly so that the undressed
    // mesh can still be exported.
    if (!script.object.loaded)
        script.loadMesh();
    if (!script.object.loaded || script.object.mesh.vertices.empty())
        throw ExportError(shown + ": the script's object has no mesh; nothing exported");
    // The script's run problems are placed ahead of the object's own problems, and kind is
    // overwritten from "object".
    GlbExportReport report = ExportObjectToGlb(catalogue, script.object, request.animations, request.target, progress);
    report.kind = "script";
    report.skipped.insert(report.skipped.begin(), runProblems.begin(), runProblems.end());
    return report;
}

} // namespace

GlbExportReport ExportEntryToGlb(Catalogue& catalogue, const GlbExportRequest& request,
                                 const GlbExportProgress& progress)
{
    // The exact path is tried first, and the level-file lookup only when that finds no entry.
    const TreeNode* node = catalogue.FindTreeNode(request.entry);
    // A level's files are found in any letter case.
    if (node == nullptr || !node->isEntry())
        node = FindLevelFileNode(catalogue, request.entry);
    if (node == nullptr || !node->isEntry())
        throw ExportError(utf8FromCp1252(request.entry) + ": no such entry in the catalogue");
    // The export path is chosen by extension. FTL and ASL are checked before IsLevelFilePath
    // decides on level files.
    const std::string ext = UpperFileExt(Catalogue::GetNodePath(node));
    if (ext == ".FTL")
        return exportModelEntry(catalogue, node, request, progress);
    if (ext == ".ASL")
        return exportScriptEntry(catalogue, node, request, progress);
    if (IsLevelFilePath(Catalogue::GetNodePath(node))) {
        // A level export takes no animations. Asking for any fails the whole export rather than
        // ignoring them.
        if (!request.animations.empty())
            throw ExportError(utf8FromCp1252(request.entry) + ": a level takes no animations; nothing exported");
        return ExportLevelEntryToGlb(catalogue, Catalogue::GetNodePath(node), request.target, request.bakeLighting,
                                     progress);
    }
    throw ExportError(utf8FromCp1252(request.entry) +
                      ": not a model (FTL), script (ASL) or level file (DLF, LLF, FTS); nothing exported");
}

GlbExportReport ExportObjectToGlb(Catalogue& catalogue, const T3DObject& object,
                                  const std::vector<std::string>& extraAnimations, const std::string& target,
                                  const GlbExportProgress& progress)
{
    if (!object.loaded || object.mesh.vertices.empty())
        throw ExportError(utf8FromCp1252(object.filePath) + ": the object has no mesh; nothing exported");
    const std::vector<NamedAnimation> animations = resolveAnimations(catalogue, extraAnimations);
    GlbExportReport report;
    report.kind = "object";
    report.mesh = utf8FromCp1252(object.filePath);
    GltfDocument document;
    ModelExporter exporter(document, CatalogueTextureDecoder(catalogue), report.skipped);
    addProblems(report, object.LoadProblems());

    // The animations the script loaded (LOADANIM), then those asked for.
    std::vector<NamedAnimation> all;
    // Animations loaded by the script are looked up by their file value. Unlike requested names,
    // which resolveAnimations throws on, a missing one here is only reported.
    for (int i = 0; i < object.animationTable.Count(); ++i) {
        const std::string& name = object.animationTable.Name(i);
        const std::string& file = object.animationTable.ValueAt(i);
        if (const TreeNode* a = findAnimation(catalogue, file))
            all.push_back({name, a});
        else
            report.skipped.push_back(utf8FromCp1252(object.filePath) + ": animation " + utf8FromCp1252(name) +
                                     " (" + utf8FromCp1252(file) + ") not found");
    }
    // Table animations come first, then the requested ones. A name in both lists is added twice.
    all.insert(all.end(), animations.begin(), animations.end());

    Step step{progress, 3 + static_cast<int>(all.size())};
    // Starting at 1 makes "textures" step 1 and leaves step 0 to the caller, as exportScriptEntry
    // announces it. A direct call therefore never announces step 0.
    step.done = 1;
    step("textures");
    // Only the host model is kept for animation. The nodes of attached objects returned with it
    // are dropped here.
    const ExportedModel exported = AddDressedObject(exporter, object, true, report.skipped).model;
    // The animator scales translations by the animation scale whatever its value, as here.
    addAnimations(document, catalogue, exported, all, object.animationScale, report, step);
    step("writing " + target);
    return finish(document, exporter, exported, report, target);
}

} // namespace dodari
