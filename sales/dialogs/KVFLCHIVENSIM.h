#pragma once

#include "sales/dialogs/KVDLCHIVENSIM.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;

// "Histórico de vendas simplificado": the issued sales found by branch, customer, document, period and
// salesman, with the items and installments of the chosen sale. Reads only.
class TfrmHistVenSim : public QDialog {
public:
    // Runs on pConexao, or on the main window's DBGeral when null.
    explicit TfrmHistVenSim(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    // Filter panel "Condições de Busca"; the group tags of HabilitaCamposPorTag.
    enum { TagDocumento = 1, TagPeriodo = 2, TagVendedor = 3 };
    QGroupBox* pnFiltros;
    QCheckBox *chkFilial, *chkParceiro, *chkDocumento, *chkPeriodo, *chkVendedor;
    TMappedComboBox *cbFilial, *cbfilpar, *cbFilVen, *cbApeVen;
    QLineEdit *cdCodPar, *ednome, *edsobrenome;
    QPushButton* btBuscaPar;
    QLineEdit *edSerDoc, *edNumDoc, *edEcfDoc;
    TOptionalDateEdit *dtPerIni, *dtPerFim;
    QComboBox* cbOrdem;
    TDbGrid *gdVenda, *gdItem, *gdParcela;
    QPushButton *btPesquisar, *btCancelar, *btOk;
    TdmHistVenSim dm;

    // Remembers the branch when given and the customer when both parts are; shown modally.
    void MostraHistorico(const std::string& pFilAtu, const std::string& pFilCli, const std::string& pCodCli);

    void FormShow();
    void FormClose();
    void ClicaFilial();
    void ClicaParceiro();
    void btBuscaParClick();
    void cdCodParExit();
    void edEcfDocExit();
    void edNumDocExit();
    void btPesquisarClick();
    void gdVendaScroll();
    void btCancelarClick();
    void btOkClick();
    bool Filtrando() const;
    // Closing: the period becomes the last query period and the queries are closed.
    void done(int pResultado) override;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    void EstadoFiltro();
    void EstadoResultado();
    void PreencheParceiro(const std::string& pFilial, const std::string& pCodigo);

    // The branch and customer of the last call, kept between instances.
    struct TLembrados {
        std::string Filial, FilCli, CodCli;
    };
    static TLembrados& Lembrados();
};
