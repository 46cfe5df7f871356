#pragma once

// Why an ICO/CUR file was not read, listed or written, as a kind and the facts its sentence
// needs. describe() is the one place that words them.

#include <QString>

#include "codecs/sniff.h"

namespace glimmer {

struct IcoProblem {
    enum class Kind {
        NotIcon,             // the data is no ICO/CUR container: `format` is what it is
        DirectoryTruncated,  // the directory lists `number` images but the file ends inside it
        NoImages,            // the directory lists none
        EntryUnreadable,     // `detail`: the sentence of the (first) entry that cannot be read
        ReadFailed,          // `detail`: the device's own words
        NothingToWrite,      // no entry to write
        TooManyToWrite,      // `number` entries, more than a directory holds
        EntryEmpty,          // entry `number` (from 1) to write has no bytes
        TooLargeToWrite,     // the file would take more than MAX_ICON_FILE_BYTES
        NoImageReadable,     // fixing: not one image of the file can be read
    };
    Kind kind = Kind::NotIcon;
    ImageFormat format = ImageFormat::Unknown;
    qint64 number = 0;
    QString detail;

    static IcoProblem of(Kind kind) { return {kind, ImageFormat::Unknown, 0, {}}; }
    static IcoProblem counting(Kind kind, qint64 number) { return {kind, ImageFormat::Unknown, number, {}}; }
    static IcoProblem said(Kind kind, QString detail) { return {kind, ImageFormat::Unknown, 0, std::move(detail)}; }
    static IcoProblem not_icon(ImageFormat format) { return {Kind::NotIcon, format, 0, {}}; }

    QString describe() const;
};

}  // namespace glimmer
