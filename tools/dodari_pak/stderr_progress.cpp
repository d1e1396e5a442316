/*
 * Caption and position updates both call maybePrint, which writes a line to standard error only
 * after the first second and at most every 250 ms, with the caption converted from CP1252 and
 * escaped.
 */
#include "stderr_progress.h"

#include <cstdio>

#include "platform/cp1252.h"
#include "terminal_text.h"

namespace dodari {

void StderrProgress::setCaption(const std::string& caption)
{
    const bool changed = caption != caption_;
    caption_ = caption;
    if (changed)
        maybePrint(false);
}

void StderrProgress::setPosition(int position)
{
    position_ = position;
    maybePrint(false);
}

void StderrProgress::maybePrint(bool force)
{
    const auto now = std::chrono::steady_clock::now();
    if (!force && (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)))
        return;
    last_ = now;
    // Without a positive maximum, the count is left out.
    if (maximum_ > 0)
        std::fprintf(stderr, "%s (%d/%d)\n", printable(utf8FromCp1252(caption_)).c_str(), position_, maximum_);
    else
        std::fprintf(stderr, "%s\n", printable(utf8FromCp1252(caption_)).c_str());
}

} // namespace dodari
