#include "shared/async/KVUThreadConsultaBanco.h"

#include "shared/async/KVUExecutorComandos.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/db/KVUFabricaConexaoUni.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/log/KVUKorvelLog.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// What the database answers when a statement needs a registered session.
const char* const SessaoExigida = "Não é permitido deletar esse registro sem uma sessão de banco de dados válida";
const char* const NomeSistema = "Fiscora.DLL";

// The connections of the workers still running. When the library is unloaded (the process's exit) their
// statements are cancelled and their sockets shut, so that nobody waits on the network; the workers then
// write their error answers and end.
class TTrabalhadores;
extern TTrabalhadores trabalhadores;

class TTrabalhadores {
public:
    // Called once the worker's connection is open; false when the library is being unloaded, and the worker then
    // runs nothing.
    bool Registra(TDbConnection* pConexao) {
        std::lock_guard<std::mutex> g(FTrava);
        if (FEncerrando)
            return false;
        FConexoes.insert(pConexao);
        return true;
    }
    // Before the first worker starts: runs ahead of the destructors of what existed then, which the workers use.
    void Prepara() {
        static std::once_flag uma;
        std::call_once(uma, [] { std::atexit([] { trabalhadores.Cancela(); }); });
    }
    void Retira(TDbConnection* pConexao) {
        {
            std::lock_guard<std::mutex> g(FTrava);
            FConexoes.erase(pConexao);
        }
        FFim.notify_all();
    }

    void Cancela() noexcept {
        std::unique_lock<std::mutex> g(FTrava);
        FEncerrando = true;
        for (TDbConnection* c : FConexoes)
            c->Cancel();
        FFim.wait_for(g, std::chrono::milliseconds(500), [&] { return FConexoes.empty(); });
        for (TDbConnection* c : FConexoes)
            c->BreakLink();
        FFim.wait_for(g, std::chrono::milliseconds(500), [&] { return FConexoes.empty(); });
    }

private:
    std::mutex FTrava;
    std::condition_variable FFim;
    std::set<TDbConnection*> FConexoes;
    bool FEncerrando = false;
};

TTrabalhadores trabalhadores;

std::string SemPontoVirgulaFinal(std::string s) {
    if (!s.empty() && s.back() == ';')
        s.pop_back();
    return s;
}

} // namespace

void TThreadConsultaBanco::Create(const std::string& pArqSQL, const std::string& pPathRetorno,
                                  const std::string& pServidor, const std::string& pDataBase,
                                  const std::string& pServerType, const std::string& pUserName,
                                  const std::string& pPassword, const std::string& pVERSAO_DLL,
                                  bool /*pRegistraAcesso*/, TAoTerminar pAoTerminar) {
    std::unique_ptr<TThreadConsultaBanco> t(new TThreadConsultaBanco(pPathRetorno, pServerType, pVERSAO_DLL));
    try {
        auto linhas = std::make_unique<TStringList>();
        linhas->LoadFromFile(pArqSQL, TTextEncoding::Win1252);
        t->FSQL = std::move(linhas);
    } catch (const std::exception& e) {
        t->GravaErro(e);
        return;
    }
    t->FDB = TFabricaConexaoUni::GetNewConexao(pServidor, pDataBase, pServerType, pUserName, pPassword);

    // The thread owns the object and frees it when Execute ends; nobody else holds it. It connects itself, so that
    // the caller has its answer at once whatever the server does.
    trabalhadores.Prepara();
    std::thread([t = std::move(t), aoTerminar = std::move(pAoTerminar)]() mutable {
        std::exception_ptr fim;
        TDbConnection* conexao = t->FDB.get();
        bool registrado = false;
        try {
            bool conectado = false;
            try {
                THelperConexaoUni::Conecta(*conexao);
                conectado = true;
            } catch (const std::exception& e) {
                t->GravaErro(e);
            }
            registrado = conectado && trabalhadores.Registra(conexao);
            if (registrado)
                t->Execute();
        } catch (...) {
            fim = std::current_exception(); // the thread's fatal error, handed to the end notice
        }
        if (registrado)
            trabalhadores.Retira(conexao);
        t.reset();
        if (aoTerminar)
            aoTerminar(fim);
    }).detach();
}

TThreadConsultaBanco::TThreadConsultaBanco(const std::string& pPathRetorno, const std::string& pServerType,
                                           const std::string& pVERSAO_DLL)
    : FPathRetorno(pPathRetorno), FServerType(pServerType), FVERSAO_DLL(pVERSAO_DLL),
      FTipoBanco(pServerType == "ORA"  ? bdOracle
                 : pServerType == "PG" ? bdPostGreSQL
                                       : bdNenhum) {}

TThreadConsultaBanco::~TThreadConsultaBanco() {
    if (FDB)
        FDB->Close();
}

void TThreadConsultaBanco::Execute() {
    std::unique_ptr<TDbQuery> q;
    try {
        q = TFuncoesUniDAC::CriaQuery(FDB.get());
    } catch (const std::exception& e) {
        GravaErro(e);
        return;
    }
    try {
        ExecutaComandos(*q);
    } catch (const std::exception& e) {
        Desfaz();
        q->Close();
        GravaErro(e);
        return;
    }
    Desfaz();
    q->Close();
}

