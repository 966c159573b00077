/*
 * Exchanges text files with an external NF-e emitter through a shared folder. A request passes the
 * checks on folder, name and lines and reaches GravaRequisicao, which deletes the files of the
 * earlier exchange before it writes the new ".erp". An answer is awaited by LeArquivo, called
 * through LeResposta, and LeTextoRetorno sorts its lines into fields. Writer and reader of one
 * kind build the base name with the same function, so a request and its answer meet by name alone.
 * The object holds just the number of tries and the pause; the rest of the state lies in the
 * folder.
 */
#include "fiscal/edocs/exchange/KVURetornoNFE.h"

#include "shared/base/KVUFuncoes.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

// Joined as raw bytes after the lines are converted, so it does not pass through Utf8ToWin1252.
constexpr const char* MarcaUtf8 = "\xEF\xBB\xBF";

// Request kinds of DeletaArquivo.
constexpr int OpeConsulta = 1;
constexpr int OpeCancelamento = 2;
constexpr int OpeInutilizacao = 3;
constexpr int OpeCorrecao = 4;

// Answer extension of each request kind.
const char* ExtensaoResposta(int pTipOpe) {
    // An unknown kind gives null instead of an exception; DeletaArquivo relies on that to leave
    // the folder alone.
    switch (pTipOpe) {
    case OpeConsulta:
        return ".stat";
    case OpeCancelamento:
        return ".canc";
    case OpeInutilizacao:
        return ".inut";
    case OpeCorrecao:
        return ".cce";
    default:
        return nullptr;
    }
}

// One field of a base name; the values come from callers and from the emitter's answers, so only digits
// may reach the folder.
std::string Campo(const std::string& pValor, int pTamanho) {
    // An empty value passes this test and is then filled up: Campo("", 3) gives "000".
    if (!SoDigitos(pValor))
        throw Exception("TRetornoNFE: valor inválido para nome de arquivo: " + pValor);
    return PreencheEsquerda(Trim(pValor), U'0', pTamanho);
}

// The parts are joined without separators, so the fixed widths keep them apart: series "1" and
// note "123" end the name in "001000000123".
std::string NomeNota(const char* pPrefixo, const std::string& pCgcfil, const std::string& pSerext,
                     const std::string& pNumnot) {
    return pPrefixo + Campo(pCgcfil, 14) + Campo(pSerext, 3) + Campo(pNumnot, 9);
}

// One request line: the tag and the trimmed value, ended by CR LF. The file is Windows-1252 and line
// based, so a value must have a form there and must not open a line of its own.
std::string Linha(const char* pTag, const std::string& pValor) {
    const std::string valor = Trim(pValor);
    if (valor.find_first_of("\r\n") != std::string::npos)
        throw Exception(std::string("TRetornoNFE: quebra de linha no valor de ") + pTag);
    // The round trip finds what the conversion would lose: "ã" has a Windows-1252 byte and comes
    // back equal, while "→" has none and comes back different.
    if (Win1252ToUtf8(Utf8ToWin1252(valor)) != valor)
        throw Exception(std::string("TRetornoNFE: caractere sem forma em Windows-1252 no valor de ") + pTag);
    // The value is trimmed but not padded, so note "123" is written as "<nnf>123" while the file
    // name carries "000000123".
    return pTag + valor + "\r\n";
}

// A missing file counts as deleted. One that cannot be deleted raises, because an old answer left
// in place would be taken for the answer to the new request.
void ApagaSeExiste(const std::string& pArquivo) {
    if (FileExists(pArquivo) && !DeleteFile(pArquivo))
        throw EInOutError("Não foi possível apagar o arquivo " + pArquivo);
}

// The answer's bytes, refused past the limit before they are read.
std::string LeBytesRetorno(const std::string& pArquivo) {
    std::error_code erro;
    // With an error code the size query does not throw; when it fails, the outcome is left to
    // ReadFileBytes. A file of exactly 1048576 bytes is still read, since the test is for larger
    // ones.
    const auto tamanho = std::filesystem::file_size(pArquivo, erro);
    if (!erro && tamanho > TamanhoMaximoRetornoNFE)
        throw EInOutError("Arquivo de retorno do emissor de NF-e maior que o permitido: " + pArquivo);
    return ReadFileBytes(pArquivo);
}

} // namespace

// Trims as Campo does, so the text that was tested is the text that goes into the name.
bool SoDigitos(const std::string& pValor) {
    return IsDigitText(Trim(pValor));
}

