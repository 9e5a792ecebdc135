// The export dialog offscreen over six of nsis-common's icons, two of them selected: what it shows, the
// controls of library mode, the refusals, the history and its settings, and the files a run writes, read
// back by icotool, ImageMagick's identify, netpbm's pnmfile and wrestool.

#include "librarian/dialogs/fExport.h"

#include "IconBlocks.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include "librarian/views/uIconView2.h"

#include "core/config/uConf.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"
#include "core/ui/FormatDialogs.h"
#include "core/ui/fPlugInOpt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace zelicon::librarian {
namespace {

using test::ScratchFolder;
namespace fs = std::filesystem;

const std::string kIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body; in a
// helper it would leave just the helper. The do/while makes it a single statement.
#define ZELICON_REQUIRE_NSIS_ICONS()                                                                   \
    do {                                                                                               \
        if (!fs::is_directory(kIcons))                                                                 \
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";         \
    } while (0)

std::vector<std::string> filesIn(const std::string &folder)
{
    // Directory iteration has no fixed order, so the names are sorted and callers can compare with
    // a sorted list. A missing folder gives an empty list, the same as an empty folder. Names of
    // subfolders are included.
    std::vector<std::string> files;
    if (fs::is_directory(folder)) {
        for (const auto &entry : fs::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The files of `folder` but the settings files.
std::vector<std::string> writtenIn(const std::string &folder)
{
    // The fixture keeps its settings files in the same scratch folder as the exports, so they are
    // left out when a test checks that nothing was written.
    std::vector<std::string> files = filesIn(folder);
    std::erase_if(files, [](const std::string &name) { return name.ends_with(".ini"); });
    return files;
}

// Shared ground of the export tests: up to six icons loaded from disk, a private settings file and
// a hook that records messages. A test may change selected, then opens a dialog with open, drives
// it with chooseFormat and run, and looks at lastMessage and the files written. dir comes first
// because config takes its path from it.
struct ExportDialogTest : ::testing::Test {
    ScratchFolder dir;
    TConfig config{dir.file("zeliconpro.ini")};
    TIconIO io;
    TQVIconList icons;
    std::vector<std::string> sources;  // the file of each icon
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed{hook};
    std::set<int> selected{1, 4};

    void SetUp() override
    {
        io.Init(dir.file("options.ini"));
        // Returns without skipping, so that tests which make their own icons still run on a
        // machine without the icon folder. The tests that use the loaded icons skip themselves,
        // which also keeps stem from indexing an empty sources.
        if (!fs::is_directory(kIcons))
            return;
        std::vector<std::string> files;
        for (const auto &entry : fs::directory_iterator(kIcons)) {
            if (entry.path().extension() == ".ico")
                files.push_back(entry.path().string());
        }
        // Sorting before the cut fixes which six files are used; directory order alone could give
        // a different six elsewhere.
        std::sort(files.begin(), files.end());
        // The minimum matters because resize would otherwise pad a short list with empty file
        // names.
        files.resize(std::min<std::size_t>(files.size(), 6));
        for (const std::string &file : files) {
            int count = 0;
            ASSERT_TRUE(io.ImportFile(icons, file, count)) << io.LastError;
            // sources runs parallel to icons: entry i is the file of icon i, given that each .ico
            // file adds one icon. stem and the file comparisons rely on this.
            sources.push_back(file);
        }
    }

    std::vector<ViewPosition> view() const
    {
        // Position i shows icon i here, so the view's order is the list's order. The ShowExport
        // test covers a view whose order differs.
        std::vector<ViewPosition> entries;
        for (int i = 0; i < icons.Count(); ++i)
            entries.push_back({i, selected.count(i) > 0});
        return entries;
    }

    std::unique_ptr<TfrmExport> open(const QString &baseName = "base")
    {
        // The selection is copied into the dialog's entries at this moment, so selected has to be
        // set before open is called. The form is shown because run waits for it to become hidden.
        auto form = std::make_unique<TfrmExport>(icons, view(), baseName, config, io);
        form->show();
        return form;
    }

    // Clicks the format entry of `ext`, as the user would.
    static void chooseFormat(TfrmExport &form, const std::string &ext)
    {
        // The match is case-sensitive and includes the parentheses, so ext must be given in
        // capitals, as in "JPG" for "JPEG (*.JPG)". click is used rather than setChecked so that
        // the button's clicked signal is sent as well.
        for (QAbstractButton *button : form.m_formatButtons->buttons()) {
            if (button->text().endsWith(QString("(*.%1)").arg(QString::fromStdString(ext)))) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no format " << ext;
    }

    // Types the target and presses OK; waits for the run and the dialog to close.
    static void run(TfrmExport &form, const std::string &target)
    {
        form.editTargetFolder->setText(QString::fromStdString(target));
        // The click can return while the export is still going on, so the end of a run is seen by
        // the dialog closing. Refused runs close it too. A timeout ends this helper, but the
        // calling test goes on.
        form.btnOK->click();
        ASSERT_TRUE(test::waitUntil([&] { return !form.isVisible(); }, 120000)) << "the dialog stays open";
    }

    // Calling back on an empty vector is undefined, so no message is reported as an empty string.
    QString lastMessage() const { return hook.messages.empty() ? QString() : hook.messages.back().text; }

    std::string stem(int index) const { return fs::path(sources[std::size_t(index)]).stem().string(); }
};

TEST_F(ExportDialogTest, OpensWithFormatsRangesAndCaptions)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    // The spaces around the base name are there to be trimmed: the window title below shows plain
    // "base".
    auto form = open("  base ");
    const QList<QAbstractButton *> formats = form->m_formatButtons->buttons();
    ASSERT_EQ(formats.size(), 17);
    const char *leading[] = {"Icon (*.ICO)", "Icon Library (*.ICL)", "Windows Bitmap (*.BMP)", "JPEG (*.JPG)"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->m_formatButtons->button(i)->text(), leading[i]);
    // The button's id is its place in the format list. The same number, 8 for PNG, is what the
    // settings store as FormatID in the history test.
    EXPECT_EQ(form->m_formatButtons->button(8)->text(), "Portable Network Graphics (*.PNG)");
    EXPECT_EQ(form->FormatIndex(), 0);
    EXPECT_EQ(form->windowTitle(), "Icon export - base");
    EXPECT_EQ(form->rgroupFormats->title(), "Target Formats [ICO]");
    EXPECT_EQ(form->groupbTarget->title(), "Target folder");
    // The three counts fit together: six icons in all, of which 1 and 4 are selected, leaving
    // four.
    EXPECT_EQ(form->rbtnAll->text(), "All (6)");
    EXPECT_EQ(form->rbtnSelect->text(), "Selected (2)");
    EXPECT_EQ(form->rbtnUnselect->text(), "Unselect (4)");
    EXPECT_TRUE(form->rbtnOrigin->isChecked());
    // The custom size has a starting value, but its field stays off until the Custom button is
    // chosen, as the end of this test shows.
    EXPECT_EQ(form->editWidth->value(), 32);
    EXPECT_FALSE(form->editWidth->isEnabled());
    EXPECT_FALSE(form->atFmtSetting->isEnabled()) << "ICO has no options";
    EXPECT_EQ(form->editTargetFolder->text(), QDir::currentPath()) << "no history: the working folder";
    chooseFormat(*form, "JPG");
    EXPECT_TRUE(form->btnFmtSetting->isEnabled());
    form->rbtnCustom->click();
    EXPECT_TRUE(form->editWidth->isEnabled());
    EXPECT_TRUE(form->lbCustom->isEnabled());
}

TEST_F(ExportDialogTest, RangeButtonsForNoneSomeAndAllSelected)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    struct Case {
        const char *fault;
        std::set<int> selected;
        bool select, unselect;
        bool allChecked;
    };
    // A range that would hold no icons is disabled: Selected when nothing is selected, Unselect
    // when everything is. The dialog starts on Selected as soon as there is a selection, and on
    // All otherwise.
    const Case cases[] = {
        {"none selected", {}, false, false, true},
        {"some selected", {1, 4}, true, true, false},
        {"all selected", {0, 1, 2, 3, 4, 5}, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        selected = c.selected;
        auto form = open();
        EXPECT_TRUE(form->rbtnAll->isEnabled());
        EXPECT_EQ(form->rbtnSelect->isEnabled(), c.select);
        EXPECT_EQ(form->rbtnUnselect->isEnabled(), c.unselect);
        EXPECT_EQ(form->rbtnAll->isChecked(), c.allChecked);
        EXPECT_EQ(form->rbtnSelect->isChecked(), !c.allChecked);
    }
}

TEST_F(ExportDialogTest, TargetStartsAtTheStoredFolderOrTheNewestEntry)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    config.SetInt("IconExport", "HistPathCount", 2);
    // The stored path has spaces around it, which must be gone from the target field. Entry 0 is
    // the newest and is used while no HistPath is stored.
    config.SetString("IconExport", "HistPath0", " /out/new ");
    config.SetString("IconExport", "HistPath1", "/out/old");
    {
        auto form = open();
        EXPECT_EQ(form->editTargetFolder->text(), "/out/new");
        EXPECT_EQ(form->listbHist->count(), 2);
        EXPECT_EQ(form->listbHist->currentRow(), 0);
        form->listbHist->setCurrentRow(1);
        // setCurrentRow does not emit itemClicked, so the signal is sent by hand to stand for the
        // user's click.
        emit form->listbHist->itemClicked(form->listbHist->item(1));
        EXPECT_EQ(form->editTargetFolder->text(), "/out/old");
    }
    // HistPath takes precedence over the newest history entry, so the next dialog starts at
    // /out/last although entry 0 is /out/new.
    config.SetString("IconExport", "HistPath", "/out/last");
    auto form = open();
    EXPECT_EQ(form->editTargetFolder->text(), "/out/last");
}

TEST_F(ExportDialogTest, LibraryModeDisablesSizesAndRemembersEachModesTarget)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    auto form = open();
    // The folder picked through Browse replaces this text. It is the picked folder that returns
    // when the dialog leaves library mode below.
    form->editTargetFolder->setText("/typed/not/kept");
    const QString folder = QString::fromStdString(dir.file("chosen"));
    hook.folderAnswers = {folder};
    form->sbtnBrowseFolder->click();
    EXPECT_EQ(form->editTargetFolder->text(), folder);

    chooseFormat(*form, "ICL");
    EXPECT_TRUE(form->LibraryMode());
    EXPECT_EQ(form->groupbTarget->title(), "Input ICL file name");
    EXPECT_EQ(form->rgroupFormats->title(), "Target Formats [ICL]");
    EXPECT_EQ(form->editTargetFolder->text(), "") << "no library file chosen yet";
    // Library mode turns off the folder history and the size controls. They come back with a
    // folder format, checked below on the 48 button.
    for (QWidget *control : std::initializer_list<QWidget *>{form->listbHist, form->rbtnOrigin, form->rbtn16, form->rbtn24,
                                                            form->rbtn32, form->rbtn48, form->rbtn64, form->rbtn80,
                                                            form->rbtn96, form->rbtn128, form->rbtnCustom, form->editWidth,
                                                            form->editHeight, form->lbCustom})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    const QString library = QString::fromStdString(dir.file("out/all.icl"));
    hook.fileAnswers = {FileAnswer{{library}, 0}};
    form->sbtnBrowseFolder->click();
    ASSERT_EQ(hook.fileRequests.size(), 1u);
    EXPECT_EQ(hook.fileRequests[0].kind, FileDialogKind::Save);
    EXPECT_EQ(hook.fileRequests[0].defaultSuffix, "icl");
    // The bracketed pattern matches the suffix in any mix of cases, such as .icl, .ICL or .Icl,
    // which a plain pattern would miss where file names are case-sensitive.
    EXPECT_EQ(hook.fileRequests[0].filter, "Icon Library (*.ICL) (*.[iI][cC][lL])");
    EXPECT_EQ(form->editTargetFolder->text(), library);

    chooseFormat(*form, "PNG");
    EXPECT_EQ(form->editTargetFolder->text(), folder);
    EXPECT_EQ(form->groupbTarget->title(), "Target folder");
    EXPECT_TRUE(form->rbtn48->isEnabled());
    // Each mode keeps its own target: going from ICL to PNG and back brings up first the folder,
    // then the library file again.
    chooseFormat(*form, "ICL");
    EXPECT_EQ(form->editTargetFolder->text(), library);
}

TEST_F(ExportDialogTest, EmptyTargetIsRefusedAndNothingIsWritten)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    struct Case {
        const char *fault;
        const char *format;  // null: no format chosen
        const char *text;
    };
    const Case cases[] = {
        {"folder mode", "ICO", "You must input a target folder"},
        {"library mode", "ICL", "You must input target file name"},
        {"no format", nullptr, "You must select a target format"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        hook.messages.clear();
        auto form = open();
        if (c.format) {
            chooseFormat(*form, c.format);
        } else {
            // An exclusive button group does not let its checked button be unchecked, so
            // exclusiveness has to be turned off before the format can be cleared.
            form->m_formatButtons->setExclusive(false);
            form->m_formatButtons->checkedButton()->setChecked(false);
        }
        // Three spaces count as an empty target. The case without a format gets a usable target
        // instead, so the missing format alone can cause its refusal.
        run(*form, c.format ? "   " : dir.file("out"));
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(lastMessage(), c.text);
        EXPECT_EQ(hook.messages[0].kind, MessageKind::Error);
        // A refusal still closes the dialog as accepted; the error message and the absence of new
        // files are what tell it from a finished export.
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(writtenIn(dir.path()), std::vector<std::string>{});
    }
}

TEST_F(ExportDialogTest, HistoryKeepsOneEntryPerFolderAndDropsTheOldestAtTheTenth)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    selected = {2};
    // Each call opens a new dialog, so the history has to pass through config from one run to the
    // next. The list is returned before the form is destroyed.
    const auto exportTo = [&](const std::string &folder) {
        auto form = open();
        run(*form, folder);
        EXPECT_EQ(lastMessage(), "Export 1 icons succeeded");
        return form->History();
    };
    exportTo(dir.file("a"));
    EXPECT_EQ(exportTo(dir.file("a")), QStringList{QString::fromStdString(dir.file("a"))});
    QStringList history;
    // Folders a to i fill the nine places. The tenth folder, j, goes to the front and pushes out
    // a, the oldest, which leaves j first and b last.
    for (char name = 'b'; name <= 'j'; ++name)
        history = exportTo(dir.file(std::string(1, name)));
    ASSERT_EQ(history.size(), 9);
    EXPECT_EQ(history.constFirst(), QString::fromStdString(dir.file("j")));
    EXPECT_EQ(history.constLast(), QString::fromStdString(dir.file("b"))) << "a was pushed out";

    {
        auto form = open();
        chooseFormat(*form, "PNG");
        // Cancel writes no icons but still stores the chosen format, which the FormatID check on
        // the settings file relies on.
        form->atCancel->trigger();
        EXPECT_FALSE(form->isVisible());
    }
    // The settings are written out first because the checks below read the file's raw text, not
    // the values held in memory.
    ASSERT_TRUE(config.Save());
    const std::string ini = test::readFile(dir.file("zeliconpro.ini"));
    EXPECT_NE(ini.find("HistPath=" + dir.file("j") + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HistPathCount=9\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HistPath0=" + dir.file("j") + "\n"), std::string::npos) << ini;
    // Nine entries are numbered from 0, so the oldest one stands at HistPath8.
    EXPECT_NE(ini.find("HistPath8=" + dir.file("b") + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("FormatID=8\n"), std::string::npos) << "PNG, chosen before Cancel";
}

// icotool's listing of an .ico file: one line per image with its size and depth.
std::string icoListing(const std::string &file)
{
    const test::ToolResult result = test::runTool("icotool", {"-l", file});
    EXPECT_EQ(result.exitCode, 0) << file << result.errors;
    return result.output;
}

TEST_F(ExportDialogTest, IcoAllPagesWritesEachSelectedIconAsItsSource)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("icotool");
    auto form = open();
    const std::string out = dir.file("ico");
    run(*form, out);
    EXPECT_EQ(lastMessage(), "Export 2 icons succeeded");
    ASSERT_EQ(filesIn(out), (std::vector<std::string>{stem(1) + ".ico", stem(4) + ".ico"}));
    // Equal listings mean the same images in the same order, with the same sizes and depths. The
    // pixels are not compared here.
    for (const int i : {1, 4})
        EXPECT_EQ(icoListing(out + "/" + stem(i) + ".ico"), icoListing(sources[std::size_t(i)])) << stem(i);
}

TEST_F(ExportDialogTest, ALeadingTildeExportsBelowTheHomeFolder)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    test::ScratchFolder userHome;
    test::ScopedEnv setHome("HOME", userHome.path().c_str());
    auto form = open();
    const QString working = QDir::currentPath();
    // With the scratch folder as working folder, an unexpanded "~" would create its folder right
    // there, where the last check looks for it.
    QDir::setCurrent(QString::fromStdString(dir.path()));
    run(*form, "~/exported");
    // The working folder belongs to the whole process, so it is put back before any check. This
    // line is reached even if run times out, because a failed assertion inside run leaves just
    // that helper.
    QDir::setCurrent(working);
    EXPECT_EQ(lastMessage(), "Export 2 icons succeeded");
    EXPECT_EQ(filesIn(userHome.file("exported")), (std::vector<std::string>{stem(1) + ".ico", stem(4) + ".ico"}));
    EXPECT_FALSE(fs::exists(dir.file("~"))) << "no folder named \"~\" in the working folder";
}

TEST_F(ExportDialogTest, IcoAt48WritesOne48By48ImageEach)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("icotool");
    auto form = open();
    form->rbtn48->click();
    const std::string out = dir.file("ico48");
    run(*form, out);
    ASSERT_EQ(filesIn(out).size(), 2u);
    for (const std::string &file : filesIn(out)) {
        const std::string listing = icoListing(out + "/" + file);
        // icotool prints one line per image, so a single newline means that the file holds a
        // single image, however many its source had.
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 1) << listing;
        EXPECT_NE(listing.find("--width=48 --height=48"), std::string::npos) << listing;
    }
}

TEST_F(ExportDialogTest, PngAllPagesNamesEachImageBySizeAndDepth)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("identify");
    auto form = open();
    chooseFormat(*form, "PNG");
    const std::string out = dir.file("png");
    run(*form, out);
    const std::vector<std::string> files = filesIn(out);
    // At original sizes an icon gives one PNG per image, so the number of files is the sum of the
    // two icons' image counts.
    ASSERT_EQ(int(files.size()), icons.Icon(1)->ImageCount() + icons.Icon(4)->ImageCount());
    // The first group is greedy and takes underscores belonging to the name, while the last three
    // numbers stay apart: my_icon_32_32_8.PNG gives my_icon, 32, 32 and 8. The two middle numbers
    // are then checked against the real picture size.
    const QRegularExpression name("^(.+)_(\\d+)_(\\d+)_(\\d+)\\.PNG$");
    for (const std::string &file : files) {
        const auto match = name.match(QString::fromStdString(file));
        ASSERT_TRUE(match.hasMatch()) << file;
        EXPECT_TRUE(match.captured(1).toStdString() == stem(1) || match.captured(1).toStdString() == stem(4)) << file;
        const test::ToolResult size = test::runTool("identify", {"-format", "%w %h", out + "/" + file});
        EXPECT_EQ(size.output, (match.captured(2) + " " + match.captured(3)).toStdString()) << file;
    }
}

