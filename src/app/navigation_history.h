#pragma once
// The back/forward history of the window: one record per remembered step, newest first, and the
// navigation panel with its two image buttons (each with an enabled and a disabled face).
#include <QLabel>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <optional>

namespace dodari {

struct TreeNode;

// One remembered step.
struct TPredInfo {
    std::uint8_t kind = 2;    // 1 = a place in the script view, 2 = any other view
    TreeNode* node = nullptr; // the selected catalogue node
    std::int32_t itemIndex = 0; // kind 1: the selected script line
    std::int32_t topIndex = 0;  // kind 1: the first visible script line
    QWidget* sheet = nullptr;   // the page that was active
};

// The two lists. Index 0 is the newest record.
class NavigationHistory {
public:
    void pushBack(const TPredInfo& info) { back_.push_front(info); }
    void pushForward(const TPredInfo& info) { forward_.push_front(info); }
    void clearForward() { forward_.clear(); }
    void clearAll() {
        back_.clear();
        forward_.clear();
    }
    std::optional<TPredInfo> takeBack() { return take(back_); }
    std::optional<TPredInfo> takeForward() { return take(forward_); }

    const std::deque<TPredInfo>& back() const { return back_; }
    const std::deque<TPredInfo>& forward() const { return forward_; }

private:
    static std::optional<TPredInfo> take(std::deque<TPredInfo>& list) {
        if (list.empty())
            return std::nullopt;
        TPredInfo first = list.front();
        list.pop_front();
        return first;
    }

    std::deque<TPredInfo> back_;
    std::deque<TPredInfo> forward_;
};

// Switches the recording of navigation steps off for a scope, restoring it however the scope ends.
class RecordingOff {
public:
    explicit RecordingOff(bool& flag) : flag_(flag), previous_(flag) { flag_ = false; }
    ~RecordingOff() { flag_ = previous_; }
    RecordingOff(const RecordingOff&) = delete;
    RecordingOff& operator=(const RecordingOff&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// A picture that acts as a button.
class ImageButton : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// `pnlNavigate`: back and forward, each shown by its enabled face (which leads somewhere and tells
// where in its hint) or by its disabled face.
class TNavigatePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFaceSize = 24;

    explicit TNavigatePanel(QWidget* parent = nullptr);

    // Shows the enabled or the disabled face of a button; the enabled face gets the hint.
    void setBackEnabled(bool enabled, const QString& hint = {});
    void setForwardEnabled(bool enabled, const QString& hint = {});

    ImageButton* imgPred_On;
    ImageButton* imgPred_Off;
    ImageButton* imgNext_On;
    ImageButton* imgNext_Off;
};

} // namespace dodari
