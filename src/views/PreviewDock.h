#pragma once
// The preview dock: the first few MiB of the selected file, read through
// the readers recovery uses and shown as a picture, text or hex. Reading
// runs on one worker thread so a slow source never holds up the window; a
// new selection cancels the read in progress. The source is only read.
//
// The core's reader keeps one process-wide handle that is not made for two
// threads: the worker reads only while no process runs, and the window
// calls StopReading before any process starts (it returns once the worker
// is idle, at most one read of 1 MiB later).

#include <QDockWidget>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "PreviewContent.h"
#include "recover/PreviewRead.h"
#include "scan/AppState.h"
#include "scan/EntryRecord.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace tamsire::views {

class PreviewDock : public QDockWidget {
    Q_OBJECT
public:
    PreviewDock(AppState& app, QWidget* parent = nullptr);
    ~PreviewDock() override;

    // Shows the file (a copy is kept: the list may change meanwhile);
    // nullptr, or a folder, empties the preview.
    void ShowEntry(const EntryRecord* entry);
    // Cancels any read and waits until the worker is idle; the reader it
    // kept is dropped (the scanner may be replaced next).
    void StopReading();
    void Relabel();

    // What is shown, for tests and the window's own checks.
    enum class Showing { Message, Reading, Image, Text, Hex };
    Showing Current() const { return showing_; }
    QString StatusText() const;
    QString ShownText() const;
    QImage ShownImage() const { return image_; }

signals:
    // A preview (or a message about it) has been put on screen.
    void previewShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Request {
        uint64_t generation;
        EntryRecord entry;
    };
    struct Result {
        uint64_t generation;
        PreviewData data;
        PreviewContent content;
    };
    void WorkerLoop();
    void Present(const std::shared_ptr<Result>& result);
    void ShowMessage(const QString& text);
    void FitImage();

    AppState& app_;
    QStackedWidget* stack_;
    QLabel* message_;
    QLabel* picture_;
    QPlainTextEdit* text_;
    QLabel* status_;
    QImage image_;
    Showing showing_ = Showing::Message;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Request> pending_;
    bool working_ = false;
    bool quit_ = false;
    bool dropReader_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<uint64_t> generation_{0};
    std::thread worker_;
};

}  // namespace tamsire::views