TEST_F(ExportDialogTest, PngAt48WritesOnly48By48Files)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("identify");
    auto form = open();
    chooseFormat(*form, "PNG");
    form->rbtn48->click();
    const std::string out = dir.file("png48");
    run(*form, out);
    // With a fixed size there is one file per selected icon, in contrast to the one file per image
    // at original sizes.
    ASSERT_EQ(filesIn(out).size(), 2u);
    for (const std::string &file : filesIn(out))
        EXPECT_EQ(test::runTool("identify", {"-format", "%w %h", out + "/" + file}).output, "48 48") << file;
}

TEST_F(ExportDialogTest, JpegQualitySetInFormatSettingsReachesTheFiles)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("identify");
    installFormatDialogs();
    auto form = open();
    chooseFormat(*form, "JPG");
    form->rbtn32->click();
    // The callback has to be set before the settings button is clicked, since that click does not
    // return until the options dialog closes. It sets the quality to 37, which identify must then
    // report for the exported files.
    test::onNextModal([](QWidget *modal) {
        auto *options = qobject_cast<TfrmPlugInOpt *>(modal);
        ASSERT_NE(options, nullptr);
        options->SetQuality(37);
        options->btnOK->click();
    });
    form->btnFmtSetting->click();
    const std::string out = dir.file("jpg");
    run(*form, out);
    ASSERT_EQ(filesIn(out).size(), 2u);
    for (const std::string &file : filesIn(out))
        EXPECT_EQ(test::runTool("identify", {"-format", "%Q", out + "/" + file}).output, "37") << file;
}

