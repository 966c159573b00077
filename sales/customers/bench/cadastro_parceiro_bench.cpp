// The customer registration's outside calls side by side with their floors in one run:
// - the CPF consult of the consult dialog (envelope, answer read twice, record built) against the same POST through
//   raw libcurl on a client made and freed for the request, as the middleware client does, to the same loopback
//   middleware stand-in (limit 1.5);
// - the postal-code search by five digits over 100 000 seeded streets against the same statement with the same
//   parameter through raw PQexecParams, every row fetched (limit 1.3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The repetitions of the run and its floor are taken in random turns, and each side runs the other before
// every timed call of its own (the medians of their paired ratios are compared).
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

bool ConsultaUmaVez(benchmark::State& state) {
    if (gConsulta->Consulta())
        return true;
    state.SkipWithError("consult failed");
    return false;
}

size_t Recebe(char* p, size_t s, size_t n, void* d) {
    static_cast<std::string*>(d)->append(p, s * n);
    return s * n;
}

// The consult's POST through raw libcurl, its headers made once.
class TConsultaFloor {
public:
    TConsultaFloor() : cabecalhos_(curl_slist_append(nullptr, "Content-Type: application/json;charset=UTF-8")) {}
    ~TConsultaFloor() { curl_slist_free_all(cabecalhos_); }
    TConsultaFloor(const TConsultaFloor&) = delete;
    TConsultaFloor& operator=(const TConsultaFloor&) = delete;

    bool UmaVez(benchmark::State& state) {
        // a client of its own for each request, as the middleware client makes one
        CURL* h = curl_easy_init();
        std::string resposta;
        curl_easy_setopt(h, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo_.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo_.size()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos_);
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, "korvel");
        curl_easy_setopt(h, CURLOPT_PASSWORD, "590847");
        curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Recebe);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
        const bool ok = curl_easy_perform(h) == CURLE_OK;
        if (!ok)
            state.SkipWithError("curl failed");
        benchmark::DoNotOptimize(resposta);
        curl_easy_cleanup(h);
        return ok;
    }

private:
    const std::string url_ = gServidor->Url("/middleware/rest/TLojaneLocalAPI/ConsultaCPF");
    const std::string corpo_ = R"({"Parametros":{"Id":5,"Dados":{"CNPJFilial":"11222333000181","CPF":"52998224725",)"
                               R"("DataNascimento":"12/04/1988 00:00:00","Captcha":"k7Q2"}},"Assinatura":"x"})";
    curl_slist* cabecalhos_;
};

void ConsultaRun(benchmark::State& state) {
    TConsultaFloor cru;
    korvel::test::RunPaired(
        state, [&] { return ConsultaUmaVez(state); }, [&] { return cru.UmaVez(state); });
}

void ConsultaFloor(benchmark::State& state) {
    TConsultaFloor cru;
    korvel::test::RunPaired(
        state, [&] { return cru.UmaVez(state); }, [&] { return ConsultaUmaVez(state); });
}

bool BuscaCepUmaVez() {
    gBusca->Pesquisa();
    return true;
}

// The search's statement and values as the dialog sent them, through raw PQexecParams.
class TBuscaCepFloor {
public:
    TBuscaCepFloor() {
        gBusca->Pesquisa();
        TDbQuery& q = gBusca->Endereco.Query();
        const TParsedSql s = ParseSqlParams(q.SQL().Text());
        sql_ = s.Text;
        for (const std::string& n : s.Names)
            valores_.push_back(q.ParamByName(n).AsString());
        for (const std::string& x : valores_) {
            v_.push_back(x.c_str());
            tipos_.push_back(1043);
        }
    }
    bool UmaVez() {
        Linhas = korvel::test::RunRawQuery(korvel::test::PgHandle(dmGeral().Db), sql_, v_, tipos_);
        return true;
    }
    int Linhas = 0;

private:
    std::string sql_;
    std::vector<std::string> valores_;
    std::vector<const char*> v_;
    std::vector<Oid> tipos_;
};

void BuscaCepRun(benchmark::State& state) {
    TBuscaCepFloor cru;
    korvel::test::RunPaired(state, BuscaCepUmaVez, [&] { return cru.UmaVez(); });
    state.counters["linhas"] = gBusca->Endereco.RecordCount();
}

void BuscaCepFloor(benchmark::State& state) {
    TBuscaCepFloor cru;
    korvel::test::RunPaired(
        state, [&] { return cru.UmaVez(); }, BuscaCepUmaVez);
    state.counters["linhas"] = cru.Linhas;
}

} // namespace

// Timed by the wall clock (manual time); each side runs the other before every timed call of its own.
BENCHMARK(ConsultaFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(ConsultaRun)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(BuscaCepFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(BuscaCepRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 0);
    TSigningSettings::Reload();
    TClientWS::DefineFonteSenha([] { return std::string(TClientWS::SenhaPadrao); });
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
