/*
 * Reads the hover-preview localisation file from the catalogue, turns its bytes into 8-bit lines
 * and answers key look-ups. ensureLoaded tries each candidate path in order and passes the decoded
 * lines to setLines, which also builds the upper-cased copy that lookUp compares against. reset
 * drops everything, so the next ensureLoaded reads the file again. lookUp collects the lines under
 * a key, and breakLocalisedText cuts them into display lines.
 */
#include "script/localisation_file.h"

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "script/script_text.h"

namespace dodari {

std::vector<std::string> decodeLocalisationBytes(std::string_view bytes)
{
    std::size_t at = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE)
        at = 2;
    std::string text;
    text.reserve((bytes.size() - at) / 2);
    // The bound at + 1 < size keeps a whole 16-bit unit in range, so an odd trailing byte is never
    // read.
    for (; at + 1 < bytes.size(); at += 2)
        text.push_back(bytes[at]);
    return splitLines(text);
}

std::vector<std::string> localisationCandidates(const std::string& language)
{
    return {"LOCALISATION\\Utext_" + language + ".ini", "LOCALISATION\\Utext_Francais.ini",
            "LOCALISATION\\Utext_English.ini", "LOCALISATION\\Utext_Deutsch.ini"};
}

std::vector<std::string> breakLocalisedText(std::string_view text)
{
    std::vector<std::string> out;
    std::string line;
    for (const char c : text) {
        // A CR from the rejoined lines and a '*' both end a display line.
        if (c == '\r' || c == '*') {
            out.push_back(std::move(line));
            line.clear();
        } else if (c == ' ' && line.size() > kLocalisedLineLimit) {
            out.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // The last line is pushed even when it is empty.
    out.push_back(std::move(line));
    return out;
}

void LocalisationList::ensureLoaded(Catalogue& catalogue, const std::string& language)
{
    if (loaded_)
        return;
    for (const std::string& path : localisationCandidates(language)) {
        const TreeNode* node = catalogue.FindNodeByPath(path);
        // Missing paths and nodes that are not entries are skipped, so the next language is tried.
        if (!node || !node->isEntry())
            continue;
        const std::vector<std::uint8_t> bytes = ReadEntryData(catalogue, node);
        setLines(decodeLocalisationBytes(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        // This is set after setLines, because setLines clears sourcePath_.
        sourcePath_ = path;
        return;
    }
    // If no candidate is found, the list is still marked as read, so the search does not repeat on
    // every hover.
    setLines({});
}

void LocalisationList::setLines(std::vector<std::string> lines)
{
    lines_ = std::move(lines);
    upperLines_.clear();
    upperLines_.reserve(lines_.size());
    for (const std::string& line : lines_)
        upperLines_.push_back(upperAscii(line));
    sourcePath_.clear();
    loaded_ = true;
}

void LocalisationList::reset()
{
    lines_.clear();
    upperLines_.clear();
    sourcePath_.clear();
    loaded_ = false;
}

std::optional<std::vector<std::string>> LocalisationList::lookUp(std::string_view key) const
{
    const std::string wanted = upperAscii(key);
    for (std::size_t i = 0; i < upperLines_.size(); ++i) {
        // This is a prefix match on the upper-cased line, so "[goblin]" matches any line that
        // begins with "[GOBLIN]", whatever follows it.
        if (upperLines_[i].compare(0, wanted.size(), wanted) != 0)
            continue;
        std::string text;
        bool first = true;
        // Starting at i + 1 leaves the key line itself out of the text.
        for (std::size_t j = i + 1; j < lines_.size(); ++j) {
            const std::string& line = lines_[j];
            if (trimView(line).empty() || line.starts_with('['))
                break;
            // Lines are rejoined with CR so that breakLocalisedText breaks them again at the same
            // points.
            if (!first)
                text.push_back('\r');
            text += line;
            first = false;
        }
        // A key whose next line is already a stop line gives an empty list, which is distinct from
        // nullopt.
        if (first)
            return std::vector<std::string>{};
        return breakLocalisedText(text);
    }
    return std::nullopt;
}

LocalisationList& LocalisationList::instance()
{
    static LocalisationList list;
    return list;
}

} // namespace dodari
