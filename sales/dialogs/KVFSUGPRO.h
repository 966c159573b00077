#pragma once

#include "platform/rtl/TDateTime.h"
#include "sales/ui/DialogoPesquisa.h"

#include <map>
#include <string>

class QObject;
class QRadioButton;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;
class TDataSet;
class TDbConnection;
class TDbDataSet;
class TDbGrid;
class TField;

// What the product-suggestion dialog uses of the DAV screen: its datasets, its pricing and its own item entry.
class TTelaSugestaoProdutos {
public:
    virtual ~TTelaSugestaoProdutos() = default;

    virtual TDbConnection& Conexao() = 0;
    // The DAV's number as its rows store it.
    virtual std::string NumeroPedido() = 0;
    // The header, the items and the company settings of the DAV.
    virtual TDataSet& Pedido() = 0;
    virtual TDataSet& Itens() = 0;
    virtual TDataSet& Configuracao() = 0;
    // The suggestion list, its stock panel, the general-use query and the promotion query.
    virtual TDbDataSet& Sugestoes() = 0;
    virtual TDbDataSet& SaldoSugestao() = 0;
    virtual TDbDataSet& UsoGeral() = 0;
    virtual TDbDataSet& Promocao() = 0;

    virtual bool EhProdutoPadraoTinta(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                      const std::string& CODTAM) = 0;
    virtual double PrecoTinta(const std::string& FILTIN, const std::string& SEQTIN, const std::string& FILPRE,
                              const std::string& CODPRE) = 0;
    // Loads (without opening) the promotion query of a grade cell, without lot.
    virtual void CarregaQueryPromocao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                      const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                                      const std::string& FILPGT, const std::string& CODPGT, TDbDataSet& Query,
                                      const std::string& CODFIL) = 0;
    // What the cell's promotion has taken since Desde, this DAV's stored items included.
    virtual double QuantidadeVendidaPromocao(const std::string& FILMAT, const std::string& CODMAT,
                                             const std::string& CODCOR, const std::string& CODTAM, TDateTime Desde,
                                             const std::string& CODFIL) = 0;
    // The quota test of a promotion: a quota of 0 or less is unlimited.
    virtual bool PromocaoDisponivel(double Cota, double Quantidade, double Vendida) = 0;

    // The item entry: the suggestion flag, the start of a new item, the code entry with its sender, the items
    // grid allowed to insert again, the entry result (1: the reference named one product) and the fill.
    virtual void DefineInserindoSugestao(bool pInserindo) = 0;
    virtual void IniciaItem() = 0;
    virtual void EntradaCodigo(QObject* pOrigem) = 0;
    virtual void PermiteInserirItens() = 0;
    virtual int ResultadoBuscaReferencia() = 0;
    virtual void AtualizaGridItens(const std::string& REFPRO, const std::string& FILMAT, const std::string& CODMAT,
                                   int CODCOR, int CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                                   double QTDITE) = 0;
};

// "Sugestão de produtos complementares": the products that the rules of KV_CXG suggest for the items of the DAV
// (or one of them), priced, with the stock per branch on demand. Every row given a quantity becomes a DAV item
// through the screen's own item entry on OK.
class TfrmSugPro : public TDialogoPesquisa {
public:
    explicit TfrmSugPro(TTelaSugestaoProdutos& pTela, QWidget* pParent = nullptr);
    ~TfrmSugPro() override;

    // Mode > 0: the item whose NUMITE it is; 0: every item; < 0: every item, the filter panel hidden (the save).
    // True only when this call showed the dialog and it closed with OK.
    bool SugereProdutos(int pModo);
    void CarregaSugestoes(bool pAtualizaPreco);
    // Prices the current row of the list.
    void AtualizaPrecoSugestao(const std::string& CODFIL, const std::string& FILPGT, const std::string& CODPGT,
                               const std::string& FILPRE, const std::string& CODPRE);

    void gdsugproFieldChanged(TField& Field);
    void gdsugproRowChanged();
    void BtnOkClick();
    void BtnCancelaClick();
    void BtnExcluirClick();
    void btMostraSaldoClick();
    void rgTipoFiltroClick();

    int Modo = 0;
    QWidget* pnFiltro;
    // "Sugestão para:": entry 0 "Todos", entry 1 the current item.
    QWidget* rgTipoFiltro;
    QRadioButton *rbTodos, *rbItem;
    TDbGrid *gdsugpro, *gdSaldo;
    QWidget* pnSaldo;
    QSplitter* spSaldo;
    QToolButton *btMostraSaldo, *BtnExcluir;
    QPushButton *BtnCancela, *BtnOk;

private:
    int EntradaFiltro() const;
    void DefineEntradaFiltro(int pEntrada);
    void MostraSaldo();

    TTelaSugestaoProdutos& tela_;
    // Shown by a call of SugereProdutos; the filter's reload attached (only while shown).
    bool exibindo_ = false, filtroLigado_ = false;
    // The item that entry 1 of the filter names.
    int itemFiltro_ = 0;
    // The quantity last accepted per row (cell and tint formula), put back when a typed one is refused.
    std::map<std::string, double> aceitas_;
};
