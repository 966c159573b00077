// An NF-e whose cancellation is in doubt: the state services' and the middleware's stand-ins over loopback, the
// test certificate, the back office and a migrated store.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/support/MiddlewareTeste.h"
#include "platform/dfe/tests/support/SefazStandIn.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestCertificates.h"
#include "shared/domain/KVUCancelamento.h"
#include "shared/domain/KVUDevolucao.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace korvel::test;

constexpr const char* Chave = "35260311222333000181550010000004561000004567";

class CancelamentoEmDuvida : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        CadastroLeitura(d);
        const std::string ini = pasta.Path() + "fiscora.ini";
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before Recarrega reads it.
        std::ofstream(ini) << "[DFe]\nCAFile=" << TestCertificates::Get().CaCert
                           << "\nArquivoServicos=" << sefaz.ArquivoServicos() << "\n";
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, ini.c_str(), 1);
        TConfiguracaoFiscora::Recarrega();

        auto cfg = std::make_unique<TCfgMiddleware>();
        cfg->BancodeDados->FTipo = 1;
        cfg->BancodeDados->FHost = d.Servidor();
        cfg->BancodeDados->FDatabase = d.db.Name();
        cfg->BancodeDados->FUsuario = d.db.User();
        auto e = std::make_unique<TCfgEmpresa>();
        // The same CNPJ appears inside Chave, so the queried document belongs to the configured
        // company.
        e->CNPJ = "11222333000181";
        e->Certificado->Caminho = TestCertificates::Get().CompanyPkcs12;
        e->Certificado->Senha = TestCertificates::Get().CompanyPkcs12Password;
        e->WebService->UF = "SP";
        e->WebService->Ambiente = 1;
        e->WebService->TimeOutNFe = 10;
        cfg->ListaCfgEmpresa.push_back(std::move(e));
        GetMiddleware().SetConfig(std::move(cfg));
        // Points the middleware's local vault at loja, a database apart from the back office.
        auto local = std::make_unique<TIniMiddleware>();
        local->GuardaLocal()->host = loja.Host() + ":" + loja.Port();
        local->GuardaLocal()->database = loja.Name();
        local->GuardaLocal()->usuario = loja.User();
        GetMiddleware().SetIni(std::move(local));
        auto migracao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, loja.Host() + ":" + loja.Port(), loja.Name(),
                                                          loja.User(), "");
        // loja starts from the empty template, so the vault's tables exist only after this
        // migration. The blank-key case relies on it: it expects a missing row, not a missing
        // table.
        TFabricaMiddlewareDAO::GetBaseDAO(migracao->TransacaoBancoDAO())->MigraBase();

        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        auto t = NovaNFeImportacao(2);
        con->StartTransaction();
        const TRetorno r = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdNFe)
                               ->PersisteDocumentoEmitido(*t->Doc, &t->Configuracoes, nullptr, false);
        con->Commit();
        ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
        // Kept without padding because the lock keys pad it with zeros to ten digits, while the
        // stored value is padded with blanks.
        sequen = Trim(t->Doc->Sequen.Texto());
        d.Exec("UPDATE td_fil SET ip_middle = '127.0.0.1', porta_middle = " + std::to_string(mw.Dados().Porta) +
               " WHERE codfil = '001'");
        dao = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdVazio);
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        // Detaches the global middleware from loja, which is destroyed together with the fixture.
        GetMiddleware().SetIni(nullptr);
        LiberaAmbienteDocumentos();
        ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
        // Reloaded only after the variable is cleared; otherwise the configuration would keep
        // pointing into the temporary directory.
        TConfiguracaoFiscora::Recarrega();
    }

    // The caller's own transaction is rolled back whatever the result.
    TRetorno Cancela(const std::string& pChave, TTransacao& t) {
        TCancelamento c;
        c.Filial = "001";
        c.ECF = "001";
        c.Serie = "1";
        c.NumeroNota = "456";
        c.Observacao = "Desistência do cliente";
        c.Participante->FilCli = "001";
        c.Participante->CodCli = "    42";
        c.Usuario = std::make_unique<TUsuario>("001000009");
        c.TipoDaTransacaoCancelada = TEnumTipoTransacao::ttNFCe;
        c.Sefaz = TEnumCancelamentoSefaz::csDuvida;
        c.ChaveAutorizacao = pChave;
        t.Filial = "001";
        t.NumeroECF = "001";
        // Comes back as lcktrn in the lock row checked at the end of the test.
        t.Id = 55;
        con->StartTransaction();
        const TRetorno r = dao->CancelaDocumentoEmitido(c, t);
        // Commits on tfOk and rolls back on any other result. A lock row that survives a failed
        // call was therefore written outside this transaction.
        if (r.Tipo == tfOk)
            con->Commit();
        else
            con->Rollback();
        return r;
    }

public:
    // Public because the case lambdas reach sefaz and mw through a reference to this class, which
    // the class derived by TEST_F could not do with protected members.
    DaoTestDatabase d;
    PgTestDatabase loja{PgTestTemplate::Empty};
    TTempDirectory pasta{"duvida"};
    TSefazStandIn sefaz;
    MiddlewareTeste mw;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TDocEmitidoSaveDAO> dao;
    std::string sequen;
};

