// Loading a script with the class script it inherits from, and the searches over its lines.
#include "archive/catalogue.h"
#include "script/catalogue_script_source.h"
#include "script/class_path.h"
#include "script/script_error.h"
#include "script/script_fusion.h"
#include "script/script_obj.h"
#include "script/script_source.h"
#include "script/script_text.h"

namespace dodari {

namespace {

// Splits the bytes into lines and turns tabs into blanks on each.
std::vector<std::string> readLines(const std::string& bytes)
{
    std::vector<std::string> lines = splitLines(bytes);
    for (std::string& l : lines)
        tabsToBlanks(l);
    return lines;
}

// ASCII letters, digits and "_" only; bytes of 128 and above count as word breaks.
bool isWordChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

} // namespace

void TScriptObj::clearScript()
{
    // A new generation means edits kept for undo no longer match the text.
    ++loadGeneration;
    lines.clear();
    elseStack.clear();
    returnStack.clear();
}

void TScriptObj::loadScript(const std::string& path, IScriptSource& source, ClassScriptCache* cache,
                            bool fullTokenise, bool resetObject, const TreeNode* node)
{
    // Read both texts first, so a failure leaves the previous script in place.
    std::optional<std::string> ownBytes = source.readScript(path, node);
    if (!ownBytes)
        throw ScriptError("Cannot load script \"" + path + "\": no such entry in the catalogue");

    std::vector<std::string> classText;
    const std::string classPath = classScriptPath(path);
    if (!classPath.empty()) {
        // A cached class text is copied; on a miss, the text read is stored under its path. A
        // class script that cannot be read is skipped without error, and the script loads alone.
        const auto cached = cache ? cache->find(classPath) : ClassScriptCache::iterator{};
        if (cache && cached != cache->end()) {
            classText = cached->second;
        } else if (std::optional<std::string> bytes = source.readEntry(classPath)) {
            classText = readLines(*bytes);
            if (cache)
                cache->emplace(classPath, classText);
        }
    }

    // Only from here on is the old script replaced; every read that can throw is done.
    clearScript();
    scriptName = scriptFileTitle(path);
    scriptPath = path;
    scriptNode = node;

    std::vector<ScriptLine> classLines;
    classLines.reserve(classText.size());
    for (std::string& text : classText) {
        tabsToBlanks(text);
        auto rec = std::make_unique<TASL_Ligne>();
        // The inherited flag is how display maps, saving and re-tokenising tell class lines from
        // own ones.
        rec->inherited = true;
        classLines.push_back(ScriptLine{std::move(text), std::move(rec)});
    }
    lines = fuseScriptLines(std::move(classLines), readLines(*ownBytes));

    retokeniseAll(fullTokenise, resetObject);
    // The display map is rebuilt only with full tokenising.
    if (fullTokenise)
        rebuildDisplayMap();
    programCounter = -1;
    eventName.clear();
}

void TScriptObj::loadScript(const TreeNode* node, Catalogue& catalogue, ClassScriptCache* cache,
                            bool fullTokenise, bool resetObject)
{
    if (!node || !node->isEntry())
        throw ScriptError("Cannot load a script from a catalogue folder or from no node");
    // The catalogue is kept so loadMesh can later find mesh entries in it.
    tree = &catalogue;
    CatalogueScriptSource source(catalogue);
    loadScript(Catalogue::GetNodePath(node), source, cache, fullTokenise, resetObject, node);
}

int TScriptObj::findEvent(const std::string& eventText)
{
    // The event state is left even when nothing is found or the text is empty.
    inEvent = false;
    braceDepth = 0;
    if (eventText.empty())
        return -1;
    for (int i = 0; i < lineCount(); ++i) {
        const std::string& t = lines[static_cast<std::size_t>(i)].text;
        // Only the first occurrence on a line is tested: "ON INIT" in "ON INITEND" is followed by
        // the word character "E", so that line is skipped. Any line may match, not only headers.
        const std::size_t at = t.find(eventText);
        if (at == std::string::npos)
            continue;
        // A "//" before the match means the text is commented out.
        const std::size_t comment = t.find("//");
        if (comment != std::string::npos && comment < at)
            continue;
        if (at > 0 && isWordChar(static_cast<unsigned char>(t[at - 1])))
            continue;
        const std::size_t after = at + eventText.size();
        if (after < t.size() && isWordChar(static_cast<unsigned char>(t[after])))
            continue;
        return i;
    }
    return -1;
}

int TScriptObj::findLabel(const std::string& name) const
{
    const std::string wanted = upperAscii(name);
    if (wanted.empty())
        return -1;
    // Returns the first line whose label name equals the upper-cased name.
    for (int i = 0; i < lineCount(); ++i)
        if (labelNameOf(lines[static_cast<std::size_t>(i)].text) == wanted)
            return i;
    return -1;
}

} // namespace dodari
