#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/ui/DialogoPesquisa.h"

#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;
class QWidget;
class TDbConnection;
class TDbGrid;
class TkvSplitter;

// The data module of the phonetic product search.
class TdmAchaProFon {
public:
    explicit TdmAchaProFon(TDbConnection* pConexao = nullptr);
    TDbDataSet qrDin_Produto;
};

// The statement of the phonetic search: the TV_IPR rows of the products produtos_nomes finds for the bound text
// :TEXTO (mode 1); the function is read in the FROM clause, wrapped in TABLE( ) on Oracle.
std::string SqlPesquisaFonetica(uint8_t pTipoBanco);

// The phonetic product search ("Pesquisa Fonética de produtos"): products whose names sound like the text;
// the chosen one's grade reference goes back.
class TfrmAchaProFon : public TDialogoPesquisa {
public:
    explicit TfrmAchaProFon(QWidget* pParent = nullptr);
    ~TfrmAchaProFon() override;

    // Always true. A text not blank starts the search at once; on OK it becomes the chosen REFPRO, otherwise
    // it is emptied.
    bool PesquisaFonetica(std::string& pTexto);

    void FormShow();
    void Pesquisa();
    void AtualizaSelecao();
    void Confirma();

    TdmAchaProFon dm;
    QWidget* pnFiltro;
    TkvSplitter* spFiltro;
    QLineEdit* edNMProduto;
    QPushButton *btPesquisar, *btOk;
    TDbGrid* gd_Produto;
    std::string TextoInicial, FILMAT, CODMAT, Referencia;
};

TfrmAchaProFon& frmAchaProFon();
void RegistraJanelaAchaProFon();
