#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/ui/DialogoPesquisa.h"

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class TDbGrid;

// A register searched by its description: the view, its code and description columns and their titles.
struct TRegistroDescricao {
    const char* Visao;
    const char* Codigo;
    const char* Descricao;
    const char* TituloCodigo;
    const char* TituloDescricao;
    // The filters are trimmed and upper case (and one of them required); otherwise they go as typed.
    bool FiltrosAjustados;
};

// The data module of a look-up by description: the result and the direct find of a code.
class TdmPesquisaDescricao {
public:
    TdmPesquisaDescricao(const TRegistroDescricao& pRegistro, TDbConnection* pConexao);
    virtual ~TdmPesquisaDescricao() = default;

    const TRegistroDescricao& Registro;
    TDbDataSet qr_pesq;
    TDbDataSet qr_codigo;

    // Upper-cased description LIKE start + "%" and LIKE "%" + part + "%", each only when given.
    void MontaPesquisa(const std::string& pInicia, bool pUsaInicia, const std::string& pContem, bool pUsaContem);
    // Opens qr_codigo on the row of the code; false when there is none.
    bool LocalizaCodigo(const Variant& pCodigo);

    std::vector<TDataSet*> DataSets() { return {&qr_pesq, &qr_codigo}; }
};

// The dialog of a look-up by description: "Inicia com", "Contém", "&Pesquisar", "    O&K" and the result grid.
class TfrmPesquisaDescricao : public TDialogoPesquisa {
public:
    TfrmPesquisaDescricao(TdmPesquisaDescricao& pDm, const char* pNome, const char* pTitulo);
    ~TfrmPesquisaDescricao() override;

    // "&Pesquisar" and F4; false when a check stopped it or nothing was found.
    bool Pesquisa();
    // "    O&K", F12, Enter in the grid and a double click: the row becomes the choice and the dialog closes with
    // OK; on an empty result it closes with cancel.
    void Confirma();

    QLineEdit *edInicia, *edContem;
    QPushButton *bt_pesq, *bt_ok;
    TDbGrid* gd_pesq;

protected:
    // Keeps the current row's code and description as the chosen ones.
    virtual void Escolhe(TDataSet& pLinha) = 0;

    TdmPesquisaDescricao& dm_;
};
