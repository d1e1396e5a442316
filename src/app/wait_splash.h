#pragma once
// The progress splash shown while archives are read, merged, written or extracted: the logo and,
// below it, a sky-blue strip naming the current step with a small picture that walks from left to
// right as the work advances. A busy cursor is shown for as long as the splash exists.
#include <QWidget>

#include "archive/progress.h"

class QLabel;

namespace dodari {

class TfntWait : public QWidget, public IProgress {
    Q_OBJECT
public:
    static constexpr int kWidth = 296;
    static constexpr int kHeight = 218;
    static constexpr int kLogoHeight = 181;
    static constexpr int kGoHeight = 34;
    static constexpr int kGoPictureWidth = 29;
    static constexpr int kGoPictureHeight = 30;
    // The last left edge of the walking picture: the strip's width minus the picture's.
    static constexpr int kTravel = kWidth - kGoPictureWidth;

    explicit TfntWait(QWidget* parent = nullptr);
    ~TfntWait() override;

    // IProgress. Captions arrive as Windows-1252 bytes.
    void setCaption(const std::string& caption) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void showIfHidden() override;
    void processEvents() override;

    int maximum() const { return maximum_; }
    QString caption() const;

    // Left edge of the walking picture for a position: position × travel / maximum in integer
    // arithmetic, kept inside the strip (a position past the maximum, a negative one or an unset
    // maximum cannot push it out).
    static int goLeft(int position, int maximum);

    QLabel* imgLogo() const { return imgLogo_; }
    QLabel* pnlGo() const { return pnlGo_; }
    QLabel* imgGo() const { return imgGo_; }

private:
    QLabel* imgLogo_;
    QLabel* pnlGo_;
    QLabel* imgGo_;
    int maximum_ = 0;
};

} // namespace dodari
