// glimmerdraw-ico against the editor itself: Open then Save As in the editor and the converter
// on the same input give the same bytes, and the same words when the input cannot be opened.
#include <gtest/gtest.h>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "app/glimmerdraw.h"
#include "core/cli_fixtures.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

class CliIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The editor provisions its per-user data folder: keep it out of the real home.
        for (const char* name : {"XDG_DATA_HOME", "LOCALAPPDATA"}) {
            saved_env.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qputenv(name, home.filePath(name).toUtf8());
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_env) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    struct EditorRun {
        QByteArray saved;  // empty when nothing was written
        QStringList errors;
    };
    // A fresh editor opens `input` from the File menu's Open and saves it with Save As.
    EditorRun open_and_save_in_editor(const QString& input, const QString& output) {
        EditorRun run;
        Dialogs dialogs = Dialogs::standard();
        dialogs.open_file = [&](QWidget*, const QString&, const QString&, const QString&) { return input; };
        dialogs.save_file = [&](QWidget*, const QString&, const QString&, const QString&, const QString&) {
            return output;
        };
        dialogs.show_error = [&](QWidget*, const QString& title, const QString& text) {
            run.errors << title + ": " + text;
        };
        QMainWindow root;
        Glimmerdraw editor(&root, dialogs);
        editor.open_icon_dialog();
        if (!QTest::qWaitFor([&] { return !editor.is_opening(); }, 60000)) run.errors << "the open did not end";
        if (!run.errors.isEmpty()) return run;
        editor.save_as_icon();
        run.saved = read_all(output);
        return run;
    }

    QTemporaryDir home;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_env;
};

TEST_F(CliIdentityTest, TheConverterWritesByteForByteWhatTheEditorSaves) {
    const QImage logo = gradient_pattern(256, 256, 11);
    const QImage wide = gradient_pattern(300, 200, 12);
    const QImage small48 = gradient_pattern(48, 48, 13);
    const QImage tiny = gradient_pattern(16, 16, 14).convertToFormat(QImage::Format_RGB888);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"logo.png", encode_with_qt(logo, "PNG")},
        {"small.png", encode_with_qt(small48, "PNG")},
        {"photo.jpg", encode_with_qt(wide, "JPEG", 90)},
        {"tiny.bmp", encode_with_qt(tiny, "BMP")},
        {"multi.ico", make_ico({{encode_with_qt(logo, "PNG"), 0, 0, 32},
                                {bitmap_entry(small48, 32), 48, 48, 32},
                                {grey_ramp_entry(32), 32, 32, 8},
                                {bitmap_entry(gradient_pattern(16, 16, 15), 32), 16, 16, 32}})},
        {"no-256.ico", make_ico({{bitmap_entry(small48, 32), 48, 48, 32}, {grey_ramp_entry(16), 16, 16, 0}})},
        {"icon-named.png", make_ico({{bitmap_entry(gradient_pattern(64, 64, 16), 32), 64, 64, 32}})},
        {"odd-sides.ico", make_ico({{bitmap_entry(gradient_pattern(20, 10, 17), 32), 20, 10, 32},
                                    {bitmap_entry(gradient_pattern(24, 24, 18), 32), 24, 24, 32},
                                    {bitmap_entry(gradient_pattern(1, 1, 19), 32), 1, 1, 32}})},
        {"pointer.cur", make_ico({{bitmap_entry(gradient_pattern(32, 32, 20), 32), 32, 32, 32}}, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = home.filePath(c.name);
        ASSERT_TRUE(write_file(input, c.bytes));
        const EditorRun editor = open_and_save_in_editor(input, home.filePath("editor.ico"));
        ASSERT_TRUE(editor.errors.isEmpty()) << editor.errors.join('\n').toStdString();
        ASSERT_FALSE(editor.saved.isEmpty());

        const QString cli_output = home.filePath("cli.ico");
        const CliRun cli = cli_run({input, "-o", cli_output});
        ASSERT_EQ(cli.status, kCliOk) << cli.err.toStdString();
        const QByteArray converted = read_all(cli_output);
        EXPECT_EQ(converted.size(), editor.saved.size());
        EXPECT_TRUE(converted == editor.saved) << "the converter's file differs from the editor's Save";
    }
}

TEST_F(CliIdentityTest, AnInputThatCannotBeOpenedGivesTheEditorsOpenErrorText) {
    QByteArray truncated = encode_with_qt(gradient_pattern(64, 64, 1), "PNG");
    truncated.truncate(70);
    const std::pair<const char*, QByteArray> cases[] = {
        {"notes.txt", "plain text\n"},
        {"truncated.png", truncated},
        {"empty.ico", QByteArray()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString input = home.filePath(name);
        ASSERT_TRUE(write_file(input, bytes));
        const EditorRun editor = open_and_save_in_editor(input, home.filePath("editor.ico"));
        ASSERT_EQ(editor.errors.size(), 1);
        ASSERT_TRUE(editor.errors[0].startsWith("Open Error: ")) << editor.errors[0].toStdString();
        const QString description = editor.errors[0].mid(QStringLiteral("Open Error: ").size());

        const CliRun cli = cli_run({input, "-o", home.filePath("cli.ico")});
        EXPECT_EQ(cli.status, kCliFailure);
        EXPECT_EQ(cli.err, cli_message(input, description));
    }
}

}  // namespace
