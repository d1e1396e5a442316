#pragma once
// The script list's font: fixed pitch, 12 pixels high, metric-compatible with "Courier New",
// drawn in rows of 16 pixels. Widths are kept per Windows-1252 byte so that measuring a token
// needs no text shaping.
#include <QColor>
#include <QFont>
#include <array>
#include <string_view>

#include "script/asl_line.h"

namespace dodari {

class ListFont {
public:
    static constexpr int kPixelSize = 12;
    static constexpr int kRowHeight = 16;

    // Builds the font from the first installed family of "Courier New", "Liberation Mono",
    // "Nimbus Mono PS", "Cousine", else the system's fixed font. Needs a QGuiApplication.
    ListFont();
    explicit ListFont(const QFont& font, QColor textColour = Qt::black);

    // The process-wide list font, made on first use.
    static const ListFont& standard();

    // The font with the style bits of a style run applied.
    const QFont& font(std::uint8_t style = AslStyleNone) const { return fonts_[style & 7]; }
    int charWidth() const { return charWidth_; } // width of "M"
    int rowHeight() const { return kRowHeight; }
    int ascent() const { return ascent_; }
    int textWidth(std::string_view text) const;
    AslColour textColour() const { return textColour_; }

private:
    void measure();

    std::array<QFont, 8> fonts_;
    std::array<int, 256> widths_{};
    int charWidth_ = 0;
    int ascent_ = 0;
    AslColour textColour_ = 0;
};

} // namespace dodari
