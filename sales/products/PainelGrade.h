#pragma once

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The parts the grade dialogs share: the product's description and material details on top, the panel of the
// current cell (reference, promotion, optionally the price, and the group "Saldo") and the buttons.
struct TPainelGrade {
    QLineEdit *edDesMat = nullptr, *edEspMat = nullptr;
    QWidget* pn_Saldo = nullptr;
    QLabel *lbReferencia = nullptr, *lbPromocional = nullptr, *lbPreco = nullptr, *lbQtdEst = nullptr,
           *lbReserv = nullptr, *lbSalRea = nullptr, *lbEmbalagens = nullptr;
    QPushButton *btCancela = nullptr, *btOk = nullptr;
};

// Top edits and the cell panel, added to pRaiz; "Preço:" only with pComPreco.
void CriaTopoGrade(QDialog& pDialogo, QVBoxLayout& pRaiz, TPainelGrade& pPainel, bool pComPreco);
// "&Cancelar" and the OK button (caption pTextoOk) with their hints, added to pRaiz; neither is a default button.
void CriaBotoesGrade(QDialog& pDialogo, QVBoxLayout& pRaiz, TPainelGrade& pPainel, const char* pTextoOk);
