// Sending the mail queue against its floor, measured in the same run: EnviaEmailsPendentes of 50 pending
// records with one attachment each, against the same work through raw libpq and raw libcurl: the pending records
// read with their attachments (decoded), the same 50 messages (login, the plain and HTML alternatives, the
// attachment) sent to the same loopback SMTP server, and each outcome stored as the store does it (the count of the
// record, its update and a commit that opens the next transaction), the per-row statements prepared once.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio is printed at the end with its limit (1.3); the two sides take
// turns inside each repetition and their in-repetition ratios are compared (use --benchmark_repetitions=5).
#include "fiscal/edocs/vault/KVUServicoEmail.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/TestSmtpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kCNPJ = "11222333000181";
constexpr int kRegistros = 50;
constexpr const char* kUsuario = "loja";
constexpr const char* kSenha = "Senha-Mail-48";

struct TRegistro {
    std::string Id, Para, Assunto, Html, Texto, Anexo, NomeAnexo;
};

TServicoEmail* gServico = nullptr;
korvel::test::TestSmtpServer* gServidor = nullptr;
PGconn* gRaw = nullptr;

bool Comando(const char* sql) {
    PGresult* r = PQexec(gRaw, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// Before each call, untimed: the records pending again and the server's copies forgotten.
bool Reinicia() {
    gServidor->Clear();
    // Committed at once, also inside the raw connection's chain of transactions.
    bool ok = Comando("UPDATE email SET ema_situacao = 'P', ema_export = 'T'");
    if (ok && PQtransactionStatus(gRaw) == PQTRANS_INTRANS)
        ok = Comando("COMMIT AND CHAIN");
    return ok;
}

// After each call, untimed: every message arrived.
bool Entregues(benchmark::State& state) {
    const bool ok = gServidor->Messages().size() == kRegistros;
    if (!ok)
        state.SkipWithError("not every message arrived");
    return ok;
}

void Texto(curl_mimepart* p, const std::string& texto, const char* tipo) {
    curl_mime_data(p, texto.data(), texto.size());
    curl_mime_type(p, tipo);
    curl_mime_encoder(p, "quoted-printable");
}

// The plain alternative of an HTML body: the text outside the tags.
std::string SemTags(const std::string& html) {
    std::string r;
    bool tag = false;
    for (char c : html) {
        if (c == '<')
            tag = true;
        else if (c == '>' && tag)
            tag = false;
        else if (!tag)
            r += c;
    }
    return r;
}

// One message as the SMTP client builds it: its own handle, login, the alternatives inside the mixed part.
bool Envia(const std::string& url, const TRegistro& r) {
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERNAME, kUsuario);
    curl_easy_setopt(h, CURLOPT_PASSWORD, kSenha);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, "<nfe@loja.com.br>");
    const std::string para = "<" + r.Para + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, para.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Date: Sat, 19 Dec 2026 10:00:00 +0000");
    cabecalhos = curl_slist_append(cabecalhos, "From: \"Loja\" <nfe@loja.com.br>");
    cabecalhos = curl_slist_append(cabecalhos, ("To: <" + r.Para + ">").c_str());
    cabecalhos = curl_slist_append(cabecalhos, ("Subject: " + r.Assunto).c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    curl_mime* mime = curl_mime_init(h);
    curl_mime* alternativa = curl_mime_init(h);
    Texto(curl_mime_addpart(alternativa), r.Texto, "text/plain; charset=UTF-8");
    Texto(curl_mime_addpart(alternativa), r.Html, "text/html; charset=UTF-8");
    curl_mimepart* sub = curl_mime_addpart(mime);
    curl_mime_subparts(sub, alternativa);
    curl_mime_type(sub, "multipart/alternative");
    curl_mimepart* anexo = curl_mime_addpart(mime);
    curl_mime_data(anexo, r.Anexo.data(), r.Anexo.size());
    curl_mime_type(anexo, "application/octet-stream");
    curl_mime_encoder(anexo, "base64");
    curl_slist* disposicao =
        curl_slist_append(nullptr, ("Content-Disposition: attachment; filename=\"" + r.NomeAnexo + "\"").c_str());
    curl_mime_headers(anexo, disposicao, 1);
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime);
    const bool ok = curl_easy_perform(h) == CURLE_OK;
    curl_mime_free(mime);
    curl_slist_free_all(cabecalhos);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(h);
    return ok;
}

