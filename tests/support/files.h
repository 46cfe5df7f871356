#pragma once

// Whole files for tests: what a file holds (empty when it cannot be read) and writing one.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace glimmer::fixtures {

inline QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write_file(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

}  // namespace glimmer::fixtures
