#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace glimmer {

// Watches the main window for files dragged onto it: accepts a drag that carries at least
// one local file and hands the first one to on_drop when it is dropped. Anything else
// (text, remote addresses) is refused, so the pointer shows that it cannot be dropped.
class FileDropFilter : public QObject {
public:
    std::function<void(const QString& path)> on_drop;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace glimmer
