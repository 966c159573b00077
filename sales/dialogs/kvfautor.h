#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/dialogs/DadosAutorizacao.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDbConnection;
class TDbGrid;
class TGridCanvas;
class TField;
class TMappedComboBox;

// Who was identified in the authorisation dialog.
struct TIdentidadeAutorizacao {
    std::string Filial, Codigo, Apelido, Permissoes, Senha1, Senha2, CSenha;
};

// What the dialog keeps between its events and its showings, for the whole program.
struct TEstadoAutorizacao {
    TIdentidadeAutorizacao Vendedor, Supervisor;
    // The last user read, salesman or supervisor: the last look-up wins.
    std::string UltimoNome;
    bool UltimoAtivo = false;
    int UltimoNivel = 0;
    double UltimoSupMax = 0;
    // The last user identified; the pre-save checks write him into the pending requests.
    std::string UltimoFilial, UltimoCodigo;
    bool SenhaAceita = false;
    std::string TipEnt;
};

// "Autorização": the last step before a DAV is written. Lists the DAV's authorisation requests, identifies the
// salesman and, where needed, a supervisor, approves what the supervisor's permissions cover and sets the DAV's
// approval, reservation, separation, block number and sellers. Result 1 write the DAV, 2 back to the DAV, 3 give
// the DAV up. The requests and sellers it shows are its rows (TDadosAutorizacao).
class TfrmAutorizacao : public QDialog, public TDadosAutorizacao {
public:
    // Its rows, the users and its own queries on pConexao, or on the main window's DBGeral when null.
    explicit TfrmAutorizacao(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    static TEstadoAutorizacao& Estado();

    // Set by the DAV screen before showing, with its header Pedido: its items (both cached; edited here, never applied
    // here), whether the DAV came from the New command, the text of its delivery-type box and its separation checks.
    TDataSet* Itens = nullptr;
    bool NovoPedido = false;
    std::string TextoTipoEntrega;
    std::function<bool(const std::string& NumPed, const std::string& TipPed, const std::string& CodFil)>
        OnPossuiItensEmAberto;
    std::function<bool(const std::string& NumPed, const std::string& TipPed, const std::string& FilPed, int NumIte)>
        OnItemEmCargaFechada;

    bool SolicitacaoRemota = false;
    bool EnviarTintasFila = false;
    bool DescontoDentroLimite = true;
    // The DAV's editable flag.
    bool PodeGravar = true;
    // Set at confirmation when the reservation box is ticked; the DAV screen reads it.
    bool ReservaSolicitada = false;

    // The configuration, the user identified and the approval reasons.
    TDbDataSet qrCFG, qr_Usu, qr_Aprovacao;

    QFrame *pn_Aprov, *pnVendedor, *pnlInferior, *pn_Vdd;
    TMappedComboBox *cbAprova, *lcDescAprov, *cbAprCliente, *cb_Vdd;
    QLineEdit *edVendedor, *ednomven, *edSupervisor, *edNomSup, *edSenha, *edBloco, *edReserva;
    QLabel *lbSupervisor, *lbNomSup, *lbsenha, *lbBloco, *lbReserva, *lbRestricao, *lb_AvisoReserva,
        *lb_AvisoReservaParcial, *lbDescAprov;
    QCheckBox *ckRes, *ch_Separa, *ckFabricacaoTintaLojaneWeb;
    TDbGrid *GridErros, *gd_Vdd;
    QPushButton *bt_IncluirVdd, *bt_ExcluirVdd, *BtnCancelarPedido, *BtnCancelar, *BtnOk, *bt_SolicitacaoRemota;

    void FormShow();
    void FormClose();
    void BtnOkClick();
    void BtnCancelarClick();
    void BtnCancelarPedidoClick();
    void bt_SolicitacaoRemotaClick();
    void edVendedorExit();
    void edSupervisorExit();
    void edSenhaExit();
    void cbAprovaChange();
    void ckResClick();
    void ch_SeparaClick();
    void HabilitaSupervisor(const std::string& pEstado);
    void bt_IncluirVddClick();
    void bt_ExcluirVddClick();
    void cb_VddCloseUp();
    void gd_VddFieldChanged(TField& pCampo);
    void MostraMensagensInteiras();
    void AjustaMensagens();
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
    bool ajustaMensagens_ = false;
    void GridErrosDrawDataCell(TGridCanvas& pCanvas, TField& pCampo);
    // The supervisor's approvals proposed in FLGEST_NOVO.
    void AprovaSolicitacoes();
    bool AjustaVendedores();
    // Esc and the window's close button go back to the DAV.
    void reject() override;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void done(int pResultado) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    bool LeUsuario(const std::string& pTexto, std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                   std::string& pSenha1, std::string& pSenha2, std::string& pCSenha, int& pNivel, std::string& pApelido,
                   double& pSupMax);
    bool LeIdentidade(const std::string& pTexto, TIdentidadeAutorizacao& pIdentidade);
    void ConfirmaAutorizacao(QObject* Sender);
    bool SolicitacoesSomenteDosTipos(const std::vector<int>& pTipos);
    bool VerificaVendedoresDesativados();
    // Password check of edSenhaExit; pSomenteVendedor tests the salesman's whatever the supervisor field shows.
    void ConfereSenha(bool pSomenteVendedor);
    void AbreCFG();
    std::string CFG(const char* pCampo);
    void AbreAprovacao(const std::string& pAprova);
    bool SupervisorVisivel() const;
    bool MotivoEscolhido();
    std::string Campo(const char* pCampo) const;
    void DefineCampo(const char* pCampo, const std::string& pValor);
    void EditaPedido();
    std::string Dono();
    TDbConnection& Conexao();

    TDbConnection* conexao_;
    int resultado_ = 0;
};