TEST_F(ExportDialogTest, PbmFilesArePlainOrRawAsTheOptionSays)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("pnmfile");
    installFormatDialogs();
    // Each pair holds the index to choose in the options dialog and the word that names the case.
    // The word also names the target folder, which keeps the two runs apart.
    const std::pair<int, const char *> cases[] = {{0, "plain"}, {1, "raw"}};
    for (const auto &[storeType, kind] : cases) {
        SCOPED_TRACE(kind);
        auto form = open();
        chooseFormat(*form, "PBM");
        form->rbtn32->click();
        // The callback gets its own copy of the index, as it runs later, inside the options
        // dialog's loop.
        test::onNextModal([storeType = storeType](QWidget *modal) {
            auto *options = qobject_cast<TfrmPlugInOpt *>(modal);
            ASSERT_NE(options, nullptr);
            options->combCompress->setCurrentIndex(storeType);
            options->btnOK->click();
        });
        // Opens the options through the action; the JPEG test takes the other way in, the button.
        form->atFmtSetting->trigger();
        const std::string out = dir.file(kind);
        run(*form, out);
        ASSERT_EQ(filesIn(out).size(), 2u);
        for (const std::string &file : filesIn(out)) {
            const test::ToolResult read = test::runTool("pnmfile", {out + "/" + file});
            EXPECT_EQ(read.exitCode, 0) << read.errors;
            EXPECT_NE(read.output.find(kind), std::string::npos) << read.output;
        }
    }
}

