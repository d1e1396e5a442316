#pragma once
#include <functional>
// The sound view: a picture of a loudspeaker `imgSon` and under it the media player `mpWav` with
// Play, Pause and Stop. The selected WAV entry is written to "DodAri.Wav" in the program's private
// temporary folder and played from there; each new selection replaces that file, and releasing
// the view removes it.
#include <QWidget>

#include <string>

#include "platform/media_player.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace dodari {

class Catalogue;
struct TreeNode;

// `mpWav`: the three buttons over one media player.
class TMediaPlayerControl : public QWidget {
    Q_OBJECT
public:
    enum class Button { Play, Pause, Stop };
    static constexpr int kWidth = 85;
    static constexpr int kHeight = 25;

    explicit TMediaPlayerControl(QWidget* parent = nullptr);

    MediaPlayer& player() { return player_; }
    const MediaPlayer& player() const { return player_; }

    // What a press of a button does. Stop first rewinds, so that the next Play starts the sound
    // from its beginning.
    void mpWavClick(Button button);

    QToolButton* btnPlay;
    QToolButton* btnPause;
    QToolButton* btnStop;

private:
    MediaPlayer player_;
};

class TSoundView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTempFileName = "DodAri.Wav";

    explicit TSoundView(QWidget* parent = nullptr);
    ~TSoundView() override;

    // Writes the entry to the temporary sound file (replacing it) and opens it in the player.
    // Playing is left to the Play button. Raises the error of the extraction or of the player; the
    // player then stays closed.
    void showSound(const Catalogue& catalogue, const TreeNode* node);

    // Stops and closes the player and removes the temporary sound file, when a sound is held.
    void release();

    // Whether a sound file is held (the player has a file name).
    bool holdsSound() const { return !mpWav->player().fileName().empty(); }

    // The native name of the temporary sound file.
    static std::string tempFilePath();

    // "Save as WAV…": the sound entry as a file, the same bytes extraction writes.
    void btnSaveWavClick();
    std::function<void(const QString& text)> onError;

    QLabel* imgSon;
    TMediaPlayerControl* mpWav;
    QPushButton* btnSaveWav;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    const Catalogue* catalogue_ = nullptr; // the entry held, for "Save as WAV…"
    const TreeNode* node_ = nullptr;
};

} // namespace dodari
