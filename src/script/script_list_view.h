#pragma once
// What the script engine needs from the editor's list: a virtual list that only knows how many
// rows it has, which one is selected and which one is at the top. The viewer's list widget
// implements it.
namespace dodari {

class IScriptListView {
public:
    virtual ~IScriptListView() = default;
    virtual int rowCount() const = 0;
    virtual void setRowCount(int count) = 0;
    virtual int itemIndex() const = 0; // selected row, -1 when none
    virtual void setItemIndex(int row) = 0;
    virtual int topIndex() const = 0;
};

} // namespace dodari
