// The partner screen's entry gate, its "&Protege" lock and the history button.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/StrUtils.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFBLOQUEIO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/TravaControles.h"

#include <QDialog>
#include <QToolButton>

namespace {

constexpr int kReleaseLibera = QDialog::Accepted, kReleaseFecha = 3;
} // namespace

namespace {

bool Posicao(const std::string& pPermissoes, int pNumero) {
    return pNumero >= 1 && pNumero <= static_cast<int>(pPermissoes.size()) && pPermissoes[pNumero - 1] == 'S';
}
} // namespace

// The entry gate: with a password per operation the typed user's permissions decide, else the logged user's.
bool TfrmParceiro::Prossegue(bool pCriando) {
    TSessao& s = Sessao();
    if (ConfigTexto("Config", "SenhaOperacao") != "0") {
        std::string filial, codigo, permissoes;
        const int resultado = Servico<ISolicitacaoAutorizacao>().SolicitaAutorizacao(
            filial, codigo, permissoes, Permissao::CadastroParceiros, false);
        if (resultado == 0) {
            PodeAlterarFinanceiro = Posicao(permissoes, Permissao::AlterarLimiteCC);
            // kept until the next login
            s.Permissoes[Permissao::ClienteConsumidor - 1] = Posicao(permissoes, Permissao::ClienteConsumidor);
            return true;
        }
        if (pCriando)
            return false;
        SomenteConsulta = resultado != 2 && Posicao(permissoes, Permissao::ConsultaParceiro);
        return SomenteConsulta;
    }
    if (s.Permitido(Permissao::CadastroParceiros)) {
        PodeAlterarFinanceiro = s.Permitido(Permissao::AlterarLimiteCC);
        return true;
    }
    if (!pCriando && s.Permitido(Permissao::ConsultaParceiro)) {
        SomenteConsulta = true;
        return true;
    }
    Mensagem("Usuário não tem permissão para acessar o cadastro de parceiros!", "Aviso", TTipoMensagem::Aviso);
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
    if (!Sessao().Permitido(Permissao::HistoricoParceiro)) {
        Mensagem("Usuário sem permissão 323 - Consultar Histórico de Parceiro.", "Aviso", TTipoMensagem::Informacao);
        return;
    }
    try {
        if (TfrmMenu* menu = frmMenu())
            menu->AbreTela("frmHistParc");
    } catch (const std::exception&) {
        Mensagem("Não foi possível abrir o histórico !", "Erro", TTipoMensagem::Erro);
    }
}
