// Opening SVG in the editor: frames rendered and locked, Save asks for a name, refusals leave
// the document alone, and the window paints but takes no input while the renderer runs.
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include "editor_fixture.h"
#include "open_save/open_save.h"
#include "support/image_compare.h"
#include "svg/svg_render.h"

namespace glimmer::testing {
namespace {

const QByteArray kLogo =
    "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48' viewBox='0 0 48 48'>"
    "<circle cx='24' cy='24' r='20' fill='#1060c0'/><path d='M14 24h20' stroke='#ffffff' stroke-width='4'/></svg>";

class SvgOpen : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        settings_ = svg_renderer_settings();
    }
    void TearDown() override {
        svg_renderer_settings() = settings_;
        EditorTest::TearDown();
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = home.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // A renderer program of the test's own: a shell script.
    void use_renderer(const QByteArray& script, int time_limit_ms = 5000) {
        const QString path = write("renderer.sh", "#!/bin/sh\n" + script + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        svg_renderer_settings().program = path;
        svg_renderer_settings().time_limit_ms = time_limit_ms;
    }
    const QByteArray real_renderer = GLIMMER_BINARY_DIR "/glimmerdraw-svg-render";

private:
    SvgRendererSettings settings_;
};

TEST_F(SvgOpen, FramesAreRenderedAndLockedAndSaveAsksForAName) {
    const QString path = write("logo.ico", kLogo);  // the content decides, not the name
    script.open_paths.push_back(path);
    open_dialog_and_wait();
    ASSERT_TRUE(script.errors.empty()) << script.errors.front().second.toStdString();

    const std::set<int> all(ALL_SIZES.begin(), ALL_SIZES.end());
    EXPECT_EQ(editor->document.locked_frames(), all);
    for (int s : ALL_SIZES) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(editor->frame_manager->frame_lock_boxes.at(s)->isChecked());
        EXPECT_EQ(frame(s).size(), QSize(s, s));
    }
    EXPECT_EQ(editor->document.file_path(), path);
    const Result<SvgFrames, SvgProblem> direct = render_svg(kLogo, {16});
    ASSERT_TRUE(direct.ok()) << direct.problem().describe().toStdString();
    EXPECT_TRUE(SameRgba(frame(16), direct->at(16)));
    // The document keeps the vector: any other size is rendered from it, never enlarged.
    EXPECT_EQ(editor->document.vector_source(), kLogo);
    const Result<SvgFrames, SvgProblem> at_1024 = render_svg(editor->document.vector_source(), {1024});
    ASSERT_TRUE(at_1024.ok()) << at_1024.problem().describe().toStdString();
    EXPECT_EQ(at_1024->at(1024).size(), QSize(1024, 1024));
    EXPECT_TRUE(enlarged_sizes(editor->document.frames(), {1024}, true).empty());

    // Save never writes icon data over the SVG: it asks for a name, and keeps every frame.
    const QString saved = home.filePath("saved.ico");
    script.save_paths.push_back(saved);
    editor->save_icon();
    ASSERT_EQ(script.asked.back().kind, "save");
    const OpenResult reopened = open_frames(saved);
    ASSERT_TRUE(reopened.ok());
    for (int s : ALL_SIZES) EXPECT_TRUE(SameRgba(reopened.frames.at(s), frame(s))) << s;
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), kLogo);
    editor->document.new_document(64);
    EXPECT_TRUE(editor->document.vector_source().isEmpty());
}

