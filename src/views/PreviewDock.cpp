/*
 * The dock keeps one worker thread that waits for a queued request, reads that entry through an
 * EntryReader, classifies the bytes with MakePreviewContent and posts the result back to the GUI
 * thread with a queued call. ShowEntry and StopReading raise generation_ and set cancel_, so a
 * result that belongs to an earlier selection is dropped in Present. pending_, quit_, dropReader_
 * and working_ are shared under mutex_: wake_ rouses the worker, and idle_ lets StopReading wait
 * until it has finished. The widgets are a stack of message label, picture label and read-only
 * text editor, with a status label below.
 */
#include "PreviewDock.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "recover/EntryReader.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"

namespace tamsire::views {

namespace {

QString Text(uint32_t id) { return QString::fromStdU16String(LoadString(id)); }

QString Filled(uint32_t id, std::initializer_list<std::u16string_view> args) {
    return QString::fromStdU16String(FillText(LoadString(id), args));
}

std::u16string Number(uint64_t n) { return QString::number(n).toStdU16String(); }

}  // namespace

PreviewDock::PreviewDock(AppState& app, QWidget* parent) : QDockWidget(parent), app_(app) {
    setObjectName("previewDock");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    stack_ = new QStackedWidget(body);
    message_ = new QLabel(stack_);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    picture_ = new QLabel(stack_);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(1, 1);
    text_ = new QPlainTextEdit(stack_);
    text_->setReadOnly(true);
    stack_->addWidget(message_);
    stack_->addWidget(picture_);
    stack_->addWidget(text_);
    status_ = new QLabel(body);
    status_->setWordWrap(true);
    layout->addWidget(stack_, 1);
    layout->addWidget(status_);
    setWidget(body);
    Relabel();
    ShowMessage(Text(ids::kPreviewNothing));
    worker_ = std::thread([this] { WorkerLoop(); });
}

// Under the lock, quit_ is set and any waiting request is dropped, and cancel_ makes a read in
// progress give up early. join then waits until WorkerLoop has returned. A Present already queued
// does nothing, through the QPointer captured in WorkerLoop.
PreviewDock::~PreviewDock() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        pending_.reset();
        cancel_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void PreviewDock::Relabel() {
    setWindowTitle(Text(ids::kPreviewTitle));
    // Only a message shown with an empty status line is replaced by the "nothing" text, so the
    // reading message and every preview stay as they are.
    if (showing_ == Showing::Message && status_->text().isEmpty()) message_->setText(Text(ids::kPreviewNothing));
}

void PreviewDock::ShowMessage(const QString& text) {
    image_ = {};
    showing_ = Showing::Message;
    message_->setText(text);
    status_->clear();
    stack_->setCurrentWidget(message_);
}

void PreviewDock::ShowEntry(const EntryRecord* entry) {
    // The generation is raised first, so a result still on its way no longer matches and Present
    // drops it.
    const uint64_t generation = ++generation_;
    cancel_ = true;  // whatever is being read is of no use now
    // Nothing is queued while a process runs, because the worker may read only while no process
    // runs.
    if (!entry || entry->IsFolder() || !app_.scanner || app_.m_bBusy) {
        {
            std::lock_guard lock(mutex_);
            pending_.reset();
        }
        ShowMessage(Text(ids::kPreviewNothing));
        emit previewShown();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // A copy of the entry is queued, and it overwrites any request the worker has not taken
        // yet, so only the latest selection is read.
        pending_ = Request{generation, *entry};
    }
    wake_.notify_all();
    showing_ = Showing::Reading;
    image_ = {};
    message_->setText(Text(ids::kPreviewReading));
    status_->clear();
    stack_->setCurrentWidget(message_);
}

void PreviewDock::StopReading() {
    std::unique_lock lock(mutex_);
    // Raising the generation here drops the result of a read that is still running.
    ++generation_;
    pending_.reset();
    cancel_ = true;
    dropReader_ = true;
    // This returns only after the worker has cleared working_, which it does under this same mutex
    // after posting its result.
    idle_.wait(lock, [this] { return !working_; });
}

void PreviewDock::WorkerLoop() {
    std::unique_ptr<EntryReader> reader;
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate form ignores spurious wakeups, so the worker wakes only to quit, to take a
        // request or to drop its reader.
        wake_.wait(lock, [this] { return quit_ || pending_.has_value() || dropReader_; });
        // The reader is dropped before quit_ is checked, so it is also released when the loop
        // ends.
        if (dropReader_) {
            reader.reset();
            dropReader_ = false;
        }
        if (quit_) return;
        if (!pending_) continue;
        Request request = std::move(*pending_);
        pending_.reset();
        // cancel_ is cleared under the lock only after the request is taken, so a ShowEntry made
        // after this point sets it again and cancels this read.
        cancel_ = false;
        working_ = true;
        // The scanner is read while the lock is held. The lock is then released so that the GUI
        // thread can queue new requests during the read.
        VolumeScanner* scanner = app_.scanner.get();
        lock.unlock();

        auto result = std::make_shared<Result>();
        result->generation = request.generation;
        if (scanner) {
            // The reader is made on the first request and kept for the next ones until dropReader_
            // asks the worker to release it.
            if (!reader) reader = std::make_unique<EntryReader>(*scanner);
            result->data = ReadPreview(*reader, request.entry, cancel_);
            // Bytes are classified only when the read ended whole and without a failure.
            if (!result->data.cancelled && result->data.failure.empty())
                result->content = MakePreviewContent(result->data.bytes);
        }
        QPointer<PreviewDock> self(this);
        // A cancelled read posts nothing.
        if (!result->data.cancelled)
            QMetaObject::invokeMethod(
                this, [self, result] { if (self) self->Present(result); }, Qt::QueuedConnection);

        lock.lock();
        // working_ is cleared and idle_ is notified under the lock, which is what releases
        // StopReading.
        working_ = false;
        idle_.notify_all();
    }
}

