#pragma once

#include "platform/rtl/TStringList.h"
#include "sales/products/KVDLCREF.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TDbGrid;

// One matrix cell with a quantity.
struct TGrade {
    std::string REFPRO;
    double QUANTIDADE = 0, PRECO = 0, SALDO = 0;
    char FLGEST = ' ';
    int TIPPRO = 0;
    std::string NOMIMG;
};

// The data module of the wholesale entry: the finder's queries, its matrix an editable copy.
class TdmDigitacaoAtacado : public TdmAchaRef {
public:
    explicit TdmDigitacaoAtacado(TDbConnection* pConexao = nullptr);
};

// Wholesale entry ("Digitação Para Atacado"): quantities typed in the colour-by-size matrix of one product go
// back to the DAV screen as one item line per cell.
class TfrmDigitacaoAtacado : public QDialog {
public:
    explicit TfrmDigitacaoAtacado(QWidget* pParent = nullptr);
    ~TfrmDigitacaoAtacado() override;

    // False for none; true with one empty line (the code became the grade reference of the single cell it
    // names) or with "reference;quantity;" lines. pAceita takes refused cells after their messages.
    bool DigitaItensAtacado(std::string& pCodigo, std::string& pFigura, double pQuantidade, const std::string& pCodFil,
                            const std::string& pFilPre, int pCodPre, const std::string& pFilPgt,
                            const std::string& pCodPgt, bool pAceita, TStringList& pLinhas);
    static bool ValidaItemAtacado(const std::string& pReferencia, char pFlgEst, double pPreco, double pSaldo,
                                  double pQuantidade, int pTipPro, bool pValidaEstoque);

    void FormShow();
    void gd_ReferenciaCellChanged();
    void btOkClick();

    TdmDigitacaoAtacado dm;
    QLineEdit *edDesMat, *edEspMat;
    QWidget* pn_Saldo;
    QLabel *lbReferencia, *lbPromocional, *lbPreco, *lbQtdEst, *lbReserv, *lbSalRea, *lbEmbalagens;
    TDbGrid* gd_Referencia;
    QPushButton *btCancela, *btOk;

    std::string FILMAT, CODMAT;
    std::vector<TTamanhoGrade> Tamanhos;
    std::vector<TGrade> Entradas;
};

TfrmDigitacaoAtacado& frmDigitacaoAtacado();
void RegistraJanelaDigitacaoAtacado();
