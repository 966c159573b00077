/*
 * Produces the PAF-ECF text reports and the Bloco X documents by preparing paths, dates and lists
 * and handing them to a service that writes the file. Each export runs as a chain of
 * PassoExportacao steps inside Exportacao: the first failing step ends the chain and its worded
 * text is the answer, while success answers an empty string. The text reports are written straight
 * to their output path. The Bloco X documents share one flow that writes to a temporary file and
 * moves it into place at the end. Services live only inside their step and borrow the
 * configuration by address, so it must outlive them.
 */
#include "fiscal/interface/KVURelatoriosPAF.h"

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/interface/KVUNomeTemporario.h"
#include "fiscal/interface/KVUPassoExportacao.h"
#include "fiscal/middleware/KVULeituraArquivo.h"
#include "fiscal/paf/blocox/KVUServicoBlocoX.h"
#include "fiscal/paf/services/KVUServicoDAVFiscora.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "shared/log/KVUKorvelLog.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// These constants carry no trailing space or colon, because each step adds its own: some continue
// with " ao ...", one with just ":".
const std::string PrefixoDAVEmitidos = "ERRO [Arquivo DAV Emitidos]";
const std::string PrefixoIdentificacao = "ERRO [IDENTIFICAÇÃO DO PAF-ECF]";
const std::string PrefixoParametros = "ERRO [Arquivo Parâmetros de Configuração]";
const std::string PrefixoReducaoZ = "ERRO [Arquivo Redução Z Bloco X]";
const std::string PrefixoEstoque = "ERRO [Arquivo Estoque Bloco X]";

// A file that does not exist counts as deleted; only a failed deletion raises, which ends the
// export in the caller's step.
void ApagaArquivo(const std::string& pArquivo) {
    if (FileExists(pArquivo) && !DeleteFile(pArquivo))
        throw EInOutError("Não foi possível apagar o arquivo " + pArquivo);
}

// A rename where both lie on one file system, else a copy and the removal of the source.
void MoveArquivo(const std::string& pOrigem, const std::string& pDestino) {
    // The error_code overload reports failure without throwing, so the kind of error can be
    // examined before choosing the fallback.
    std::error_code ec;
    fs::rename(pOrigem, pDestino, ec);
    if (!ec)
        return;
    // Copying helps only when the two paths lie on different file systems; any other error, such
    // as a missing folder, is raised with its message.
    if (ec != std::errc::cross_device_link)
        throw EInOutError("Não foi possível mover o arquivo " + pOrigem + " para " + pDestino + ": " + ec.message());
    fs::copy_file(pOrigem, pDestino, fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw EInOutError("Não foi possível copiar o arquivo " + pOrigem + " para " + pDestino + ": " + ec.message());
    // The result of the removal is not checked, since the destination is already complete by then.
    fs::remove(pOrigem, ec);
}

// The common flow of both Bloco X documents: the old output goes, the service writes a temporary file
// unsigned, the file is moved onto the output.
template <class F>
std::string DocumentoBlocoX(const std::string& pPrefixo, const std::string& pSaida, const TCfgBancodeDados& pCfg,
                            F&& pGera) {
    // The order matters: the old output is deleted before anything is generated, so a failure in
    // the service leaves no earlier document at pSaida that could be taken for the new one.
    return Exportacao([&] {
        PassoExportacao(pPrefixo + " ao deletar arquivo " + pSaida + ":", [&] { ApagaArquivo(pSaida); });
        // NomeTemporario has already created this file empty, so the service receives the path of
        // an existing file.
        const std::string temporario =
            PassoExportacao(pPrefixo + " ao gerar arquivo temporário:", [] { return NomeTemporario(); });
        PassoExportacao(pPrefixo + " ao gerar relatório:", [&] {
            // The service is local to this step and is destroyed before the file is moved.
            TServicoBlocoX servico(nullptr, nullptr, nullptr, &pCfg);
            pGera(servico, temporario);
        });
        PassoExportacao(pPrefixo + " ao cópiar arquivo gerado:", [&] { MoveArquivo(temporario, pSaida); });
        return std::string();
    });
}

} // namespace

