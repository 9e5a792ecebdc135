/*
 * Lets the user choose the size and colour depth for a new image and hands the result back as
 * three numbers. SelectImageFormat builds the dialog from the preset, where convertPreset picks
 * the radios to check, and runs it. Chosen translates the widgets back into a format through
 * convertSide and convertChoice; it is called by atOKExecute to test the choice and again by
 * SelectImageFormat after the dialog is accepted. The position of a radio in its array is the
 * choice number on both ways, so the arrays' order matters.
 */
#include "fConvertFormat.h"

#include "core/config/uLanguage.h"
#include "core/icon/uIcon.h"
#include "core/ui/DialogHook.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zelicon::librarian {

namespace {

// Returns the widget with its own type, so that creating, naming and assigning it fit in one
// expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QRadioButton *radio(QWidget *parent, const char *name, const char *caption)
{
    return named(new QRadioButton(Translate(QString::fromUtf8(caption)), parent), name);
}

QSpinBox *sideEdit(QWidget *parent, const char *name)
{
    auto *edit = named(new QSpinBox(parent), name);
    // A wider range than a side may have, so that what the user types stays as typed; OK holds it
    // within 8 to 128.
    edit->setRange(0, 9999);
    // This value stays visible in the disabled edits when the preset is one of the listed sizes.
    edit->setValue(32);
    return edit;
}

} // namespace

TfrmConvertFormat::TfrmConvertFormat(const TQVIcon &icon, const TImageFormat &preset, QWidget *parent)
    : QDialog(parent), m_icon(icon)
{
    setObjectName(QStringLiteral("frmConvertFormat"));
    setWindowTitle(Translate(QStringLiteral("New Image using Current Image")));

    groupSize = named(new QGroupBox(Translate(QStringLiteral("Size ")), this), "groupSize");
    // The position here is the sizeChoice exchanged with convertPreset and convertChoice, so the
    // order must agree with kConvertSides. The array takes its length from that table: a side
    // added there without a radio here would leave a null pointer at the end, which the loops
    // below would follow.
    m_sizeRadios = {ck16 = radio(groupSize, "ck16", "16 x 16"),    ck24 = radio(groupSize, "ck24", "24 x 24"),
                    ck32 = radio(groupSize, "ck32", "32 x 32"),    ck48 = radio(groupSize, "ck48", "48 x 48"),
                    ck64 = radio(groupSize, "ck64", "64 x 64"),    ck80 = radio(groupSize, "ck80", "80 x 80"),
                    ck96 = radio(groupSize, "ck96", "96 x 96"),    ck128 = radio(groupSize, "ck128", "128 x 128")};
    ckCustom = radio(groupSize, "ckCustom", "Custom");
    editWidth = sideEdit(groupSize, "editWidth");
    editHeight = sideEdit(groupSize, "editHeight");
    auto *sizeGrid = new QGridLayout(groupSize);
    // Four radios to a column: 80 x 80 is at position 5 and lands in row 1, column 1. Custom and
    // its edits take columns 2 and 3.
    for (std::size_t i = 0; i < m_sizeRadios.size(); ++i)
        sizeGrid->addWidget(m_sizeRadios[i], static_cast<int>(i % 4), static_cast<int>(i / 4));
    sizeGrid->addWidget(ckCustom, 0, 2);
    sizeGrid->addWidget(new QLabel(Translate(QStringLiteral("Width")), groupSize), 1, 2);
    sizeGrid->addWidget(editWidth, 1, 3);
    sizeGrid->addWidget(new QLabel(Translate(QStringLiteral("Height")), groupSize), 2, 2);
    sizeGrid->addWidget(editHeight, 2, 3);

    groupDepth = named(new QGroupBox(Translate(QStringLiteral("Color Depth ")), this), "groupDepth");
    // The same rule holds for the depths: the position is the depthChoice, and the array is as
    // long as kConvertDepths.
    m_depthRadios = {ckmono = radio(groupDepth, "ckmono", "Monochrome"), ck16c = radio(groupDepth, "ck16c", "16 Color"),
                     ck256c = radio(groupDepth, "ck256c", "256 Color"), ck16bc = radio(groupDepth, "ck16bc", "16 Bits Color"),
                     ck24bc = radio(groupDepth, "ck24bc", "True Color")};
    auto *depthColumn = new QVBoxLayout(groupDepth);
    for (QRadioButton *button : m_depthRadios)
        depthColumn->addWidget(button);

    atOK = named(new QAction(Translate(QStringLiteral("&OK")), this), "atOK");
    atCancel = named(new QAction(Translate(QStringLiteral("&Cancel")), this), "atCancel");
    btnOK = named(new QPushButton(atOK->text(), this), "btnOK");
    btnCancel = named(new QPushButton(atCancel->text(), this), "btnCancel");
    btnOK->setDefault(true);
    // The buttons only trigger the actions, which carry the behaviour, so a click and a trigger of
    // the action take the same path.
    connect(btnOK, &QPushButton::clicked, atOK, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, atCancel, &QAction::trigger);
    connect(atOK, &QAction::triggered, this, &TfrmConvertFormat::atOKExecute);
    connect(atCancel, &QAction::triggered, this, &QDialog::reject);
    connect(ckCustom, &QRadioButton::toggled, this, &TfrmConvertFormat::customToggled);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *groups = new QHBoxLayout;
    groups->addWidget(groupSize, 1);
    groups->addWidget(groupDepth);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    const TConvertPreset shown = convertPreset(preset);
    if (shown.sizeChoice == kCustomSize) {
        editWidth->setValue(shown.width);
        editHeight->setValue(shown.height);
        ckCustom->setChecked(true);
    } else {
        m_sizeRadios[static_cast<std::size_t>(shown.sizeChoice)]->setChecked(true);
    }
    m_depthRadios[static_cast<std::size_t>(shown.depthChoice)]->setChecked(true);
    // Checking a preset radio leaves ckCustom unchecked and so emits no toggled signal; the edits
    // are disabled by this direct call.
    customToggled();
}

