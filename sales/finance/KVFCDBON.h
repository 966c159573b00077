#pragma once

#include "platform/rtl/Currency.h"
#include "sales/finance/KVDCDBON.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class TComboDlg;
class TDbEdit;
class TDbGrid;
class TField;
class TImpostos;
class TMappedComboBox;

// "Resgate de Bônus": the bonus balance of a customer redeemed as products on a bonus DAV ("RP"), as a credit in
// the current account ("RC") or changed by a manual adjustment ("AJ").
class TfrmResgateBonus : public QWidget {
public:
    // pDm: the data module of the screen; the application's when null.
    explicit TfrmResgateBonus(QWidget* pParent = nullptr, TdmResgateBonus* pDm = nullptr);
    ~TfrmResgateBonus() override;

    TdmResgateBonus& dm() { return *dm_; }

    void FormCreate();
    void DBParCodCustomDlg();
    void DBParCodExit();
    void DBParFilExit();
    bool SelecionaParceiro(std::string pFilial, std::string pCodigo);
    void AtualizaSaldo();
    void btResgateProdutoClick();
    void btResgateCCClick();
    void btAjusteClick();
    void IniciaResgate(const std::string& pOperacao);
    void btOkClick();
    bool ConfirmaResgate();
    // pDoBotao: the click came from the Cancel button itself (the customer is then read again).
    void btCancelarClick(bool pDoBotao = true);
    // True when the screen may close.
    bool FormCloseQuery();
    void FechaConsultas(bool pFechando);
    void btInsProClick();
    void btDelProClick();
    void DBREFPROCustomDlg();
    void DBREFPROExit();
    void DBQTDUTILIZADAExit();
    void DBVLRLANExit();

    // Marks open rows as redeemed until the quantity is covered; every change stays in the cache of qrBonus.
    void ConsomeBonus(double pQuantidade, const std::string& pSeqCCC, const std::string& pFilCCC);
    void InsereLancamentoBonus();
    void GravaCreditoContaCorrente(std::string& pSequen, std::string& pCodFil);
    void GravaLancamentoFinanceiro(Currency pCredito);
    // The bonus DAV of the product rows, in the redemption's transaction: false with the error's text.
    virtual bool GeraDAVBonus(std::string& pErro, std::string& pNumero);
    void CriaCabecalhoDAV();
    void CriaItemDAV();
    void CopiaDetalheProduto(TDataSet& pDetalhe);
    void AbreItensDAV(const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed,
                      const std::string& pFilialAtual, const std::string& pCodPre, const std::string& pFilPre,
                      const std::string& pOrdem);
    // The items' taxes through the tax engine: false with the error's text.
    bool CalculaImpostos(std::string& pErro);
    // The engine's inputs of the header (the items are added by CalculaImpostos).
    std::unique_ptr<TImpostos> ModeloImpostosDAV();
    void CalculaTotais();
    void CalculaIsencaoICMS(bool pEntidadeIsenta);

    const std::string& Operacao() const { return operacao_; }
    double TotalRodape() const { return totalRodape_; }
    bool Editando() const { return editando_; }

    TMappedComboBox* DBParFil;
    TComboDlg *DBParCod, *DBREFPRO;
    TDbEdit *DBNOMPAR, *dbUltNom, *DBQTDUTILIZADA, *DBDATOPE, *DBVLRLAN;
    QToolButton *btResgateProduto, *btResgateCC, *btAjuste, *btCancelar, *btOk, *btInsPro, *btDelPro;
    QLabel *lbMAXBON, *lbSaldoAtual, *lbSaldoFinal;
    QStackedWidget* Notebook;
    TDbGrid* gdResgateProduto;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    // The form previews Esc and F12 of every control of its own.
    bool eventFilter(QObject* pAlvo, QEvent* pEvento) override;

private:
    void MontaTela();
    void LigaEventos();
    void EstadoOcioso();
    void EstadoEdicao();
    void HabilitaTipos(bool pLigado);
    void MostraSaldos(double pAtual, double pFinal);
    double Saldo();
    bool ConsultaAberta(TDataSet& pDados) const;
    // The product look-up: the row takes the columns of qrReferencia.
    bool LocalizaReferencia(const std::string& pReferencia);
    void CopiaReferencia();
    bool PesquisaGradeBonus(std::string& pReferencia);
    void QuantidadeAlterada(TField& pCampo);
    // The checks of an operation; the messages gathered, empty when all passed.
    std::string VerificaProdutos();
    std::string VerificaContaCorrente();
    // False when the adjustment's question ended the confirmation.
    bool VerificaAjuste(std::string& pMensagens);
    void ResgataProdutos();
    void VerificaPrecosDAV();
    bool EntidadeIsenta();
    void ResgataContaCorrente();
    void Ajusta();
    // The writes of one operation in one transaction of the connection; any error rolls back and cancels the cache.
    void EmTransacao(const std::function<void()>& pEscritas);
    void CancelaCaches();
    void Avisa(const std::string& pTexto);

    TdmResgateBonus* dm_;
    std::string operacao_;
    double totalRodape_ = 0;
    double totalAntesCancelar_ = 0;
    bool editando_ = false;
    bool pesquisando_ = false;
    bool refproLigado_ = true;
};

TfrmResgateBonus& frmResgateBonus();
void RegistraJanelaResgateBonus();
