/*
 * Answers the sheets' frame requests from the main window, which is held by reference and must
 * outlive this object. Most calls pass straight to the window method of the same name. The history
 * calls go to the window's navigation object, and showSheet and setSheetCaption work the window's
 * tab control nbView directly.
 */
#include "app/window_sheet_frame.h"

#include <QTabWidget>

#include "app/main_window.h"
#include "app/navigation.h"
#include "app/navigation_history.h"

namespace dodari {

QWidget* TWindowSheetFrame::frameWidget() {
    return &w_;
}

Catalogue& TWindowSheetFrame::catalogue() const {
    return w_.catalogue();
}

void TWindowSheetFrame::showError(const QString& title, const QString& text) {
    w_.showError(title, text);
}

void TWindowSheetFrame::showMessage(const QString& text) {
    w_.showMessage(text);
}

void TWindowSheetFrame::reportEntryError(const TreeNode* node, const std::exception& e) {
    w_.reportEntryError(node, e);
}

TreeNode* TWindowSheetFrame::selectedNode() const {
    return w_.selectedNode();
}

void TWindowSheetFrame::followToNode(const TreeNode* node) {
    w_.followToNode(node);
}

void TWindowSheetFrame::selectWithoutRecording(const TreeNode* node) {
    // The RecordingOff guard holds the navigation's recording flag for exactly the selectNode
    // call. Its destructor releases the flag on return, also when selectNode throws.
    RecordingOff off(w_.navigation->recordingFlag());
    w_.selectNode(node);
}

void TWindowSheetFrame::clearForwardHistory() {
    w_.navigation->clearForward();
}

void TWindowSheetFrame::pushBackHistory() {
    w_.navigation->pushBack();
}

void TWindowSheetFrame::clearHistory() {
    w_.navigation->clearAll();
}

void TWindowSheetFrame::reselectAfterReload(const TreeNode* node, const std::string& scriptPath) {
    w_.reselectAfterReload(node, scriptPath);
}

bool TWindowSheetFrame::sheetVisible(SheetPage page) const {
    return w_.sheetVisible(page);
}

void TWindowSheetFrame::setSheetVisible(SheetPage page, bool visible) {
    w_.setSheetVisible(page, visible);
}

SheetPage TWindowSheetFrame::currentSheet() const {
    return w_.currentSheet();
}

void TWindowSheetFrame::showSheet(SheetPage page) {
    w_.nbView->setCurrentWidget(w_.page(page));
}

void TWindowSheetFrame::setSheetCaption(SheetPage page, const QString& caption) {
    // The enumerator's value is used as the tab index, so SheetPage must list the pages in
    // nbView's tab order.
    w_.nbView->setTabText(static_cast<int>(page), caption);
}

void TWindowSheetFrame::update3DPageKeys() {
    w_.update3DPageKeys();
}

void TWindowSheetFrame::setCaptionNote(const QString& note) {
    // The title is rebuilt from savedCaption each time, so notes never pile up, and an empty note
    // restores the plain caption.
    w_.setWindowTitle(w_.savedCaption() + note);
}

} // namespace dodari
