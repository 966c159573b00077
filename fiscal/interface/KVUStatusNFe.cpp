/*
 * Answers what became of an NF-e by looking at files in an exchange folder, and turns files into
 * Base64 text and back. The status query asks its sources in a fixed order and returns at the
 * first that settles the matter: the pending .erp request, the .aut answer in the folder, the one
 * in today's subfolder, and last the answer to a consultation request it writes itself. Its caught
 * failures come back as logged texts in Resultado, while the two Base64 functions throw.
 */
#include "fiscal/interface/KVUStatusNFe.h"

#include "fiscal/edocs/exchange/KVURetornoNFE.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVULeituraArquivo.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TempFile.h"
#include "platform/rtl/TrimView.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/log/KVUKorvelLog.h"

#include <algorithm>

namespace {

const std::string PrefixoStatus = "ERRO [Consultar Status NF-e]";

std::string Registrada(const std::string& pTexto) {
    RegistraLog(pTexto, nlErro);
    return pTexto;
}

TRespostaStatusNFe Falha(const std::string& pTexto) {
    return {Registrada(pTexto), 0, {}};
}

TRespostaStatusNFe Ok(int pStatus, const std::string& pMensagem) {
    return {"OK", pStatus, pMensagem};
}

// Text that is no number gives false instead of an exception. pCodigo can change even then: "7"
// against {1, 6} leaves 7 in it and answers false.
bool CodigoEm(const std::string& pCStat, std::initializer_list<int> pAceitos, int& pCodigo) {
    return TryStrToInt(Trim(pCStat), pCodigo) && std::find(pAceitos.begin(), pAceitos.end(), pCodigo) != pAceitos.end();
}

} // namespace

TRespostaStatusNFe ConsultaStatusNFe(const std::string& pPasta, const std::string& pCnpj, const std::string& pSerie,
                                     const std::string& pNumero) {
    if (pPasta.empty() || !DirectoryExists(pPasta))
        return Falha(PrefixoStatus + ": diretório de NF-e não existe!");
    if (!SoDigitos(pCnpj) || !SoDigitos(pSerie) || !SoDigitos(pNumero))
        return Falha(PrefixoStatus + ": CNPJ, série ou número da NF-e inválido.");

    const std::string pasta = IncluiBarraDiretorio(pPasta);
    const auto cfg = TConfiguracaoFiscora::Atual();
    const TRetornoNFE retorno(cfg->TentativasRetornoNFe(), cfg->PausaRetornoNFeMs());

    try {
        // A request still waiting wins over any .aut already in the folder, so this test has to
        // stay first.
        if (FileExists(pasta + retorno.NomeArquivoERP(pCnpj, pSerie, pNumero) + ".erp"))
            return Ok(0, "ERP não processado.");
    } catch (const std::exception& e) {
        return Falha(PrefixoStatus + " ao consultar arquivo ERP:\r\n" + e.what());
    }

    try {
        const std::string nome = retorno.NomeArquivoAutorizacao(pCnpj, pSerie, pNumero) + ".aut";
        int codigo = 0;
        if (FileExists(pasta + nome)) {
            auto aut = retorno.LeArquivoAutorizacao(pCnpj, pSerie, pNumero, pasta);
            // Any other code is no failure here: the search goes on to the dated folder and then
            // to the consultation.
            if (aut && CodigoEm(aut->CStat, {1, 6}, codigo))
                return Ok(codigo, aut->XMotivo);
        }
        const TDateTime hoje = Now();
        // On 5 March 2024 this is the folder 2024, 03, 05 below pasta. An answer filed under an
        // earlier day is not looked for.
        const std::string dia = pasta + FormatDateTime("yyyy", hoje) + PathDelim + FormatDateTime("mm", hoje) +
                                PathDelim + FormatDateTime("dd", hoje) + PathDelim;
        if (DirectoryExists(dia)) {
            auto aut = retorno.LeArquivoAutorizacao(pCnpj, pSerie, pNumero, dia);
            if (aut && CodigoEm(aut->CStat, {1, 6}, codigo))
                return Ok(codigo, aut->XMotivo);
        }
    } catch (const std::exception& e) {
        return Falha(PrefixoStatus + " ao ler arquivo de autorização:\r\n" + e.what());
    }

    try {
        // The request must be written before LeArquivoConsulta looks for its answer.
        retorno.CriaArquivoConsulta(pCnpj, pSerie, pNumero, TEnumTipCon::tcDidizAZu, pasta);
    } catch (const std::exception& e) {
        return Falha(PrefixoStatus + ": ao criar o arquivo de consulta:\r\n" + e.what());
    }

    const std::string falhaStatus = PrefixoStatus + " ao consultar status da NF-e:\r\n";
    try {
        auto stat = retorno.LeArquivoConsulta(pCnpj, pSerie, pNumero, pasta);
        if (!stat)
            return Ok(-1, "Retorno do status não encontrado");
        // No code yet: Resultado is neither "OK" nor an error text, and nothing is logged. The
        // test must precede StrToInt, which raises on empty text.
        if (Trim(stat->CStat).empty())
            return {"", 0, {}};
        // Raises on text that is no number, so the caller gets the conversion error; CodigoEm
        // alone would lead to XMotivo instead.
        int codigo = StrToInt(Trim(stat->CStat));
        // This list is wider than the one for .aut files: 12 is answered as "OK" here, while 5
        // becomes a failure carrying XMotivo.
        if (CodigoEm(stat->CStat, {1, 2, 3, 6, 12}, codigo))
            return Ok(codigo, stat->XMotivo);
        return Falha(falhaStatus + stat->XMotivo);
    } catch (const std::exception& e) {
        return Falha(falhaStatus + e.what());
    }
}