// Text before "<" becomes part of the tag: " <nnf>5" gives " <nnf>", which matches no field in
// LeTextoRetorno. A line must therefore begin with its tag to be recognised.
std::string ExtraiTag(const std::string& pLinha) {
    const auto fim = pLinha.find('>');
    if (pLinha.find('<') == std::string::npos || fim == std::string::npos)
        return {};
    return pLinha.substr(0, fim + 1);
}

// Cuts by the length of the tag, not by the place where it was found. That fits the tags of
// ExtraiTag, which begin the line: "<cstat>100" loses seven characters and gives "100".
std::string ExtraiValor(const std::string& pLinha, const std::string& pTag) {
    if (pTag.empty() || pLinha.find(pTag) == std::string::npos)
        return {};
    return Trim(std::string_view(pLinha).substr(pTag.size() < pLinha.size() ? pTag.size() : pLinha.size()));
}

// Tags are compared in full and in lower case. A line with an unknown tag is dropped, and when a
// tag comes twice its last value stays.
TRetornoStatusNFE LeTextoRetorno(std::string_view pTexto) {
    TRetornoStatusNFE retorno;
    std::string motivo;
    std::size_t inicio = 0;
    while (inicio < pTexto.size()) {
        std::size_t fim = pTexto.find('\n', inicio);
        if (fim == std::string_view::npos)
            fim = pTexto.size();
        std::string linha(pTexto.substr(inicio, fim - inicio));
        // Stepping past the break also ends the loop: for a last line without one, fim is the text
        // size, so inicio lands beyond it.
        inicio = fim + 1;
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        // Judged line by line, so a single Windows-1252 line does not cause the UTF-8 lines around
        // it to be converted a second time.
        if (!IsValidUtf8(linha))
            linha = Win1252ToUtf8(linha);

        const std::string tag = ExtraiTag(linha);
        const std::string valor = ExtraiValor(linha, tag);
        if (tag == "<versao>")
            retorno.Versao = valor;
        else if (tag == "<cnpj>")
            retorno.CNPJ = valor;
        else if (tag == "<serie>")
            retorno.Serie = valor;
        else if (tag == "<nnf>")
            retorno.NNF = valor;
        else if (tag == "<cstat>")
            retorno.CStat = valor;
        else if (tag == "<nprot>")
            retorno.NProt = valor;
        else if (tag == "<chnfe>")
            retorno.ChNFE = valor;
        else if (tag == "<dataemissao>" || tag == "<data>")
            retorno.DataEmissao = valor;
        else if (tag == "<xmotivo>")
            motivo = valor;
        else if (tag.empty())
            motivo += linha;
    }
    // The motive can run over several lines, which are joined with nothing in between:
    // "<xmotivo>100 Autoriz" followed by "ado" gives "100 Autorizado". The "<xmotivo>" line starts
    // the text afresh, so its code stands first, where GetCodigoSEFAZ looks for it.
    retorno.XMotivo = motivo;
    return retorno;
}

TRetornoNFE::TRetornoNFE(int pTentativas, int pPausaMs) : FTentativas(pTentativas), FPausaMs(pPausaMs) {}

// Gives the same base as NomeArquivoAutorizacao, so a file named with it and the ".aut" answer
// differ by extension alone.
std::string TRetornoNFE::NomeArquivoERP(const std::string& pCgcfil, const std::string& pSerext,
                                        const std::string& pNumnot) const {
    return NomeNota("nf", pCgcfil, pSerext, pNumnot);
}

std::string TRetornoNFE::NomeArquivoAutorizacao(const std::string& pCgcfil, const std::string& pSerext,
                                                const std::string& pNumnot) const {
    return NomeNota("nf", pCgcfil, pSerext, pNumnot);
}

std::string TRetornoNFE::NomeArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext,
                                             const std::string& pNumnot) const {
    return NomeNota("cs", pCgcfil, pSerext, pNumnot);
}

std::string TRetornoNFE::NomeArquivoCancelamento(const std::string& pCgcfil, const std::string& pSerext,
                                                 const std::string& pNumnot) const {
    return NomeNota("canc", pCgcfil, pSerext, pNumnot);
}

std::string TRetornoNFE::NomeArquivoCorrecao(const std::string& pCgcfil, const std::string& pSerext,
                                             const std::string& pNumnot) const {
    return NomeNota("cc", pCgcfil, pSerext, pNumnot);
}

// The id takes the place of series and note number, because the request covers a range; the range
// itself stands in the lines "<nnfini>" and "<nnffim>".
std::string TRetornoNFE::NomeArquivoInutilizacao(const std::string& pCgcfil, const std::string& pId) const {
    return "inut" + Campo(pCgcfil, 14) + Campo(pId, 10);
}

