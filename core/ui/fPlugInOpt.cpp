#include "core/ui/fPlugInOpt.h"

#include "core/config/uLanguage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelicon {

namespace {

constexpr QSize kClientSize(303, 216);

} // namespace

TfrmPlugInOpt::TfrmPlugInOpt(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmPlugInOpt");
    setAttribute(Qt::WA_QuitOnClose, false);
    PageControl1 = new QTabWidget(this);
    buildJpegTab();
    buildChoiceTab(tabPnm, GroupBox2, combCompress, {"Text", "Binary"});
    buildChoiceTab(tabTif, GroupBox3, combTifComp, {"NONE", "JPEG"});
    PageControl1->addTab(tabJpg, "JPEG");
    PageControl1->addTab(tabPnm, "PBM/PGM/PPM");
    PageControl1->addTab(tabTif, "TIF");

    btnReset = new QPushButton(this);
    btnOK = new QPushButton(this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    connect(btnReset, &QPushButton::clicked, this, &TfrmPlugInOpt::btnResetClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnReset);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *top = new QVBoxLayout(this);
    top->addWidget(PageControl1);
    top->addLayout(buttons);

    // Only what the user does moves the other quality controls: SetQuality sets them with their signals
    // blocked, and the level list reports only a level the user picked, so a typed 51 stays 51.
    connect(sliderQuality, &QSlider::valueChanged, this, &TfrmPlugInOpt::sliderQualityChange);
    connect(editQuality, &QSpinBox::valueChanged, this, &TfrmPlugInOpt::editQualityChange);
    connect(combQuality, &QComboBox::activated, this, &TfrmPlugInOpt::combQualityChange);

    ApplyLanguage();
    setFixedSize(sizeHint().expandedTo(kClientSize));
}

void TfrmPlugInOpt::buildJpegTab()
{
    tabJpg = new QWidget;
    GroupBox1 = new QGroupBox(tabJpg);
    Label1 = new QLabel(GroupBox1);
    Label2 = new QLabel(GroupBox1);
    sliderQuality = new QSlider(Qt::Horizontal, GroupBox1);
    sliderQuality->setRange(kMinQuality, kMaxQuality);
    sliderQuality->setSingleStep(1);
    sliderQuality->setTickPosition(QSlider::TicksBelow);
    sliderQuality->setTickInterval(10);
    editQuality = new QSpinBox(GroupBox1);
    editQuality->setRange(kMinQuality, kMaxQuality);
    combQuality = new QComboBox(GroupBox1);
    combQuality->addItems({"Low", "Medium", "High", "Maximum"});

    auto *ends = new QHBoxLayout;
    ends->addWidget(Label1);
    ends->addStretch();
    ends->addWidget(Label2);
    auto *values = new QHBoxLayout;
    values->addWidget(editQuality);
    values->addStretch();
    values->addWidget(combQuality);
    auto *box = new QVBoxLayout(GroupBox1);
    box->addLayout(ends);
    box->addWidget(sliderQuality);
    box->addLayout(values);
    auto *page = new QVBoxLayout(tabJpg);
    page->addWidget(GroupBox1);
    page->addStretch();
}

void TfrmPlugInOpt::buildChoiceTab(QWidget *&tab, QGroupBox *&box, QComboBox *&list, const QStringList &items)
{
    tab = new QWidget;
    box = new QGroupBox(tab);
    list = new QComboBox(box);
    list->addItems(items);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(list);
    auto *page = new QVBoxLayout(tab);
    page->addWidget(box);
    page->addStretch();
}

void TfrmPlugInOpt::ApplyLanguage()
{
    setWindowTitle(Translate(QStringLiteral("Graphics Options")));
    btnReset->setText(Translate(QStringLiteral("&Reset")));
    btnOK->setText(Translate(QStringLiteral("&OK")));
    btnCancel->setText(Translate(QStringLiteral("&Cancel")));
    GroupBox1->setTitle(Translate(QStringLiteral("Image quality")));
    GroupBox2->setTitle(Translate(QStringLiteral("Store Type")));
    GroupBox3->setTitle(Translate(QStringLiteral("Tif Compression")));
    Label1->setText(Translate(QStringLiteral("small file")));
    Label2->setText(Translate(QStringLiteral("large file")));
}

void TfrmPlugInOpt::SetMode(TPlugInOptMode mode)
{
    m_mode = mode;
    const int shown = int(mode);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == shown);
    PageControl1->setCurrentIndex(shown);
    static constexpr const char *kCaptions[] = {"JPEG Export Options", "PBM/PGM/PPM Export Options",
                                                "TIF Export Options"};
    setWindowTitle(Translate(QString::fromLatin1(kCaptions[shown])));
}

