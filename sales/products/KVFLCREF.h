#pragma once

#include "sales/products/KVDLCREF.h"

#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QWidget;
class TDbGrid;
class TfreLotes;

// The product finder by code ("Pesquisa Grades"): a code typed in the DAV's item line becomes one grade cell that
// may be sold, taken at once when the code names a single cell of a product not sold by batch, else chosen in the
// colour-by-size matrix (and, for a batch product, with its batch and reserve branch).
class TfrmAchaRef : public QDialog {
public:
    explicit TfrmAchaRef(QWidget* pParent = nullptr);
    ~TfrmAchaRef() override;

    // 1 with an accepted cell (the code its REFPRO, the picture its name); 0 when nothing was found or a check
    // refused the cell; otherwise the dialog's result (cancel), the outputs untouched.
    int LocalizaProduto(std::string& pCodigo, std::string& pFigura, bool pMostraNaoEncontrado, bool pPulaVerificacoes,
                        const std::string& pCodPgt, const std::string& pFilPgt, int pCodPre, const std::string& pFilPre,
                        const std::string& pCodFil, double pQuantidade, std::string& pFilRes, std::string& pCodFor,
                        std::string& pFilFor, std::string& pNumLot);

    // The dialog's steps.
    void FormShow();
    // The current matrix cell: locates its row in the detail query; pDaGrade reopens the batch frame for it.
    void gd_ReferenciaCellChanged(bool pDaGrade = true);
    void btOkClick();
    void gd_ReferenciaDblClick();
    bool CelulaValida() const { return celulaValida_; }

    TdmAchaRef& dm;
    QLineEdit *edDesMat, *edEspMat;
    QWidget* pn_Saldo;
    QLabel *lbReferencia, *lbPromocional, *lbQtdEst, *lbReserv, *lbSalRea, *lbEmbalagens;
    TDbGrid* gd_Referencia;
    QWidget* pLote;
    TfreLotes* freLotes1;
    QPushButton *btCancela, *btOk;

    // Kept between calls: the found product and its batch use.
    std::string FILMAT, CODMAT, USALOT;

private:
    void MostraDetalhe(bool pLigado);
    // Makes a mark of the VIRTUAL column of pDados exclusive.
    void MarcaExclusiva(TDataSet& pDados);
    void AjustaMarcasLote();

    bool celulaValida_ = false;
    bool marcando_ = false;
    std::vector<TTamanhoGrade> tamanhos_;
};

TfrmAchaRef& frmAchaRef();
void RegistraJanelaAchaRef();
