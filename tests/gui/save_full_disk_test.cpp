// Saving onto a disk that is full: the editor reports it and the old file stays whole.
#include <QFile>

#include "editor_fixture.h"
#include "open_save/open_save.h"
#include "support/file_size_limit.h"

using namespace glimmer;
using namespace glimmer::testing;

using SaveOnAFullDisk = EditorTest;

TEST_F(SaveOnAFullDisk, ShowsSaveErrorWithTheSystemsWordsAndKeepsTheOldFile) {
    // The smallest icons are the ones a buffered writer used to lose: 32 and 16, 5.4 kB.
    script.integers = {32};
    editor->new_icon();
    click(at(3, 3));
    const QString target = home.filePath("icon.ico");
    const QByteArray old("the icon that was there");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const FrameMap before = editor->document.frames();
    script.save_paths = {target};
    {
        ScopedFileSizeLimit limit(1024);
        editor->save_as_icon();
    }
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].first, "Save Error");
    EXPECT_EQ(script.errors[0].second, QStringLiteral("Cannot write “%1”: File too large.").arg(target));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
    }
    EXPECT_TRUE(editor->document.file_path().isEmpty());
    for (const auto& [size, image] : before) EXPECT_EQ(frame(size), image) << size;

    // With room on the disk again the same save goes through.
    script.save_paths = {target};
    editor->save_as_icon();
    EXPECT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(editor->document.file_path(), target);
    const OpenResult reopened = open_frames(target);
    ASSERT_TRUE(reopened.ok()) << reopened.error.toStdString();
    EXPECT_EQ(reopened.frames.at(32), editor->document.frames().at(32));
}
