#pragma once
// The texture list of the 3D page (`popoMaps`): one picture item per texture of the shown object.
// Which items there are is decided without widgets (textureMenuEntries); the menu paints each
// item itself, its picture framed by one pixel, highlighted while it is the active item.
#include <QImage>
#include <QMenu>
#include <QWidgetAction>

#include <functional>
#include <string>
#include <vector>

namespace dodari {

class Catalogue;
class T3DObject;
struct TreeNode;

struct TTextureMenuEntry {
    std::string path;     // the catalogue path the item leads to (the item's hint)
    TreeNode* node = nullptr;
    QImage picture;       // decoded; null when the entry could not be decoded
    std::string problem;  // why the picture is missing, naming the entry
};

// The object's textures in order, blank names skipped. A name the catalogue does not hold exactly
// (any letter case, extension included) is tried with the extension ".jpg"; a texture in neither
// form gets no entry. A texture that exists but cannot be decoded gets an entry with its problem.
std::vector<TTextureMenuEntry> textureMenuEntries(const Catalogue& catalogue, const T3DObject& object);

// The picture of an entry node, decoded by its extension (JPG/JPEG, TGA, anything else as BMP).
QImage decodeTexturePicture(const Catalogue& catalogue, const TreeNode* node);

// One item: its picture with black shown as transparent.
class TTextureMenuItem : public QWidgetAction {
    Q_OBJECT
public:
    TTextureMenuItem(const QImage& picture, const std::string& path, QObject* parent);
    const std::string& path() const { return path_; }
    const QPixmap& pixmap() const { return pixmap_; }

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QPixmap pixmap_;
    std::string path_;
};

class TTexturesPopup : public QMenu {
    Q_OBJECT
public:
    explicit TTexturesPopup(QWidget* parent = nullptr);

    // Frees every item and adds one per entry; an entry without picture shows its problem as a
    // disabled line of text.
    void fill(const std::vector<TTextureMenuEntry>& entries);
    // The items with pictures, in order.
    std::vector<TTextureMenuItem*> pictureItems() const;

    // Called with the item's path when a picture item is chosen.
    std::function<void(const std::string& path)> onChosen;
};

} // namespace dodari
