#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;
class TDataSet;
class TMappedComboBox;

// "Venda Perdida": reason (CODVPE) and observations (MSGVPE, rich text) of a lost DAV, edited on the DAV header.
// The DAV save shows it modally; any result but OK gives the save up.
class TfrmVendasPerdidasOrc : public QDialog {
public:
    explicit TfrmVendasPerdidasOrc(QWidget* pParent = nullptr);

    // The DAV header the two columns are written into; set before showing.
    TDataSet* Pedido = nullptr;

    TMappedComboBox* dbMotivo;
    QPlainTextEdit* dbObs;
    QPushButton* btOk;

    void FormShow();
    // A chosen reason closes with OK; otherwise "Informe um motivo para a perda da venda." and the dialog stays.
    void btOkClick();

protected:
    void showEvent(QShowEvent* pEvento) override;
};
