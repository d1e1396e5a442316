#pragma once
// What long operations (catalogue load, archive writing, extraction) report their progress to.
// The viewer's splash implements it; the command-line tool writes to standard error; tests use a
// recorder.
#include <string>

namespace dodari {

class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void setCaption(const std::string& caption) = 0; // Windows-1252 text
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0; // also lets pending window messages run
    virtual void showIfHidden() = 0;
    virtual void processEvents() = 0;
};

} // namespace dodari