void PreviewDock::Present(const std::shared_ptr<Result>& result) {
    // This runs on the GUI thread, where generation_ holds the latest selection.
    if (result->generation != generation_) return;  // the selection has moved on
    const PreviewData& data = result->data;
    if (!data.failure.empty()) {
        ShowMessage(Filled(ids::kPreviewFailed, {data.failure}));
        emit previewShown();
        return;
    }
    const PreviewContent& content = result->content;
    image_ = {};
    switch (content.kind) {
    case PreviewKind::Image:
        showing_ = Showing::Image;
        image_ = content.image;
        stack_->setCurrentWidget(picture_);
        FitImage();
        break;
    case PreviewKind::Text:
        showing_ = Showing::Text;
        // A proportional font is used for text and a fixed font for hex, so that the columns of
        // the dump line up.
        text_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        text_->setPlainText(content.text);
        stack_->setCurrentWidget(text_);
        break;
    case PreviewKind::Hex:
        showing_ = Showing::Hex;
        text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        text_->setPlainText(content.text);
        stack_->setCurrentWidget(text_);
        break;
    }
    QStringList status;
    // For example, 1048576 bytes read of a 5000000-byte file gives a "first bytes" line with both
    // numbers.
    if (data.size > data.bytes.size())
        status << Filled(ids::kPreviewFirstBytes, {Number(data.bytes.size()), Number(data.size)});
    if (!content.encoding.isEmpty()) status << content.encoding;
    if (data.missing > 0) {
        QString line = Filled(ids::kPreviewUnreadable, {Number(data.missing), Number(data.bytes.size())});
        QStringList ranges;
        for (const auto& [offset, length] : data.unreadable)
            ranges << QStringLiteral("0x%1-0x%2").arg(offset, 0, 16).arg(offset + length - 1, 0, 16);
        if (!ranges.isEmpty()) line += QStringLiteral(" (") + ranges.mid(0, 8).join(QStringLiteral(", ")) +
                                       (ranges.size() > 8 ? QStringLiteral(", …)") : QStringLiteral(")"));
        status << line;
    }
    status_->setText(status.join(QLatin1Char('\n')));
    emit previewShown();
}

void PreviewDock::FitImage() {
    if (image_.isNull()) return;
    const QSize room = picture_->size();
    // Scaled down to fit, never up: a small picture stays sharp.
    QImage shown = image_;
    // For example, a 2000×1000 image in a 400×400 label is scaled to 400×200, while a 300×100
    // image is shown at its own size.
    if (image_.width() > room.width() || image_.height() > room.height())
        shown = image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture_->setPixmap(QPixmap::fromImage(shown));
}

void PreviewDock::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // The label's size follows the dock, so the picture is fitted again on every resize.
    if (showing_ == Showing::Image) FitImage();
}

QString PreviewDock::StatusText() const { return status_->text(); }

QString PreviewDock::ShownText() const {
    // In the Message and Reading states, the message label's text is what is shown.
    return showing_ == Showing::Text || showing_ == Showing::Hex ? text_->toPlainText() : message_->text();
}

}  // namespace tamsire::views
