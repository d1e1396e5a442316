#pragma once
// The labels met while colouring a script: UPPER-CASE name -> model line, in the order they were
// found. Each script object keeps its own, so colouring another script (a level's objects, say)
// never wipes the labels of the script in the editor.
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

class LabelList {
public:
    struct Entry {
        std::string name; // upper case
        int line = -1;
    };

    void clear() { entries_.clear(); }
    void add(std::string name, int line) { entries_.push_back({std::move(name), line}); }
    // Model line of the first entry with this name (any letter case), or -1.
    int find(std::string_view name) const;
    // Keeps the entries on their lines when a line is inserted (+1) or deleted (-1) at `line`.
    void shift(int line, int delta);

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
};

} // namespace dodari
