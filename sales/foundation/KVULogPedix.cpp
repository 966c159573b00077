#include "sales/foundation/KVULogPedix.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "sales/foundation/FuncoesGerais.h"
#include "shared/log/KVULogErro.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<TDateTime()>& Relogio() {
    static std::function<TDateTime()> relogio;
    return relogio;
}

bool& FalhaRegistrada() {
    static bool registrada = false;
    return registrada;
}

// Closes a descriptor on every path.
struct TDescritor {
    int fd = -1;
    ~TDescritor() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct TFalhaLog {
    std::string Mensagem;
};

TFalhaLog Falha(const std::string& pCaminho, const std::string& pMotivo) {
    return {"Não foi possível gravar o rastro " + pCaminho + ": " + pMotivo};
}

std::string Erro() {
    return std::strerror(errno);
}

uid_t Usuario() {
    static const uid_t uid = ::geteuid();
    return uid;
}

// Only a folder or file of this user, not a link, with no access for others, may hold the trace.
void ConfereDono(int fd, bool pPasta, const std::string& pCaminho) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw Falha(pCaminho, Erro());
    if (pPasta ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        throw Falha(pCaminho, pPasta ? "não é uma pasta" : "não é um arquivo comum");
    if (st.st_uid != Usuario())
        throw Falha(pCaminho, "pertence a outro usuário");
    const mode_t modo = pPasta ? 0700 : 0600;
    if ((st.st_mode & 07777) != modo && ::fchmod(fd, modo) != 0)
        throw Falha(pCaminho, Erro());
}

// The folder stays open once checked, and the day's file once checked is only opened again: a line then
// costs an open relative to the folder, a write and a close. Inside a private folder of ours nobody else can
// put an entry, and a link is refused when the file is opened.
struct TPastaLog {
    std::mutex trava;
    std::string caminho;
    int fd = -1;
    std::string conferido; // the file name already checked in this folder

    void Fecha() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        conferido.clear();
    }
    void Abre(const std::string& pPasta) {
        Fecha();
        // One level only; an existing entry is checked once it is open.
        int novo = ::open(pPasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (novo < 0 && errno == ENOENT) {
            if (::mkdir(pPasta.c_str(), 0700) != 0 && errno != EEXIST)
                throw Falha(pPasta, Erro());
            novo = ::open(pPasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (novo < 0)
            throw Falha(pPasta, Erro());
        TDescritor guarda{novo};
        ConfereDono(novo, true, pPasta);
        guarda.fd = -1;
        fd = novo;
        caminho = pPasta;
    }
    ~TPastaLog() { Fecha(); }
};

TPastaLog& PastaAberta() {
    static TPastaLog pasta;
    return pasta;
}

int AbreArquivo(TPastaLog& pPasta, const std::string& pNome) {
    return ::openat(pPasta.fd, pNome.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void Grava(const std::string& pPasta, const std::string& pNome, const std::string& pLinha) {
    TPastaLog& pasta = PastaAberta();
    std::lock_guard<std::mutex> trava(pasta.trava);
    if (pasta.fd < 0 || pasta.caminho != pPasta)
        pasta.Abre(pPasta);
    TDescritor arquivo{AbreArquivo(pasta, pNome)};
    if (arquivo.fd < 0 && errno == ENOENT) {
        // the folder went away since it was opened
        pasta.Abre(pPasta);
        arquivo.fd = AbreArquivo(pasta, pNome);
    }
    const auto caminho = [&] { return pPasta + PathDelim + pNome; };
    if (arquivo.fd < 0)
        throw Falha(caminho(), Erro());
    if (pasta.conferido != pNome) {
        ConfereDono(arquivo.fd, false, caminho());
        pasta.conferido = pNome;
    }

    const char* dados = pLinha.data();
    size_t resta = pLinha.size();
    while (resta > 0) {
        const ssize_t n = ::write(arquivo.fd, dados, resta);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Falha(caminho(), Erro());
        dados += n;
        resta -= static_cast<size_t>(n);
    }
}

// The start of a line ("date time - ", already in Windows-1252) and the day's file name, made again only when the
// time shown or the formats change: lines written within one second share them.
struct TCarimbo {
    std::mutex trava;
    bool valido = false;
    int64_t chave = 0;
    std::string data, hora;
    std::string inicio, arquivo;

    // The instant as the date and time are shown: whole days and milliseconds, or seconds when the time format
    // shows none; nullopt for an instant not cached.
    static std::optional<int64_t> Chave(TDateTime pAgora, std::string_view pData, std::string_view pHora) {
        const double dt = static_cast<double>(pAgora);
        if (!std::isfinite(dt) || dt < 0 || dt > 1e9)
            return std::nullopt;
        const double dia = std::trunc(dt);
        const int64_t ms =
            static_cast<int64_t>(dia) * static_cast<int64_t>(MSecsPerDay) + std::llround((dt - dia) * MSecsPerDay);
        const bool milesimos =
            pData.find_first_of("zZ") != std::string_view::npos || pHora.find_first_of("zZ") != std::string_view::npos;
        return milesimos ? ms : ms / 1000;
    }

    void Monta(TDateTime pAgora, std::string& pInicio, std::string& pArquivo) {
        const std::string_view formatoData = FormatSettings.ShortDateFormat,
                               formatoHora = FormatSettings.LongTimeFormat;
        const std::optional<int64_t> c = Chave(pAgora, formatoData, formatoHora);
        std::lock_guard<std::mutex> guarda(trava);
        if (!c || !valido || *c != chave || data != formatoData || hora != formatoHora) {
            inicio = Utf8ToWin1252(FormatDateTime(fmt::format("{} {}", formatoData, formatoHora), pAgora) + " - ");
            arquivo = FormatDateTime("dd_mm_yy", pAgora) + "_Pedix.txt";
            data = formatoData;
            hora = formatoHora;
            valido = c.has_value();
            chave = c.value_or(0);
        }
        pInicio = inicio;
        pArquivo = arquivo;
    }
};

TCarimbo& Carimbo() {
    static TCarimbo carimbo;
    return carimbo;
}

} // namespace

void DefineRelogioLogPedix(std::function<TDateTime()> pRelogio) {
    Relogio() = std::move(pRelogio);
}

std::string PastaLogPedix() {
    return ObtemDiretorioTemp() + "Log";
}

std::string ArquivoLogPedix(TDateTime pData) {
    return PastaLogPedix() + PathDelim + FormatDateTime("dd_mm_yy", pData) + "_Pedix.txt";
}

void GravaLinhaLogPedix(const std::string& pNome, const std::string& pPasso) {
    const TDateTime agora = Relogio() ? Relogio()() : Now();
    std::string linha, arquivo;
    Carimbo().Monta(agora, linha, arquivo);
    std::string resto;
    resto.reserve(pNome.size() + pPasso.size() + 3);
    resto.append(pNome).append(1, ' ').append(pPasso).append("\r\n");
    linha += Utf8ToWin1252(resto);
    try {
        Grava(PastaLogPedix(), arquivo, linha);
    } catch (const TFalhaLog& falha) {
        if (FalhaRegistrada())
            return;
        FalhaRegistrada() = true;
        try {
            GravaLogErro(falha.Mensagem, "Rastro do pedido", "GravaLinhaLogPedix");
        } catch (const EInOutError&) {
            // the error log is out of reach too: the trace stays silent for this session
        }
    }
}

void ReiniciaFalhaLogPedix() {
    FalhaRegistrada() = false;
}
