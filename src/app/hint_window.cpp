/*
 * Implements the single pop-up hint. `instanceRef` holds a guarded pointer to the one open hint:
 * `create` replaces any open hint, while `closeCurrent` and the destructor clear the pointer. Text
 * is rendered into `picture_` by `redraw`, and `paintEvent` only copies that image to the screen.
 * For speech, `startSpeech` plays the first file and queues the rest; `timerSonTimer` checks the
 * player every 50 ms and advances `currentPart_`, which `redraw` passes through `styleOf` to bold
 * the spoken STRING line. Every file handed to the hint is deleted when it finishes playing or
 * when the hint goes away.
 */
#include "app/hint_window.h"
#include "app/display_text.h"

#include <vector>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include "platform/cp1252.h"
#include "platform/media_player.h"
#include "script/asset_preview.h"

namespace dodari {

namespace {

QPointer<TfntHint>& instanceRef()
{
    // A function-local static; the `QPointer` becomes null by itself if the widget is deleted some
    // other way, such as being closed with delete-on-close.
    static QPointer<TfntHint> hint;
    return hint;
}

// The STRING line rule: nothing while no part plays; bold for the line of the part playing.
enum class LineStyle { Keep, Normal, Bold };

LineStyle styleOf(const std::string& line, int part)
{
    // Lines that do not start with "STRING" in any case, and every line while no part plays, keep
    // whatever weight the previous line had.
    if (part == 0 || line.size() < 6 || asciiUpper(std::string_view(line).substr(0, 6)) != "STRING")
        return LineStyle::Keep;
    const char seventh = line.size() > 6 ? line[6] : '\0';
    // Only the seventh character is checked. During part 2, "STRING2" is bold and "STRING1" is
    // normal. "STRING" and "STRINGS", which have no digit there, are bold only during part 1.
    // "STRING12" counts as part 1.
    const bool bold = seventh >= '0' && seventh <= '9' ? seventh - '0' == part : part == 1;
    return bold ? LineStyle::Bold : LineStyle::Normal;
}

} // namespace

QFont TfntHint::makeHintFont()
{
    // Courier New where installed; else the system's fixed font, and should the system's choice
    // not be of fixed pitch (font substitution differs between machines), any installed family
    // that is.
    std::vector<QFont> candidates;
    if (QFontDatabase::families().contains(QStringLiteral("Courier New"), Qt::CaseInsensitive))
        candidates.emplace_back(QStringLiteral("Courier New"));
    candidates.push_back(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const QString& family : {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                                  QStringLiteral("Nimbus Mono PS"), QStringLiteral("monospace")})
        candidates.emplace_back(family);
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family))
            candidates.emplace_back(family);
    // Each candidate is set to the hint size and a regular style; `QFontInfo` reports the font the
    // system actually resolved, and the first one of fixed pitch wins.
    for (QFont font : candidates) {
        font.setPixelSize(kFontPixelSize);
        font.setBold(false);
        font.setItalic(false);
        font.setStyleHint(QFont::TypeWriter);
        if (QFontInfo(font).fixedPitch())
            return font;
    }
    // Candidates are never empty, because the system fixed font is always added.
    QFont font = candidates.front();
    font.setPixelSize(kFontPixelSize);
    return font;
}

TfntHint* TfntHint::current()
{
    return instanceRef().data();
}

void TfntHint::closeCurrent()
{
    QPointer<TfntHint>& hint = instanceRef();
    if (!hint)
        return;
    TfntHint* open = hint.data();
    // The pointer is cleared before deletion, so `current()` no longer returns the hint while it
    // is being torn down.
    hint.clear();
    open->hide();
    delete open;
}

TfntHint* TfntHint::create(MediaPlayer* player)
{
    closeCurrent();
    auto* hint = new TfntHint(player);
    instanceRef() = hint;
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, hint, [] { closeCurrent(); });
    return hint;
}

