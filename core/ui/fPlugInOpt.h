#pragma once
// TfrmPlugInOpt: the small dialog in which the user sets the save option of the image formats that have
// one: the JPEG quality (a slider, a number and a level list kept in step), the PBM/PGM/PPM store type and
// the TIF compression. Only the tab of the current mode is shown. The dialog writes nothing; the three entry
// functions below hand the value back to the exporter, which stores it; the exporters reach them through
// the format dialog hook (FormatDialogs.h).
//
// User-interface thread only.

#include "core/ui/ExportOptionRules.h"

#include <QDialog>

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace zelicon {

class TfrmPlugInOpt final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPlugInOpt(QWidget *parent = nullptr);

    void ApplyLanguage();
    void SetMode(TPlugInOptMode mode);
    TPlugInOptMode mode() const { return m_mode; }

    // Holds the value to 0..100 and shows it on the slider, the number and the level list.
    void SetQuality(int value);
    int GetQuality() const;
    void SetStoreType(int storeType);
    int GetStoreType() const;
    void SetTifCompression(int compression);
    int GetTifCompression() const;

    QTabWidget *PageControl1;
    QWidget *tabJpg;
    QWidget *tabPnm;
    QWidget *tabTif;
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLabel *Label2;
    QSlider *sliderQuality;
    QSpinBox *editQuality;
    QComboBox *combQuality;
    QGroupBox *GroupBox2;
    QComboBox *combCompress;
    QGroupBox *GroupBox3;
    QComboBox *combTifComp;
    QPushButton *btnReset;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void buildJpegTab();
    void buildChoiceTab(QWidget *&tab, QGroupBox *&box, QComboBox *&list, const QStringList &items);
    void sliderQualityChange(int position);
    void editQualityChange(int value);
    void combQualityChange(int index);
    void btnResetClick();

    TPlugInOptMode m_mode = TPlugInOptMode::Jpeg;
};

// Each shows the dialog for one option with the stored value. True and the new value when the user
// confirms with OK; false and the value unchanged otherwise.
bool EditJpegQuality(std::int32_t &quality, QWidget *parent = nullptr);
bool EditPnmStoreType(std::uint8_t &storeType, QWidget *parent = nullptr);
bool EditTiffCompression(std::uint8_t &compression, QWidget *parent = nullptr);

} // namespace zelicon
