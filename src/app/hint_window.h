#pragma once
// `TfntHint`: the borderless pop-up next to the mouse in the script view. It shows text lines (the
// localised text behind a key, a variable's value) or a framed picture, and can play a queue of
// spoken parts one after the other while it highlights the line being spoken: while part n plays,
// a line beginning "STRINGn" (any case) is bold and the other STRING lines are normal.
//
// At most one exists; the process holds the only reference. It never takes the focus, lets every
// mouse event through to the window beneath (an input-transparent window) and hides the cursor.
// Closing it (closeCurrent) stops the player and deletes the file it plays and every queued file.
#include <QFont>
#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

class QTimer;

namespace dodari {

class MediaPlayer;

class TfntHint : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFontPixelSize = 13;
    static constexpr int kSpeechInterval = 50; // ms between looks at the player

    // The open hint, or none.
    static TfntHint* current();
    // Closes and destroys the open hint, if any.
    static void closeCurrent();
    // A new hint, hidden, replacing any open one. `player` plays the speech and sounds (none: the
    // hint stays silent); it must outlive the hint.
    static TfntHint* create(MediaPlayer* player);

    ~TfntHint() override;

    // What the hint was opened for; the script view compares it to keep an open hint.
    const std::string& keyText() const { return keyText_; }
    void setKeyText(std::string text) { keyText_ = std::move(text); }

    // Text lines (Windows-1252); sizes the window to the longest line x the width of "M" + 4 by the
    // line count x the height of "M" + 4, and redraws.
    void setLines(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return lines_; }
    // A picture preview: the window takes the picture's size and shows it as it is.
    void setPicture(const QImage& picture);

    // Shows (or moves) the window centred on a screen position.
    void showCentredOn(const QPoint& globalPos);

    // Plays `files` one after the other: the first is given to the player, opened and played at
    // once with the current part 1; the timer plays the rest. The hint owns the files from now on
    // and deletes each when its playback ends. Returns false, with every file deleted and no
    // speech, when the player cannot open the first one.
    bool startSpeech(std::vector<std::string> files);
    // Plays one sound file once, with no highlighting; the hint owns and deletes it.
    bool playSound(const std::string& file);

    // The rendering of the lines into the off-screen picture.
    void redraw();
    // One look at the player: at the end of a part, the next one starts.
    void timerSonTimer();

    int currentPart() const { return currentPart_; }
    const std::vector<std::string>& soundQueue() const { return queue_; }
    const QImage& picture() const { return picture_; }
    const QFont& hintFont() const { return font_; }
    QTimer* timerSon = nullptr;
    // Whether line i was drawn bold by the last redraw.
    bool lineBold(int i) const;

    // The font: Courier New 13 pixels where installed, else the system's fixed font at that size.
    static QFont makeHintFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit TfntHint(MediaPlayer* player);
    // Stops the player and deletes the file, when the player still plays the one this hint gave
    // it; a file someone else gave the player is left alone.
    void releasePlayerFile();
    bool playerHasOurFile() const;

    std::string keyText_;
    std::vector<std::string> lines_;
    std::vector<bool> bold_;
    std::vector<std::string> queue_;
    QImage picture_;
    QFont font_;
    MediaPlayer* player_ = nullptr;
    std::string playing_; // the file this hint gave the player, while the player still has it
    int currentPart_ = 0;
    bool showsPicture_ = false;
};

} // namespace dodari
