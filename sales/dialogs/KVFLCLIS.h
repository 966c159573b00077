#pragma once

#include "platform/rtl/TStringList.h"
#include "sales/dialogs/KVDLCLIS.h"
#include "sales/ui/DialogoPesquisa.h"

#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TBarraMarcacao;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TkvFiltroData;
class TkvSplitter;

// "Pesquisa lista de presentes": the items of a customer's gift list to enter into the DAV.
class TfrmAchaLis : public TDialogoPesquisa {
public:
    explicit TfrmAchaLis(QWidget* pParent = nullptr);
    ~TfrmAchaLis() override;

    // True on OK with one line per chosen item in the list: REFPRO;CODFIL;SEQUEN;NUMITE;QTD; . Quantidade is the
    // quantity every item starts with.
    bool SelecionaItensLista(TStringList& Lista, const std::string& Quantidade);

    void FormShow();
    void FormClose();
    void ckClienteClick();
    void cdCodCliExit();
    void cdCodCliCustomDlg();
    void CarregaClienteLista(const std::string& pFilCli, const std::string& pCodCli);
    void btPesquisarClick();
    void GridListasChanged();
    void CarregaItensLista();
    void GridListaItensDblClick();
    void btOkClick();
    // The container's date pickers and check boxes, in section "_frmAchaLis" + nickname + container.
    void CarregaIni(QWidget* pContainer);
    void SalvaIni(QWidget* pContainer);
    std::string SecaoGradeListas() const;

    TkvSplitter* spCriterios;
    QWidget* pnCriterios;
    QTabWidget* pcCriterios;
    QWidget* tsGeral;
    QGroupBox* gbCliente;
    QCheckBox* ckCliente;
    TMappedComboBox* cbFilCli;
    TComboDlg* cdCodCli;
    QLineEdit *edNomCli, *edUltNom, *edListaInicia, *edListaContem;
    QGroupBox* rgSituacao;
    QRadioButton *rbTodas, *rbAbertas, *rbCanceladas;
    TkvFiltroData* FiltroData;
    QPushButton *btPesquisar, *btOk, *btCancelar;
    TDbGrid* GridListas;
    QGroupBox* gbItens;
    TBarraMarcacao* tbItens;
    TDbGrid* GridListaItens;

protected:
    void showEvent(QShowEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

public:
    void done(int pResultado) override;

private:
    TdmAchaLis& dm_;
    TStringList* lista_ = nullptr;
    std::string quantidade_;
    bool fechado_ = false;
};

TfrmAchaLis& frmAchaLis();
