#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class QFileDialog;
class QLabel;

namespace glimmer {

// The picture of the file under the pointer in Qt's own Open dialog: the largest image an icon
// holds, or the picture, fitted into a square of kSide, with its size below. Files are read on
// a thread of its own by Open's readers (nothing larger than kMaxBytes; SVG, which needs the
// renderer, is not shown), the newest file superseding the others, so that the dialog never
// waits for a big picture. No thread outlives it.
class PicturePreview : public QWidget {
public:
    static constexpr int kSide = 160;
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    PicturePreview();
    ~PicturePreview() override;

    // Shows `path`'s picture once it is read; an empty path or a folder shows nothing.
    void show_file(const QString& path);
    // Blocks until the newest file has been read and shown (tests).
    void wait();
    const QString& shown_path() const { return shown_path_; }

    QLabel* picture = nullptr;
    QLabel* caption = nullptr;  // "48 × 48", "5 images"; or why there is no picture

    // In Qt's own dialog (not the platform's, which has no place for it), the preview beside
    // the files, following the file under the pointer. False when the dialog is the platform's.
    static bool add_to(QFileDialog& dialog);

private:
    struct Read {
        QString path;
        QImage picture;  // fitted into kSide
        QString caption;
    };
    void run();
    void show_read(const Read& read);

    QString shown_path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<QString> pending_;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts once everything above is in place
};

}  // namespace glimmer
