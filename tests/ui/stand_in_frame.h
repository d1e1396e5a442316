#pragma once
// A frame for driving one sheet without the main window: it answers what a sheet may ask of its
// frame from plain fields and writes down every request, so that a test sees exactly what the
// sheet asked for. The catalogue is read from a game folder the test wrote.
#include <QFile>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "app/script_object_link.h"
#include "app/sheet_frame.h"
#include "archive/catalogue.h"
#include "script/script_obj.h"

namespace dodari::testing {

class StandInFrame : public ISheetFrame {
public:
    explicit StandInFrame(const QString& gameDir) {
        std::string native = QFile::encodeName(gameDir).toStdString();
        if (!native.ends_with('/'))
            native += '/';
        failures = cat.LoadCatalogue(native, {}, nullptr);
        window.resize(800, 600);
    }

    QWidget* frameWidget() override { return &window; }
    Catalogue& catalogue() const override { return cat; }
    void showError(const QString&, const QString& text) override { errors << text; }
    void showMessage(const QString& text) override { messages << text; }
    void reportEntryError(const TreeNode* node, const std::exception& e) override {
        errors << QString::fromStdString(Catalogue::GetNodePath(node) + ": " + e.what());
    }
    TreeNode* selectedNode() const override { return selected; }
    void followToNode(const TreeNode* node) override {
        calls << QStringLiteral("follow ") + path(node);
        selected = const_cast<TreeNode*>(node);
    }
    void selectWithoutRecording(const TreeNode* node) override {
        calls << QStringLiteral("select ") + path(node);
        selected = const_cast<TreeNode*>(node);
    }
    void clearForwardHistory() override { calls << QStringLiteral("clearForward"); }
    void pushBackHistory() override { calls << QStringLiteral("pushBack"); }
    void clearHistory() override { calls << QStringLiteral("clearHistory"); }
    void reselectAfterReload(const TreeNode* node, const std::string&) override {
        calls << QStringLiteral("reselect ") + path(node);
    }
    bool sheetVisible(SheetPage page) const override {
        const auto it = visible.find(page);
        return it != visible.end() && it->second;
    }
    void setSheetVisible(SheetPage page, bool shown) override { visible[page] = shown; }
    SheetPage currentSheet() const override { return current; }
    void showSheet(SheetPage page) override { current = page; }
    void setSheetCaption(SheetPage page, const QString& caption) override { captions[page] = caption; }
    void update3DPageKeys() override { calls << QStringLiteral("update3DPageKeys"); }
    void setCaptionNote(const QString& note) override { captionNote = note; }

    TreeNode* node(const std::string& cataloguePath) const { return cat.FindTreeNode(cataloguePath); }

    QWidget window;
    mutable Catalogue cat;
    std::vector<ArchiveFailure> failures;
    QStringList errors;
    QStringList messages;
    QStringList calls;
    TreeNode* selected = nullptr;
    std::map<SheetPage, bool> visible;
    SheetPage current = SheetPage::Info;
    std::map<SheetPage, QString> captions;
    QString captionNote;

private:
    static QString path(const TreeNode* node) { return QString::fromStdString(Catalogue::GetNodePath(node)); }
};

// The page showing the script object's 3D object, as the Script sheet sees it: it writes down
// what it was asked.
class StandInObjectView : public IScriptObjectView {
public:
    void afterScriptRun() override { calls << QStringLiteral("afterScriptRun"); }
    void fillAnimationBox() override { calls << QStringLiteral("fillAnimationBox"); }
    void request3DFrame() override { calls << QStringLiteral("request3DFrame"); }
    void setFrameTimer(bool on) override { calls << (on ? QStringLiteral("frameTimer on") : QStringLiteral("frameTimer off")); }
    QStringList calls;
};

// The holder of the script object, as the 3D sheet sees it: its own script object, or a lent one.
class StandInScriptHolder : public IScriptObjectHolder {
public:
    explicit StandInScriptHolder(Catalogue& catalogue) { own.tree = &catalogue; }
    TScriptObj& scriptObj() const override { return lent ? *lent : own; }
    void borrowScript(TScriptObj& script) override { lent = &script; }
    void giveBackScript() override { lent = nullptr; }
    bool scriptBorrowed() const override { return lent != nullptr; }
    bool givenBackRunPending() const override { return false; }
    void keepUntilRunReturns(std::unique_ptr<TScriptObj> script) override { kept.push_back(std::move(script)); }

    mutable TScriptObj own;
    TScriptObj* lent = nullptr;
    std::vector<std::unique_ptr<TScriptObj>> kept;
};

} // namespace dodari::testing
