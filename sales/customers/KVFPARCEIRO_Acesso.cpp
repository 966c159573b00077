// The partner screen's entry gate, its "&Protege" lock and the history button.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/StrUtils.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFBLOQUEIO.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/TravaControles.h"

#include <QDialog>
#include <QToolButton>

namespace {

constexpr int kReleaseLibera = QDialog::Accepted, kReleaseFecha = 3;
} // namespace

// The entry gate without the per-operation password: permission 1, or 32 for a consultation.
bool TfrmParceiro::Prossegue(bool pCriando) {
    const TSessao& s = Sessao();
    if (s.Permitido(prCadastraCliente)) {
        PodeAlterarFinanceiro = s.Permitido(prFinanceiro);
        return true;
    }
    if (!pCriando && s.Permitido(prConsulta)) {
        SomenteConsulta = true;
        return true;
    }
    Mensagem("Usuário não tem permissão para acessar o cadastro de parceiros!", "Aviso", 1);
    return false;
}

void TfrmParceiro::btnProtegeClick() {
    // 1.
    if (BloqueioUsuario.empty()) {
        std::string usuario, senha;
        if (!ImpedeAcesso(usuario, senha))
            return;
        BloqueioUsuario = usuario;
        BloqueioSenha = senha;
        TravaControles(this, 0);
        BtnProtege->setEnabled(true);
        BtnBusca->setEnabled(false);
        BtnNovo->setEnabled(false);
        return;
    }
    // 2.
    const int resultado = LiberaAcesso(BloqueioUsuario, BloqueioSenha);
    if (resultado == kReleaseLibera) {
        TravaControles(this, 1);
        BtnProtege->setEnabled(true);
        BloqueioUsuario.clear();
        BloqueioSenha.clear();
        BtnBusca->setEnabled(true);
        BtnNovo->setEnabled(true);
    } else if (resultado == kReleaseFecha) {
        close();
    }
}

void TfrmParceiro::btnHistoricoClick() {
    focusNextChild();
    if (!Sessao().Permitido(prHistorico)) {
        Mensagem("Usuário sem permissão 323 - Consultar Histórico de Parceiro.", "Aviso", 2);
        return;
    }
    try {
        if (TfrmMenu* menu = frmMenu())
            menu->AbreTela("frmHistParc");
    } catch (const std::exception&) {
        Mensagem("Não foi possível abrir o histórico !", "Erro", 0);
    }
}