// The statements run for every record, prepared once for the raw connection: its attachments, the count that tells
// an update from an insert, and the update of every column of a record of this store.
bool PreparaRaw() {
    const struct {
        const char* nome;
        const char* sql;
    } comandos[] = {
        {"anexos", "SELECT emaanx_nomearquivo, emaanx_conteudo FROM emailanexo WHERE emaanx_ema_id = $1::int "
                   "ORDER BY emaanx_id"},
        {"conta", "SELECT COUNT(*) AS QTD FROM email WHERE ema_id = $1::int"},
        {"altera", "UPDATE email SET ema_id_replicacao = $1::int, ema_cnpj = $2, ema_atu_em = CURRENT_TIMESTAMP, "
                   "ema_de = $3, ema_para = $4, ema_assunto = $5, ema_msg = $6, ema_msgerro = $7, ema_situacao = $8, "
                   "ema_gua_id = $9::int, ema_export = $10, ema_isowner = $11 WHERE ema_id = $12::int"},
    };
    bool ok = true;
    for (const auto& c : comandos) {
        PGresult* r = PQprepare(gRaw, c.nome, c.sql, 0, nullptr);
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    return ok;
}

// The pending records with their bodies and decoded attachments, every column of the joined row taken.
bool LePendentes(std::vector<TRegistro>& registros, std::vector<std::string>& replicacoes) {
    registros.clear();
    replicacoes.clear();
    PGresult* q =
        PQexec(gRaw, "SELECT email.*, guarda.* FROM email LEFT JOIN guarda ON gua_id = ema_gua_id"
                     " WHERE (ema_situacao = 'P'"
                     "        OR (ema_situacao = 'X' AND ema_datinc > CURRENT_TIMESTAMP - INTERVAL '48 hours'))"
                     "   AND ema_isowner = 'T'");
    bool ok = PQresultStatus(q) == PGRES_TUPLES_OK;
    const auto coluna = [q](const char* nome) { return PQfnumber(q, nome); };
    const int id = coluna("ema_id"), replicacao = coluna("ema_id_replicacao"), para = coluna("ema_para"),
              assunto = coluna("ema_assunto"), msg = coluna("ema_msg");
    for (int i = 0; ok && i < PQntuples(q); ++i) {
        size_t total = 0;
        for (int j = 0; j < PQnfields(q); ++j)
            total += static_cast<size_t>(PQgetlength(q, i, j));
        benchmark::DoNotOptimize(total);
        TRegistro r;
        r.Id = PQgetvalue(q, i, id);
        r.Para = PQgetvalue(q, i, para);
        r.Assunto = PQgetvalue(q, i, assunto);
        r.Html = PQgetvalue(q, i, msg);
        r.Texto = SemTags(r.Html);
        const char* v[1] = {r.Id.c_str()};
        PGresult* a = PQexecPrepared(gRaw, "anexos", 1, v, nullptr, nullptr, 0);
        ok = PQresultStatus(a) == PGRES_TUPLES_OK && PQntuples(a) == 1;
        if (ok) {
            r.NomeAnexo = PQgetvalue(a, 0, 0);
            r.Anexo = DecodeBase64(PQgetvalue(a, 0, 1));
        }
        PQclear(a);
        replicacoes.push_back(PQgetvalue(q, i, replicacao));
        registros.push_back(std::move(r));
    }
    PQclear(q);
    return ok;
}

bool Executa(const char* nome, int n, const char* const* v, ExecStatusType esperado) {
    PGresult* r = PQexecPrepared(gRaw, nome, n, v, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == esperado;
    PQclear(r);
    return ok;
}

// The outcome of a delivered record: its count and update, then a commit that opens the next transaction.
bool Grava(const TRegistro& r, const std::string& replicacao) {
    const char* id[1] = {r.Id.c_str()};
    const char* v[12] = {replicacao.c_str(),
                         kCNPJ,
                         "nfe@loja.com.br",
                         r.Para.c_str(),
                         r.Assunto.c_str(),
                         r.Html.c_str(),
                         nullptr,
                         "E",
                         nullptr,
                         "F",
                         "T",
                         r.Id.c_str()};
    return Executa("conta", 1, id, PGRES_TUPLES_OK) && Executa("altera", 12, v, PGRES_COMMAND_OK) &&
           Comando("COMMIT AND CHAIN");
}

// Each side's records are made pending again before its call, and its deliveries checked after it, both untimed.
korvel::test::PairedSide LadoRun(benchmark::State& state, bool& reiniciado) {
    return {.SetUp = [&reiniciado] { reiniciado = Reinicia(); },
            .Call =
                [&state, &reiniciado] {
                    if (!reiniciado) {
                        state.SkipWithError(PQerrorMessage(gRaw));
                        return false;
                    }
                    gServico->EnviaEmailsPendentes();
                    return true;
                },
            .Check = [&state] { return Entregues(state); }};
}

korvel::test::PairedSide LadoFloor(benchmark::State& state, bool& reiniciado) {
    return {.SetUp = [&reiniciado] { reiniciado = Reinicia(); },
            .Call =
                [&state, &reiniciado] {
                    static const std::string url = "smtp://127.0.0.1:" + std::to_string(gServidor->Port());
                    static std::vector<TRegistro> registros;
                    static std::vector<std::string> replicacoes;
                    bool ok = reiniciado && (PQtransactionStatus(gRaw) == PQTRANS_INTRANS || Comando("BEGIN"));
                    ok = ok && LePendentes(registros, replicacoes) && registros.size() == kRegistros;
                    for (size_t i = 0; ok && i < registros.size(); ++i)
                        ok = Envia(url, registros[i]) && Grava(registros[i], replicacoes[i]);
                    if (!ok)
                        state.SkipWithError("read, send or update failed");
                    return ok;
                },
            .Check = [&state] { return Entregues(state); }};
}

void EnviaEmailsPendentesServico(benchmark::State& state) {
    bool reiniciado = false;
    korvel::test::RunPaired(state, LadoRun(state, reiniciado), LadoFloor(state, reiniciado));
}

void EnviaEmailsPendentesRaw(benchmark::State& state) {
    bool reiniciado = false;
    korvel::test::RunPaired(state, LadoFloor(state, reiniciado), LadoRun(state, reiniciado));
}

} // namespace

// Timed by the wall clock (manual time: most of a run is waiting for the peers). Each side takes turns with the other
// inside every repetition, so that both meet the same load.
BENCHMARK(EnviaEmailsPendentesRaw)->Unit(benchmark::kMillisecond)->MinTime(1.5)->UseManualTime();
BENCHMARK(EnviaEmailsPendentesServico)->Unit(benchmark::kMillisecond)->MinTime(1.5)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTempDirectory pasta{"email_bench"};
    WriteFileBytes(pasta.Path() + "fiscora.ini", "[Email]\n");
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, (pasta.Path() + "fiscora.ini").c_str(), 1);

    korvel::test::TestSmtpServer servidor(korvel::test::TestSmtpServer::Mode::Plain);
    servidor.AcceptLogin(kUsuario, kSenha);
    gServidor = &servidor;

    auto cfg = std::make_unique<TCfgMiddleware>();
    auto empresa = std::make_unique<TCfgEmpresa>();
    empresa->CNPJ = kCNPJ;
    TCfgEmail& email = *empresa->Email.Get();
    email.Host = "127.0.0.1";
    email.Porta = servidor.Port();
    email.Criptografia = TEnumEmailCriptografia::ecSemCriptografia;
    email.Usuario = kUsuario;
    email.Senha = kSenha;
    email.Endereco = "nfe@loja.com.br";
    email.Remetente = "Loja";
    cfg->ListaCfgEmpresa.push_back(std::move(empresa));
    GetMiddleware().SetConfig(std::move(cfg));
    GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());

    korvel::test::PgTestDatabase scratch(korvel::test::PgTestTemplate::Empty);
    TIniGuardaLocal local;
    auto loja = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, scratch.Host() + ":" + scratch.Port(), scratch.Name(),
                                                  scratch.User(), "");
    TFabricaMiddlewareDAO::GetBaseDAO(loja->TransacaoBancoDAO())->MigraBase();
    TServicoEmail servico(loja.get(), &local);
    gServico = &servico;

    // 50 records, each with a PDF-sized attachment of its own.
    std::string pdf = "%PDF-1.4\n";
    while (pdf.size() < 24 * 1024)
        pdf += static_cast<char>(pdf.size() * 7919 % 251);
    for (int i = 1; i <= kRegistros; ++i) {
        const std::string n = std::to_string(i);
        TEmailAnexo a;
        a.NomeArquivo = "nota" + n + ".pdf";
        a.Conteudo_Base64 = EncodeBase64(pdf + n);
        TListaEmailAnexo anexos;
        anexos.AddReferencia(a);
        const TRetorno r = servico.RegistrarEmail(kCNPJ, "cliente" + n + "@x.com", "Nota " + n,
                                                  "<p>Sua nota <b>" + n + "</b> segue anexa.</p>", &anexos);
        if (r.Tipo != tfOk) {
            std::fprintf(stderr, "%s\n", r.Mensagem.c_str());
            return 1;
        }
    }
    gRaw = PQconnectdb(scratch.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK || !PreparaRaw()) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("EnviaEmailsPendentesServico", "EnviaEmailsPendentesRaw"); r >= 0)
        std::printf("EnviaEmailsPendentesServico ratio %.3f x EnviaEmailsPendentesRaw (limit 1.30) %s\n", r,
                    r <= 1.3 ? "ok" : "OVER");
    PQfinish(gRaw);
    GetMiddleware().SetIni(nullptr);
    GetMiddleware().SetConfig(nullptr);
    ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
    benchmark::Shutdown();
    return 0;
}
