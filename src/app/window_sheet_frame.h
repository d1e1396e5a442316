#pragma once
// The main window as its sheets see it: the frame interface answered from the window's tree, page
// control, history and caption. Kept apart from the window class so that what the sheets may ask
// does not become part of the window's own interface.
#include "app/sheet_frame.h"

namespace dodari {

class TfntDodAri;

class TWindowSheetFrame final : public ISheetFrame {
public:
    explicit TWindowSheetFrame(TfntDodAri& window) : w_(window) {}

    QWidget* frameWidget() override;
    Catalogue& catalogue() const override;
    void showError(const QString& title, const QString& text) override;
    void showMessage(const QString& text) override;
    void reportEntryError(const TreeNode* node, const std::exception& e) override;
    TreeNode* selectedNode() const override;
    void followToNode(const TreeNode* node) override;
    void selectWithoutRecording(const TreeNode* node) override;
    void clearForwardHistory() override;
    void pushBackHistory() override;
    void clearHistory() override;
    void reselectAfterReload(const TreeNode* node, const std::string& scriptPath) override;
    bool sheetVisible(SheetPage page) const override;
    void setSheetVisible(SheetPage page, bool visible) override;
    SheetPage currentSheet() const override;
    void showSheet(SheetPage page) override;
    void setSheetCaption(SheetPage page, const QString& caption) override;
    void update3DPageKeys() override;
    void setCaptionNote(const QString& note) override;

private:
    TfntDodAri& w_;
};

} // namespace dodari
