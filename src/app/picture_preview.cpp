/*
 * Shows the picture in the file selected in a file dialog, with its dimensions, decoding on a
 * worker thread so that the dialog stays responsive. show_file() leaves a path in pending_, run()
 * takes it, and the result returns to the GUI thread as a queued call of show_read(), which fills
 * the labels. mutex_ guards pending_, running_ and stop_; wake_ rouses the worker, and idle_ tells
 * wait() that it has nothing left to do.
 */
#include "app/picture_preview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "codecs/sniff.h"
#include "fileio/file_io.h"
#include "open_save/open_save.h"

namespace glimmer {

namespace {

// Small icons are enlarged by whole pixels, larger pictures made smaller smoothly.
QImage fitted(const QImage& image, int side) {
    if (image.width() <= side && image.height() <= side) {
        // Integer division keeps the enlargement whole: with a side of 100, a 32 by 16 image gets
        // factor 3 and becomes 96 by 48. The longer side is the divisor, so the image must not be
        // empty.
        const int factor = std::max(1, side / std::max(image.width(), image.height()));
        return image.scaled(image.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

// The thread starts before the labels exist, which works because run() touches no widget. The
// members it does use must be declared ahead of thread_.
PicturePreview::PicturePreview() : thread_([this] { run(); }) {
    setObjectName(QStringLiteral("picture_preview"));
    auto* layout = new QVBoxLayout(this);
    picture = new QLabel;
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(kSide, kSide);
    caption = new QLabel;
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    caption->setWordWrap(true);
    caption->setTextFormat(Qt::PlainText);
    layout->addStretch(1);
    layout->addWidget(picture);
    layout->addWidget(caption);
    layout->addStretch(1);
}

PicturePreview::~PicturePreview() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        pending_.reset();
    }
    // The lock is released before join(), since the worker needs it to see stop_. A decode under
    // way is finished first.
    wake_.notify_all();
    thread_.join();
}

void PicturePreview::show_file(const QString& path) {
    {
        std::lock_guard lock(mutex_);
        // A path not yet taken is replaced, so quick moves through a list skip to the latest. An
        // empty path clears the preview.
        pending_ = path;
    }
    wake_.notify_all();
}

void PicturePreview::wait() {
    std::unique_lock lock(mutex_);
    // The worker posts its result before it clears running_, so by now the last result is queued
    // and can be delivered below.
    idle_.wait(lock, [this] { return !pending_ && !running_; });
    lock.unlock();
    QCoreApplication::sendPostedEvents(this);
}

void PicturePreview::run() {
    for (;;) {
        QString path;
        {
            std::unique_lock lock(mutex_);
            running_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return stop_ || pending_; });
            if (stop_) return;
            path = std::move(*pending_);
            pending_.reset();
            running_ = true;
        }
        Read read{path, {}, {}};
        QByteArray bytes;
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            if (QFileInfo(path).size() > kMaxBytes)
                read.caption = QStringLiteral("Too large for a preview");
            else if (FileResult<QByteArray> input = read_input_file(path, kMaxBytes); !input)
                read.caption = QStringLiteral("No preview");
            else if (bytes = std::move(input).value(); sniff_format(bytes) == ImageFormat::Svg)
                read.caption = QStringLiteral("SVG: no preview");
            else {
                const DecodedImages decoded = decode_image_data(bytes, IconEntries::ForFrames);
                const QImage* largest = nullptr;
                // Of equal areas the first stays. The product is 64-bit, as 65536 by 65536 would
                // overflow an int.
                for (const QImage& image : decoded.images)
                    if (!largest ||
                        qint64(image.width()) * image.height() > qint64(largest->width()) * largest->height())
                        largest = &image;
                if (!largest) {
                    read.caption = QStringLiteral("No preview");
                } else {
                    read.picture = fitted(*largest, kSide);
                    read.caption = QStringLiteral("%1 \u00d7 %2").arg(largest->width()).arg(largest->height());
                    if (decoded.images.size() > 1)
                        read.caption += QStringLiteral("\n%1 images").arg(decoded.images.size());
                }
            }
        }
        // Shown on the GUI thread, unless a newer file is waiting already. (Qt drops what is
        // posted to an object that has gone; the destructor ends this thread first anyway.)
        {
            std::lock_guard lock(mutex_);
            if (pending_ || stop_) continue;
            QMetaObject::invokeMethod(
                this, [this, read] { show_read(read); }, Qt::QueuedConnection);
        }
    }
}

void PicturePreview::show_read(const Read& read) {
    shown_path_ = read.path;
    // The worker hands over a QImage, and the pixmap is made here, because QPixmap belongs to the
    // GUI thread.
    picture->setPixmap(read.picture.isNull() ? QPixmap() : QPixmap::fromImage(read.picture));
    caption->setText(read.caption);
}

bool PicturePreview::add_to(QFileDialog& dialog) {
    // Qt makes the widgets of its own dialog at once, and none when the platform's is used.
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!splitter) return false;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* preview = new PicturePreview;
    // The splitter takes ownership, so the preview and its thread end with the dialog.
    splitter->addWidget(preview);
    splitter->setCollapsible(splitter->indexOf(preview), false);
    dialog.resize(dialog.width() + preview->minimumSizeHint().width(), dialog.height());
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { preview->show_file(path); });
    return true;
}

}  // namespace glimmer