void TThreadConsultaBanco::ExecutaComandos(TDbQuery& pQuery) {
    std::vector<TComandoSQL> comandos;
    try {
        comandos = SeparaComandos(*FSQL);
    } catch (const EComandoNaoReconhecido& e) {
        throw TKorvelException("Comando SQL não reconhecido na consulta assíncrona (esperado SELECT, EXECUTE ou "
                               "ROLLBACK):" +
                               e.Comando());
    } catch (const EComandoSemFim& e) {
        throw TKorvelException("Comando SQL sem ';' no fim do arquivo na consulta assíncrona:" + e.Comando());
    }

    // The access row is committed on its own first, so no ROLLBACK of the file's work removes it.
    const bool executa =
        std::any_of(comandos.begin(), comandos.end(), [](const auto& c) { return c.Tipo == TTipoComando::Execute; });
    if (executa && !FAcessoRegistrado)
        RegistraAcessoBanco(FTipoBanco);

    ExecutaComandosSQL(comandos, *FDB,
                       {[&](const std::string& sql) { Consulta(pQuery, sql); },
                        [&](const std::string& sql) { Executa(pQuery, sql); },
                        [&] {
                            if (FDB->InTransaction())
                                FDB->Rollback();
                        }});
    if (FResultado)
        GravaResposta(*FResultado);
}

void TThreadConsultaBanco::Consulta(TDbQuery& pQuery, const std::string& pTexto) {
    pQuery.Close();
    pQuery.SQL().SetText(SemPontoVirgulaFinal(pTexto));
    try {
        pQuery.Open();
    } catch (const std::exception& e) {
        if (!ContainsStr(e.what(), SessaoExigida))
            throw;
        if (FDB->InTransaction()) {
            FDB->Rollback();
            FDB->StartTransaction();
        }
        if (!FAcessoRegistrado)
            RegistraAcessoBanco(bdNenhum);
        pQuery.Open();
    }
    FResultado = TabelaDoResultado(pQuery);
}

void TThreadConsultaBanco::Executa(TDbQuery& pQuery, const std::string& pTexto) {
    if (!FAcessoRegistrado)
        RegistraAcessoBanco(FTipoBanco);
    pQuery.Close();
    pQuery.SQL().SetText(ConverteExecute(pTexto, FServerType));
    pQuery.ExecSQL();
}

// Once per thread; bdNenhum tells the register to take the library's current database kind.
// Committed at once: the caller's transaction, when there is one, has just been rolled back or not begun.
void TThreadConsultaBanco::RegistraAcessoBanco(TQualBanco pTipoBanco) {
    const bool emTransacao = FDB->InTransaction();
    if (!emTransacao)
        FDB->StartTransaction();
    RegistraAcesso(ObtemUsuarioWindows(), ObtemNomeComputador(), FVERSAO_DLL, NomeSistema, *FDB,
                   static_cast<int>(pTipoBanco), "T", OpcoesRegistroFiscora(GetTipoBancoSQL()));
    FDB->Commit();
    if (emTransacao)
        FDB->StartTransaction();
    FAcessoRegistrado = true;
}

void TThreadConsultaBanco::Desfaz() noexcept {
    if (!FDB->InTransaction())
        return;
    try {
        FDB->Rollback();
    } catch (const EDbError&) {
        // the connection is gone; the server drops the transaction with it
    }
}

std::string TThreadConsultaBanco::ConverteExecute(const std::string& pSQL, const std::string& pServerType) {
    std::string s = SemPontoVirgulaFinal(pSQL);
    if (s.find("\nEXECUTE ") == std::string::npos)
        return s;
    const size_t p = s.find("EXECUTE");
    if (pServerType != "ORA")
        return s.replace(p, 7, "SELECT") + ";";
    return s.replace(p, 7, "DECLARE \r\nvTEMP VARCHAR2(255);\r\nBEGIN\r\nvTEMP:=") + ";\r\nEND;";
}

void TThreadConsultaBanco::GravaResposta(const TMemTable& pTabela) const {
    const std::string temporario = FPathRetorno + "_";
    TMemTable::TCelulaLimpa limpa;
    pTabela.SaveToXML(temporario, &limpa);
    if (limpa.Linha >= 0)
        RegistraLog("Consulta assíncrona " + FPathRetorno +
                        ": caracteres que o XML não admite foram retirados do "
                        "valor da coluna " +
                        limpa.Campo + ", linha " + std::to_string(limpa.Linha + 1) + ".",
                    nlAviso);
    // Moved over any earlier answer in one step, so the name never holds a partial or stale file.
    std::error_code ec;
    std::filesystem::rename(temporario, FPathRetorno, ec);
    if (ec)
        throw EInOutError("Não foi possível renomear " + temporario + " para " + FPathRetorno + ": " + ec.message());
}

void TThreadConsultaBanco::GravaErro(const std::exception& pErro) const {
    try {
        TMemTable t;
        t.AddFieldDef("ErroXmlDll", ftMemo);
        t.AddFieldDef("TipoXmlDll", ftString, 255);
        t.AppendRecord({std::string(pErro.what()), ExceptionClassName(pErro)});
        GravaResposta(t);
    } catch (const std::exception&) {
        throw TKorvelException("Erro ao gravar log de erro da consulta assíncrona.", pErro);
    }
}
