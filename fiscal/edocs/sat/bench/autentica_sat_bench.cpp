// Autentica of a 50-item CF-e SAT sale on the stand-in device and a migrated private store, against the floor
// of the same work done by hand: the stand-in's sale function called directly (dlopen, dlsym, the call,
// dlclose) with the CF-e text the authoriser sends, and through raw libpq on a connection of its own, as every
// authorisation opens one, the vault's load of the key and its insert and two updates, each bracketed as the
// store writes them (the key's situation looked up, the commit that starts a new transaction, the caller's commit).

#include "fiscal/edocs/sat/KVUAutenticadorSAT.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/devices/tests/support/SATStandInTest.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/TXMLSigner.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const Emitente = "11222333000181";
const std::string Dados = std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/sat/tests/data/";
std::unique_ptr<korvel::test::TSATStandIn> StandIn;
std::string Biblioteca;
std::string Transacao; // the "Transacoes" text of a 50-item sale
std::string CFe;       // what the authoriser sends for it
TListaCfgSAT Sats;
TIniGuardaLocal Guarda;
std::string ConnInfo;
int Numero = 0;

std::string Transacao50Itens() {
    std::string xml = ReadFileBytes(Dados + "transacao_sat.xml");
    const std::size_t inicio = xml.find("<DocEmitidoItem Item=\"2\">");
    const std::size_t fim = xml.find("</DocEmitidoItem>", inicio) + 17;
    const std::string item = xml.substr(inicio, fim - inicio);
    std::string itens;
    for (int i = 2; i <= 50; ++i)
        itens += StringReplace(item, "Item=\"2\"", "Item=\"" + std::to_string(i) + "\"");
    xml.replace(inicio, fim - inicio, itens);
    return xml;
}

std::string Assinada(const std::string& pArquivo) {
    TXMLDocument doc = TXMLDocument::Parse(ReadFileBytes(Dados + pArquivo));
    const auto& c = korvel::test::TestCertificates::Get();
    TXMLSigner::FromPkcs12File(c.CompanyPkcs12, c.CompanyPkcs12Password)
        .SignElement(doc, doc.DocumentElement().FirstElementNS("infCFe", ""));
    return doc.SaveToText();
}

TRetornoAutenticaSAT Autentica(int pNumnot) {
    TAutenticadorSAT a;
    a.Codfil = "001";
    a.Numecf = "003";
    a.Codser = "1";
    a.Numnot = pNumnot;
    a.XMLTransacao = Transacao;
    a.SetListaCfgSAT(&Sats);
    a.GuardaLocal = Guarda;
    return a.Autentica();
}

void BM_Autentica(benchmark::State& state) {
    for (auto _ : state) {
        const TRetornoAutenticaSAT r = Autentica(++Numero);
        if (!r.Sucesso || r.NumeroCFe != 123) {
            state.SkipWithError("venda não autenticada");
            break;
        }
        benchmark::DoNotOptimize(r.XMLImpressao.data());
    }
}
// Iterations are counted by the wall clock: the program mostly waits for the server, whose work its CPU time
// misses.
BENCHMARK(BM_Autentica)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

using TEnviarDadosVenda = const char* (*)(int, const char*, const char*);

