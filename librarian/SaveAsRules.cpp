/*
 * Answers three questions of a save dialog from plain values: the folder option's state, the
 * completed file name and the text of the replace prompt.
 */
#include "librarian/SaveAsRules.h"

#include "core/config/uLanguage.h"

#include <QFileInfo>

namespace zelicon {

AddToFolderState addToFolderState(int folderCount)
{
    if (folderCount <= 0)
        return {};
    return {true, true, 0};
}

QString fileWithSuffix(const QString &fileName, const QString &suffix)
{
    // With suffix "icl", "a" becomes "a.icl" while "a.ico" stays.
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

QString replaceQuestion(const QString &fileName)
{
    return TranslateFormatQ("%s already exists, %sdo you want to replace it?",
                            {QFileInfo(fileName).fileName().toStdString(), "\r"});
}

} // namespace zelicon
