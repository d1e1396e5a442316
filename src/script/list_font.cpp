/*
 * Builds the list font's eight style variants from one base font and measures it once, so that
 * later width queries are only table look-ups. The default constructor picks a fixed-pitch family
 * and the palette's text colour, then hands both to the explicit constructor. That constructor
 * fills fonts_ and calls measure(), which fills widths_. textWidth then sums the per-byte widths.
 */
#include "script/list_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include "platform/cp1252.h"

namespace dodari {

namespace {

// The first listed family counts only if it is installed and QFontInfo reports the matched font as
// fixed pitch; otherwise the system fixed font is used at the same pixel size.
QFont pickFixedFont()
{
    const QStringList families = {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                  QStringLiteral("Nimbus Mono PS"), QStringLiteral("Cousine")};
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (!installed.contains(family, Qt::CaseInsensitive))
            continue;
        QFont f(family);
        f.setPixelSize(ListFont::kPixelSize);
        f.setStyleHint(QFont::TypeWriter);
        if (QFontInfo(f).fixedPitch())
            return f;
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(ListFont::kPixelSize);
    return f;
}

QColor windowTextColour()
{
    // Reading the application palette needs a QGuiApplication, so any other case falls back to
    // black.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::WindowText);
    return Qt::black;
}

} // namespace

ListFont::ListFont() : ListFont(pickFixedFont(), windowTextColour()) {}

ListFont::ListFont(const QFont& font, QColor textColour)
{
    // Each index 0..7 is one combination of the three style bits, which is why font() masks its
    // argument with 7.
    for (int style = 0; style < 8; ++style) {
        QFont f = font;
        f.setBold(style & AslStyleBold);
        f.setItalic(style & AslStyleItalic);
        f.setUnderline(style & AslStyleUnderline);
        fonts_[style] = f;
    }
    textColour_ = aslRgb(textColour.red(), textColour.green(), textColour.blue());
    measure();
}

const ListFont& ListFont::standard()
{
    static const ListFont instance;
    return instance;
}

void ListFont::measure()
{
    // All widths come from the plain style, so bold and italic runs are placed using the regular
    // advances.
    const QFontMetrics metrics(fonts_[0]);
    charWidth_ = metrics.horizontalAdvance(QLatin1Char('M'));
    ascent_ = metrics.ascent();
    for (int b = 0; b < 256; ++b) {
        // Each byte is decoded as Windows-1252 and measured as the character it shows; a byte that
        // decodes to nothing is measured as '?', and bytes below 0x20 take the width of "M".
        const QString one = QString::fromStdString(utf8FromCp1252(std::string(1, static_cast<char>(b))));
        const QChar ch = one.isEmpty() ? QChar(u'?') : one.front();
        widths_[b] = b < 0x20 ? charWidth_ : metrics.horizontalAdvance(ch);
    }
}

int ListFont::textWidth(std::string_view text) const
{
    int w = 0;
    // The cast to unsigned char makes bytes above 0x7F index entries 128..255 instead of going
    // negative.
    for (const char ch : text)
        w += widths_[static_cast<unsigned char>(ch)];
    return w;
}

} // namespace dodari
