// The export dialog's decisions without its widgets: formats, ranges, the controls of each mode, the target
// field's start, sizes, refusals, the icons of each range and the history with its settings.

#include "librarian/model/ExportRules.h"

#include "TestSupport.h"

#include "core/config/uConf.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

using test::ScratchFolder;

// The expected list pins two rules: ICO, ICL, BMP and JPG are moved to the front, and the other
// thirteen keep the order in which the registry holds them. That order is not alphabetical, as PBM
// after PIX shows, so sorting the list by name would break this test.
TEST(ExportRules, FormatsLeadWithIcoIclBmpJpgThenRegistryOrder)
{
    ScratchFolder dir;
    TIconIO io;
    // The options file lies in the scratch folder, so no settings from outside the test can change
    // the result.
    io.Init(dir.file("options.ini"));
    const std::vector<TIconExport *> formats = exportFormats(io);
    QStringList extensions;
    for (const TIconExport *exporter : formats)
        extensions += QString::fromStdString(exporter->Ext);
    EXPECT_EQ(extensions.join(' '), "ICO ICL BMP JPG PCX PIC PIX PBM PNG RAS RLA RLE SGI TGA TIF XBM XPM");
    // This must be an ASSERT, because the captions below index the vector up to 8 and a shorter
    // list would be read past its end.
    ASSERT_EQ(formats.size(), 17u);
    EXPECT_EQ(formatCaption(*formats[0]), "Icon (*.ICO)");
    EXPECT_EQ(formatCaption(*formats[1]), "Icon Library (*.ICL)");
    EXPECT_EQ(formatCaption(*formats[2]), "Windows Bitmap (*.BMP)");
    EXPECT_EQ(formatCaption(*formats[3]), "JPEG (*.JPG)");
    // Index 8 is the four leading formats plus PCX, PIC, PIX and PBM at 4 to 7, then PNG.
    EXPECT_EQ(formatCaption(*formats[8]), "Portable Network Graphics (*.PNG)");
    EXPECT_EQ(formatsGroupCaption(formats[0]), "Target Formats [ICO]");
    EXPECT_TRUE(isLibraryExporter(io, formats[1]));
    EXPECT_FALSE(isLibraryExporter(io, formats[0]));
    // A null exporter means no format is chosen; it has to count as not a library instead of being
    // dereferenced.
    EXPECT_FALSE(isLibraryExporter(io, nullptr));
}

// The button states follow from two counts alone. All needs at least one icon, Selected at least
// one selected icon, and Unselected a selection smaller than the view. The checked button is
// Selected as soon as anything is selected, otherwise All.
TEST(ExportRules, RangeButtonsFollowTheSelection)
{
    struct Case {
        const char *fault;
        int icons, selected;
        bool all, sel, unsel;
        ExportRange checked;
    };
    // The rows cover both ends of the selection count, 0 and 6 of 6, because the complement button
    // is off at both for different reasons: with nothing selected it would equal All, with
    // everything selected it would be empty.
    const Case cases[] = {
        {"nothing selected: only All", 6, 0, true, false, false, ExportRange::All},
        {"some selected: all three, Selected checked", 6, 2, true, true, true, ExportRange::Selected},
        {"all selected: no complement", 6, 6, true, true, false, ExportRange::Selected},
        {"empty view", 0, 0, false, false, false, ExportRange::All},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const RangeChoices choices = rangeChoices(c.icons, c.selected);
        EXPECT_EQ(choices.all.enabled, c.all);
        EXPECT_EQ(choices.selected.enabled, c.sel);
        EXPECT_EQ(choices.unselected.enabled, c.unsel);
        EXPECT_EQ(choices.checked, c.checked);
    }
    // The complement's count is derived, not passed in: 6 icons less 2 selected gives 4.
    const RangeChoices some = rangeChoices(6, 2);
    EXPECT_EQ(some.all.caption, "All (6)");
    EXPECT_EQ(some.selected.caption, "Selected (2)");
    EXPECT_EQ(some.unselected.caption, "Unselect (4)");
}

