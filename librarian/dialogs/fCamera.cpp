/*
 * Saves a picture at a chosen size and in a chosen image format. The constructor reads the last
 * format from the configuration, fills the format list from m_bitmap's table and proposes a target
 * file. A chosen format changes m_format, the description and the target's extension, and the file
 * filter and the save both use m_format. OK draws the picture scaled into a new bitmap, converts
 * and saves it, and closes the dialog once the save succeeds; done then stores the settings.
 */
#include "librarian/dialogs/fCamera.h"

#include "base/AppPaths.h"
#include "base/TextUtil.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/DialogHook.h"
#include "platform/UrlOpener.h"
#include "librarian/model/GalleryWriter.h"
#include "librarian/dialogs/SaveFormatList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <filesystem>

namespace zelicon::librarian {

namespace {

QString tr_(const char *text) { return Translate(QString::fromUtf8(text)); }

QString withExtension(const QString &path, const QString &ext)
{
    const QFileInfo info(path);
    // The folder part is cut from the text as given, so its form is kept. A last suffix is
    // replaced, a missing one added: with "bmp", "x/a.b.png" becomes "x/a.b.bmp" and "x/a" becomes
    // "x/a.bmp".
    const QString folder = path.left(path.size() - info.fileName().size());
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return folder + name + QLatin1Char('.') + ext;
}

} // namespace

TfrmCamera::TfrmCamera(const TBitmap &picture, const QString &libraryName, QWidget *parent)
    : QDialog(parent), m_picture(picture)
{
    setObjectName(QStringLiteral("frmCamera"));
    setWindowTitle(tr_("Activity -- Camera"));
    TConfig &config = Config();
    m_format = QString::fromStdString(config.GetString("Camera", "Format"));
    // Used until the format table supplies a description, and kept if the table has no saveable
    // row for m_format.
    m_description = TranslateFormatQ("%s file", {m_format.toStdString()});

    auto *preview = new QGroupBox(tr_("Preview"), this);
    imgPreview = new QLabel(preview);
    imgPreview->setMinimumSize(240, 120);
    imgPreview->setScaledContents(true);
    imgPreview->setPixmap(QPixmap::fromImage(picture.toImage()));
    auto *previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(imgPreview);

    auto *output = new QGroupBox(tr_("Output"), this);
    combFormat = new QComboBox(output);
    editWidth = new QSpinBox(output);
    editHeight = new QSpinBox(output);
    // The range comes before the values, so a picture outside it is clamped: 5000 pixels wide
    // starts as 4096.
    for (QSpinBox *box : {editWidth, editHeight})
        box->setRange(8, 4096);
    editWidth->setValue(picture.width());
    editHeight->setValue(picture.height());
    editTarget = new QLineEdit(output);
    btnBrow = new QPushButton(tr_("&Browse..."), output);
    ckOpen = new QCheckBox(tr_("Open image when done"), output);
    ckOpen->setChecked(config.GetBool("Camera", "Openwhendone"));
    auto *outputLayout = new QGridLayout(output);
    outputLayout->addWidget(new QLabel(tr_("Image format:"), output), 0, 0);
    outputLayout->addWidget(combFormat, 0, 1, 1, 2);
    outputLayout->addWidget(new QLabel(tr_("Image size") + QLatin1Char(':'), output), 1, 0);
    outputLayout->addWidget(editWidth, 1, 1);
    outputLayout->addWidget(editHeight, 1, 2);
    outputLayout->addWidget(new QLabel(tr_("Target file:"), output), 2, 0);
    outputLayout->addWidget(editTarget, 2, 1);
    outputLayout->addWidget(btnBrow, 2, 2);
    outputLayout->addWidget(ckOpen, 3, 0, 1, 3);

    const OkCancelButtons buttons = layOutWithOkCancel(this, {preview, output}, [this] { okClicked(); });
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    if (const int row = fillSaveFormats(combFormat, m_bitmap, m_format); row >= 0)
        m_description = QString::fromStdString(m_bitmap.Format(row).Description);

    const QString name = QFileInfo(libraryName).fileName();
    editTarget->setText(withExtension(QString::fromStdString(AppPaths::dataFolder()) + QLatin1Char('/') + name,
                                      m_format.trimmed()));

    // Connected after the fields are filled, so the set-up triggers no slot; updateActions is then
    // called once by hand.
    connect(combFormat, &QComboBox::activated, this, &TfrmCamera::formatChosen);
    connect(editTarget, &QLineEdit::textChanged, this, &TfrmCamera::updateActions);
    connect(btnBrow, &QPushButton::clicked, this, &TfrmCamera::browseClicked);
    updateActions();
}

void TfrmCamera::updateActions()
{
    btnOK->setEnabled(combFormat->currentIndex() >= 0 && !editTarget->text().trimmed().isEmpty());
}

void TfrmCamera::formatChosen(int index)
{
    if (index < 0)
        return;
    // The list leaves out formats that cannot be saved, so the table row comes from the item's
    // data and not from its index.
    const TISeeImageIO &format = m_bitmap.Format(combFormat->itemData(index).toInt());
    m_format = QString::fromStdString(lowerAscii(format.Ext));
    m_description = QString::fromStdString(format.Description);
    if (!editTarget->text().trimmed().isEmpty())
        editTarget->setText(withExtension(editTarget->text().trimmed(), m_format));
}

void TfrmCamera::browseClicked()
{
    const QString filter = m_description + QStringLiteral(" (*.") + m_format + QStringLiteral(")|*.") + m_format;
    const QString chosen = chooseSaveFile(this, tr_("Save image to file"), editTarget->text(), dialogFilter(filter));
    if (!chosen.isEmpty())
        editTarget->setText(chosen);
}

void TfrmCamera::okClicked()
{
    std::uint8_t depthSet = 0, defaultDepth = 0;
    // Asked first, because the default depth decides the pixel format below; a refusal leaves the
    // dialog open.
    if (!m_bitmap.GetSaveDepths(m_format.toStdString(), depthSet, defaultDepth)) {
        showMessage(tr_("Save not support this format"), MessageKind::Warning, this);
        return;
    }
    // The scaled picture is drawn at 24 bits and brought to the format's depth afterwards, so the
    // drawing is not limited to a small palette.
    TBitmap picture(editWidth->value(), editHeight->value(), PixelFormat::Bits24);
    {
        BitmapCanvas canvas(picture);
        canvas.stretchDraw(QRect(0, 0, picture.width(), picture.height()), m_picture);
    }
    picture.setPixelFormat(galleryPixelFormat(defaultDepth));
    m_bitmap.Assign(&picture);

    const std::string target = editTarget->text().trimmed().toStdString();
    std::error_code ignored;
    // Errors are dropped here, also the one for a bare file name with no parent folder; the save
    // below reports its own failure.
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
    if (!m_bitmap.SaveToFile(m_format.toStdString(), target)) {
        showMessage(QString::fromStdString(m_bitmap.LastError()), MessageKind::Error, this);
        return;
    }
    if (ckOpen->isChecked()) {
        std::string error;
        // The file is already saved, so a failure to open it is reported but still lets the dialog
        // accept.
        if (!openLocalFile(target, error))
            showMessage(QString::fromStdString(error), MessageKind::Error, this);
    }
    accept();
}

void TfrmCamera::done(int result)
{
    // Runs for OK and Cancel alike, so a changed format or checkbox is remembered even when
    // nothing was saved.
    TConfig &config = Config();
    config.SetString("Camera", "Format", m_format.toStdString());
    config.SetBool("Camera", "Openwhendone", ckOpen->isChecked());
    QDialog::done(result);
}

void ShowCamera(const TBitmap &picture, const QString &libraryName)
{
    TfrmCamera dialog(picture, libraryName, QApplication::activeWindow());
    dialog.exec();
}

} // namespace zelicon::librarian
