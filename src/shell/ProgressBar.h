#pragma once
// The first status-bar pane: the idle text, or while a process runs its
// caption ("120 Entries Found") with a progress bar to its right.
//
// Processes step the bar once per entry; the widgets are only brought up to
// date by Sync(), which the frame calls when it pumps events, so a large
// scan does not pay for a repaint per entry.

#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace tamsire {

class CProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit CProgressBar(QWidget* parent = nullptr);

    void Begin(uint32_t maximum, const QString& caption);
    void SetText(const QString& caption);
    // One step; past the maximum the bar starts again from 0.
    void StepIt();
    // Hides the bar and shows the idle text again.
    void End();
    bool Active() const { return active_; }
    void Sync();

    QString Caption() const { return caption_; }
    uint32_t Position() const { return position_; }
    uint32_t Maximum() const { return maximum_; }
    // What the pane shows now (caption or idle text).
    QString ShownText() const;

private:
    QLabel* label_;
    QProgressBar* bar_;
    bool active_ = false;
    bool dirty_ = false;
    QString caption_;
    uint32_t maximum_ = 100;
    uint32_t position_ = 0;
};

}  // namespace tamsire