TEST(ExportRules, RangeIndicesTakeViewOrderAndTheComplement)
{
    // A sorted view: entries show list positions 4, 0, 5, 1, 3, 2; those at 0 and 3 are selected.
    const ViewPosition view[] = {{4, false}, {0, true}, {5, false}, {1, false}, {3, true}, {2, false}};
    // All ignores the sorted view and yields list positions counting up from 0, while the two
    // other ranges walk the view from top to bottom.
    EXPECT_EQ(rangeIndices(ExportRange::All, 6, view), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rangeIndices(ExportRange::Selected, 6, view), (std::vector<int>{0, 3}));
    // The unselected entries are met in view order as 4, 5, 1, 2. A result in list order would be
    // 1, 2, 4, 5, so this line is the one that tells the two orders apart; the selected pair 0, 3
    // reads the same either way.
    EXPECT_EQ(rangeIndices(ExportRange::Unselected, 6, view), (std::vector<int>{4, 5, 1, 2}));
}

TEST(ExportRules, LibraryModeSwitchesTheSizeControlsAndTheTargetCaption)
{
    ScratchFolder dir;
    TIconIO io;
    io.Init(dir.file("options.ini"));
    struct Case {
        const char *ext;
        bool library, custom;
        bool sizes, fields, settings;
        const char *target;
    };
    // In the ICL row custom is true and yet the size fields stay off: library mode overrides the
    // custom choice. JPG and PBM are the two rows with format settings, and those do not depend on
    // the size mode.
    const Case cases[] = {
        {"ICO", false, false, true, false, false, "Target folder"},
        {"ICO", false, true, true, true, false, "Target folder"},
        {"ICL", true, true, false, false, false, "Input ICL file name"},
        {"JPG", false, false, true, false, true, "Target folder"},
        {"PBM", false, true, true, true, true, "Target folder"},
        {"PNG", false, false, true, false, false, "Target folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext);
        const TIconExport *exporter = io.FindExporter(c.ext);
        // Both calls below take this pointer, so an unknown extension must end the test here.
        ASSERT_NE(exporter, nullptr);
        // Guards the table itself: the library column is passed on to the control states and has
        // to agree with what the registry says about the exporter.
        ASSERT_EQ(isLibraryExporter(io, exporter), c.library);
        const ExportControlStates states = exportControlStates(exporter, c.library, c.custom);
        EXPECT_EQ(states.sizeButtons, c.sizes);
        EXPECT_EQ(states.customFields, c.fields);
        EXPECT_EQ(states.formatSettings, c.settings);
        EXPECT_EQ(states.targetCaption, c.target);
        EXPECT_EQ(states.formatsCaption, QString("Target Formats [%1]").arg(c.ext));
    }
    // The folder and the library file are kept as separate targets, so switching to library mode
    // shows its own empty field and not the folder typed before.
    ExportTargets targets{"/data/out", ""};
    EXPECT_EQ(targets.targetFor(true), "");
    EXPECT_EQ(targets.targetFor(false), "/data/out");
}

// The target is picked in a fixed order: the stored target if it is not blank, then the newest
// history entry, then the working folder. A history row is selected just when the target was taken
// from the history; -1 stands for no selection.
TEST(ExportRules, TargetFieldStart)
{
    struct Case {
        const char *fault;
        QString histPath;
        QStringList stored;
        QString target;
        int selected;
        QStringList history;
    };
    // Entries are trimmed before they are compared. In the fourth row "" and "  " vanish, " /a"
    // repeats "/a" and is dropped, and "/A" stays because case counts, which leaves "/a" and "/A".
    // A stored target of " " counts as none, so "/a" becomes the target.
    const Case cases[] = {
        {"nothing stored: the working folder", "", {}, "/work/here", -1, {}},
        {"the stored target wins", "  /last  ", {"/a", "/b"}, "/last", -1, {"/a", "/b"}},
        {"no target: the newest entry, selected", "", {"  /a ", "/b"}, "/a", 0, {"/a", "/b"}},
        {"blank and repeated entries are dropped", " ", {"", "/a", " /a", "  ", "/A"}, "/a", 0, {"/a", "/A"}},
        {"only blank entries: the working folder", "", {" ", ""}, "/work/here", -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const ExportStart start = exportStart(c.histPath, c.stored, "/work/here");
        EXPECT_EQ(start.target, c.target);
        EXPECT_EQ(start.selectedHistory, c.selected);
        EXPECT_EQ(start.history, c.history);
    }
}

TEST(ExportRules, SizeOfARun)
{
    struct Case {
        const char *fault;
        bool allPages, custom;
        int button, w, h;
        ExportSize expected;
    };
    // The custom width and height hold 32 in rows that do not use them, to show that they are
    // ignored there. In custom mode each side is clamped on its own, so 3 x 500 becomes 16 x 128
    // while 20 x 100 passes unchanged and need not be square. With no size button checked the
    // result is 0 x 0 and is not raised to 16.
    const Case cases[] = {
        {"All Pages: every image as it is", true, false, 0, 32, 32, {false, 0, 0}},
        {"48x48", false, false, 48, 32, 32, {true, 48, 48}},
        {"custom", false, true, 0, 20, 100, {true, 20, 100}},
        {"custom held to 16..128", false, true, 0, 3, 500, {true, 16, 128}},
        {"no size checked", false, false, 0, 32, 32, {true, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const ExportSize size = exportSize(c.allPages, c.custom, c.button, c.w, c.h);
        EXPECT_EQ(size.wholeIcon, c.expected.wholeIcon);
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
    }
}

TEST(ExportRules, RefusalsAndDestinations)
{
    struct Case {
        const char *fault;
        bool exporter, library;
        QString field;
        QString error, folder, baseName;
    };
    // The missing format is reported first, even with a usable field. A field of blanks counts as
    // empty, and the wording of that refusal depends on the mode. On success the path is trimmed.
    // Folder mode returns the folder plus the given base name, while library mode leaves the
    // folder empty and returns the whole file path as the base name.
    const Case cases[] = {
        {"no format", false, false, "/out", "You must select a target format", "", ""},
        {"empty folder", true, false, "   ", "You must input a target folder", "", ""},
        {"empty library file", true, true, "", "You must input target file name", "", ""},
        {"folder", true, false, " /out ", "", "/out", "base"},
        {"library file", true, true, " /out/lib.icl ", "", "", "/out/lib.icl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const ExportDestination destination = exportDestination(c.exporter, c.library, c.field, "base");
        EXPECT_EQ(destination.error, c.error);
        EXPECT_EQ(destination.folder, c.folder);
        EXPECT_EQ(destination.baseName, c.baseName);
    }
}

TEST(ExportRules, HistoryKeepsOneEntryPerFolderAndAtMostNine)
{
    QStringList history;
    insertHistory(history, "/out/a");
    // Spaces around a path do not make it a new entry, and the empty path on the next line is
    // ignored, so one entry is left.
    insertHistory(history, " /out/a ");
    insertHistory(history, "");
    EXPECT_EQ(history, QStringList{"/out/a"});
    insertHistory(history, "/out/A");
    EXPECT_EQ(history, (QStringList{"/out/A", "/out/a"})) << "paths compare exactly";
    // Two entries are already stored and eight more go in at the front, which makes ten. The limit
    // of nine drops the last one, "/out/a", the first ever inserted, and "/out/A" becomes the new
    // end of the list.
    for (int i = 0; i < 8; ++i)
        insertHistory(history, QString("/out/%1").arg(i));
    ASSERT_EQ(history.size(), 9);
    EXPECT_EQ(history.constFirst(), "/out/7");
    EXPECT_FALSE(history.contains("/out/a")) << "the tenth pushes the oldest out";
    EXPECT_TRUE(history.contains("/out/A"));
}

TEST(ExportRules, SettingsRoundTripThroughTheIniFile)
{
    ScratchFolder dir;
    const std::string file = dir.file("zeliconpro.ini");
    {
        TConfig config(file);
        // The target is passed with spaces around it and must reach the file without them, as the
        // first text check below shows.
        writeExportSettings(config, " /out/b ", {"/out/b", "/out/a"}, 8);
        ASSERT_TRUE(config.Save());
    }
    const std::string text = test::readFile(file);
    // The equals sign keeps this search apart from the numbered keys: "HistPath0=/out/b" does not
    // contain "HistPath=/out/b".
    EXPECT_NE(text.find("HistPath=/out/b"), std::string::npos) << text;
    EXPECT_NE(text.find("HistPathCount=2"), std::string::npos) << text;
    EXPECT_NE(text.find("HistPath0=/out/b"), std::string::npos) << text;
    EXPECT_NE(text.find("HistPath1=/out/a"), std::string::npos) << text;
    EXPECT_NE(text.find("FormatID=8"), std::string::npos) << text;
    // A second object is built from the file, so the values read back come from the disk and not
    // from the memory of the one that wrote them.
    TConfig again(file);
    // The working folder is passed as the fallback and must not show up, since a target was
    // stored.
    const ExportStart start = readExportSettings(again, "/work/here");
    EXPECT_EQ(start.target, "/out/b");
    EXPECT_EQ(start.history, (QStringList{"/out/b", "/out/a"}));
    EXPECT_EQ(start.formatId, 8);
}

} // namespace
} // namespace zelicon::librarian