void TfrmPlugInOpt::SetQuality(int value)
{
    const int quality = clampQuality(value);
    const QSignalBlocker sliderBlock(sliderQuality);
    const QSignalBlocker editBlock(editQuality);
    const QSignalBlocker levelBlock(combQuality);
    sliderQuality->setValue(quality);
    editQuality->setValue(quality);
    combQuality->setCurrentIndex(int(qualityLevel(quality)));
}

int TfrmPlugInOpt::GetQuality() const { return sliderQuality->value(); }

void TfrmPlugInOpt::SetStoreType(int storeType) { combCompress->setCurrentIndex(binaryChoiceIndex(storeType)); }

int TfrmPlugInOpt::GetStoreType() const { return combCompress->currentIndex() == 1 ? 1 : 0; }

void TfrmPlugInOpt::SetTifCompression(int compression)
{
    combTifComp->setCurrentIndex(binaryChoiceIndex(compression));
}

int TfrmPlugInOpt::GetTifCompression() const { return combTifComp->currentIndex() == 1 ? 1 : 0; }

void TfrmPlugInOpt::sliderQualityChange(int position) { SetQuality(position); }

void TfrmPlugInOpt::editQualityChange(int value) { SetQuality(value); }

void TfrmPlugInOpt::combQualityChange(int index) { SetQuality(levelQuality(index)); }

void TfrmPlugInOpt::btnResetClick()
{
    switch (m_mode) {
    case TPlugInOptMode::Jpeg: SetQuality(kResetQuality); break;
    case TPlugInOptMode::Pnm: combCompress->setCurrentIndex(0); break;
    case TPlugInOptMode::Tiff: combTifComp->setCurrentIndex(0); break;
    }
}

namespace {

// Creates the dialog in `mode`, lets `set` show the value and, on OK, `get` read it back.
template <typename Set, typename Get> bool runOptions(TPlugInOptMode mode, QWidget *parent, Set set, Get get)
{
    TfrmPlugInOpt dialog(parent);
    dialog.SetMode(mode);
    set(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    get(dialog);
    return true;
}

} // namespace

bool EditJpegQuality(std::int32_t &quality, QWidget *parent)
{
    return runOptions(
        TPlugInOptMode::Jpeg, parent, [&](TfrmPlugInOpt &d) { d.SetQuality(quality); },
        [&](const TfrmPlugInOpt &d) { quality = d.GetQuality(); });
}

bool EditPnmStoreType(std::uint8_t &storeType, QWidget *parent)
{
    return runOptions(
        TPlugInOptMode::Pnm, parent, [&](TfrmPlugInOpt &d) { d.SetStoreType(storeType); },
        [&](const TfrmPlugInOpt &d) { storeType = std::uint8_t(d.GetStoreType()); });
}

bool EditTiffCompression(std::uint8_t &compression, QWidget *parent)
{
    return runOptions(
        TPlugInOptMode::Tiff, parent, [&](TfrmPlugInOpt &d) { d.SetTifCompression(compression); },
        [&](const TfrmPlugInOpt &d) { compression = std::uint8_t(d.GetTifCompression()); });
}

} // namespace zelicon
