#include "fiscal/middleware/KVUMiddlewareDAO.h"

#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUUtilDAO.h"
#include "platform/rtl/Exception.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"

TMiddlewareDAO::TMiddlewareDAO(TTransacaoBancoDAO* pTransacao)
    : Transacao(pTransacao), FUtilDAO(TFabricaMiddlewareDAO::GetUtilDAO(pTransacao)) {
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

TMiddlewareDAO::~TMiddlewareDAO() = default;

int TMiddlewareDAO::GetAtualSequenceGuarda() {
    return FUtilDAO->GetAtualSequenceGuarda();
}
int TMiddlewareDAO::GetAtualSequenceInutilizacao() {
    return FUtilDAO->GetAtualSequenceInutilizacao();
}
int TMiddlewareDAO::GetAtualSequenceEventoNfe() {
    return FUtilDAO->GetAtualSequenceEventoNfe();
}
int TMiddlewareDAO::GetMaxIDGuarda() {
    return FUtilDAO->GetMaxIDGuarda();
}
int TMiddlewareDAO::GetMaxIDInutilizacao() {
    return FUtilDAO->GetMaxIDInutilizacao();
}
int TMiddlewareDAO::GetMaxIDEventoNfe() {
    return FUtilDAO->GetMaxIDEventoNfe();
}

void TMiddlewareDAO::ValidarSequenciadorBase() {
    if (GetAtualSequenceGuarda() < GetMaxIDGuarda())
        throw Exception("Sequenciador da tabela \"guarda\" não corresponde ao maior \"ID\" registrado.");
    if (GetAtualSequenceInutilizacao() < GetMaxIDInutilizacao())
        throw Exception("Sequenciador da tabela \"inutilizacao\" não corresponde ao maior \"ID\" registrado.");
    if (GetAtualSequenceEventoNfe() < GetMaxIDEventoNfe())
        throw Exception("Sequenciador da tabela \"evento\" não corresponde ao maior \"ID\" registrado.");
}

TScriptErrorAction TMiddlewareDAO::TrataErroScript(const EDbError& E, const std::string& pSQL) {
    return RegistraErroScript("Erro ao executar script.", E, pSQL);
}

TScriptErrorAction TMiddlewareDAO::RegistraErroScript(const std::string& pTitulo, const EDbError& E,
                                                      const std::string& pSQL) {
    if (pSQL.find("/*-- IGNORE ERRO --*/") != std::string::npos)
        return TScriptErrorAction::Continue;
    StatusExecucao = false;
    MensagemExecucao = pTitulo + "\r\nMensagem: " + Trim(E.Message()) + "\r\nSQL: \r\n" + pSQL;
    return TScriptErrorAction::Abort;
}

std::unique_ptr<TDbScript> TMiddlewareDAO::NewScript() {
    auto script = TFuncoesUniDAC::CriaScript(Transacao->Conn());
    script->SetOnError([this](const EDbError& E, const std::string& pSQL) { return TrataErroScript(E, pSQL); });
    return script;
}

void TMiddlewareDAO::ExecutaScript(const std::string& pTexto) {
    StatusExecucao = true;
    MensagemExecucao.clear();
    auto script = NewScript();
    // Function bodies are stored as written: keep their plain line feeds.
    script->SQL().LineBreak = "\n";
    script->SQL().SetText(pTexto);
    script->Execute();
    if (!StatusExecucao)
        throw TKorvelException(MensagemExecucao);
}
