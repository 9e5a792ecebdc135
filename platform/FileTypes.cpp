#include "platform/FileTypes.h"

#include "base/TextUtil.h"
#include "platform/XdgAssociations.h"

#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>

namespace zelicon {

namespace {

struct OwnName {
    const char *extension;
    const char *name;     // null: the database's
    const char *picture;  // the kind's picture, in place of the database's generic one
};
// The database calls some of these "DOS/Windows executable" or nothing useful, and gives cursors an
// image's picture and libraries a generic one; the suite names them as users know them. Executables,
// icon libraries and cursors each show their own kind's picture wherever the theme has none for the exact
// type; the names are the Adwaita theme's.
constexpr char kExecutablePicture[] = "application-x-executable";
constexpr char kCursorPicture[] = "input-mouse-symbolic";
constexpr OwnName kOwnNames[] = {
    {".exe", nullptr, kExecutablePicture},
    {".dll", "Application extension", kExecutablePicture},
    {".cpl", "Control panel item", kExecutablePicture},
    {".ocx", "ActiveX control", kExecutablePicture},
    {".icl", "Icon library", "package-x-generic"},
    {".cur", nullptr, kCursorPicture},
    {".ani", nullptr, kCursorPicture},
};

// The theme a desktop names when it names none: Qt's own answer then is empty or the bare "hicolor",
// which holds no type pictures.
bool namesNoTheme(const QString &theme) { return theme.isEmpty() || theme == QStringLiteral("hicolor"); }

QString translated(TextTranslator translate, const QString &text) { return translate ? translate(text) : text; }

void setUpIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    const XdgFolders folders = XdgFolders::fromEnvironment();
    std::vector<std::string> dataFolders = {folders.dataHome};
    dataFolders.insert(dataFolders.end(), folders.dataDirs.begin(), folders.dataDirs.end());
    for (const std::string &folder : dataFolders) {
        const QString path = QString::fromStdString(folder) + QStringLiteral("/icons");
        if (!folder.empty() && !paths.contains(path))
            paths.append(path);
    }
    QIcon::setThemeSearchPaths(paths);
}

void chooseIconTheme()
{
    if (namesNoTheme(QIcon::themeName()))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (namesNoTheme(QIcon::fallbackThemeName()))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

// A plain folder or sheet of paper, drawn at one side length.
QPixmap drawBuiltIn(bool isFolder, int side)
{
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x55, 0x55, 0x55));
    const int unit = side / 8;
    if (isFolder) {
        painter.setBrush(QColor(0xE8, 0xC0, 0x5A));
        painter.drawRect(0, unit, side * 3 / 8, unit);
        painter.drawRect(0, unit * 2, side - 1, side - unit * 3 - 1);
    } else {
        painter.setBrush(Qt::white);
        painter.drawRect(unit, 0, side - unit * 2 - 1, side - 1);
    }
    return picture;
}

} // namespace

ExtensionType extensionType(const QString &extension)
{
    const QString dotted = extension.startsWith('.') ? extension : QLatin1Char('.') + extension;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + dotted, QMimeDatabase::MatchExtension);
    return {type.name(), type.comment(), type.iconName(), type.genericIconName(), !type.isDefault()};
}

FileType fileTypeOf(std::string_view path, bool isFolder, TextTranslator translate)
{
    if (isFolder) {
        const QMimeType folder = QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"));
        return {folder.comment(), QStringLiteral("folder"), folder.genericIconName()};
    }
    const std::string extension = lowerAscii(fileExtension(path));
    const ExtensionType type = extensionType(QString::fromStdString(extension));
    FileType result{type.comment, type.iconName, type.genericIconName};
    for (const OwnName &own : kOwnNames) {
        if (extension != own.extension)
            continue;
        result.genericIconName = QString::fromLatin1(own.picture);
        if (!type.known)
            result.iconName = result.genericIconName;
        if (!own.name)
            break;
        result.name = translated(translate, QString::fromLatin1(own.name));
        return result;
    }
    if (!type.known) {
        const std::string_view dotted = fileExtension(path);
        result.name = QString::fromStdString(upperAscii(dotted.empty() ? dotted : dotted.substr(1)) + " File").trimmed();
    }
    return result;
}

FileIconCache::FileIconCache()
{
    static const bool themeReady = (setUpIconTheme(), true);
    (void)themeReady;
    chooseIconTheme();
}

QIcon FileIconCache::builtInIcon(bool isFolder)
{
    QIcon icon;
    icon.addPixmap(drawBuiltIn(isFolder, kSmallSide));
    icon.addPixmap(drawBuiltIn(isFolder, kLargeSide));
    return icon;
}

QIcon FileIconCache::icon(const QString &iconName, const QString &genericIconName, bool isFolder)
{
    const QString key = iconName + QLatin1Char('\n') + genericIconName + (isFolder ? QStringLiteral("\nd") : QString());
    if (const auto found = m_icons.constFind(key); found != m_icons.constEnd())
        return *found;
    QIcon themed = QIcon::fromTheme(iconName);
    if (themed.isNull() && !genericIconName.isEmpty())
        themed = QIcon::fromTheme(genericIconName);
    QIcon icon;
    if (themed.isNull()) {
        icon = builtInIcon(isFolder);
    } else {
        // Rendered once at both sizes, so painting a row copies a pixmap instead of asking the theme.
        icon.addPixmap(themed.pixmap(kSmallSide));
        icon.addPixmap(themed.pixmap(kLargeSide));
    }
    m_icons.insert(key, icon);
    return icon;
}

} // namespace zelicon