// The writers and the readers of a given answer kind call this first, so a bad folder is reported
// at once and not after the whole wait. LeArquivo and DeletaArquivo take full names and do without
// it.
void TRetornoNFE::ValidaCaminho(const std::string& pPatNfe) const {
    if (pPatNfe.empty())
        throw Exception("TRetornoNFE: Caminho de integração com NF-e (PATNFE) não informado!");
    if (!DirectoryExists(pPatNfe))
        throw Exception("TRetornoNFE: Caminho de integração com NF-e (PATNFE) não existe (ou não pode ser acessado)!");
}

void TRetornoNFE::DeletaArquivo(const std::string& pFileName, int pTipOpe) const {
    const char* resposta = ExtensaoResposta(pTipOpe);
    // Must come before the list below, since building a std::string from a null pointer is
    // undefined.
    if (resposta == nullptr)
        return;
    // For a consultation the list is ".erp", ".stat", ".ok", ".erro" and ".stat.ok"; the last is
    // the name LeResposta gives to an answer it has read. ".aut" is in no list, so authorisation
    // answers stay.
    for (const std::string& extensao : {std::string(".erp"), std::string(resposta), std::string(".ok"),
                                        std::string(".erro"), std::string(resposta) + ".ok"})
        ApagaSeExiste(pFileName + extensao);
}

void TRetornoNFE::GravaRequisicao(const std::string& pPatNfe, const std::string& pNomeBase, int pTipOpe,
                                  const std::string& pTexto, bool pMarcaUtf8) const {
    const std::string nome = IncluiBarraDiretorio(pPatNfe) + pNomeBase;
    // Must precede the write: without it the reader could take the old answer for the new one, and
    // done afterwards it could delete an answer the emitter has already given.
    DeletaArquivo(nome, pTipOpe);
    // the mark stands before the first line, while the lines are Windows-1252, as the emitter reads them
    WriteFileBytes(nome + ".erp", (pMarcaUtf8 ? std::string(MarcaUtf8) : std::string()) + Utf8ToWin1252(pTexto));
}

void TRetornoNFE::CriaArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext,
                                      const std::string& pNumnot, TEnumTipCon pTipCon,
                                      const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    const std::string base = NomeArquivoConsulta(pCgcfil, pSerext, pNumnot);
    std::string texto =
        Linha("<versao>", "1.00") + Linha("<cnpj>", pCgcfil) + Linha("<serie>", pSerext) + Linha("<nnf>", pNumnot);
    // tcSER matches neither case and leaves the "<tpconsulta>" line out.
    if (pTipCon == TEnumTipCon::tcDidizAZu)
        texto += Linha("<tpconsulta>", "0");
    else if (pTipCon == TEnumTipCon::tcSEFAZ)
        texto += Linha("<tpconsulta>", "1");
    GravaRequisicao(pPatNfe, base, OpeConsulta, texto, false);
}

void TRetornoNFE::CriaArquivoCancelamento(const std::string& pCgcfil, const std::string& pSerext,
                                          const std::string& pNumnot, const std::string& pPatNfe,
                                          const std::string& pJust) const {
    ValidaCaminho(pPatNfe);
    const std::string base = NomeArquivoCancelamento(pCgcfil, pSerext, pNumnot);
    // The version is written by each request kind for itself: "1.01" here, "1.00" in the other
    // three.
    const std::string texto = Linha("<versao>", "1.01") + Linha("<cnpj>", pCgcfil) + Linha("<serie>", pSerext) +
                              Linha("<nnf>", pNumnot) + Linha("<xJust>", pJust);
    GravaRequisicao(pPatNfe, base, OpeCancelamento, texto, true);
}

void TRetornoNFE::CriaArquivoCorrecao(const std::string& pCgcfil, const std::string& pSerext,
                                      const std::string& pNumnot, const std::string& pPatNfe, const std::string& pJust,
                                      TEnumTipCon pIdsre) const {
    ValidaCaminho(pPatNfe);
    const std::string base = NomeArquivoCorrecao(pCgcfil, pSerext, pNumnot);
    std::string texto = Linha("<versao>", "1.00") + Linha("<cnpj>", pCgcfil) + Linha("<serie>", pSerext) +
                        Linha("<nnf>", pNumnot) + Linha("<xcorrecao>", pJust);
    // The digits differ from those of a consultation: tcSEFAZ is "0" here and "1" there, so the
    // two mappings cannot be merged. tcDidizAZu writes no "<idsre>" line.
    if (pIdsre == TEnumTipCon::tcSEFAZ)
        texto += Linha("<idsre>", "0");
    else if (pIdsre == TEnumTipCon::tcSER)
        texto += Linha("<idsre>", "1");
    GravaRequisicao(pPatNfe, base, OpeCorrecao, texto, false);
}

