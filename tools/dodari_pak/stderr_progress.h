#pragma once
// Progress of long runs on standard error: nothing during the first second (short runs stay
// silent), then at most a few lines a second.
#include <chrono>
#include <string>

#include "archive/progress.h"

namespace dodari {

class StderrProgress : public IProgress {
public:
    void setCaption(const std::string& caption) override;
    void setMaximum(int maximum) override { maximum_ = maximum; }
    void setPosition(int position) override;
    void showIfHidden() override {}
    void processEvents() override {}

private:
    void maybePrint(bool force);
    std::string caption_;
    int maximum_ = 0;
    int position_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_ = start_;
};

} // namespace dodari