std::unique_ptr<TKorvelList<TArquivo>> LeListaArquivosIdentificacao(const std::string& pLista) {
    TStringList itens;
    // The delimiter settings must be in place before SetDelimitedText, which splits by them. As
    // StrictDelimiter is false, a name with blanks needs double quotes to stay one item.
    itens.Delimiter = ';';
    itens.StrictDelimiter = false;
    itens.SetDelimitedText(StringReplace(pLista, "\r\n", ";"));
    auto lista = std::make_unique<TKorvelList<TArquivo>>();
    std::string nome;
    for (int i = 0; i < itens.Count(); ++i) {
        const std::string item = Trim(itens.Strings(i));
        // Skipping empty items keeps the pairs aligned: "a.exe;;D1" still pairs a.exe with D1, and
        // a line break at the end adds nothing.
        if (item.empty())
            continue;
        // nome holds a name that waits for its digest; empty means the next item is a name.
        // "a.exe;D1;b.dll" yields one entry, with b.dll still waiting when the loop ends.
        if (nome.empty()) {
            nome = item;
            continue;
        }
        auto arquivo = std::make_unique<TArquivo>();
        arquivo->Nome = nome;
        arquivo->MD5 = item;
        lista->Add(std::move(arquivo));
        nome.clear();
    }
    return lista;
}

std::unique_ptr<TKorvelList<TECF>> LeListaECFsIdentificacao(const std::string& pArquivo) {
    TStringList linhas;
    CarregaArquivoDoChamador(linhas, pArquivo);
    auto lista = std::make_unique<TKorvelList<TECF>>();
    // Blank lines are not skipped here, so the count of the list equals the count of lines.
    for (int i = 0; i < linhas.Count(); ++i) {
        auto ecf = std::make_unique<TECF>();
        ecf->NumeroFabricacao = Trim(linhas.Strings(i));
        lista->Add(std::move(ecf));
    }
    return lista;
}

std::string GeraTXT_DAV_Emitidos(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                 const std::string& pUsuario, const std::string& pSenha, const std::string& pPasta,
                                 const std::string& pArquivo, const std::string& pDataInicial,
                                 const std::string& pDataFinal, const std::string& pTipoDAV, int pNumeroColunas,
                                 const std::string& pFilial) {
    return Exportacao([&] {
        // The parts are joined as they stand, so pPasta must end with its separator: "/tmp/" and
        // "DAV" give "/tmp/DAV.txt".
        const std::string arquivo = pPasta + pArquivo + ".txt";
        const std::string falhaGeracao = PrefixoDAVEmitidos + " ao gerar arquivo " + arquivo + ":";
        TDateTime inicio, fim;
        // The dates are converted before the deletion, so an invalid date ends the export with the
        // earlier file still in place. The step shares its failure text with the generation below.
        PassoExportacao(falhaGeracao, [&] {
            inicio = StrToDateTime(pDataInicial, FormatSettings);
            fim = StrToDateTime(pDataFinal, FormatSettings);
        });
        PassoExportacao(PrefixoDAVEmitidos + " ao deletar arquivo " + arquivo + ":", [&] { ApagaArquivo(arquivo); });
        PassoExportacao(falhaGeracao, [&] {
            const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
            TServicoDAVFiscora servico(nullptr, nullptr, nullptr, &cfg);
            servico.Gera_DAVEmitidos(pFilial, inicio, fim, TEnum::TipoPedidoFromStr(pTipoDAV), pNumeroColunas, arquivo);
        });
        return std::string();
    });
}

std::string GeraTXT_IDENT_Fiscora(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                  const std::string& pUsuario, const std::string& pSenha, const std::string& pPasta,
                                  const std::string& pArquivo, const std::string& pFilial, int pNumeroColunas,
                                  const std::string& pNumeroLaudo, const std::string& pNomeAplicativo,
                                  const std::string& pVersaoAplicativo, const std::string& pNomePrincipalExecutavel,
                                  const std::string& pMD5ArquivoAutenticacao, const std::string& pListaArquivos,
                                  const std::string& pNomeArquivoAutenticacao,
                                  const std::string& pMD5PrincipalExecutavel, const std::string& pArquivoSeriesECF,
                                  const std::string& pDataLaudo) {
    return Exportacao([&] {
        const std::string arquivo = pPasta + pArquivo + ".txt";
        PassoExportacao(PrefixoIdentificacao + " ao deletar arquivo " + pArquivo + ":", [&] { ApagaArquivo(arquivo); });
        const bool comSeries = !Trim(pArquivoSeriesECF).empty();
        // This check comes after the deletion, so a missing serial list ends the export with the
        // old report already gone. A blank path is no error and means that no list was given.
        if (comSeries && !FileExists(pArquivoSeriesECF))
            FalhaExportacao(PrefixoIdentificacao + " Arquivo: " + pArquivoSeriesECF +
                            " de relação das series dos ECFs não encontrado.");
        PassoExportacao(PrefixoIdentificacao + ":", [&] {
            std::unique_ptr<TKorvelList<TECF>> ecfs;
            if (comSeries)
                ecfs = LeListaECFsIdentificacao(pArquivoSeriesECF);
            // An empty list becomes null, so the service then gets the database configuration just
            // as if no list had been passed. A file with two lines keeps its two ECFs and the
            // configuration stays null.
            if (ecfs && ecfs->Count() == 0)
                ecfs.reset();
            // with the serials of the list the service reads no printer from the database
            const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
            TServicoArquivoFiscora servico(nullptr, nullptr, nullptr, ecfs ? nullptr : &cfg);
            // Stays null when pListaArquivos is blank; otherwise a list is passed, even one
            // without entries. Both lists remain owned here and the service gets plain pointers.
            std::unique_ptr<TKorvelList<TArquivo>> arquivos;
            if (!Trim(pListaArquivos).empty())
                arquivos = LeListaArquivosIdentificacao(pListaArquivos);
            const TDateTime dataLaudo = StrToDate(pDataLaudo, FormatSettings);
            // The order differs from this function's own parameters, and nearly all arguments are
            // strings, so a swapped name and digest would still compile.
            servico.IdentificacaoFiscora(pFilial, pNomeAplicativo, pVersaoAplicativo, pNomePrincipalExecutavel,
                                         pMD5PrincipalExecutavel, pNumeroLaudo, dataLaudo, pNomeArquivoAutenticacao,
                                         pMD5ArquivoAutenticacao, arquivos.get(), ecfs.get(), "0206", pNumeroColunas,
                                         arquivo);
        });
        return std::string();
    });
}

