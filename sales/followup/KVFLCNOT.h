#pragma once

#include "sales/followup/KVDLCNOT.h"
#include "sales/ui/DialogoPesquisa.h"

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TDbEdit;
class TDbGrid;
class TField;
class TGridCanvas;
class TkvSplitter;
class TMappedComboBox;
class TOptionalDateEdit;

// The key of an issued document as the search hands it back.
struct TChaveNota {
    std::string Filial, Serie, Ecf, Numero;
    int Cro = 0;
};

// The issued-document search: finds one KV_VEN row by period, document key, nature, customer, seller, value,
// loose-title code, emission kind, correction letter and SAT data, and hands its key back to the caller.
class TfrmLocalizaNF : public TDialogoPesquisa {
public:
    explicit TfrmLocalizaNF(QWidget* pParent = nullptr);
    ~TfrmLocalizaNF() override;

    // The typed key in, the found or chosen one out; false (key unchanged) when the dialog closed without a choice.
    bool LocalizaNota(std::string& pFilial, std::string& pSerie, std::string& pEcf, std::string& pNumero, int& pCro);

    // The steps, callable without showing the dialog.
    // What every showing does: field states, lists, value buffer, an earlier result cancelled, a pre-filled search.
    void Prepara();
    TCriteriosNota Criterios() const;
    // "&Pesquisar" and F4: false when a check stopped it or nothing was found.
    bool Pesquisa();
    void Cancela();
    // "O&K", F12, Enter and a double click: closes with the selection, or warns that there is none.
    void Confirma();
    // The selection follows the current result row.
    void AtualizaSelecao();
    void cd_CodCliExit();
    void BuscaCliente();
    // Picture 50 for "Q", 9 for "C", 24 otherwise; false for other columns.
    bool DesenhaSituacao(TGridCanvas& pCanvas, TField& pCampo);
    static int FiguraSituacao(const std::string& pCodigo);

    const TChaveNota& Selecao() const { return selecao_; }
    bool PreenchidaPelaChave() const { return preenchida_; }

    QWidget* pnFiltros;
    QCheckBox *ch_Periodo, *ch_Documento, *ch_Natureza, *ch_Cliente, *ch_Vendedor, *ch_Valor, *ch_TipoEmissao;
    QCheckBox *ch_CodAvulsoIniCom, *ch_CodAvulsoContem, *ch_CartaCorrecao, *ck_FiltraSerieSat, *ck_FiltraNumeroCFeSat;
    TOptionalDateEdit *dt_PerIni, *dt_PerFim;
    TMappedComboBox *cb_FilDoc, *cb_FilCli, *cb_ApeVen;
    QLineEdit *ed_SerDoc, *ed_EcfDoc, *ed_NumDoc, *cd_CodCli, *ed_NomCli;
    QPushButton* bt_CodCli;
    QComboBox *cb_Nature, *cb_TipoEmissao, *cb_Ordem;
    TDbEdit *ed_ValIni, *ed_ValFim;
    QLineEdit *ed_CODAVUIniCom, *ed_CODAVUContem, *ed_FiltraSerieSat, *ed_FiltraNumeroCFeSat;
    QPushButton *btPesquisar, *btCancelar, *btOk;
    TkvSplitter* Splitter;
    TDbGrid* gd_NF;

protected:
    void showEvent(QShowEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void Colunas();
    void HabilitaCaixa(QCheckBox* pCaixa);
    void HabilitaProprio(QCheckBox* pCaixa, QWidget* pCampo);
    // After a pre-filled opening: the filters of the key search are cleared, the others stay.
    void LimpaFiltros();
    void SaiDoControle();

    TdmLocalizaNF& dm_;
    TChaveNota selecao_;
    bool preenchida_ = false;
};

// The application's instance (registered on first use when the start-up has not).
TfrmLocalizaNF& frmLocalizaNF();
void RegistraJanelaLocalizaNF();
