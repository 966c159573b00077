/*
 * Writes a text file line by line, counts the lines by their first two digits and ends it with
 * totals records built from those counts. Abre must come first, since it creates the file and
 * zeroes the counters; each line then passes through EscreveLinha, which converts, writes and
 * counts it. EscreveRegistros90 belongs after the other lines because it sees only what was
 * counted so far, and Fecha reports write errors that buffering delayed.
 */
#include "fiscal/paf/sintegra/KVUArquivoSintegra.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool Contado(int pTipo) {
    return std::find(kTiposContados.begin(), kTiposContados.end(), pTipo) != kTiposContados.end();
}

// The two leading digits become a number from 0 to 99, so 60M gives 60 and 61R gives 61; a shorter
// line or another start gives -1.
int TipoDaLinha(std::string_view pLinha) {
    if (pLinha.size() < 2 || pLinha[0] < '0' || pLinha[0] > '9' || pLinha[1] < '0' || pLinha[1] > '9')
        return -1;
    return (pLinha[0] - '0') * 10 + (pLinha[1] - '0');
}

std::string Numero(int pValor, int pLargura) {
    return PadLeft(std::to_string(pValor), pLargura, U'0');
}

// ASCII bytes are the same in UTF-8 and Windows-1252, so such a line can skip the conversion.
bool SoAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Erro() {
    return std::strerror(errno);
}

} // namespace

bool TContadoresSintegra::Conta(std::string_view pLinha) {
    const int tipo = TipoDaLinha(pLinha);
    if (tipo < 0 || !Contado(tipo))
        return false;
    ++FContadores[tipo];
    return true;
}

void TContadoresSintegra::Soma(int pTipo, int pQuantidade) {
    if (pTipo >= 0 && pTipo < static_cast<int>(FContadores.size()))
        FContadores[pTipo] += pQuantidade;
}

int TContadoresSintegra::Contador(int pTipo) const {
    return pTipo >= 0 && pTipo < static_cast<int>(FContadores.size()) ? FContadores[pTipo] : 0;
}

// Soma accepts types from 0 to 99, but only those in kTiposContados enter this sum.
int TContadoresSintegra::Total() const {
    int total = 0;
    for (int tipo : kTiposContados)
        total += FContadores[tipo];
    return total;
}

std::vector<std::string> MontaRegistros90(const std::string& pCgc, const std::string& pInsEst,
                                          const TContadoresSintegra& pContadores) {
    static constexpr int kPrimeira[] = {50, 51, 54, 60, 61, 74, 75, 88};
    static constexpr int kSegunda[] = {53, 55, 70, 71};
    const std::string cabeca =
        "90" + PadLeft(Trim(Copy(pCgc, 1, 14)), 14, U'0') + PadRight(Trim(Copy(pInsEst, 1, 14)), 14);
    auto lista = [&](const auto& tipos) {
        std::string linha = cabeca;
        for (int tipo : tipos)
            if (pContadores.Contador(tipo) != 0)
                linha += Numero(tipo, 2) + Numero(pContadores.Contador(tipo), 8);
        return linha;
    };
    std::vector<std::string> linhas;
    for (std::string linha : {lista(kPrimeira), lista(kSegunda)})
        if (Length(linha) > Length(cabeca))
            linhas.push_back(std::move(linha));
    // A file always ends with its totals, even when no other type was counted.
    if (linhas.empty())
        linhas.push_back(cabeca);
    const int quantidade = static_cast<int>(linhas.size());
    // Total does not yet include the lines being built, so their number is added: 5 counted lines
    // and one totals record give 9900000006.
    const std::string total = "99" + Numero(pContadores.Total() + quantidade, 8);
    linhas.back() += total;
    // With its eight types and counts of up to eight digits, the first line has 30 + 8 * 10 = 110
    // characters, or 120 with the total. It fits in 125, which puts the number of lines in
    // position 126.
    for (auto& linha : linhas)
        linha = PadRight(linha, 125) + std::to_string(quantidade);
    return linhas;
}

TArquivoSintegra::TArquivoSintegra(std::string pNome) : FNome(std::move(pNome)) {}

TArquivoSintegra::~TArquivoSintegra() = default;

void TArquivoSintegra::Abre() {
    FArquivo.reset();
    FContadores.Zera();
    std::FILE* f = std::fopen(FNome.c_str(), "wb");
    if (!f)
        throw EFCreateError("Não foi possível criar o arquivo \"" + FNome + "\": " + Erro());
    FArquivo.reset(f);
    // setvbuf has to come before the first write to the stream; 1 << 20 gives a buffer of 1 MiB.
    FBuffer.resize(1 << 20);
    std::setvbuf(f, FBuffer.data(), _IOFBF, FBuffer.size());
}

void TArquivoSintegra::EscreveConsulta(TDbQuery& pConsulta) {
    const int n = pConsulta.RecordCount();
    if (n == 0)
        return;
    TDbField& linha = pConsulta.FieldByName("LINHA");
    for (pConsulta.First(); !pConsulta.Eof(); pConsulta.Next())
        EscreveLinha(linha.AsString());
}

void TArquivoSintegra::EscreveLinha(std::string_view pLinha) {
    if (!FArquivo)
        throw EInOutError("Arquivo \"" + FNome + "\" não está aberto");
    FLinha.clear();
    if (SoAscii(pLinha))
        FLinha.append(pLinha);
    else
        FLinha = Utf8ToWin1252(pLinha);
    FLinha += "\r\n";
    Grava(FLinha);
    if (pLinha.empty())
        return;
    // Counted only after Grava has returned, so a line whose write threw is not in the totals.
    if (!FContadores.Conta(pLinha) && OnTipoSemContador)
        OnTipoSemContador(std::string(pLinha.substr(0, 2)));
}

void TArquivoSintegra::EscreveRegistros90(const std::string& pCgc, const std::string& pInsEst) {
    // The records are complete before the first one is written, so counting them in EscreveLinha
    // does not change their figures.
    for (const auto& linha : MontaRegistros90(pCgc, pInsEst, FContadores))
        EscreveLinha(linha);
}

void TArquivoSintegra::Grava(std::string_view pBytes) {
    if (std::fwrite(pBytes.data(), 1, pBytes.size(), FArquivo.get()) != pBytes.size())
        throw EInOutError("Erro gravando o arquivo \"" + FNome + "\": " + Erro());
}

void TArquivoSintegra::Fecha() {
    if (!FArquivo)
        return;
    // release keeps the deleter from closing the handle a second time, and makes a repeated Fecha
    // return at once.
    std::FILE* f = FArquivo.release();
    const bool gravado = std::fflush(f) == 0;
    // Saved before fclose, which may overwrite errno.
    const std::string causa = gravado ? "" : Erro();
    const bool fechado = std::fclose(f) == 0;
    if (!gravado || !fechado)
        throw EInOutError("Erro gravando o arquivo \"" + FNome + "\": " + (gravado ? Erro() : causa));
}

void TArquivoSintegra::Descarta() noexcept {
    // After Fecha there is no handle left and only the removal remains; a failed remove is not
    // reported.
    FArquivo.reset();
    std::remove(FNome.c_str());
}