std::string GeraTXT_Parametros_Configuracao(const std::string& pServidor, const std::string& pBanco,
                                            const std::string& pTipo, const std::string& pUsuario,
                                            const std::string& pSenha, const std::string& pPasta,
                                            const std::string& pArquivo, const std::string& pFilial) {
    return Exportacao([&] {
        // A single step covers configuration and service alike, so their failures share one text.
        // Unlike the other exports, this one does not delete an earlier output first.
        PassoExportacao(PrefixoParametros + " ao gerar Configuração:", [&] {
            const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
            TServicoArquivoFiscora servico(nullptr, nullptr, nullptr, &cfg);
            servico.ParametrosConfiguracao(pFilial, pPasta + pArquivo + ".txt");
        });
        return std::string();
    });
}

std::string GeraXML_BlocoX_ReducaoZ(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                    const std::string& pUsuario, const std::string& pSenha, const std::string& pSaida,
                                    const std::string& pDesenvCNPJ, const std::string& pDesenvIE,
                                    const std::string& pDesenvIM, const std::string& pDesenvNome,
                                    const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                    const std::string& pCredenciamento, const std::string& pFilial,
                                    const std::string& pNumeroECF, int pCRZ, int pCRO) {
    // cfg stays in this frame because DocumentoBlocoX takes it by reference and gives the service
    // its address.
    const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
    return DocumentoBlocoX(PrefixoReducaoZ, pSaida, cfg, [&](TServicoBlocoX& s, const std::string& pTemporario) {
        // pCRZ and pCRO are both int and stand side by side, so exchanging them would go unnoticed
        // by the compiler.
        s.GeracaoFiscoReducaoZ(pDesenvCNPJ, pDesenvIE, pDesenvIM, pDesenvNome, pFiscoraNome, pFiscoraVersao,
                               pCredenciamento, pFilial, pNumeroECF, pCRZ, pCRO, pTemporario, false);
    });
}

std::string GeraXML_BlocoX_Estoque(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                   const std::string& pUsuario, const std::string& pSenha, const std::string& pSaida,
                                   const std::string& pDesenvCNPJ, const std::string& pDesenvIE,
                                   const std::string& pDesenvIM, const std::string& pDesenvNome,
                                   const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                   const std::string& pCredenciamento, const std::string& pFilial,
                                   const std::string& pDataEstoque) {
    const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
    return DocumentoBlocoX(PrefixoEstoque, pSaida, cfg, [&](TServicoBlocoX& s, const std::string& pTemporario) {
        // Converted inside the generation step, so an invalid date is answered with the report's
        // prefix, but after the old output has been deleted.
        const TDateTime data = StrToDate(pDataEstoque, FormatSettings);
        s.GeracaoFiscoEstoque(pDesenvCNPJ, pDesenvIE, pDesenvIM, pDesenvNome, pFiscoraNome, pFiscoraVersao,
                              pCredenciamento, pFilial, data, pTemporario, false);
    });
}

// Returns the text as an ordinary answer instead of throwing, so it needs no Exportacao around it.
std::string MetodoDescontinuado(const std::string& pTexto) {
    RegistraLog(pTexto, nlErro);
    return pTexto;
}