void CodificaArquivoParaBase64(const std::string& pEntrada, const std::string& pCompacta, const std::string& pSaida) {
    if (IsBlank(pEntrada) || IsBlank(pCompacta))
        throw Exception("parâmetros inválidos.");
    if (!FileExists(pEntrada))
        throw Exception("Arquivo informado não encontrado.");
    std::string conteudo;
    // Stands before the branch because the zip path does not read the input through
    // LeArquivoDoChamador.
    ConfereArquivoDoChamador(pEntrada);
    if (SameText(Trim(pCompacta), "T")) {
        // packed in a private folder: nothing beside the input is touched, and the folder goes afterwards
        TTempDirectory pasta("kvb64");
        const std::string zip = pasta.Path() + ChangeFileExt(ExtractFileName(pEntrada), ".zip");
        try {
            CompactaArquivo(zip, pEntrada);
        } catch (const std::exception&) {
            throw Exception("Erro ao compactar arquivo de retorno!");
        }
        // Has to be read inside this block, since the folder and the zip go when pasta leaves
        // scope.
        conteudo = ReadFileBytes(zip);
    } else {
        conteudo = LeArquivoDoChamador(pEntrada);
    }
    const std::string texto = EncodeBase64(conteudo);
    // The old output is deleted after the new content is complete in memory, so an input that
    // cannot be read leaves it untouched.
    if (FileExists(pSaida) && !DeleteFile(pSaida))
        throw EInOutError("Não foi possível apagar o arquivo " + pSaida);
    WriteFileBytes(pSaida, texto);
}

void DecodificaBase64ParaArquivo(const std::string& pBase64, const std::string& pDescompacta,
                                 const std::string& pSaida) {
    if (IsBlank(pBase64) || IsBlank(pSaida) || IsBlank(pDescompacta))
        throw Exception("parâmetros inválidos.");
    // Here the old output goes before decoding, so an exception while decoding leaves no stale
    // file behind.
    if (FileExists(pSaida) && !DeleteFile(pSaida))
        throw EInOutError("Não foi possível apagar o arquivo " + pSaida);
    std::string bytes;
    if (SameText(Trim(pDescompacta), "T")) {
        std::string extraido;
        bytes = DecodificaArquivoBase64(pBase64, "", extraido, TConfiguracaoFiscora::Atual()->LimitesDescompactacao());
    } else {
        bytes = DecodeBase64(pBase64);
    }
    WriteFileBytes(pSaida, bytes);
}