TfntHint::TfntHint(MediaPlayer* player)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      font_(makeHintFont()), player_(player)
{
    setObjectName(QStringLiteral("TfntHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose); // closing frees it, as closeCurrent does
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // `paintEvent` covers the whole widget with `picture_`, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::BlankCursor);
    setFont(font_);
    timerSon = new QTimer(this);
    timerSon->setObjectName(QStringLiteral("timerSon"));
    timerSon->setInterval(kSpeechInterval);
    connect(timerSon, &QTimer::timeout, this, [this] { timerSonTimer(); });
    // A 1x1 black placeholder stands until `setLines` or `setPicture` gives real content.
    picture_ = QImage(1, 1, QImage::Format_RGB32);
    picture_.fill(Qt::black);
    resize(1, 1);
}

TfntHint::~TfntHint()
{
    // The pointer is cleared only if it still points here, since a newer hint may already be
    // registered.
    if (instanceRef().data() == this)
        instanceRef().clear();
    timerSon->stop();
    releasePlayerFile();
    // Queued parts that were never played are deleted as well.
    for (const std::string& file : queue_)
        removeTempFile(file);
    queue_.clear();
}

bool TfntHint::playerHasOurFile() const
{
    // Comparing file names tells whether another user of the shared player has opened a different
    // file since.
    return player_ && !playing_.empty() && player_->fileName() == playing_;
}

void TfntHint::releasePlayerFile()
{
    if (playerHasOurFile()) {
        player_->stop();
        player_->close();
        player_->clearFileName();
    }
    removeTempFile(playing_);
    playing_.clear();
}

void TfntHint::setLines(std::vector<std::string> lines)
{
    showsPicture_ = false;
    lines_ = std::move(lines);
    const QFontMetrics metrics(font_);
    std::size_t longest = 0;
    for (const std::string& line : lines_)
        longest = std::max(longest, line.size());
    const int w = static_cast<int>(longest) * metrics.horizontalAdvance(QLatin1Char('M')) + 4;
    const int h = static_cast<int>(lines_.size()) * metrics.height() + 4;
    picture_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    resize(picture_.size());
    redraw();
}

void TfntHint::setPicture(const QImage& picture)
{
    showsPicture_ = true;
    lines_.clear();
    // With `showsPicture_` set, `redraw` does nothing, so the picture is not painted over.
    bold_.clear();
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    resize(picture_.size());
    update();
}

void TfntHint::redraw()
{
    if (showsPicture_)
        return;
    picture_.fill(Qt::black);
    QPainter painter(&picture_);
    const QPalette tips = QToolTip::palette();
    // The fill is inset by one pixel, leaving the black fill above as a one-pixel border.
    painter.fillRect(1, 1, picture_.width() - 2, picture_.height() - 2, tips.color(QPalette::ToolTipBase));
    painter.setPen(tips.color(QPalette::ToolTipText));
    QFont font = font_;
    const QFontMetrics metrics(font_);
    bold_.assign(lines_.size(), false);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const LineStyle style = styleOf(lines_[i], currentPart_);
        // A Keep line inherits the previous line's weight: during part 1, a plain line following
        // "STRING1" is bold too.
        if (style != LineStyle::Keep)
            font.setBold(style == LineStyle::Bold);
        painter.setFont(font);
        // The weight each line was actually drawn with is recorded for `lineBold`.
        bold_[i] = font.bold();
        const int top = 3 + static_cast<int>(i) * metrics.height();
        painter.drawText(3, top + metrics.ascent(), fromGame(lines_[i]));
    }
    painter.end();
    update();
}

bool TfntHint::lineBold(int i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < bold_.size() && bold_[static_cast<std::size_t>(i)];
}

void TfntHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, width(), height()), picture_);
}

void TfntHint::showCentredOn(const QPoint& globalPos)
{
    // Example: a 100-pixel-wide hint centred on x = 500 gets its left edge at 450.
    move(globalPos.x() - width() / 2, globalPos.y() - height() / 2);
    if (!isVisible())
        show();
}

bool TfntHint::playSound(const std::string& file)
{
    if (!player_) {
        // Without a player the file is still deleted, because the hint owns it.
        removeTempFile(file);
        return false;
    }
    // Any file this hint gave the player earlier is stopped and deleted first.
    releasePlayerFile();
    try {
        player_->open(file);
    } catch (const std::exception&) {
        // When the file cannot be opened, the player's name is cleared and the file deleted, so
        // `playing_` stays empty.
        player_->clearFileName();
        removeTempFile(file);
        return false;
    }
    playing_ = file;
    player_->play();
    return true;
}

bool TfntHint::startSpeech(std::vector<std::string> files)
{
    if (files.empty())
        return false;
    const std::string first = files.front();
    // The remaining files go behind anything already queued.
    queue_.insert(queue_.end(), files.begin() + 1, files.end());
    if (!playSound(first)) {
        // If the first file fails, every queued file is deleted, including any left over from
        // earlier.
        for (const std::string& file : queue_)
            removeTempFile(file);
        queue_.clear();
        return false;
    }
    // Part 1 begins only once the first file actually plays.
    currentPart_ = 1;
    redraw();
    timerSon->start();
    return true;
}

void TfntHint::timerSonTimer()
{
    // The player was given to something else meanwhile: the speech ends here.
    if (!playerHasOurFile()) {
        releasePlayerFile();
        timerSon->stop();
        return;
    }
    // While the position is short of the length, the current part is still playing.
    if (player_->position() < player_->length())
        return;
    releasePlayerFile();
    while (!queue_.empty()) {
        const std::string next = queue_.front();
        queue_.erase(queue_.begin());
        // The part number advances even for files that fail, so numbering follows file order: with
        // files a, b and c, if b fails, c plays as part 3.
        ++currentPart_;
        if (playSound(next)) {
            redraw();
            // `repaint` draws at once rather than waiting for the next event-loop pass.
            repaint();
            return;
        }
        // A part that cannot be opened is skipped; its line is passed over like a spoken one.
    }
    timerSon->stop();
    if (!lines_.empty()) {
        // The part number moves past the last spoken part, so that part's line is no longer bold.
        ++currentPart_;
        redraw();
        repaint();
    }
}

} // namespace dodari