TEST_F(ExportDialogTest, UnselectedWritesExactlyTheComplement)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    auto form = open();
    form->rbtnUnselect->click();
    const std::string out = dir.file("rest");
    run(*form, out);
    EXPECT_EQ(lastMessage(), "Export 4 icons succeeded");
    std::vector<std::string> expected;
    // With 1 and 4 selected, the complement of the six icons is 0, 2, 3 and 5. The names are
    // sorted afterwards because filesIn returns them sorted.
    for (const int i : {0, 2, 3, 5})
        expected.push_back(stem(i) + ".ico");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(out), expected);
}

TEST_F(ExportDialogTest, ShowExportTakesTheComplementInViewOrderAndLeavesTheSelection)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TVNIconList2 model;
    model.SetIconList(&icons);
    model.Sort(2);  // by image count: the view's order differs from the list's
    // Set after sorting, so 1 and 4 are places in the sorted view and need not be icons 1 and 4 of
    // the list.
    model.SetSelected(1, true);
    model.SetSelected(4, true);
    std::vector<bool> before;
    // Both lists are taken before the export: the names of the unselected places give the expected
    // files, and the flags show afterwards that exporting the complement did not change the
    // selection.
    std::vector<std::string> expected;
    for (int i = 0; i < model.Count(); ++i) {
        before.push_back(model.GetSelected(i));
        if (!model.GetSelected(i))
            expected.push_back(model.Icons(i)->Name() + ".ico");
    }
    std::sort(expected.begin(), expected.end());
    const std::string out = dir.file("complement");
    QString caption;
    // ShowExport returns when its dialog is done, so the callback is set first. It may capture
    // caption and out by reference because both are still alive while it runs.
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmExport *>(modal);
        ASSERT_NE(form, nullptr);
        caption = form->rbtnUnselect->text();
        form->rbtnUnselect->click();
        form->editTargetFolder->setText(QString::fromStdString(out));
        form->btnOK->click();
    });
    ShowExport(model, "Untitled", config, io);
    EXPECT_EQ(caption, "Unselect (4)");
    EXPECT_EQ(lastMessage(), "Export 4 icons succeeded");
    EXPECT_EQ(filesIn(out), expected);
    for (int i = 0; i < model.Count(); ++i)
        EXPECT_EQ(model.GetSelected(i), before[std::size_t(i)]) << i;
    EXPECT_EQ(model.SelectedCount(), 2);

    TQVIconList none;
    TVNIconList2 empty;
    empty.SetIconList(&none);
    // No callback is waiting at this point, so a dialog opened here would not be closed by the
    // test. The message count of one is still that of the export above.
    ShowExport(empty, "Untitled", config, io);  // opens nothing: an empty view has nothing to export
    EXPECT_EQ(hook.messages.size(), 1u);
}

