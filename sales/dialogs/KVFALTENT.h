#pragma once

#include <QDialog>

#include <string>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class TMappedComboBox;

// "Alteração de Entrega": a new delivery type and the quantity of one DAV item that moves to it. The caller fills
// the labels and the type list before showing it and reads the results after a confirmed OK; no table is read.
class TfrmAlteraEntrega : public QDialog {
public:
    explicit TfrmAlteraEntrega(QWidget* pParent = nullptr);

    // Shown as the caller sets them: DAV number, item number, current type's description, available quantity.
    QLabel *lbNUMPED, *lbNUMITE, *lbTIPENT, *lbQTDITE;
    // "Nova Entrega" (description shown, code stored) and "Nova Quantidade".
    TMappedComboBox* edTIPENT;
    QDoubleSpinBox* edQTDITE;
    QPushButton *BtnCancela, *BtnOk;

    // In: the current type's code; after a confirmed OK: the chosen one.
    std::string CodigoEntrega;
    // After a confirmed OK: the new quantity rounded to 4 decimals.
    double QuantidadeEntrega = 0;
    bool Confirmado = false;

    void FormShow();
    void LimpaCampos();
    void edTIPENTCloseUp();
    void BtnCancelaClick();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent* pEvento) override;
};
