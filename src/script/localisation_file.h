#pragma once
// The localisation file the hover preview reads the texts of "[key]" tokens from.
//
// Format: "LOCALISATION\Utext_<language>.ini", UTF-16 little-endian text behind a two-byte
// byte-order mark. The file is taken as the game's tools took it: the mark is skipped, only the
// low byte of every following 16-bit unit is kept (so Latin-1 letters survive, anything above
// U+00FF loses its high byte), and the result is split into lines at CR LF, LF or a lone CR.
// Bytes without the mark are read the same way from offset 0; an odd last byte is dropped.
//
// Look-up: the first line that begins with the upper-cased key (compared upper-cased); its text
// is every following line up to the first blank line or the first line beginning with "[". In
// that text "*" is a line break, and a display line that has grown past 59 characters is broken
// at its next blank, the blank dropped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

class Catalogue;

// A display line longer than this many characters is broken at its next blank.
constexpr std::size_t kLocalisedLineLimit = 59;

// The file's text lines from its bytes (see the format above).
std::vector<std::string> decodeLocalisationBytes(std::string_view bytes);

// The catalogue paths tried, in order: the configured language, then French, English, German.
std::vector<std::string> localisationCandidates(const std::string& language);

// The raw lines of a key's text joined with CR, "*" turned into CR, split into display lines.
std::vector<std::string> breakLocalisedText(std::string_view text);

// The process-wide localisation list: read from the catalogue on first use, kept for the rest of
// the run (a later change of the language does not reload it).
class LocalisationList {
public:
    // Reads the first existing candidate once; later calls do nothing. A missing file in all four
    // languages leaves the list empty (every key unfound). Raises the catalogue's read error when
    // the entry exists but cannot be read; the list then stays unread and the next call retries.
    void ensureLoaded(Catalogue& catalogue, const std::string& language);
    // Fills the list from lines directly (tests, benchmarks); marks it read.
    void setLines(std::vector<std::string> lines);
    void reset();

    bool loaded() const { return loaded_; }
    // The catalogue path the list was read from, empty when none was found.
    const std::string& sourcePath() const { return sourcePath_; }
    const std::vector<std::string>& lines() const { return lines_; }

    // The display lines of a key token such as "[goblin]", or nothing when no line begins with it.
    // A key found with no text gives an empty list.
    std::optional<std::vector<std::string>> lookUp(std::string_view key) const;

    static LocalisationList& instance();

private:
    std::vector<std::string> lines_;
    std::vector<std::string> upperLines_; // the same, upper-cased once for the look-ups
    std::string sourcePath_;
    bool loaded_ = false;
};

} // namespace dodari
