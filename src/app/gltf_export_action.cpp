/*
 * Connects the UI to the export library. Both public exports build a closure around
 * `ExportEntryToGlb` or `ExportObjectToGlb` and hand it to `runExport`. `runExport` asks for the
 * target file, drives a progress dialog through the step callback, turns exceptions into an error
 * message and lists any skipped parts. `canExportToGltf` limits the entry export to the view kinds
 * it accepts.
 */
#include "app/gltf_export_action.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include <exception>
#include <functional>

#include "app/main_window.h"
#include "app/save_file_dialog.h"
#include "app/view_dispatch.h"
#include "archive/catalogue.h"
#include "export/glb_export.h"
#include "platform/cp1252.h"

namespace dodari {

namespace {

QString fromUtf8(const std::string& s) {
    // Text from the library may be UTF-8 or Windows-1252; valid UTF-8 is used as it is, and
    // anything else is converted.
    return QString::fromStdString(isValidUtf8(s) ? s : utf8FromCp1252(s));
}

// Runs one export behind a progress bar; reports the result in the window.
bool runExport(TfntDodAri& window, const QString& suggested,
               const std::function<GlbExportReport(const std::string& target, const GlbExportProgress&)>& exportTo) {
    const QString file = askSaveFileName(&window, QStringLiteral("Export as glTF"), suggested,
                                         QStringLiteral("glTF binary (*.glb)"));
    // A cancelled file dialog writes nothing and returns false.
    if (file.isEmpty())
        return false;
    QProgressDialog progress(QStringLiteral("Exporting…"), QString(), 0, 1, &window);
    progress.setWindowTitle(QStringLiteral("Export as glTF"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog blocks only this window and appears only once the export has run past about 300
    // ms.
    progress.setMinimumDuration(300);
    const GlbExportProgress step = [&progress](int done, int steps, const std::string& what) {
        // The maximum is at least 1 and the value never exceeds it: 0 steps give a maximum of 1,
        // and 5 done of 3 shows 3.
        progress.setMaximum(std::max(1, steps));
        progress.setValue(std::min(done, std::max(1, steps)));
        progress.setLabelText(fromUtf8(what));
        // The export runs on this thread, so events are processed here to let the dialog repaint.
        QCoreApplication::processEvents();
    };
    GlbExportReport report;
    try {
        // The target name is encoded in the local 8-bit file-name form, as the game folder path
        // is.
        report = exportTo(QFile::encodeName(file).toStdString(), step);
    } catch (const std::exception& e) {
        progress.close();
        window.showError(QStringLiteral("Export as glTF"), file + QStringLiteral(": ") + fromUtf8(e.what()));
        return false;
    }
    progress.close();
    // With nothing skipped, success is silent.
    if (!report.skipped.empty()) {
        QString text = QStringLiteral("%1 was written; these parts were left out:").arg(file);
        for (const std::string& s : report.skipped)
            text += QLatin1Char('\n') + fromUtf8(s);
        window.showMessage(text);
    }
    return true;
}

QString glbName(const std::string& cp1252Name) {
    // Only the last suffix is replaced: "house.dat" becomes "house.glb" and "a.b.dat" becomes
    // "a.b.glb".
    return QFileInfo(QString::fromStdString(utf8FromCp1252(cp1252Name))).completeBaseName() + QStringLiteral(".glb");
}

} // namespace

bool canExportToGltf(const TreeNode* node) {
    // A null node, or a node that is not an entry (such as a folder), cannot be exported.
    if (!node || !node->isEntry())
        return false;
    const ViewKind kind = viewKindForNode(node);
    return kind == ViewKind::Object3D || kind == ViewKind::Script || kind == ViewKind::Level;
}

bool exportEntryToGltf(TfntDodAri& window, const TreeNode* node) {
    if (!canExportToGltf(node))
        return false;
    // The path is a local that the closure captures by reference; it stays alive for the whole
    // `runExport` call.
    const std::string path = Catalogue::GetNodePath(node);
    return runExport(window, glbName(node->text), [&](const std::string& target, const GlbExportProgress& step) {
        return ExportEntryToGlb(window.catalogue(), {path, {}, target}, step);
    });
}

bool exportObjectToGltf(TfntDodAri& window, const T3DObject& object, const std::string& name) {
    return runExport(window, glbName(name), [&](const std::string& target, const GlbExportProgress& step) {
        return ExportObjectToGlb(window.catalogue(), object, {}, target, step);
    });
}

} // namespace dodari