TEST_F(ExportDialogTest, ABlockedTargetFolderShowsTheExportersTextAndWritesNothing)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    // A regular file already has the target's name, so the folder cannot be made. The checks below
    // also make sure that this file keeps its contents.
    test::writeFile(dir.file("blocked"), "a file where the folder should be");
    auto form = open();
    run(*form, dir.file("blocked"));
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].kind, MessageKind::Error);
    // The dialog passes on the exporter's own text. The exporter is fetched from the same io
    // object that the dialog was given, so its LastError is that of this run.
    EXPECT_EQ(lastMessage().toStdString(), io.FindExporter("ICO")->LastError);
    EXPECT_FALSE(lastMessage().isEmpty());
    EXPECT_EQ(test::readFile(dir.file("blocked")), "a file where the folder should be");
    EXPECT_EQ(writtenIn(dir.path()), std::vector<std::string>{"blocked"});
    // A failed export does not add its folder to the history.
    EXPECT_TRUE(form->History().isEmpty());
}

// `count` icons of one 16 x 16 image each, in colours of their own, named after their place.
void fillGenerated(TQVIconList &list, int count)
{
    for (int i = 0; i < count; ++i) {
        // Unsigned multiplication wraps, and the mask keeps the low 24 bits. Since the factor is
        // odd, different values of i below 2 to the 24th give different colours: 0 gives 0x000000
        // and 1 gives 0x3779B1.
        const std::uint32_t rgb = std::uint32_t(i) * 2654435761u & 0xFFFFFFu;
        qvicon::test::BitmapSpec spec{.width = 16, .height = 16, .bitCount = 24,
                                      .pixel = [rgb](int, int) { return rgb; }};
        auto icon = std::make_unique<TQVIcon>();
        icon->SetName("icon " + std::to_string(i));
        ASSERT_TRUE(icon->AddImage(qvicon::test::makeIconBlock(spec)));
        // The list takes over the icon, so the pointer must not be used after this line.
        list.Add(std::move(icon));
    }
}