void TRetornoNFE::CriaArquivoInutilizacao(const std::string& pId, const std::string& pUf, const std::string& pAno,
                                          const std::string& pCgcfil, const std::string& pSerext,
                                          const std::string& pNumIni, const std::string& pNumFim,
                                          const std::string& pJust, const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    // pId is used twice: filled up to ten digits in the name, and trimmed but not padded in the
    // "<id>" line.
    const std::string base = NomeArquivoInutilizacao(pCgcfil, pId);
    const std::string texto = Linha("<versao>", "1.00") + Linha("<id>", pId) + Linha("<cuf>", pUf) +
                              Linha("<ano>", pAno) + Linha("<cnpj>", pCgcfil) + Linha("<serie>", pSerext) +
                              Linha("<nnfini>", pNumIni) + Linha("<nnffim>", pNumFim) + Linha("<xJust>", pJust);
    GravaRequisicao(pPatNfe, base, OpeInutilizacao, texto, true);
}

// Blocks the calling thread while it polls: 30 tries of 3000 ms wait up to 90 seconds. The pause
// comes before the look, so an answer that is already there still costs one pause. With zero or
// fewer tries the result is null without a look.
std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivo(const std::string& /*pPatNfe*/,
                                                          const std::string& pNomeArquivoCompleto) const {
    bool existe = false;
    for (int tentativa = 0; tentativa < FTentativas && !existe; ++tentativa) {
        std::this_thread::sleep_for(std::chrono::milliseconds(FPausaMs));
        existe = FileExists(pNomeArquivoCompleto);
    }
    if (!existe)
        return nullptr;
    // An empty file gives an object with empty fields, so null means just that the file was not
    // found.
    return std::make_unique<TRetornoStatusNFE>(LeTextoRetorno(LeBytesRetorno(pNomeArquivoCompleto)));
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeResposta(const std::string& pPatNfe, const std::string& pNomeBase,
                                                           const char* pExtensao, bool pMarcaLida) const {
    // The name keeps its extension, so a ".canc" answer becomes ".canc.ok" once read, and a second
    // read of the same request waits for ".canc" again. If reading raises, the rename is not
    // reached and the answer keeps its name.
    const std::string nome = IncluiBarraDiretorio(pPatNfe) + pNomeBase + pExtensao;
    auto retorno = LeArquivo(pPatNfe, nome);
    // an answer that never came cannot be renamed; that is not reported
    if (pMarcaLida)
        (void)RenameFile(nome, nome + ".ok");
    return retorno;
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivoAutorizacao(const std::string& pCgcfil,
                                                                     const std::string& pSerext,
                                                                     const std::string& pNumnot,
                                                                     const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    // Since the file is not renamed, a later call can read the same answer again.
    return LeResposta(pPatNfe, NomeArquivoAutorizacao(pCgcfil, pSerext, pNumnot), ".aut", false);
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivoConsulta(const std::string& pCgcfil,
                                                                  const std::string& pSerext,
                                                                  const std::string& pNumnot,
                                                                  const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    // DeletaArquivo takes its extension from the same function, so the name awaited here is one
    // that was cleared before the request was written.
    return LeResposta(pPatNfe, NomeArquivoConsulta(pCgcfil, pSerext, pNumnot), ExtensaoResposta(OpeConsulta), true);
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivoCancelamento(const std::string& pCgcfil,
                                                                      const std::string& pSerext,
                                                                      const std::string& pNumnot,
                                                                      const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    // The constant has its own case in ExtensaoResposta, so the extension is not null; LeResposta
    // joins it to a string without a test.
    return LeResposta(pPatNfe, NomeArquivoCancelamento(pCgcfil, pSerext, pNumnot), ExtensaoResposta(OpeCancelamento),
                      true);
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivoCorrecao(const std::string& pCgcfil,
                                                                  const std::string& pSerext,
                                                                  const std::string& pNumnot,
                                                                  const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    return LeResposta(pPatNfe, NomeArquivoCorrecao(pCgcfil, pSerext, pNumnot), ExtensaoResposta(OpeCorrecao), true);
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivoInutilizacao(const std::string& pCgcfil,
                                                                      const std::string& pId,
                                                                      const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    // Needs the CNPJ and id that were given to CriaArquivoInutilizacao; with another id it waits
    // for a different file.
    return LeResposta(pPatNfe, NomeArquivoInutilizacao(pCgcfil, pId), ExtensaoResposta(OpeInutilizacao), true);
}
