/*
 * Turns a 3D object's texture names into catalogue entries with decoded pictures, then into a menu
 * of picture items. textureMenuEntries resolves and decodes each texture without any widget; fill
 * makes each entry a TTextureMenuItem, or a disabled text line when it has no picture. Each item
 * creates a TTextureItemWidget for the menu that shows it, which paints the item and triggers it
 * on a left click, and triggering reaches onChosen with the item's path.
 */
#include "app/textures_popup.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStyleOption>

#include "archive/catalogue.h"
#include "archive/image_entries.h"
#include "platform/cp1252.h"
#include "render3d/t3d_object.h"

namespace dodari {

namespace {

// The extension runs from the last dot on, with ASCII letters upper-cased, so "wall.Jpg" gives
// ".JPG"; a name without a dot gives an empty string, which decodeTexturePicture treats as BMP.
std::string upperExtension(const std::string& text) {
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = text.substr(dot);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

// The path with the extension of its last component replaced (or added).
std::string withJpgExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('\\');
    // A dot before the last backslash belongs to a folder name, so "tex.old\\wall" becomes
    // "tex.old\\wall.jpg" and not "tex.jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".jpg";
    return path.substr(0, dot) + ".jpg";
}

TreeNode* entryAt(const Catalogue& catalogue, const std::string& path) {
    TreeNode* node = catalogue.FindTreeNode(path);
    return node && node->isEntry() ? node : nullptr;
}

// The painted face of one item: the picture one pixel in from the item's edges, on the menu's
// highlight colour while the item is active, else on the menu colour.
class TTextureItemWidget : public QWidget {
public:
    TTextureItemWidget(TTextureMenuItem* action, QWidget* parent) : QWidget(parent), action_(action) {
        setMouseTracking(true);
        // Without WA_Hover the widget gets no HoverEnter or HoverLeave, and event() would never
        // repaint the highlight.
        setAttribute(Qt::WA_Hover);
        setToolTip(QString::fromStdString(utf8FromCp1252(action->path())));
    }
    QSize sizeHint() const override {
        if (!action_)
            return {};
        const QSize s = action_->pixmap().deviceIndependentSize().toSize();
        // One pixel of frame on each side, so a 64 × 64 picture asks for 66 × 66; the
        // device-independent size keeps a pixmap with a pixel ratio of 2 from asking for twice the
        // room.
        return {s.width() + 2, s.height() + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!action_)
            return;
        QPainter p(this);
        const auto* menu = qobject_cast<QMenu*>(parentWidget());
        // The item counts as active under the mouse, and also when the menu's keyboard selection
        // is on it.
        const bool active = underMouse() || (menu && menu->activeAction() == action_);
        p.fillRect(rect(), palette().color(active ? QPalette::Highlight : QPalette::Window));
        p.drawPixmap(1, 1, action_->pixmap());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release outside the widget, after the press moved away, neither closes the menu nor
        // triggers the item.
        if (action_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            if (auto* menu = qobject_cast<QMenu*>(parentWidget()))
                menu->close();
            action_->trigger();
        }
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(e);
    }

private:
    // A refill deletes the items while their old pictures are still on their way out.
    QPointer<TTextureMenuItem> action_;
};

} // namespace

QImage decodeTexturePicture(const Catalogue& catalogue, const TreeNode* node) {
    const std::string ext = upperExtension(node->text);
    if (ext == ".JPG" || ext == ".JPEG")
        return LoadJpegEntry(catalogue, node);
    if (ext == ".TGA")
        return LoadTgaEntry(catalogue, node);
    return LoadBmpEntry(catalogue, node);
}

std::vector<TTextureMenuEntry> textureMenuEntries(const Catalogue& catalogue, const T3DObject& object) {
    std::vector<TTextureMenuEntry> entries;
    for (const TFtlTextureName& name : object.mesh.textures) {
        std::string path = name.Text();
        if (path.empty())
            continue;
        // The exact name first, then the same name as JPG: with "wall.bmp" missing and "wall.jpg"
        // present, the entry's path is "wall.jpg".
        TreeNode* node = entryAt(catalogue, path);
        if (!node) {
            path = withJpgExtension(path);
            node = entryAt(catalogue, path);
        }
        if (!node)
            continue;
        TTextureMenuEntry entry;
        entry.path = path;
        entry.node = node;
        // A decoding failure does not end the loop: the entry is kept with its problem, and fill
        // shows it as a line of text.
        try {
            entry.picture = decodeTexturePicture(catalogue, node);
            if (entry.picture.isNull())
                entry.problem = Catalogue::GetNodePath(node) + ": no picture in the entry";
        } catch (const std::exception& e) {
            const std::string what = e.what();
            const std::string nodePath = Catalogue::GetNodePath(node);
            // The message names the entry once: a decoder text that already starts with the node
            // path is kept as it is, and any other gets the path put in front.
            entry.problem = what.rfind(nodePath, 0) == 0 ? what : nodePath + ": " + what;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

TTextureMenuItem::TTextureMenuItem(const QImage& picture, const std::string& path, QObject* parent)
    : QWidgetAction(parent), path_(path) {
    // Converting to RGB32 first drops any alpha, so the mask takes exactly the pixels whose colour
    // is (0, 0, 0).
    pixmap_ = QPixmap::fromImage(picture.convertToFormat(QImage::Format_RGB32));
    // Black is the textures' transparent colour.
    pixmap_.setMask(pixmap_.createMaskFromColor(QColor(0, 0, 0), Qt::MaskInColor));
    setToolTip(QString::fromStdString(utf8FromCp1252(path)));
}

QWidget* TTextureMenuItem::createWidget(QWidget* parent) {
    return new TTextureItemWidget(this, parent);
}

TTexturesPopup::TTexturesPopup(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("popoMaps"));
    // QMenu shows no action tool tips unless asked to, and each item's tip holds its path.
    setToolTipsVisible(true);
}

void TTexturesPopup::fill(const std::vector<TTextureMenuEntry>& entries) {
    for (QAction* a : actions()) {
        removeAction(a);
        delete a;
    }
    for (const TTextureMenuEntry& e : entries) {
        if (e.picture.isNull()) {
            QAction* line = addAction(QString::fromStdString(utf8FromCp1252(e.problem)));
            line->setEnabled(false);
            continue;
        }
        auto* item = new TTextureMenuItem(e.picture, e.path, this);
        // The path is copied into the lambda, so the connection does not depend on the entries
        // vector outliving this call.
        const std::string path = e.path;
        connect(item, &QAction::triggered, this, [this, path] {
            if (onChosen)
                onChosen(path);
        });
        addAction(item);
    }
}

std::vector<TTextureMenuItem*> TTexturesPopup::pictureItems() const {
    std::vector<TTextureMenuItem*> items;
    // The cast skips the disabled problem lines, which are plain QActions.
    for (QAction* a : actions())
        if (auto* item = qobject_cast<TTextureMenuItem*>(a))
            items.push_back(item);
    return items;
}

} // namespace dodari
