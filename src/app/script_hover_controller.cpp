/*
 * Maps the mouse on the script list to the text run under it and drives the single hint window
 * from that. onMouseMove turns the display row into a model line, sets the cursor the script asks
 * for at x, and then does one of three things. It moves an open hint that shows the same text,
 * keeps the help cursor on a run already found missing, or closes the hint and builds a fresh
 * preview whose kind picks text lines, a picture or the speaker. missingKey_ is the only state
 * kept between moves, and close() clears it together with the open hint.
 */
#include "app/script_hover_controller.h"

#include <QToolTip>

#include <cstdio>
#include <exception>

#include "app/hint_window.h"
#include "script/asset_preview.h"
#include "script/localisation_file.h"
#include "script/script_obj.h"
#include "script/token_navigation.h"

namespace dodari {

QCursor cursorFor(ScriptCursor cursor)
{
    switch (cursor) {
    case ScriptCursor::None:
        return QCursor(Qt::BlankCursor);
    case ScriptCursor::HandPoint:
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

QCursor helpCursor()
{
    return QCursor(Qt::WhatsThisCursor);
}

ScriptHoverController::ScriptHoverController(Parts parts) : parts_(std::move(parts))
{
    // Without a list of its own, the controller uses the process-wide one, so parts_.localisation
    // is never null after construction.
    if (!parts_.localisation)
        parts_.localisation = &LocalisationList::instance();
}

ScriptHoverController::~ScriptHoverController()
{
    close();
}

std::string ScriptHoverController::runKey(int line, const TASL_String& run)
{
    return std::to_string(line) + ':' + std::to_string(run.xStart) + ':' + run.text;
}

void ScriptHoverController::catalogueChanged(const std::string& language)
{
    close();
    parts_.language = language;
    // Resetting the list makes the next preview read its texts again, in the language just stored.
    parts_.localisation->reset();
}

void ScriptHoverController::close()
{
    missingKey_.clear();
    TfntHint::closeCurrent();
}

void ScriptHoverController::report(const std::string& message)
{
    if (onProblem)
        onProblem(message);
    else
        std::fprintf(stderr, "DodAri Viewer: %s\n", message.c_str());
}

void ScriptHoverController::showMissing(const std::string& key)
{
    missingKey_ = key;
    parts_.surface.setListCursor(helpCursor());
}

void ScriptHoverController::onMouseMove(int row, int x, const QPoint& globalPos)
{
    const TScriptObj* script = parts_.surface.hoverScript();
    const int line = script ? script->displayRowToModel(row) : -1;
    // A row below the last one, or a line the script does not hold, yields no run; the code then
    // sets the default cursor and closes the hint.
    const TASL_String* run = script && script->validLine(line) ? textRunAt(*script, line, x) : nullptr;
    parts_.surface.setListCursor(cursorFor(run ? script->cursorAt(line, x) : ScriptCursor::Default));
    if (!run) {
        close();
        return;
    }
    // The open hint is matched on its text alone, so it is only moved, not rebuilt, while the
    // mouse stays on a run with the same text.
    if (TfntHint* open = TfntHint::current(); open && open->keyText() == run->text) {
        open->showCentredOn(globalPos);
        return;
    }
    const std::string key = runKey(line, *run);
    // A run already found missing keeps the help cursor without building its preview again on
    // every move.
    if (!missingKey_.empty() && missingKey_ == key) {
        parts_.surface.setListCursor(helpCursor());
        return;
    }
    close();

    AssetPreview preview;
    // A failure while building the preview is reported once and the run is then treated as
    // missing. Because of that, later moves over it hit the missingKey_ check instead of failing
    // again.
    try {
        preview = buildAssetPreview(
            PreviewSource{parts_.catalogue, *script, *parts_.localisation, parts_.language}, *run);
    } catch (const std::exception& e) {
        report(e.what());
        showMissing(key);
        return;
    }

    // Picture and speaker frames take the tooltip background so they match the system hint colour.
    const QColor background = QToolTip::palette().color(QPalette::ToolTipBase);
    TfntHint* hint = nullptr;
    switch (preview.kind) {
    // Nothing shows no hint and leaves the cursor as the script set it.
    case PreviewKind::Nothing:
        return;
    case PreviewKind::Missing:
        showMissing(key);
        return;
    case PreviewKind::Text:
        hint = TfntHint::create(parts_.player);
        hint->setLines(std::move(preview.lines));
        break;
    case PreviewKind::Picture:
        hint = TfntHint::create(parts_.player);
        hint->setPicture(framePreviewPicture(preview.picture, background));
        break;
    case PreviewKind::Sound:
        hint = TfntHint::create(parts_.player);
        hint->setPicture(framePreviewPicture(parts_.speaker, background));
        break;
    }
    // The key text is what the check at the top of onMouseMove compares on later moves.
    hint->setKeyText(run->text);
    hint->showCentredOn(globalPos);
    if (preview.sounds.empty())
        return;
    // A Sound preview plays only the first of its sounds; any other kind hands all of them to
    // startSpeech.
    const bool played = preview.kind == PreviewKind::Sound ? hint->playSound(preview.sounds.release().front())
                                                           : hint->startSpeech(preview.sounds.release());
    if (!played)
        report("The sound of " + run->text + " could not be played.");
}

bool ScriptHoverController::onDoubleClick(int row, int x)
{
    // The preview is closed even when the double-click leads nowhere.
    close();
    const TScriptObj* script = parts_.surface.hoverScript();
    if (!script)
        return false;
    const int line = script->displayRowToModel(row);
    if (!script->validLine(line))
        return false;
    try {
        return navigateToToken(NavigationContext{parts_.catalogue, parts_.navigation, parts_.level}, *script,
                               line, x, script->inheritedShown() ? nullptr : &script->modelToDisplay);
    } catch (const std::exception& e) {
        report(e.what());
        return false;
    }
}

} // namespace dodari
