#pragma once

#include "sales/followup/KVDVENEC.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;

// The online-shop sales control: lists the shop's DAVs with their receipts and invoices and lets the shipping
// columns and the online-shop situation be changed along its cycle.
class TfrmVendasECommerce : public QWidget {
public:
    explicit TfrmVendasECommerce(QWidget* pParent = nullptr);
    ~TfrmVendasECommerce() override;

    // The steps, callable without a user.
    void Prepara();
    TFiltrosECommerce Filtros() const;
    // "&Pesquisar" and F4: false when a check stopped it or nothing was found.
    bool Pesquisa();
    // "&Cancelar": the result closed, unsaved changes dropped.
    void Cancela();
    // "  &OK" and F12: the checks, then the write; false when a check or the write stopped it.
    bool Confirma();
    void cd_NUMPEDExit();
    void BuscaDav();
    // The row changed: the look-up of the situations the stored one may take.
    void AtualizaSituacoes();
    // An entry chosen in the situation look-up.
    void EscolheSituacao();
    // The current column entered: the replicate button and its captions.
    void EntraColuna();
    // The current column's value into all rows, or into the marked ones.
    void Replica(bool pMarcados);
    // 'T' marks all, 'F' unmarks all, 'I' inverts.
    void Marca(char pModo);
    void MostraHistorico();

    TdmVenECo& Dm() { return dm_; }

    QWidget* pnFiltros;
    QCheckBox *ck_Codigo, *ckFiltrarPedidoEm, *ckFiltrarEnviadoCliente, *ck_SituacaoDAV, *ck_TipoRecebimento;
    TMappedComboBox *cb_CODFIL, *cb_FLGECO, *cb_TIPRDV, *DBFLGECO, *DBFLGEST;
    QLineEdit* cd_NUMPED;
    QPushButton* bt_NUMPED;
    TOptionalDateEdit *dt_dePedidoEm, *dt_atePEdidoEm, *dt_deEnviadoCliente, *dt_ateEnviadoCliente;
    QComboBox* cb_Ordenacao;
    QPushButton *bt_Pesquisar, *bt_cancelar, *bt_confirmar, *bt_InvSelecao, *bt_MarcaTodos, *bt_DesmarcaTodos,
        *bt_HistoricoOrc;
    QToolButton* bt_Replicar;
    QMenu* pm_Replicar;
    QAction *mi_ReplicarSitTodos, *mi_ReplicarSitmarcados;
    TDbGrid* gr_Vendas;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void Modo(bool pEdicao);
    void Habilita(QCheckBox* pCaixa);
    void Posta();

    TdmVenECo& dm_;
};

void RegistraJanelaVendasECommerce();