// The cases depend on their order: KV_LCK is not emptied between them, so those expecting no lock
// come before the two whose query fails.
TEST_F(CancelamentoEmDuvida, WhatTheQueryAndTheMiddlewareAnswerDecides) {
    const std::string inicio = "Erro ao cancelar Venda [001-001-1-456-0]: ";
    const struct {
        const char* Caso;
        std::function<void(CancelamentoEmDuvida&)> Prepara;
        std::string Chave;
        // Empty: tfOk; ending in "*": the start of the text after the prefix.
        std::string Erro;
        // FLGEST FLGNFE of the sale, returns added, middleware cancellations asked, KV_LCK rows.
        std::string Resultado;
    } casos[] = {
        {"already cancelled at SEFAZ: marked without the middleware",
         [](CancelamentoEmDuvida& t) { t.sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 101}); }, Chave, "",
         "C3 0 0 0"},
        {"authorised: the middleware cancels it and it is marked",
         [](CancelamentoEmDuvida& t) { t.sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 100}); },
         std::string("  ") + Chave + " ", "", "C3 0 1 0"},
        {"the middleware failing turns the sale into a return",
         [](CancelamentoEmDuvida& t) {
             // The sale is still authorised, so the middleware is asked once and refuses. The call
             // nevertheless ends in tfOk: the sale stays A1 and one return is added, hence "A1 1 1
             // 0".
             t.sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 100});
             t.mw.Responde("CancelarNFeSefaz", [](const TJSONValue&) {
                 return MiddlewareTeste::Erro("Rejeição: prazo superado", {}, 501);
             });
         },
         Chave, "", "A1 1 1 0"},
        {"an empty key without a vault row", nullptr, " ", "Nota não localizada na guarda!", "A1 0 0 0"},
        {"the query failing locks the document",
         [](CancelamentoEmDuvida& t) { t.sefaz.Cenario("NFeConsultaProtocolo", {.Derruba = true}); }, Chave, "*",
         "A1 0 0 1"},
        {"a lock already there gives the same answer",
         [](CancelamentoEmDuvida& t) { t.sefaz.Cenario("NFeConsultaProtocolo", {.Derruba = true}); }, Chave, "*",
         "A1 0 0 1"},
    };
    for (const auto& caso : casos) {
        // Only the sale's flags are reset here; locks are left in place on purpose of the last
        // case.
        d.Exec("UPDATE kv_ven SET flgest = 'A', flgnfe = '1'");
        // The scenario and the middleware's answer go back to their defaults before Prepara, so
        // one case's refusal or dropped connection does not leak into the next.
        sefaz.Cenario("NFeConsultaProtocolo", {});
        mw.Responde("CancelarNFeSefaz",
                    [](const TJSONValue&) { return MiddlewareTeste::Ok(135, "Evento registrado"); });
        // The blank-key case has no preparation, and calling an empty std::function would throw.
        if (caso.Prepara)
            caso.Prepara(*this);
        const size_t pedidos = mw.Chamadas("CancelarNFeSefaz").size();
        TTransacao t;
        const TRetorno r = Cancela(caso.Chave, t);
        if (caso.Erro.empty()) {
            EXPECT_EQ(r.Tipo, tfOk) << caso.Caso << ": " << r.Mensagem;
            // The lock of the document in use goes to the transaction's list only.
            ASSERT_EQ(t.ListaBloqueios.size(), 1u) << caso.Caso;
            // The key is the branch followed by ten digits: a sequence of 12 would give
            // 0010000000012.
            EXPECT_EQ(t.ListaBloqueios[0]->Chave, "001" + PreencheEsquerda(sequen, U'0', 10)) << caso.Caso;
        } else {
            EXPECT_EQ(r.Tipo, tfErro) << caso.Caso;
            if (caso.Erro == "*")
                EXPECT_GT(r.Mensagem.size(), inicio.size()) << caso.Caso;
            else
                EXPECT_EQ(r.Mensagem, inicio + caso.Erro) << caso.Caso;
            // rfind from position 0 can match only at the start, so this is a prefix test; it also
            // covers the "*" cases, whose remaining text is not fixed.
            EXPECT_EQ(r.Mensagem.rfind(inicio, 0), 0u) << caso.Caso << ": " << r.Mensagem;
        }
        // Seen from another connection, after the caller rolled its own transaction back.
        EXPECT_EQ(d.Texto("SELECT flgest || flgnfe FROM kv_ven") + " " + std::to_string(t.ListaDevolucao.Count()) +
                      " " + std::to_string(mw.Chamadas("CancelarNFeSefaz").size() - pedidos) + " " +
                      d.Texto("SELECT count(*) FROM kv_lck"),
                  caso.Resultado)
            << caso.Caso;
    }
    // Needs no WHERE because two failed queries left a single row: the second met the existing
    // lock and added none. Its document key has a 9 before branch and sequence, and 55 is the Id
    // given to the transaction.
    EXPECT_EQ(d.Texto("SELECT lckdoc || '|' || lckfil || lckecf || '|' || lckusu || '|' || lckobs || '|' || lcktrn "
                      "FROM kv_lck"),
              "9001" + PreencheEsquerda(sequen, U'0', 10) + "|001001|Middleware|Cancelamento|55");
}

} // namespace
