#pragma once
// Unsaved script changes are never lost silently: before the window selects another entry, moves
// in its history or closes while the script is edited, it asks "Save changes to <name>?" with
// Save, Discard and Cancel.
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace dodari {

enum class UnsavedChoice { Save, Discard, Cancel };

class UnsavedChangesGuard {
public:
    using Ask = std::function<UnsavedChoice(const QString& question)>;

    explicit UnsavedChangesGuard(QWidget* parent) : parent_(parent) {}

    // Replaces the message box (tests).
    void setAsk(Ask ask) { ask_ = std::move(ask); }

    static QString question(const std::string& scriptName);

    // True when the caller may go on: nothing is edited, the user discarded the changes, or chose
    // Save and `save` reported success. False on Cancel or when saving failed (or was cancelled).
    bool confirm(bool edited, const std::string& scriptName, const std::function<bool()>& save);

private:
    UnsavedChoice askUser(const QString& question) const;

    QWidget* parent_;
    Ask ask_;
};

} // namespace dodari
