#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TMappedComboBox;

// The label options of the goods separation ("Configurações de Impressão"): labels for each counted product and
// their format. OK refuses labels without a format; Esc closes.
class TfrmCfgSeparacaoMer : public QDialog {
public:
    explicit TfrmCfgSeparacaoMer(QWidget* pParent = nullptr);
    // The active label formats (TD_ETI).
    void CarregaFormatos();
    void sb_OkClick();

    QCheckBox* cb_Terminais;
    QLabel* Label2;
    TMappedComboBox* cbFormato;
    QPushButton* sb_Ok;
};