TImageFormat TfrmConvertFormat::Chosen() const
{
    // ckCustom is not in m_sizeRadios. With Custom checked the loop finds nothing and this start
    // value stands; with 48 x 48 checked it gives 3. Radios of one group box exclude each other,
    // so at most one matches.
    int sizeChoice = kCustomSize;
    for (std::size_t i = 0; i < m_sizeRadios.size(); ++i) {
        if (m_sizeRadios[i]->isChecked())
            sizeChoice = static_cast<int>(i);
    }
    // The last depth, True Color, stands when no depth radio is checked.
    int depthChoice = static_cast<int>(m_depthRadios.size()) - 1;
    for (std::size_t i = 0; i < m_depthRadios.size(); ++i) {
        if (m_depthRadios[i]->isChecked())
            depthChoice = static_cast<int>(i);
    }
    // The sides are taken from the text in the edits and pass through convertSide, which brings a
    // typed number into the permitted range.
    return convertChoice(sizeChoice, convertSide(editWidth->cleanText().toStdString()),
                         convertSide(editHeight->cleanText().toStdString()), depthChoice);
}

void TfrmConvertFormat::atOKExecute()
{
    // Returning without accept() keeps the dialog open with the user's choices, so another format
    // can be picked at once. m_icon is a reference, so the icon must live as long as the dialog.
    if (holdsFormat(m_icon, Chosen())) {
        showMessage(Translate(QStringLiteral("Cannot replace an icon image with the same image.")) + "\r\r" +
                        Translate(QStringLiteral("Please select another Size and Color Depth for the new image.")),
                    MessageKind::Information, this);
        return;
    }
    accept();
}

void TfrmConvertFormat::customToggled()
{
    editWidth->setEnabled(ckCustom->isChecked());
    editHeight->setEnabled(ckCustom->isChecked());
}

bool SelectImageFormat(const TQVIcon &icon, int &width, int &height, int &bitCount)
{
    // The three parameters are the preset on the way in and are written only after OK. The form is
    // still alive after exec, so Chosen reads the widgets as the user left them.
    TfrmConvertFormat form(icon, {width, height, bitCount}, QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    const TImageFormat chosen = form.Chosen();
    width = chosen.width;
    height = chosen.height;
    bitCount = chosen.bitCount;
    return true;
}

} // namespace zelicon::librarian
