/*
 * Builds the properties dialog of a library and fills it within the constructor, so the form is
 * complete before exec runs. The widgets and layouts come first; then showPath splits the path
 * between a name label and a read-only edit, and showTotals derives the counts, size and format
 * lines from one libraryTotals result. Nothing is refreshed afterwards, so the dialog shows the
 * list as it was on opening.
 */
#include "fLibProp.h"

#include "PropertyFrame.h"

#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/icon/uIconList.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zelicon::librarian {

namespace {

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TfrmLibProp::TfrmLibProp(const TQVIconList &list, const std::string &path, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLibProp"));
    setWindowTitle(Translate(QStringLiteral("File Properties")));
    PageControl1 = makeGeneralPage(this, tabGeneral);

    lbFileName = named(new QLabel(tabGeneral), "lbFileName");
    editPath = named(new QLineEdit(tabGeneral), "editPath");
    editPath->setReadOnly(true);
    editPath->setFrame(false);
    lbSize = named(new QLabel(tabGeneral), "lbSize");
    groupTotals = named(new QGroupBox(tabGeneral), "groupTotals");
    Label1 = named(new QLabel(Translate(QStringLiteral("Icons total:")), groupTotals), "Label1");
    Label2 = named(new QLabel(Translate(QStringLiteral("Images total:")), groupTotals), "Label2");
    lbIconCount = named(new QLabel(groupTotals), "lbIconCount");
    lbImageCount = named(new QLabel(groupTotals), "lbImageCount");
    auto *totals = new QGridLayout(groupTotals);
    totals->addWidget(Label1, 0, 0);
    totals->addWidget(lbIconCount, 0, 1);
    totals->addWidget(Label2, 1, 0);
    totals->addWidget(lbImageCount, 1, 1);
    groupbFormats = makeFormatGroup(tabGeneral, lbFormat);
    auto *page = new QVBoxLayout(tabGeneral);
    page->addWidget(lbFileName);
    page->addWidget(editPath);
    page->addWidget(lbSize);
    page->addWidget(groupTotals);
    page->addWidget(groupbFormats, 1);
    btnOK = addOkButtonBelow(this, PageControl1);

    // Both calls write into labels created above, so they must stay after the last widget is
    // built.
    showPath(path);
    showTotals(list);
}

void TfrmLibProp::showPath(const std::string &path)
{
    // A path of blanks alone counts as untitled too, and the folder edit is then left empty.
    if (trimmedView(path).empty()) {
        lbFileName->setText(Translate(QStringLiteral("Untitled")));
        editPath->clear();
        return;
    }
    const std::string_view name = fileName(path);
    lbFileName->setText(QString::fromStdString(std::string(name)));
    // Cuts the name's length off the end of the path and so keeps the closing separator:
    // "/lib/a.icl" has 10 characters and "a.icl" 5, which leaves "/lib/". The name is a view, so
    // path must stay unchanged while it is in use.
    editPath->setText(QString::fromStdString(path.substr(0, path.size() - name.size())));
}

void TfrmLibProp::showTotals(const TQVIconList &list)
{
    const TLibraryTotals totals = libraryTotals(list);
    lbIconCount->setText(QString::fromStdString(formatNumber(totals.icons, "###,###,###0")));
    std::vector<std::string> lines;
    // The cap applies to the lines alone: with 20 formats 16 lines are built, while the caption
    // below still says 20.
    for (std::size_t i = 0; i < std::min<std::size_t>(totals.formats.size(), kMaxFormatLines); ++i)
        lines.push_back(paneFormatLine(totals.formats[i]));
    showFormatLines(lbFormat, lines);
    groupbFormats->setTitle(QString::fromStdString(Translate("Image formats") + " (" +
                                                   std::to_string(totals.formats.size()) + ")"));
    lbSize->setText(QString::fromStdString(Translate("Icon size") + ": " +
                                           formatNumber(totals.sizeBytes, "###,###,###,###0") + " " +
                                           Translate("bytes")));
    lbImageCount->setText(QString::fromStdString(formatNumber(totals.images, "###,###,###,###0")));
}

void ShowLibraryProperties(const TQVIconList &list, const std::string &path)
{
    TfrmLibProp form(list, path, QApplication::activeWindow());
    form.exec();
}

} // namespace zelicon::librarian
