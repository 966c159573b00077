// The customer registration's outside calls side by side with their floors in one run:
// - the CPF consult of the consult dialog (envelope, answer read twice, record built) against the same POST through
//   raw libcurl on a client made and freed for the request, as the middleware client does, to the same loopback
//   middleware stand-in (limit 1.5);
// - the postal-code search by five digits over 100 000 seeded streets against the same statement with the same
//   parameter through raw PQexecParams, every row fetched (limit 1.3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The repetitions of the run and its floor are taken in random turns (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Base64.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "platform/testsupport/TestHttpServer.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalDialog.h"
#include "sales/customers/KVFBuscaEndereco.h"
#include "sales/customers/KVFConsultaDocumento.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "shared/json/KVUClientWS.h"
#include "signing/SigningSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::TestHttpServer;

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TestHttpServer> gServidor;
std::unique_ptr<TfrmConsultaDocumento> gConsulta;
std::unique_ptr<TfrmBuscaEndereco> gBusca;

constexpr const char* kResposta =
    R"({"result":{"controle":{"err":false},"conteudo":{"str":"Qk0=","livre":{"Documento":"52998224725",)"
    R"("DataNascimento":"12/04/1988","DataInscricao":"01/02/2005","Nome":"MARIANA","Situacao":"REGULAR",)"
    R"("DigitoVerificador":"00","Emissao":"10/03/2026 14:25:00","CodCtrlControle":"A1B2"}}}})";

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    TDbConnection& c = dmGeral().Db;
    c.SetProviderName("PostgreSQL");
    c.SetServer(gDb->Host());
    c.SetPort(std::atoi(gDb->Port().c_str()));
    c.SetUsername(gDb->User());
    c.SetDatabase(gDb->Name());
    c.Open();
    c.ExecSQL("SELECT carrega_demo_cadastro_parceiros()");
    c.ExecSQL("INSERT INTO KV_BAI (CODBAI, NOMBAI, CODMUN) SELECT 100000 + n, 'BAIRRO ' || n, '3205309'"
              " FROM generate_series(1, 100) n");
    c.ExecSQL("INSERT INTO KV_LOG (CODCEP, SEQLOG, TIPLOG, NOMLOG, COMPLE, CODBAI)"
              " SELECT lpad((30000 + n / 100)::text, 5, '0') || lpad((n % 100)::text, 3, '0'), 1, 'Rua',"
              " 'RUA ' || n, NULL, 100001 + n % 100 FROM generate_series(0, 99999) n");
    c.ExecSQL("ANALYZE");

    gServidor = std::make_unique<TestHttpServer>();
    gServidor->Otherwise([](const TestHttpServer::Request& r) {
        TestHttpServer::Answer a;
        a.Status = 200;
        a.Body = r.Target.find("ConectaMiddleware") != std::string::npos ? "{\"result\":{\"SessaoID\":5}}" : kResposta;
        return a;
    });
    c.ExecSQL("UPDATE TD_FIL SET IP_MIDDLE = '127.0.0.1', PORTA_MIDDLE = " + std::to_string(gServidor->Port()) +
              ", CGCFIL = '11222333000181' WHERE CODFIL = '001'");
    gConsulta = std::make_unique<TfrmConsultaDocumento>();
    TModalDialogScope semDialogo([](QDialog&) { return QDialog::Rejected; });
    gConsulta->Executa("001", "0", "52998224725", EncodeDate(1988, 4, 12), 0);
    gConsulta->ed_TextoCaptcha->setText("k7Q2");
    gBusca = std::make_unique<TfrmBuscaEndereco>();
    gBusca->Paginas->setCurrentIndex(1);
    gBusca->edCodCep->setText("30500");
}

void ConsultaRun(benchmark::State& state) {
    for (auto _ : state)
        if (!gConsulta->Consulta())
            state.SkipWithError("consult failed");
}

size_t Recebe(char* p, size_t s, size_t n, void* d) {
    static_cast<std::string*>(d)->append(p, s * n);
    return s * n;
}

void ConsultaFloor(benchmark::State& state) {
    const std::string url = gServidor->Url("/middleware/rest/TLojaneLocalAPI/ConsultaCPF");
    const std::string corpo = R"({"Parametros":{"Id":5,"Dados":{"CNPJFilial":"11222333000181","CPF":"52998224725",)"
                              R"("DataNascimento":"12/04/1988 00:00:00","Captcha":"k7Q2"}},"Assinatura":"x"})";
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Content-Type: application/json;charset=UTF-8");
    for (auto _ : state) {
        // a client of its own for each request, as the middleware client makes one
        CURL* h = curl_easy_init();
        std::string resposta;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, "korvel");
        curl_easy_setopt(h, CURLOPT_PASSWORD, "590847");
        curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Recebe);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
        if (curl_easy_perform(h) != CURLE_OK)
            state.SkipWithError("curl failed");
        benchmark::DoNotOptimize(resposta);
        curl_easy_cleanup(h);
    }
    curl_slist_free_all(cabecalhos);
}

void BuscaCepRun(benchmark::State& state) {
    for (auto _ : state)
        gBusca->Pesquisa();
    state.counters["linhas"] = gBusca->Endereco.RecordCount();
}

void BuscaCepFloor(benchmark::State& state) {
    gBusca->Pesquisa();
    TDbQuery& q = gBusca->Endereco.Query();
    const TParsedSql s = ParseSqlParams(q.SQL().Text());
    std::vector<std::string> valores;
    for (const std::string& n : s.Names)
        valores.push_back(q.ParamByName(n).AsString());
    std::vector<const char*> v;
    std::vector<Oid> tipos;
    for (const std::string& x : valores) {
        v.push_back(x.c_str());
        tipos.push_back(1043);
    }
    int linhas = 0;
    for (auto _ : state)
        linhas = korvel::test::RunRawQuery(korvel::test::PgHandle(dmGeral().Db), s.Text, v, tipos);
    state.counters["linhas"] = linhas;
}

} // namespace

BENCHMARK(ConsultaFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(ConsultaRun)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BuscaCepFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BuscaCepRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 0);
    TSigningSettings::Reload();
    TClientWS::DefineFonteSenha([] { return std::string("590847"); });
    const TMessageAnswerer anterior = SetMessageAnswerer([](const TMessageRequest&) { return 1; });
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("ConsultaRun", "ConsultaFloor"); x > 0)
        std::printf("ConsultaRun %.3f x ConsultaFloor (limit 1.50) %s\n", x, x <= 1.5 ? "ok" : "OVER");
    if (const double x = reporter.Ratio("BuscaCepRun", "BuscaCepFloor"); x > 0)
        std::printf("BuscaCepRun %.3f x BuscaCepFloor (limit 1.30) %s\n", x, x <= 1.3 ? "ok" : "OVER");
    gBusca.reset();
    gConsulta.reset();
    gServidor.reset();
    dmGeral().Db.Close();
    gDb.reset();
    SetMessageAnswerer(anterior);
    benchmark::Shutdown();
    return 0;
}
