#pragma once

#include "sales/finance/KVDVisualisaLctosFinanceiros.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TDbEdit;
class TDbGrid;

// "Lançamentos Financeiros": the postings of one document, the net per account and a warning when the document
// has inconsistent postings. Entered only through MostraLancamentos.
class TfrmVisualisaLctosFinanceiros : public QDialog {
public:
    explicit TfrmVisualisaLctosFinanceiros(QWidget* pParent = nullptr, TdmVisualisaLctosFinanceiros* pDados = nullptr);

    // Returns when the window closes (Esc).
    void MostraLancamentos(const std::string& pOrigem, const std::string& pCodFil, const std::string& pSequen,
                           const std::string& pNumPar, const std::string& pSubPar);
    // Steps 1 to 6 without showing the window; false when the document has no postings. An unknown origin raises
    // before any statement runs.
    bool Prepara(const TDocumentoFinanceiro& pDoc);

    TdmVisualisaLctosFinanceiros& dm() { return dm_; }

    TDbEdit *ed_CODCLI, *ed_NOMCLI, *ed_ULTNOM, *ed_DOCUME, *ed_TIPLAN, *ed_CODINT, *ed_EST_CONTA, *ed_EST_CONTRA;
    QLabel *lb_lcto, *lb_incon;
    QTabWidget* pc_Paginas;
    TDbGrid *gd_Lancamentos, *gd_Resultados;
    QPlainTextEdit* mm_OBSERV;
    QLineEdit *ed_de, *ed_para;

protected:
    void done(int pResultado) override;

private:
    TdmVisualisaLctosFinanceiros& dm_;
};

TfrmVisualisaLctosFinanceiros& frmVisualisaLctosFinanceiros();
void RegistraJanelaVisualisaLctosFinanceiros();