// Copies of the six icons, `count` in all, each named after its place.
void fillCopies(const TQVIconList &six, TQVIconList &list, int count)
{
    for (int i = 0; i < count; ++i) {
        auto copy = std::make_unique<TQVIcon>();
        // The source icons repeat in turn: with six of them, copy 7 is made from icon 1. six must
        // not be empty, as the remainder by zero is undefined. The name is set after Assign, so
        // the copy ends up with the name of its own place.
        copy->Assign(*six.Icon(i % six.Count()));
        copy->SetName("icon " + std::to_string(i));
        list.Add(std::move(copy));
    }
}

TEST_F(ExportDialogTest, LibraryModeWritesTwentyThousandIconsIntoOneLibrary)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    TQVIconList many;
    fillGenerated(many, 20000);
    std::vector<ViewPosition> entries;
    // No entry is marked as selected, so the dialog starts on All and exports the whole list.
    for (int i = 0; i < many.Count(); ++i)
        entries.push_back({i, false});
    TfrmExport form(many, entries, "many", config, io);
    form.show();
    chooseFormat(form, "ICL");
    // None of these folders exist yet; the export has to create the whole path before it writes
    // the library.
    const std::string library = dir.file("made/on/demand/many.icl");
    run(form, library);
    EXPECT_EQ(lastMessage(), "Export 20000 icons succeeded");
    TQVIconList back;
    int count = 0;
    TQVIcl reader;
    // The library is read back twice: here by the program's own reader, for the count and the last
    // name, and then by wrestool as an independent check.
    ASSERT_TRUE(reader.LoadFromFile(library, back, count)) << reader.LastError;
    EXPECT_EQ(count, 20000);
    EXPECT_EQ(back.Icon(19999)->Name(), "icon 19999");
    // Resource type 14 is the icon group, of which there is one per icon, so the number of lines
    // listed must equal the number of icons.
    const test::ToolResult listing = test::runTool("wrestool", {"-l", "--type=14", library});
    EXPECT_EQ(listing.exitCode, 0) << listing.errors;
    EXPECT_EQ(std::count(listing.output.begin(), listing.output.end(), '\n'), 20000);
}

