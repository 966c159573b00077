#include "fiscal/edocs/exchange/KVURetornoNFE.h"

#include "shared/base/KVUFuncoes.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

#include <chrono>
#include <thread>

namespace {

std::string NomeBase(const std::string& pPrefixo, const std::string& pCgcfil, const std::string& pSerext,
                     const std::string& pNumnot) {
    return pPrefixo + PreencheEsquerda(Trim(pCgcfil), U'0', 14) + PreencheEsquerda(Trim(pSerext), U'0', 3) +
           PreencheEsquerda(Trim(pNumnot), U'0', 9);
}

// Answer extension of each request kind, 1 to 4.
const char* ExtensaoResposta(int pTipOpe) {
    switch (pTipOpe) {
    case 1:
        return ".stat";
    case 2:
        return ".canc";
    case 3:
        return ".inut";
    case 4:
        return ".cce";
    default:
        return nullptr;
    }
}

void ApagaSeExiste(const std::string& pArquivo) {
    if (FileExists(pArquivo) && !DeleteFile(pArquivo))
        throw EInOutError("Não foi possível apagar o arquivo " + pArquivo);
}

} // namespace

std::string ExtraiTag(const std::string& pLinha) {
    const auto fim = pLinha.find('>');
    if (pLinha.find('<') == std::string::npos || fim == std::string::npos)
        return {};
    return pLinha.substr(0, fim + 1);
}

std::string ExtraiValor(const std::string& pLinha, const std::string& pTag) {
    if (pTag.empty() || pLinha.find(pTag) == std::string::npos)
        return {};
    return Trim(std::string_view(pLinha).substr(pTag.size() < pLinha.size() ? pTag.size() : pLinha.size()));
}

TRetornoNFE::TRetornoNFE(int pTentativas, int pPausaMs) : FTentativas(pTentativas), FPausaMs(pPausaMs) {}

std::string TRetornoNFE::NomeArquivoERP(const std::string& pCgcfil, const std::string& pSerext,
                                        const std::string& pNumnot) const {
    return NomeBase("nf", pCgcfil, pSerext, pNumnot);
}

std::string TRetornoNFE::NomeArquivoAutorizacao(const std::string& pCgcfil, const std::string& pSerext,
                                                const std::string& pNumnot) const {
    return NomeBase("nf", pCgcfil, pSerext, pNumnot);
}

std::string TRetornoNFE::NomeArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext,
                                             const std::string& pNumnot) const {
    return NomeBase("cs", pCgcfil, pSerext, pNumnot);
}

void TRetornoNFE::ValidaCaminho(const std::string& pPatNfe) const {
    if (pPatNfe.empty())
        throw Exception("TRetornoNFE: Caminho de integração com NF-e (PATNFE) não informado!");
    if (!DirectoryExists(pPatNfe))
        throw Exception("TRetornoNFE: Caminho de integração com NF-e (PATNFE) não existe (ou não pode ser acessado)!");
}

void TRetornoNFE::DeletaArquivo(const std::string& pFileName, int pTipOpe) const {
    const char* resposta = ExtensaoResposta(pTipOpe);
    if (resposta == nullptr)
        return;
    for (const std::string& extensao :
         {std::string(".erp"), std::string(resposta), std::string(".ok"), std::string(".erro"),
          std::string(resposta) + ".ok"})
        ApagaSeExiste(pFileName + extensao);
}

void TRetornoNFE::CriaArquivoConsulta(const std::string& pCgcfil, const std::string& pSerext,
                                      const std::string& pNumnot, TEnumTipCon pTipCon,
                                      const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    const std::string nome = IncluiBarraDiretorio(pPatNfe) + NomeArquivoConsulta(pCgcfil, pSerext, pNumnot);
    DeletaArquivo(nome, 1);
    std::string texto = "<versao>1.00\r\n<cnpj>" + Trim(pCgcfil) + "\r\n<serie>" + Trim(pSerext) + "\r\n<nnf>" +
                        Trim(pNumnot) + "\r\n";
    if (pTipCon == TEnumTipCon::tcDidizAZu)
        texto += "<tpconsulta>0\r\n";
    else if (pTipCon == TEnumTipCon::tcSEFAZ)
        texto += "<tpconsulta>1\r\n";
    WriteFileBytes(nome + ".erp", Utf8ToWin1252(texto));
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivo(const std::string& /*pPatNfe*/,
                                                          const std::string& pNomeArquivoCompleto) const {
    bool existe = false;
    for (int tentativa = 0; tentativa < FTentativas && !existe; ++tentativa) {
        std::this_thread::sleep_for(std::chrono::milliseconds(FPausaMs));
        existe = FileExists(pNomeArquivoCompleto);
    }
    if (!existe)
        return nullptr;

    const std::string conteudo = ReadFileBytes(pNomeArquivoCompleto);
    auto retorno = std::make_unique<TRetornoStatusNFE>();
    std::string motivo;
    std::size_t inicio = 0;
    while (inicio < conteudo.size()) {
        std::size_t fim = conteudo.find('\n', inicio);
        if (fim == std::string::npos)
            fim = conteudo.size();
        std::string linha = conteudo.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();

        const std::string tag = ExtraiTag(linha);
        const std::string valor = ExtraiValor(linha, tag);
        if (tag == "<versao>")
            retorno->Versao = valor;
        else if (tag == "<cnpj>")
            retorno->CNPJ = valor;
        else if (tag == "<serie>")
            retorno->Serie = valor;
        else if (tag == "<nnf>")
            retorno->NNF = valor;
        else if (tag == "<cstat>")
            retorno->CStat = valor;
        else if (tag == "<nprot>")
            retorno->NProt = valor;
        else if (tag == "<chnfe>")
            retorno->ChNFE = valor;
        else if (tag == "<dataemissao>" || tag == "<data>")
            retorno->DataEmissao = valor;
        else if (tag == "<xmotivo>")
            motivo = valor;
        else if (tag.empty())
            motivo += linha;
    }
    retorno->XMotivo = motivo;
    return retorno;
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivoAutorizacao(const std::string& pCgcfil,
                                                                     const std::string& pSerext,
                                                                     const std::string& pNumnot,
                                                                     const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    return LeArquivo(pPatNfe,
                     IncluiBarraDiretorio(pPatNfe) + NomeArquivoAutorizacao(pCgcfil, pSerext, pNumnot) + ".aut");
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivoConsulta(const std::string& pCgcfil,
                                                                  const std::string& pSerext,
                                                                  const std::string& pNumnot,
                                                                  const std::string& pPatNfe) const {
    ValidaCaminho(pPatNfe);
    const std::string nome =
        IncluiBarraDiretorio(pPatNfe) + NomeArquivoConsulta(pCgcfil, pSerext, pNumnot) + ".stat";
    auto retorno = LeArquivo(pPatNfe, nome);
    // an answer that never came cannot be renamed; that is not reported
    (void)RenameFile(nome, nome + ".ok");
    return retorno;
}