// A statement whose result is not read; errors go to stderr.
void Comando(PGconn* pRaw, const char* pSql) {
    PGresult* r = PQexec(pRaw, pSql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    PQclear(r);
}

// One write of the vault as the store brackets it: the savepoint that keeps the caller's work, the situation of the
// key looked up, the write, the commit that starts a new transaction and the caller's commit.
void Grava(PGconn* pRaw, const std::string& pNumero, const char* pEscrita, const std::vector<const char*>& pValores) {
    Comando(pRaw, "BEGIN");
    Comando(pRaw, "SAVEPOINT gua_grava");
    korvel::test::RunRawQuery(pRaw,
                              "SELECT MIN(gua_situacao) AS gua_situacao FROM guarda WHERE gua_codfil = '001' AND "
                              "gua_numecf = '003' AND gua_codser = '1' AND gua_numnot = $1",
                              {pNumero.c_str()});
    korvel::test::RunRawQuery(pRaw, pEscrita, pValores);
    Comando(pRaw, "COMMIT AND CHAIN");
    Comando(pRaw, "COMMIT");
}

void BM_AutenticaFloor(benchmark::State& state) {
    for (auto _ : state) {
        PGconn* Raw = PQconnectdb(ConnInfo.c_str());
        const std::string num = std::to_string(++Numero);
        korvel::test::RunRawQuery(Raw,
                                  "SELECT guarda.* FROM guarda WHERE gua_codfil = '001' AND gua_numecf = '003' AND "
                                  "gua_codser = '1' AND gua_numnot = $1",
                                  {num.c_str()});
        Comando(Raw, "BEGIN");
        Comando(Raw, "SAVEPOINT gua_grava");
        korvel::test::RunRawQuery(Raw,
                                  "SELECT MIN(gua_situacao) AS gua_situacao FROM guarda WHERE gua_codfil = '001' AND "
                                  "gua_numecf = '003' AND gua_codser = '1' AND gua_numnot = $1",
                                  {num.c_str()});
        PGresult* ins = PQexecParams(
            Raw,
            "INSERT INTO guarda (gua_cnpj, gua_codfil, gua_numecf, gua_codser, gua_numnot, "
            "gua_xmltrn, gua_situacao, gua_modfis, gua_operacao) VALUES ($1, '001', '003', "
            "'1', $2, $3, 'N', '59', 'V') RETURNING gua_id",
            3, nullptr, std::vector<const char*>{Emitente, num.c_str(), Transacao.c_str()}.data(), nullptr, nullptr, 0);
        const std::string id = PQresultStatus(ins) == PGRES_TUPLES_OK ? PQgetvalue(ins, 0, 0) : "";
        PQclear(ins);
        if (id.empty()) {
            state.SkipWithError(PQerrorMessage(Raw));
            PQfinish(Raw);
            break;
        }
        Comando(Raw, "COMMIT AND CHAIN");
        Comando(Raw, "COMMIT");
        Grava(Raw, num, "UPDATE guarda SET gua_xml = $1 WHERE gua_id = $2 RETURNING gua_id", {CFe.c_str(), id.c_str()});
        void* h = dlopen(Biblioteca.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto f = reinterpret_cast<TEnviarDadosVenda>(dlsym(h, "EnviarDadosVenda"));
        const std::string resposta = f(123456, "12345678", CFe.c_str());
        dlclose(h);
        const std::vector<std::string> campos = SplitString(resposta, "|");
        if (campos.size() < 7 || std::atoi(campos[1].c_str()) != 6000) {
            state.SkipWithError("resposta inválida");
            PQfinish(Raw);
            break;
        }
        Grava(Raw, num,
              "UPDATE guarda SET gua_situacao = '1', gua_satrecibovenda = $1 WHERE gua_id = $2 RETURNING gua_id",
              {campos[6].c_str(), id.c_str()});
        PQfinish(Raw);
    }
}
BENCHMARK(BM_AutenticaFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);

    StandIn = std::make_unique<korvel::test::TSATStandIn>();
    const std::string antes = GetCurrentDir();
    if (::chdir(StandIn->Folder().c_str()) != 0)
        return 1;
    Biblioteca = StandIn->Install("SAT/SAT.dll");
    WriteFileBytes(StandIn->Folder() + "venda.xml", Assinada("cfe_sat_venda.xml"));
    StandIn->Scenario("venda=06000\ncfe=" + StandIn->Folder() + "venda.xml");
    // The record file would grow with every call.
    ::unsetenv("KORVEL_SAT_REGISTRO");
    WriteFileBytes(StandIn->Folder() + "fiscora.ini",
                   "[Caminhos]\nRaizUnidade=" + StandIn->Folder() + "\n[Desenvolvedor]\nCNPJ=22333444000155\n");
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, (StandIn->Folder() + "fiscora.ini").c_str(), 1);
    TConfiguracaoFiscora::Recarrega();
    auto cfg = std::make_unique<TCfgMiddleware>();
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = Emitente;
    e->PathSalvar = StandIn->Folder();
    cfg->ListaCfgEmpresa.push_back(std::move(e));
    GetMiddleware().SetConfig(std::move(cfg));
    auto sat = std::make_unique<TCfgSAT>();
    sat->NumeroSerie = 900004019;
    sat->CodigoAtivacao = "12345678";
    Sats.push_back(std::move(sat));

    korvel::test::PgTestDatabase banco(korvel::test::PgTestTemplate::Empty);
    Guarda.host = banco.Host() + ":" + banco.Port();
    Guarda.database = banco.Name();
    Guarda.usuario = banco.User();
    {
        auto loja = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, Guarda.host, Guarda.database, Guarda.usuario, "");
        TFabricaMiddlewareDAO::GetBaseDAO(loja->TransacaoBancoDAO())->MigraBase();
    }
    ConnInfo = banco.ConnInfo();
    Transacao = Transacao50Itens();
    // One sale first: the CF-e text the floor sends.
    try {
        const TRetornoAutenticaSAT r = Autentica(++Numero);
        if (!r.Sucesso)
            throw std::runtime_error(r.Mensagem);
        PGconn* raw = PQconnectdb(ConnInfo.c_str());
        PGresult* q = PQexec(raw, "SELECT gua_xml FROM guarda");
        CFe = PQntuples(q) == 1 ? PQgetvalue(q, 0, 0) : "";
        PQclear(q);
        PQfinish(raw);
    } catch (const std::exception& x) {
        std::fprintf(stderr, "%s\n", x.what());
        return 1;
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("BM_Autentica", "BM_AutenticaFloor"); x > 0)
        std::printf("BM_Autentica %.3f x BM_AutenticaFloor (limit 2.00) %s\n", x, x <= 2.0 ? "ok" : "OVER");

    GetMiddleware().SetConfig(nullptr);
    ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
    if (::chdir(antes.c_str()) != 0)
        std::fprintf(stderr, "chdir\n");
    StandIn.reset();
    benchmark::Shutdown();
    return 0;
}
