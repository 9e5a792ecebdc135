/*
 * Collects the settings of an HTML gallery, runs its generation and remembers the choices. The
 * constructor fills the boxes from the "HTMLGen" section of the configuration, and updateActions
 * keeps OK disabled while no format or folder is given. okClicked checks the values, builds
 * GallerySettings, gathers the icons of the chosen range and runs TfrmGenerating modally, which
 * hands back success and the first page. When the dialog closes, done() saves the choices to the
 * same section. The view is borrowed and may be null, which gives an empty range.
 */
#include "librarian/dialogs/fHTML.h"

#include "base/AppPaths.h"
#include "base/TextUtil.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/DialogHook.h"
#include "platform/UrlOpener.h"
#include "librarian/model/ExportRules.h"
#include "librarian/dialogs/SaveFormatList.h"
#include "librarian/dialogs/fDirectoryPas.h"
#include "librarian/dialogs/fGenerating.h"
#include "librarian/views/uIconView2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>

namespace zelicon::librarian {

namespace {

constexpr int kFolderHistory = 10;

QString tr_(const char *text) { return Translate(QString::fromUtf8(text)); }

QSpinBox *spin(QWidget *parent, int value)
{
    // The range is wider than the dialog accepts, so a typed value reaches OK's check.
    auto *box = new QSpinBox(parent);
    // A typed 200 thus stays 200 and okClicked can refuse it, where a range of 16 to 128 would not
    // let it be entered.
    box->setRange(0, 9999);
    box->setValue(value);
    return box;
}

} // namespace

TfrmHTML::TfrmHTML(TVNIconList2 *view, const QString &libraryName, QWidget *parent)
    : QDialog(parent), m_view(view), m_libraryName(libraryName)
{
    setObjectName(QStringLiteral("frmHTML"));
    setWindowTitle(tr_("HTML Generator"));
    TConfig &config = Config();

    auto *range = new QGroupBox(tr_("Icons Range"), this);
    rbtnAll = new QRadioButton(range);
    rbtnSelect = new QRadioButton(range);
    rbtnUnselect = new QRadioButton(range);
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(rbtnAll);
    rangeLayout->addWidget(rbtnSelect);
    rangeLayout->addWidget(rbtnUnselect);
    // Without a view both counts are 0. Below, only a checked range of Selected picks its own
    // button; whatever else comes back ends on All.
    const RangeChoices choices = rangeChoices(view ? view->Count() : 0, view ? view->SelectedCount() : 0);
    for (const auto &[button, choice] : {std::pair{rbtnAll, &choices.all}, std::pair{rbtnSelect, &choices.selected},
                                         std::pair{rbtnUnselect, &choices.unselected}}) {
        button->setText(choice->caption);
        button->setEnabled(choice->enabled);
    }
    (choices.checked == ExportRange::Selected ? rbtnSelect : rbtnAll)->setChecked(true);

    auto *image = new QGroupBox(tr_("Image"), this);
    combFormat = new QComboBox(image);
    editWidth = spin(image, config.GetInt("HTMLGen", "PixelWidth"));
    editHeight = spin(image, config.GetInt("HTMLGen", "PixelHeight"));
    auto *imageLayout = new QGridLayout(image);
    imageLayout->addWidget(new QLabel(tr_("Format:"), image), 0, 0);
    imageLayout->addWidget(combFormat, 0, 1, 1, 2);
    imageLayout->addWidget(new QLabel(tr_("Pixel Size:"), image), 1, 0);
    imageLayout->addWidget(editWidth, 1, 1);
    imageLayout->addWidget(editHeight, 1, 2);

    auto *page = new QGroupBox(tr_("Page Settings"), this);
    // Only the last suffix goes: a library called "tools.v2.icl" gives the title "tools.v2".
    editTitle = new QLineEdit(QFileInfo(libraryName).completeBaseName(), page);
    editCol = spin(page, config.GetInt("HTMLGen", "Cols"));
    editRow = spin(page, config.GetInt("HTMLGen", "Rows"));
    auto *pageLayout = new QGridLayout(page);
    pageLayout->addWidget(new QLabel(tr_("Title:"), page), 0, 0);
    pageLayout->addWidget(editTitle, 0, 1, 1, 2);
    pageLayout->addWidget(new QLabel(tr_("Cols/Rows:"), page), 1, 0);
    pageLayout->addWidget(editCol, 1, 1);
    pageLayout->addWidget(editRow, 1, 2);

    auto *output = new QGroupBox(tr_("Output"), this);
    combFolder = new QComboBox(output);
    combFolder->setEditable(true);
    combFolder->setInsertPolicy(QComboBox::NoInsert);
    btnBrow = new QPushButton(tr_("&Browse..."), output);
    ckView = new QCheckBox(tr_("&Launch web browser to view output when done"), output);
    ckView->setChecked(config.GetBool("HTMLGen", "Viewwhendone"));
    auto *outputLayout = new QGridLayout(output);
    outputLayout->addWidget(new QLabel(tr_("Folder") + QLatin1Char(':'), output), 0, 0);
    outputLayout->addWidget(combFolder, 0, 1);
    outputLayout->addWidget(btnBrow, 0, 2);
    outputLayout->addWidget(ckView, 1, 0, 1, 3);

    const OkCancelButtons buttons = layOutWithOkCancel(this, {range, image, page, output}, [this] { okClicked(); });
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    for (int n = 1; n <= kFolderHistory; ++n) {
        const std::string folder = config.GetString("HTMLGen", "FolderHist" + std::to_string(n));
        // Blank entries are passed over, so the list has no empty rows and the first filled one
        // becomes the current folder.
        if (!trimmed(folder).empty())
            combFolder->addItem(QString::fromStdString(folder));
    }
    if (combFolder->count() == 0)
        combFolder->addItem(QString::fromStdString(AppPaths::dataFolder()) + QLatin1Char('/'));
    combFolder->setCurrentIndex(0);

    m_format = QString::fromStdString(config.GetString("HTMLGen", "Format"));
    fillSaveFormats(combFormat, m_formats, m_format);

    // Connected only after the boxes are filled, so filling them does not call updateActions; the
    // call below then sets the first state of OK.
    connect(combFormat, &QComboBox::currentIndexChanged, this, &TfrmHTML::updateActions);
    connect(combFolder, &QComboBox::editTextChanged, this, &TfrmHTML::updateActions);
    connect(btnBrow, &QPushButton::clicked, this, &TfrmHTML::browseClicked);
    updateActions();
}

void TfrmHTML::updateActions()
{
    btnOK->setEnabled(combFormat->currentIndex() >= 0 && !combFolder->currentText().trimmed().isEmpty());
}

void TfrmHTML::browseClicked()
{
    QString folder = combFolder->currentText().trimmed();
    if (!BrowseFolder(folder, this))
        return;
    // A folder already listed is selected where it stands. A new one goes on top, and with ten
    // rows the last is dropped first: 10 become 9, then 10 again.
    if (combFolder->findText(folder) < 0) {
        if (combFolder->count() > kFolderHistory - 1)
            combFolder->removeItem(combFolder->count() - 1);
        combFolder->insertItem(0, folder);
    }
    combFolder->setCurrentIndex(combFolder->findText(folder));
    combFolder->setEditText(folder);
}

void TfrmHTML::okClicked()
{
    if (combFormat->currentIndex() < 0)
        return;
    // The item's data, not its position, is the row in the format table. A row past the end gives
    // an empty extension.
    const int row = combFormat->currentData().toInt();
    m_format = QString::fromStdString(lowerAscii(row < m_formats.FormatCount() ? m_formats.Format(row).Ext : ""));
    const QString title = editTitle->text().trimmed();
    std::uint8_t depthSet = 0, defaultDepth = 0;
    QString refusal;
    // The first failed check gives the message. Sizes from 16 to 128 pass, 15 and 129 do not;
    // columns and rows need at least 1. GetSaveDepths comes last and is handed defaultDepth, which
    // the settings below use, so it has run whenever the code gets past the refusal.
    if (title.isEmpty())
        refusal = tr_("You must enter title for the page");
    else if (editWidth->value() < 16 || editWidth->value() > 128 || editHeight->value() < 16 ||
             editHeight->value() > 128 || editCol->value() < 1 || editRow->value() < 1)
        refusal = tr_("The specified value lies outside of the acceptable range");
    else if (!m_formats.GetSaveDepths(m_format.toStdString(), depthSet, defaultDepth))
        refusal = tr_("Save not support this format");
    if (!refusal.isEmpty()) {
        showMessage(refusal, MessageKind::Warning, this);
        return;
    }

    const QString folder = combFolder->currentText().trimmed();
    std::error_code ignored;
    // With the error code the call reports a failure without throwing, so a folder that can't be
    // made does not break off the click; the generator is still started with it.
    std::filesystem::create_directories(folder.toStdString(), ignored);

    GallerySettings settings;
    settings.folder = folder.toStdString();
    settings.width = editWidth->value();
    settings.height = editHeight->value();
    settings.cols = editCol->value();
    settings.rows = editRow->value();
    settings.libraryName = m_libraryName.toStdString();
    settings.title = title.toStdString();
    settings.ext = m_format.toStdString();
    settings.defaultDepth = defaultDepth;
    const ExportRange range = rbtnSelect->isChecked()     ? ExportRange::Selected
                              : rbtnUnselect->isChecked() ? ExportRange::Unselected
                                                          : ExportRange::All;
    std::vector<GalleryItem> items = m_view ? galleryItems(*m_view, range) : std::vector<GalleryItem>{};

    bool success = false;
    QString firstPage;
    {
        // The inner block ends the progress dialog, and with it its worker, before a browser is
        // opened; the results are copied out first. Settings and items are moved in and must not
        // be used after this.
        TfrmGenerating progress(std::move(settings), std::move(items), this);
        progress.exec();
        success = progress.Success();
        firstPage = progress.FirstPage();
    }
    if (success && ckView->isChecked()) {
        std::string error;
        if (!openLocalFile(firstPage.trimmed().toStdString(), error))
            showMessage(QString::fromStdString(error), MessageKind::Error, this);
    }
    // Reached after a failed or cancelled run too, so the dialog closes in those cases as well.
    accept();
}

void TfrmHTML::writeSettings()
{
    TConfig &config = Config();
    config.SetString("HTMLGen", "Format", m_format.toStdString());
    config.SetInt("HTMLGen", "PixelWidth", editWidth->value());
    config.SetInt("HTMLGen", "PixelHeight", editHeight->value());
    config.SetInt("HTMLGen", "Cols", editCol->value());
    config.SetInt("HTMLGen", "Rows", editRow->value());
    config.SetBool("HTMLGen", "Viewwhendone", ckView->isChecked());
    // Rows count from 0 and keys from 1, so row 0 goes to "FolderHist1" and row 9, the last one
    // saved, to "FolderHist10".
    for (int i = 0; i < std::min(kFolderHistory, combFolder->count()); ++i) {
        const QString folder = combFolder->itemText(i).trimmed();
        if (!folder.isEmpty())
            config.SetString("HTMLGen", "FolderHist" + std::to_string(i + 1), folder.toStdString());
    }
}

// accept() and reject() both end here, reject() also for Escape and the close box, so this one
// override saves the settings for a confirmed and a cancelled dialog alike.
void TfrmHTML::done(int result)
{
    writeSettings();
    QDialog::done(result);
}

void ShowHTMLGenerator(TVNIconList2 *view, const QString &libraryName)
{
    TfrmHTML dialog(view, libraryName, QApplication::activeWindow());
    dialog.exec();
}

} // namespace zelicon::librarian
