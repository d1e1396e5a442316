/*
 * Fakes for the list view, clipboard and script source that the script code reads through, and
 * LoadedScript, which loads an instance script over an optional class script as the editor does.
 * MapSource matches paths ignoring ASCII case and the extension after the last dot, and records
 * every path asked for. LoadedScript always stores its texts at the goblin class and instance
 * paths, one folder apart, joined with CRLF line ends.
 */
#pragma once
// Fakes and builders shared by the script tests.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "loose_game_dir.h"
#include "script/list_font.h"
#include "script/script_clipboard.h"
#include "script/script_list_view.h"
#include "script/script_obj.h"
#include "script/script_source.h"
#include "script/script_text.h"

namespace dodari::test {

// Keeps row count and selected row in plain fields that tests can set or read; topIndex only
// returns the field.
class FakeListView : public IScriptListView {
public:
    int rowCount() const override { return rows; }
    void setRowCount(int count) override { rows = count; }
    int itemIndex() const override { return selected; }
    void setItemIndex(int row) override { selected = row; }
    int topIndex() const override { return top; }

    int rows = 0;
    // -1 stands for no selected row.
    int selected = -1;
    int top = 0;
};

class FakeClipboard : public IScriptClipboard {
public:
    void setText(const std::string& t) override { content = t; }
    std::string text() const override { return content; }
    // Starts as "untouched" so a test can tell whether setText was ever called.
    std::string content = "untouched";
};

// Catalogue entries by upper-cased path without extension, like the catalogue's look-up.
class MapSource : public IScriptSource {
public:
    // A later add with the same key replaces the earlier bytes.
    void add(const std::string& path, const std::string& bytes) { entries[key(path)] = bytes; }
    std::optional<std::string> readEntry(const std::string& path) override
    {
        // Each request is logged before the look-up, so misses appear in reads too.
        reads.push_back(path);
        const auto it = entries.find(key(path));
        if (it == entries.end())
            return std::nullopt;
        return it->second;
    }
    // E.g. "GRAPH\\OBJ\\GOBLIN.ASL" gives "GRAPH\\OBJ\\GOBLIN", while a dot before the last
    // backslash, as in "A.X\\b", is kept, giving "A.X\\B".
    static std::string key(const std::string& path)
    {
        std::string k = upperAscii(path);
        const std::size_t slash = k.rfind('\\');
        const std::size_t dot = k.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            k.erase(dot);
        return k;
    }
    std::map<std::string, std::string> entries;
    std::vector<std::string> reads;
};

// Every line, the last included, gets CRLF; an empty list gives an empty string.
inline std::string joinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// A script object over the given class and instance texts, loaded as the editor loads it.
struct LoadedScript {
    MapSource source;
    FakeListView view;
    TScriptObj script;

    LoadedScript(const std::vector<std::string>& classLines, const std::vector<std::string>& ownLines,
                 int displayMode = DisplayInheritedShown)
    {
        ensureGuiApp();
        // With no class lines no class script is stored, so the instance loads with nothing to
        // inherit.
        if (!classLines.empty())
            source.add("GRAPH\\OBJ\\GOBLIN.ASL", joinCrLf(classLines));
        source.add("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", joinCrLf(ownLines));
        script.listBox = &view;
        script.displayMode = displayMode;
        script.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", source, nullptr, true, true);
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const ScriptLine& l : script.lines)
            out.push_back(l.text);
        return out;
    }
    // One flag per model line, in the same order as the lines.
    std::vector<bool> inherited() const
    {
        std::vector<bool> out;
        for (int i = 0; i < script.lineCount(); ++i)
            out.push_back(script.isInherited(i));
        return out;
    }
};

} // namespace dodari::test
