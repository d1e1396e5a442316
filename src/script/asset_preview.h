#pragma once
// What the hover preview shows for a script token, worked out without any window: the text lines
// of a localised-text key with the files of its spoken parts, a picture with its transparent
// areas, a sound file, or a variable's value. The viewer's hint window shows the result.
//
// Temporary sound files are written to the program's private temporary folder ("DodAri.Wav" for
// a sound, "DodAri<n>.Wav" for the n-th spoken part of a text) and belong to the preview that
// made them: they are deleted with it unless the hint window took them over.
#include <QColor>
#include <QImage>

#include <string>
#include <string_view>
#include <vector>

namespace dodari {

class Catalogue;
class LocalisationList;
class TScriptObj;
struct TASL_String;

// Temporary files deleted on destruction unless released to a new owner.
class OwnedTempFiles {
public:
    OwnedTempFiles() = default;
    ~OwnedTempFiles();
    OwnedTempFiles(OwnedTempFiles&& other) noexcept;
    OwnedTempFiles& operator=(OwnedTempFiles&& other) noexcept;
    OwnedTempFiles(const OwnedTempFiles&) = delete;
    OwnedTempFiles& operator=(const OwnedTempFiles&) = delete;

    void add(std::string nativePath) { files_.push_back(std::move(nativePath)); }
    const std::vector<std::string>& files() const { return files_; }
    bool empty() const { return files_.empty(); }
    // The caller now deletes the files.
    std::vector<std::string> release();
    // Deletes every file that exists now.
    void removeAll();

private:
    std::vector<std::string> files_;
};

// Deletes a file when it exists; failures are ignored (the session folder goes at exit anyway).
void removeTempFile(const std::string& nativePath);

enum class PreviewKind {
    Nothing, // the token names nothing that has a preview
    Missing, // the token names an asset that does not exist: the help cursor shows instead
    Text,    // lines, with the spoken parts in `sounds` (maybe none)
    Picture, // `picture`, its transparent areas already cleared
    Sound,   // one sound file in `sounds`, shown with the loudspeaker picture
};

struct AssetPreview {
    PreviewKind kind = PreviewKind::Nothing;
    std::vector<std::string> lines;
    QImage picture;
    OwnedTempFiles sounds;
};

// What the preview reads from: the catalogue, the script (variables), the localisation list and
// the language it is read in on first use.
struct PreviewSource {
    Catalogue& catalogue;
    const TScriptObj& script;
    LocalisationList& localisation;
    std::string language;
};

// The first text run of a model line under pixel x (x start <= x <= x end), or none.
const TASL_String* textRunAt(const TScriptObj& script, int line, int x);

// The preview of one token by its kind (2 text key, 3 item icon, 4 inventory picture, 5 sound,
// 6 texture, 9 variable; other kinds show nothing). Raises the catalogue's or a decoder's error
// when an existing entry cannot be read, and std::runtime_error when a temporary file cannot be
// written; files written before the failure are deleted.
AssetPreview buildAssetPreview(const PreviewSource& source, const TASL_String& run);

// Inventory pictures: every black area that touches a corner becomes RGB(128,0,128), and that
// colour is then made transparent. The result is 32-bit with alpha.
QImage keyInventoryPicture(const QImage& picture);
// Every pixel of exactly this colour becomes transparent. The result is 32-bit with alpha.
QImage keyColour(const QImage& picture, QRgb colour);
// The hint's picture: the picture's size + 4 each way, a one-pixel black frame, `background`
// inside, the picture drawn at (2, 2) over it.
QImage framePreviewPicture(const QImage& picture, QColor background);

} // namespace dodari
