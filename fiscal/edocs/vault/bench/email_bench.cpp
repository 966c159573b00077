// Sending the mail queue against its floor, measured in the same run: EnviaEmailsPendentes of 50 pending
// records with one attachment each, against raw libcurl sending the same 50 messages (login, the plain and HTML
// alternatives, the attachment) to the same loopback SMTP server and raw libpq writing the same 50 outcome
// updates, each in its own transaction.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio is printed at the end with its limit (1.3); on a busy machine
// use --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true (medians).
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
std::vector<TRegistro> gRegistros;

bool Comando(const char* sql) {
    PGresult* r = PQexec(gRaw, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// Outside the timing: the records pending again and the server's copies forgotten.
bool Reinicia(benchmark::State& state) {
    state.PauseTiming();
    gServidor->Clear();
    const bool ok = Comando("UPDATE email SET ema_situacao = 'P', ema_export = 'T'");
    state.ResumeTiming();
    if (!ok)
        state.SkipWithError(PQerrorMessage(gRaw));
    return ok;
}

bool Entregues(benchmark::State& state) {
    state.PauseTiming();
    const bool ok = gServidor->Messages().size() == kRegistros;
    state.ResumeTiming();
    if (!ok)
        state.SkipWithError("not every message arrived");
    return ok;
}

void EnviaEmailsPendentesServico(benchmark::State& state) {
    for (auto _ : state) {
        if (!Reinicia(state))
            break;
        gServico->EnviaEmailsPendentes();
        if (!Entregues(state))
            break;
    }
}

void Texto(curl_mimepart* p, const std::string& texto, const char* tipo) {
    curl_mime_data(p, texto.data(), texto.size());
    curl_mime_type(p, tipo);
    curl_mime_encoder(p, "quoted-printable");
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

// The outcome of a delivered record, in its own transaction.
bool Grava(const TRegistro& r) {
    const char* update = "UPDATE email SET ema_situacao = 'E', ema_msgerro = NULL, ema_export = 'F', "
                         "ema_atu_em = CURRENT_TIMESTAMP WHERE ema_id = $1::int";
    const char* v[1] = {r.Id.c_str()};
    bool ok = Comando("BEGIN");
    PGresult* u = PQexecParams(gRaw, update, 1, nullptr, v, nullptr, nullptr, 0);
    ok = ok && PQresultStatus(u) == PGRES_COMMAND_OK;
    PQclear(u);
    return Comando("COMMIT") && ok;
}

void EnviaEmailsPendentesRaw(benchmark::State& state) {
    const std::string url = "smtp://127.0.0.1:" + std::to_string(gServidor->Port());
    for (auto _ : state) {
        if (!Reinicia(state))
            break;
        bool ok = true;
        for (const TRegistro& r : gRegistros)
            ok = Envia(url, r) && Grava(r) && ok;
        if (!ok) {
            state.SkipWithError("send or update failed");
            break;
        }
        if (!Entregues(state))
            break;
    }
}

} // namespace

BENCHMARK(EnviaEmailsPendentesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(EnviaEmailsPendentesServico)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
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
    const auto pendentes = servico.GuardaDAO()->GetEmailsPendentes();
    for (const auto& e : *pendentes) {
        const TEmailAnexo& a = *(*e->Anexos)[0];
        gRegistros.push_back({std::to_string(e->Id), e->Para, e->Assunto, e->Mensagem,
                              "Sua nota " + e->Assunto.substr(5) + " segue anexa.", DecodeBase64(a.Conteudo_Base64),
                              a.NomeArquivo});
    }
    gRaw = PQconnectdb(scratch.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK || gRegistros.size() != kRegistros) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("EnviaEmailsPendentesServico", "EnviaEmailsPendentesRaw"); r >= 0)
        std::printf("EnviaEmailsPendentesServico %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    PQfinish(gRaw);
    GetMiddleware().SetIni(nullptr);
    GetMiddleware().SetConfig(nullptr);
    ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
    benchmark::Shutdown();
    return 0;
}
