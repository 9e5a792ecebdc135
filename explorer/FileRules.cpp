/*
 * Decides how the file pane orders its rows, which program a file goes to, how the commands and
 * error messages read, and which folder a typed text means. openActionState asks programForFile
 * about a single file, so the caption and the choice of program follow one rule. folderBoxProblem
 * and typedFolderToOpen also ask the file system, so their answers can change between calls with
 * the same text.
 */
#include "explorer/FileRules.h"

#include "base/FolderWalk.h"
#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "platform/NativePath.h"
#include "platform/UserFolders.h"

#include <QDir>

#include <sys/stat.h>

#include <system_error>

namespace zelicon::explorer {

namespace {

// The programs' product names, looked up through TranslateCopyright where they are shown.
constexpr char kLibrarianProductName[] = "Zel Icon Library Manager";
constexpr char kConvertorProductName[] = "Zel Image Icon Convertor";

int compareNames(const TIconFileRow &a, const TIconFileRow &b)
{
    // The listing's own order, so that the end step's sort of a fresh scan moves nothing.
    return compareTextAscii(pathToNative(a.RowName), pathToNative(b.RowName));
}

// Brings a 64-bit difference down to -1, 0 or 1; a plain cast to int would cut off the high bits
// and could turn a large difference into 0.
int sign(long long value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int compareAscending(const TIconFileRow &a, const TIconFileRow &b, int column)
{
    // Past this test both rows are folders or both are files, so asking `a` alone is enough below.
    if (a.isFolder() != b.isFolder())
        return a.isFolder() ? -1 : 1;
    switch (column) {
    case kColumnIcons:
        if (a.isFolder())
            return compareNames(a, b);
        // Widened to a signed type before subtracting: 3 against 5 gives -2 and so -1, where an
        // unsigned subtraction would wrap to a large positive number.
        return sign(static_cast<long long>(a.RowCount) - static_cast<long long>(b.RowCount));
    case kColumnType:
        // Rows of the same type compare equal, so the model's stable sort leaves them in the order
        // they had before, for example by name.
        return a.RowType.compare(b.RowType, Qt::CaseInsensitive);
    default:
        return compareNames(a, b);
    }
}

QString openWith(const char *program)
{
    return TranslateFormatQ("&Open with %s", {TranslateCopyright(std::string(program))});
}
QString opensWith(const char *program)
{
    return TranslateFormatQ("Opens the selected items with %s", {TranslateCopyright(std::string(program))});
}

} // namespace

int compareFileRows(const TIconFileRow &a, const TIconFileRow &b, int column, bool descending)
{
    const int result = compareAscending(a, b, column);
    // A result of 0 stays 0 when negated, so equal rows keep their order in both directions.
    return descending ? -result : result;
}

QString folderBoxProblem(const QString &folder)
{
    struct stat info {};
    // stat follows links: a link to a folder passes as a folder, and a link whose target is gone
    // fails here.
    const std::string native = pathToNative(folder);
    if (::stat(native.c_str(), &info) != 0)
        return TranslateFormatQ("The folder [%s] does not exist.", {native});
    if (!S_ISDIR(info.st_mode))
        return TranslateFormatQ("[%s] is a file, not a folder.", {native});
    return {};
}

QString folderReadProblem(const QString &folder, int error)
{
    const std::string reason = std::error_code(error, std::generic_category()).message();
    return TranslateFormatQ("The folder [%s] cannot be read: %s.", {pathToNative(folder), reason});
}

TargetProgram programForFile(const QString &fileName)
{
    const QByteArray name = fileName.toUtf8();
    // Lower-cased before the comparison, so "A.ICO" matches ".ico".
    const std::string extension = lowerAscii(fileExtension({name.constData(), std::size_t(name.size())}));
    for (const char *librarian : {".exe", ".dll", ".cpl", ".cur", ".ico", ".ocx", ".icl"}) {
        if (extension == librarian)
            return TargetProgram::Librarian;
    }
    return TargetProgram::Convertor;
}

OpenActionState openActionState(const std::vector<const TIconFileRow *> &selection)
{
    // Must come first, because the tests below read selection.front().
    if (selection.empty())
        return {Translate(QStringLiteral("&Open")), Translate(QStringLiteral("Opens the selected items")), false};
    if (selection.size() == 1 && selection.front()->isFolder())
        return {Translate(QStringLiteral("&Open")), Translate(QStringLiteral("Opens the selected folder")), false};
    // Several selected rows go to Librarian whatever they are: "a.png" alone gives Convertor,
    // "a.png" with "b.png" gives Librarian. programForFile is asked only about a single file.
    const bool toLibrarian = selection.size() > 1 || programForFile(selection.front()->RowName) == TargetProgram::Librarian;
    const char *program = toLibrarian ? kLibrarianProductName : kConvertorProductName;
    return {openWith(program), opensWith(program), true};
}

ExtractActionState extractActionState(const std::vector<const TIconFileRow *> &selection)
{
    if (selection.size() != 1 || !selection.front()->isFolder())
        return {};
    const QString name = selection.front()->RowName;
    return {true, QStringLiteral("Extract Icons from Folder [%1]").arg(name),
            QStringLiteral("Extract icons from folder [%1]").arg(name)};
}

QString rowPath(const QString &folder, const QString &name)
{
    // The root folder already ends in "/", so "/" and "usr" give "/usr" and not "//usr".
    return folder.endsWith('/') ? folder + name : folder + QLatin1Char('/') + name;
}

bool visitHistory(QStringList &history, const QString &folder)
{
    if (history.contains(folder))
        return false;
    // A loop, because the list passed in may be longer than the limit: 12 entries are cut to 9,
    // and the new one makes 10.
    while (history.size() >= kMaxHistory)
        history.removeLast();
    history.prepend(folder);
    return true;
}

QString typedFolderToOpen(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    const auto absolute = [](const QString &path) {
        return QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    };
    // The "~" is expanded before the path is made absolute; the other way round it would be taken
    // for a name inside the working folder.
    const QString exact = absolute(pathFromNative(expandHomeFolder(pathToNative(typed))));
    if (pathExists(pathToNative(exact)))
        return exact;
    // This path has not been checked for existence.
    return absolute(typedFolder(typed));
}

} // namespace zelicon::explorer
