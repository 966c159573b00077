#pragma once

#include "platform/db/TDbQuery.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TDbConnection;
class TMappedComboBox;
class TfrmMenu;

// "Configurações": a supervisor sets up the workstation (price table, DAV kinds, defaults of new DAVs,
// printer sequences, product combo fields, switches). Created, shown modally and freed by the main window;
// the session values change at OK and reach the program INI when the dialog is destroyed.
class TfrmConfigura : public QDialog {
public:
    // The queries run on pConexao (the main window's database).
    TfrmConfigura(TfrmMenu& pMenu, TDbConnection& pConexao, QWidget* pParent = nullptr);
    ~TfrmConfigura() override;

    // The check value of the price settings; the same routine checks them at login.
    static std::string CalculaControlePreco(const std::string& pTexto);
    // The typed password belongs to the supervisor in qr_Usuario.
    bool ValidaSupervisor();
    void CarregaOperacoes();

    void FormShow();
    // Runs once per showing: activation comes back after every message box.
    void FormActivate();
    void bt_OkClick();
    void bt_CancelarClick();
    void edSupervisorExit();
    void edSenhaSupExit();
    void ch_OcultarComandasClick();
    void cb_OperacoesDispChange();
    void cb_OperacoesDispCloseUp();
    void btn1UpClick();
    void btn1DownClick();
    void bt_1Click();
    void bt_2Click();

    // Check flags of the operation items and the text the closed drop-down shows.
    const std::vector<bool>& OperacoesMarcadas() const { return marcadas_; }
    const std::string& ResumoOperacoes() const { return resumo_; }

    QComboBox* cbTabPreco;
    QLineEdit *edSupervisor, *edNomSup, *edSenhaSup;
    QComboBox* cbModulo;
    QComboBox* cb_OperacoesDisp;
    QLineEdit *edBanner, *edLocalRela80, *dbt_DirCheckout;
    QComboBox* cb_Separa;
    TMappedComboBox *cb_plano_1, *cb_plano_2, *cb_Transpor;
    QLineEdit* edMensagemVend;
    QCheckBox *ch_SenhaOpe, *ch_UsaMontagem, *ch_FilReserva, *ch_AprovCliente, *ch_TabAtu, *ch_CalcMan,
        *ch_OcultarComandas, *ch_ProDup, *ck_GravaLog, *ck_FreteApenasOrcamento;
    QCheckBox *ck_Reserva, *ck_exceto_apenas_orcamento, *ck_VendaConsumidor, *ck_MostraHorario;
    QLineEdit *edONExpandido, *edOFFExpandido, *edONComprimido, *edOFFComprimido, *edONOitavos, *edONSextos;
    QListWidget *lstCampos, *lstComboDescricao;
    QToolButton *bt_1, *bt_2, *btn1Up, *btn1Down;
    QPushButton *bt_Cancelar, *bt_Ok;

    TDbQuery qr_TabPreco, qr_Usuario, qr_Filial, qr_Ope;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void hideEvent(QHideEvent* pEvento) override;
    void changeEvent(QEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    struct TTabelaPreco {
        std::string CodFil, CodPre, FilCodPre;
        int Signat = 0;
    };
    struct TOperacao {
        std::string Tipped, Nomope;
    };

    void CriaControles();
    void FormCreate();
    bool FormKeyDown(int pTecla);
    void AbreTabelas();
    void SelecionaTabela(const std::string& pFilCodPre);
    void AtualizaResumo();
    void LimpaSupervisor();

    TfrmMenu& menu_;
    TDbConnection& conexao_;
    std::vector<TTabelaPreco> tabelas_;
    std::vector<TOperacao> operacoes_;
    std::vector<bool> marcadas_;
    std::string resumo_;
    bool selecaoMudou_ = false;
    bool ativado_ = false;
    // The supervisor text qr_Usuario was opened and accepted for.
    std::string supervisorAceito_;
};