TEST_F(ExportDialogTest, CancelMidRunLeavesWholeFilesAsManyAsTheMessageSays)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    TQVIconList many;
    fillCopies(icons, many, 2000);
    std::vector<ViewPosition> entries;
    for (int i = 0; i < many.Count(); ++i)
        entries.push_back({i, false});
    TfrmExport form(many, entries, "many", config, io);
    form.show();
    chooseFormat(form, "PNG");
    form.rbtn48->click();
    const std::string out = dir.file("stopped");
    form.editTargetFolder->setText(QString::fromStdString(out));
    // run is not used here, because it would wait for the end of the export. The click returns
    // with the work still going on, which leaves time to find the progress dialog and cancel.
    form.btnOK->click();
    QProgressDialog *progress = form.findChild<QProgressDialog *>();
    ASSERT_NE(progress, nullptr);
    // Waits until at least five icons are done, so the cancel falls in the middle of the run; the
    // lower bound on written below rests on this.
    ASSERT_TRUE(test::waitUntil([&] { return progress->value() >= 5 && progress->isVisible(); }));
    auto *cancel = progress->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "&Cancel");
    cancel->click();
    ASSERT_TRUE(test::waitUntil([&] { return !form.isVisible(); }));
    const QRegularExpression succeeded("^Export (\\d+) icons succeeded$");
    const auto match = succeeded.match(lastMessage());
    ASSERT_TRUE(match.hasMatch()) << lastMessage().toStdString();
    const int written = match.captured(1).toInt();
    EXPECT_GE(written, 5);
    // Fewer than 2000 shows that the cancel took effect. At a fixed size each icon gives one file,
    // so the number in the message must equal the number of files found.
    EXPECT_LT(written, 2000);
    const std::vector<std::string> files = filesIn(out);
    EXPECT_EQ(int(files.size()), written);
    // An image that cannot be loaded is null and has the size 0 x 0, so an unreadable file left by
    // the cancel would fail here.
    for (const std::string &file : files)
        EXPECT_EQ(QImage(QString::fromStdString(out + "/" + file)).size(), QSize(48, 48)) << file;
}

} // namespace
} // namespace zelicon::librarian
