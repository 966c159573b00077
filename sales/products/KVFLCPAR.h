#pragma once

#include "platform/data/TDataSet.h"
#include "sales/products/KVDLCPAR.h"
#include "sales/ui/DialogoPesquisa.h"

#include <array>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;

// The partner search: picks a partner of one kind (partners, producers, suppliers, transporters, sales
// indicators) by name parts, document, phone, external code, plate, classification, sales period and categories.
class TfrmAchaPar : public TDialogoPesquisa {
public:
    // The kinds, in the order of the table of their texts.
    enum TTipo { tpParceiro, tpMarca, tpFornecedor, tpTransportadora, tpIndicador };

    explicit TfrmAchaPar(QWidget* pParent = nullptr);
    ~TfrmAchaPar() override;

    // Entry routines: true with the key in Filial and Codigo when the key passed in exists in the kind view (the
    // dialog is not shown) or a row was chosen with OK; false leaves both unchanged.
    bool PesquisaParceiro(std::string& Filial, std::string& Codigo, bool MostraNovo);
    bool PesquisaMarca(std::string& Filial, std::string& Codigo);
    bool PesquisaFornecedor(std::string& Filial, std::string& Codigo);
    bool PesquisaTransportadora(std::string& Filial, std::string& Codigo);
    bool PesquisaIndicador(std::string& Filial, std::string& Codigo);
    // The key of the grid row that was current when the dialog closed (also after a cancel).
    void ObtemPKParceiro(std::string& Filial, std::string& Codigo) const;

    // The steps, callable without showing the dialog.
    void ConfiguraTipo(TTipo pTipo, const std::string& pFilial, const std::string& pCodigo);
    bool LocalizaDireto();
    bool ExibePesquisa();
    // "&Pesquisar" and F4: the checks, then the search; false when a check stopped it or nothing was found.
    bool Pesquisa();
    // "O&K", F12, Enter and a double click on the grid.
    void Confirma();
    // "&Novo" and F10; F7 with the current row.
    void Novo();
    void DefineAtual();
    void AtualizaSelecao();
    TFiltroParceiro Filtro() const;
    void LeFiltrosIni();
    void GravaFiltrosIni();

    const std::string& Visao() const { return visao_; }
    bool MostraNovo() const { return mostraNovo_; }
    std::string SelFilial, SelCodigo;

    QTabWidget* pcFiltros;
    QWidget *tsGeral, *tsTipos;
    QLineEdit *edNomeInicia, *edNomeContem, *edSobreInicia, *edSobreContem, *edNomeTratInicia, *edNomeTratContem;
    QLineEdit *edDocPar, *ed_fone, *ed_codext, *ed_placa;
    QRadioButton *rbTodos, *rbAtivos, *rbDesativados;
    QGroupBox *gb_TipPar, *gb_Outros, *gb_Periodo;
    QCheckBox *cbProspeccao, *cbConjuge, *cbContatos;
    QCheckBox *cbUsuario, *cbCliente;
    // The ten boxes with a kind letter, in the order of the letter list.
    std::array<QCheckBox*, 10> cbTipos;
    TOptionalDateEdit *edInicial, *edFinal;
    std::array<QCheckBox*, 3> cbCategoria;
    std::array<QLabel*, 3> lbCategoria;
    std::array<TMappedComboBox*, 3> cbxCategoria;
    QPushButton *bt_pesq, *bt_ok, *bt_novo;
    TDbGrid* gd_par;

protected:
    void showEvent(QShowEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

public:
    void done(int pResultado) override;

private:
    bool Entrada(TTipo pTipo, std::string& Filial, std::string& Codigo);
    void HabilitaPeriodo();
    void HabilitaCategoria(int pIndice);

    TdmAchaPar& dm_;
    TDataLink link_;
    std::string visao_, ultimaVisao_;
    TTipo tipo_ = tpParceiro;
    std::string filial_, codigo_; // the caller key, replaced by the chosen one
    bool mostraNovo_ = false;
};

// The application's instance (registered on first use when the start-up has not).
TfrmAchaPar& frmAchaPar();
void RegistraJanelaAchaPar();