TEST_F(SvgOpen, FailuresShowOpenErrorAndKeepTheDocument) {
    struct Case {
        const char* what;
        QByteArray svg;
        QByteArray renderer;  // empty: the real one
        int limit_ms;
        QString message;
    };
    const Case cases[] = {
        {"refused before rendering",
         "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg>&x;</svg>",
         {},
         5000,
         "The SVG picture is not opened: its DTD declares an external entity (“x”), which would read another file."},
        {"not well-formed",
         "<svg xmlns='http://www.w3.org/2000/svg'><rect",
         {},
         5000,
         "The SVG file is damaged or incomplete (line 1, column "},
        {"renderer too slow", kLogo, "exec sleep 30", 300,
         "The picture could not be rendered: the renderer stopped after 0.3 s."},
        {"renderer crashes", kLogo, "cat >/dev/null; kill -ABRT $$", 5000,
         "The picture could not be rendered: the renderer crashed"},
    };
    press(at(3, 4));
    release(at(3, 4));
    editor->document.set_locked(32, true);
    editor->wait_for_regeneration();  // the smaller frames made from the stroked master
    const FrameMap before = editor->document.frames();
    const QString path_before = editor->document.file_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.errors.clear();
        if (c.renderer.isEmpty())
            svg_renderer_settings().program.reset();
        else
            use_renderer(c.renderer, c.limit_ms);
        const QString path = write("bad.svg", c.svg);
        open_and_wait(path);
        ASSERT_EQ(script.errors.size(), 1u);
        EXPECT_EQ(script.errors[0].first, "Open Error");
        EXPECT_TRUE(script.errors[0].second.startsWith(glimmer::name_open_error(path, c.message)))
            << script.errors[0].second.toStdString();
        EXPECT_EQ(editor->document.locked_frames(), std::set<int>{32});
        EXPECT_EQ(editor->document.file_path(), path_before);
        for (int s : ALL_SIZES) EXPECT_TRUE(SameRgba(frame(s), before.at(s))) << s;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(SvgOpen, TheWindowPaintsButTakesNoInputWhileTheRendererRuns) {
    use_renderer("sleep 1; exec '" + real_renderer + "'");
    const QString path = write("logo.svg", kLogo);

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    view()->installEventFilter(&counter);
    canvas()->setFocus();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    bool checked = false;
    Qt::CursorShape shape = Qt::ArrowCursor;
    int paints_during = 0;
    QTimer::singleShot(200, [&] {
        checked = true;
        shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        // Input to the document: a stroke, a tool key.
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at(2, 2));
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at(2, 2));
        QTest::keyClick(focus, Qt::Key_E);
        // Painting goes on.
        const int before = counter.paints;
        view()->update();
        QTest::qWait(100);
        paints_during = counter.paints - before;
    });
    open_and_wait(path);

    ASSERT_TRUE(checked) << "the open ended before the window was tried";
    EXPECT_EQ(shape, Qt::BusyCursor);
    EXPECT_GT(paints_during, 0);
    EXPECT_TRUE(script.errors.empty());
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(editor->tools.current_tool(), "pencil");
    EXPECT_FALSE(editor->tools.is_drawing());
    EXPECT_TRUE(editor->document.undo_stack().empty());
    EXPECT_EQ(editor->document.file_path(), path);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // And input works again afterwards.
    QTest::keyClick(focus, Qt::Key_E);
    EXPECT_EQ(editor->tools.current_tool(), "eraser");
}

// The hand-written hostile files of the shared SVG corpus through the real editor: each opens
// or is refused as the manifest says, and the editor goes on with a sound document.
TEST_F(SvgOpen, HostileFilesOfTheCorpusNeitherCrashNorHangTheEditor) {
    QString dir;
    for (const QString& candidate :
         {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/svg-corpus"), QStringLiteral("/work/shared/svg-corpus")})
        if (QFile::exists(candidate + "/MANIFEST.tsv")) dir = candidate;
    if (dir.isEmpty()) GTEST_SKIP() << "the shared SVG corpus is not present";
    QFile manifest(dir + "/MANIFEST.tsv");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    int files = 0;
    while (!manifest.atEnd()) {
        const QStringList row = QString::fromUtf8(manifest.readLine()).split('\t');
        if (row.size() < 5 || !row[0].startsWith("hostile_")) continue;
        SCOPED_TRACE(row[0].toStdString());
        ++files;
        script.errors.clear();
        open_and_wait(dir + "/" + row[0]);
        const QString expected = row[4].trimmed();
        if (expected == "open") {
            EXPECT_TRUE(script.errors.empty());
        }
        if (expected == "refuse") {
            ASSERT_EQ(script.errors.size(), 1u);
            EXPECT_EQ(script.errors[0].first, "Open Error");
            EXPECT_FALSE(script.errors[0].second.isEmpty());
        }
        ASSERT_EQ(editor->document.frames().size(), ALL_SIZES.size());
        for (const auto& [size, image] : editor->document.frames()) EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(files, 19);
}

}  // namespace
}  // namespace glimmer::testing
