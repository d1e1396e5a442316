/*
 * Shows a WAV entry as a loudspeaker picture over a three-button player. showSound releases any
 * held sound, extracts the entry to the session temporary file and opens it in the player that
 * TMediaPlayerControl owns. release stops and closes that player, deletes the file and clears the
 * player's file name, which is how holdsSound tells whether a sound is held. The save button
 * extracts the same entry again to a file the user picks. The widgets have no layout;
 * placeControls positions them on every resize.
 */
#include "app/sound_view.h"

#include <QHBoxLayout>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

#include <cstdio>

#include "app/save_file_dialog.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "platform/cp1252.h"
#include "platform/temp_dir.h"

namespace dodari {
namespace {

QPixmap loudspeaker() {
    // 96 pixels square, the size imgSon is fixed to. The arcs are centred on (54, 48), the middle
    // of the body's right edge, and the largest radius, 32, reaches x = 86, inside the pixmap.
    QPixmap pm(96, 96);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(14, 36);
    body.lineTo(32, 36);
    body.lineTo(54, 16);
    body.lineTo(54, 80);
    body.lineTo(32, 60);
    body.lineTo(14, 60);
    body.closeSubpath();
    p.setPen(QPen(QColor(40, 60, 100), 2));
    p.setBrush(QColor(90, 120, 180));
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 60, 100), 4, Qt::SolidLine, Qt::RoundCap));
    for (int r : {12, 22, 32})
        p.drawArc(QRectF(54 - r, 48 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    return pm;
}

QToolButton* playerButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(false);
    // 85 / 3 is 28 in integer division, so the three buttons take 84 of the control's 85 pixels.
    b->setFixedSize(TMediaPlayerControl::kWidth / 3, TMediaPlayerControl::kHeight);
    return b;
}

} // namespace

TMediaPlayerControl::TMediaPlayerControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mpWav"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    btnPlay = playerButton(this, "btnPlay", QStyle::SP_MediaPlay, QStringLiteral("Play"));
    btnPause = playerButton(this, "btnPause", QStyle::SP_MediaPause, QStringLiteral("Pause"));
    btnStop = playerButton(this, "btnStop", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    layout->addWidget(btnPlay);
    layout->addWidget(btnPause);
    layout->addWidget(btnStop);
    setFixedSize(kWidth, kHeight);
    connect(btnPlay, &QToolButton::clicked, this, [this] { mpWavClick(Button::Play); });
    connect(btnPause, &QToolButton::clicked, this, [this] { mpWavClick(Button::Pause); });
    connect(btnStop, &QToolButton::clicked, this, [this] { mpWavClick(Button::Stop); });
}

void TMediaPlayerControl::mpWavClick(Button button) {
    switch (button) {
    case Button::Play:
        player_.play();
        break;
    case Button::Pause:
        player_.pause();
        break;
    case Button::Stop:
        player_.seek(0);
        player_.stop();
        break;
    }
}

TSoundView::TSoundView(QWidget* parent) : QWidget(parent) {
    imgSon = new QLabel(this);
    imgSon->setObjectName(QStringLiteral("imgSon"));
    imgSon->setPixmap(loudspeaker());
    imgSon->setFixedSize(96, 96);
    mpWav = new TMediaPlayerControl(this);
    btnSaveWav = new QPushButton(QStringLiteral("Save as WAV…"), this);
    btnSaveWav->setObjectName(QStringLiteral("btnSaveWav"));
    btnSaveWav->setEnabled(false);
    btnSaveWav->adjustSize();
    connect(btnSaveWav, &QPushButton::clicked, this, [this] { btnSaveWavClick(); });
    placeControls();
}

TSoundView::~TSoundView() {
    // Going away also stops the player and deletes the temporary sound file.
    release();
}

std::string TSoundView::tempFilePath() {
    return sessionTempFilePath(kTempFileName);
}

void TSoundView::showSound(const Catalogue& catalogue, const TreeNode* node) {
    // Releasing first closes and deletes the previous file before the extraction writes to the
    // same path again.
    release();
    catalogue_ = &catalogue;
    node_ = node;
    const std::string file = tempFilePath();
    ExtractEntryToFile(file, catalogue, node);
    // Its bytes could be read: they can be saved even when the player cannot open them.
    btnSaveWav->setEnabled(true);
    // The file name is kept also when opening fails, so the next release still removes the file.
    mpWav->player().open(file);
}

void TSoundView::btnSaveWavClick() {
    if (!catalogue_ || !node_)
        return;
    // The entry's name is converted from cp1252 to UTF-8 before it becomes a QString. ".wav" is
    // appended unless it is already there in any case: "boom.WAV" stays, "boom" becomes
    // "boom.wav".
    QString name = QString::fromStdString(utf8FromCp1252(node_->text));
    if (!name.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
        name += QStringLiteral(".wav");
    const QString file = askSaveFileName(this, QStringLiteral("Save as WAV"), name, QStringLiteral("WAV sounds (*.wav)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    try {
        // encodeName turns the chosen name into the local 8-bit file name that the extraction
        // takes as a std::string.
        ExtractEntryToFile(QFile::encodeName(file).toStdString(), *catalogue_, node_);
    } catch (const std::exception& e) {
        // Without an onError handler the failure is dropped silently.
        if (onError)
            onError(file + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    }
}

void TSoundView::release() {
    catalogue_ = nullptr;
    node_ = nullptr;
    btnSaveWav->setEnabled(false);
    MediaPlayer& player = mpWav->player();
    if (player.fileName().empty())
        return; // a failed extraction leaves no file (files appear only complete)
    // The name is taken before stop and close and cleared only after the file is removed, so
    // holdsSound stays true until the file is gone.
    const std::string file = player.fileName();
    player.stop();
    player.close();
    std::remove(file.c_str()); // a file already gone is fine
    player.clearFileName();
}

void TSoundView::resizeEvent(QResizeEvent* event) {
    // The controls are placed by hand, not by a layout, so every resize must place them again.
    QWidget::resizeEvent(event);
    placeControls();
}

void TSoundView::placeControls() {
    // Integer division as the layout always had: a sheet narrower than the player puts it partly
    // off the left edge.
    const int left = (width() - imgSon->width()) / 2;
    const int top = (height() - imgSon->height()) / 2;
    imgSon->move(left, top);
    // Example: a 400 x 300 sheet puts the loudspeaker at (152, 102), the player at x = (400 - 85)
    // / 2 = 157 and y = 102 + 96 + 6 = 204, and the button at y = 204 + 25 + 8 = 237.
    mpWav->move((width() - TMediaPlayerControl::kWidth) / 2, top + imgSon->height() + 6);
    btnSaveWav->move((width() - btnSaveWav->width()) / 2, mpWav->y() + TMediaPlayerControl::kHeight + 8);
}

} // namespace dodari
