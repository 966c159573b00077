// Exports of the PAF-ECF files: the signed files that end with an EAD record, the unsigned reports, the Bloco X
// documents and the discontinued file kinds. None uses the library connection: each service opens its own.

#include "korvel/fiscora.h"

#include "fiscal/interface/KVUArquivosAssinados.h"
#include "fiscal/interface/KVURelatoriosPAF.h"
#include "fiscal/interface/KVUResultadoFiscora.h"

#include "platform/rtl/ExportText.h"

extern "C" {

// The pattern shared by the exports below: the lambda turns each C text into an argument with
// ExportArg, calls the service of the same name and hands its text to ExecutaExportacao, which
// makes the returned pointer.
const char* GeraTXT_TabIndiceTecnicoProducao(const char* pServidor, const char* pBanco, const char* pTipo,
                                             const char* pUsuario, const char* pSenha, const char* pPasta,
                                             const char* pArquivo, const char* pChavePrivada) {
    return ExecutaExportacao("GeraTXT_TabIndiceTecnicoProducao", "ERRO [Arquivo TabIndiceTecnicoProducao]", false, [&] {
        // This call does not come back to the export, because the ExportArg results select the
        // service's overload. Eight bare pointers would match the export itself and recurse
        // without end, so no ExportArg here may be dropped.
        return GeraTXT_TabIndiceTecnicoProducao(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo),
                                                ExportArg(pUsuario), ExportArg(pSenha), ExportArg(pPasta),
                                                ExportArg(pArquivo), ExportArg(pChavePrivada));
    });
}

// Takes one output text, pSaida, where the technical index export takes a folder and a file name.
// The private key is second to last here, before the prefix, so an argument list cannot be copied
// from one export to the other.
const char* GeraTXT_VendasPeriodoSintegraBD(const char* pServidor, const char* pBanco, const char* pTipo,
                                            const char* pUsuario, const char* pSenha, const char* pFilial,
                                            const char* pDataInicial, const char* pDataFinal, const char* pSaida,
                                            const char* pChavePrivada, const char* pPrefixo) {
    return ExecutaExportacao(
        "GeraTXT_VendasPeriodoSintegraBD", "ERRO [Arquivo Vendas por Período - Convênio ICMS 57/95]", false, [&] {
            // The eleven arguments go on in the order they came in. All are texts, so the compiler
            // cannot notice two of them exchanged, such as the initial and the final date.
            return GeraTXT_VendasPeriodoSintegraBD(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo),
                                                   ExportArg(pUsuario), ExportArg(pSenha), ExportArg(pFilial),
                                                   ExportArg(pDataInicial), ExportArg(pDataFinal), ExportArg(pSaida),
                                                   ExportArg(pChavePrivada), ExportArg(pPrefixo));
        });
}

// Receives 21 arguments and uses 17. The four ignored ones keep their places in the C signature: a
// caller pushes them by position, so removing one would make pNomeAplicativo and everything after
// it read the wrong argument.
const char* GeraTXT_RegistrosFiscora(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                     const char* pSenha, const char* pPasta, const char* pChavePrivada,
                                     const char* pFilial, const char* pDataInicial, const char* pDataFinal,
                                     const char* pArquivoProdutos, const char* pNumeroECF, const char* /*pIgnorado1*/,
                                     const char* /*pIgnorado2*/, const char* /*pIgnorado3*/, const char* /*pIgnorado4*/,
                                     const char* pNomeAplicativo, const char* pVersaoAplicativo,
                                     const char* pMD5ArquivoAutenticacao, const char* pGeraBlocoP,
                                     const char* pGeraBlocoE) {
    return ExecutaExportacao("GeraTXT_RegistrosFiscora", "ERRO [Arquivo Registos PAF-ECF]", false, [&] {
        // The service has no places for the ignored four, so pNumeroECF, the twelfth argument, is
        // followed directly by pNomeAplicativo, the seventeenth of the export. The two block
        // switches go on as texts; this layer does not interpret them.
        return GeraTXT_RegistrosFiscora(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                        ExportArg(pSenha), ExportArg(pPasta), ExportArg(pChavePrivada),
                                        ExportArg(pFilial), ExportArg(pDataInicial), ExportArg(pDataFinal),
                                        ExportArg(pArquivoProdutos), ExportArg(pNumeroECF), ExportArg(pNomeAplicativo),
                                        ExportArg(pVersaoAplicativo), ExportArg(pMD5ArquivoAutenticacao),
                                        ExportArg(pGeraBlocoP), ExportArg(pGeraBlocoE));
    });
}

// Selects by month and year, with pCNPJ_CPF after them. The five pDesenv texts and the three
// pFiscora texts close the list, as they do in GeraArquivoRequisicaoExterna.
const char* GeraTXT_VendasIdentificadas(const char* pServidor, const char* pBanco, const char* pTipo,
                                        const char* pUsuario, const char* pSenha, const char* pSaida,
                                        const char* pChavePrivada, const char* pFilial, const char* pMes,
                                        const char* pAno, const char* pCNPJ_CPF, const char* pDesenvCNPJ,
                                        const char* pDesenvIE, const char* pDesenvIM, const char* pDesenvNome,
                                        const char* pDesenvUF, const char* pFiscoraNome, const char* pFiscoraVersao,
                                        const char* pFiscoraLaudo) {
    return ExecutaExportacao("GeraTXT_VendasIdentificadas", "ERRO [Arquivo Vendas Identificadas PAF-ECF]", false, [&] {
        // This service and the one for external requisitions both take nineteen texts, so calling
        // the wrong one would compile. They part at the ninth to eleventh arguments: month, year
        // and pCNPJ_CPF here; day, month and year there.
        return GeraTXT_VendasIdentificadas(
            ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario), ExportArg(pSenha),
            ExportArg(pSaida), ExportArg(pChavePrivada), ExportArg(pFilial), ExportArg(pMes), ExportArg(pAno),
            ExportArg(pCNPJ_CPF), ExportArg(pDesenvCNPJ), ExportArg(pDesenvIE), ExportArg(pDesenvIM),
            ExportArg(pDesenvNome), ExportArg(pDesenvUF), ExportArg(pFiscoraNome), ExportArg(pFiscoraVersao),
            ExportArg(pFiscoraLaudo));
    });
}

// Selects one day, given as three separate texts in the order day, month, year. The sixth argument
// is a folder, where GeraTXT_VendasIdentificadas has pSaida in the same position.
const char* GeraArquivoRequisicaoExterna(const char* pServidor, const char* pBanco, const char* pTipo,
                                         const char* pUsuario, const char* pSenha, const char* pPasta,
                                         const char* pChavePrivada, const char* pFilial, const char* pDia,
                                         const char* pMes, const char* pAno, const char* pDesenvCNPJ,
                                         const char* pDesenvIE, const char* pDesenvIM, const char* pDesenvNome,
                                         const char* pDesenvUF, const char* pFiscoraNome, const char* pFiscoraVersao,
                                         const char* pFiscoraLaudo) {
    return ExecutaExportacao("GeraArquivoRequisicaoExterna", "ERRO [Arquivo Requisições Externas PAF-ECF]", false, [&] {
        // Day, month and year are passed on unjoined and unchecked, so a date that does not exist
        // is first seen by the service.
        return GeraArquivoRequisicaoExterna(
            ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario), ExportArg(pSenha),
            ExportArg(pPasta), ExportArg(pChavePrivada), ExportArg(pFilial), ExportArg(pDia), ExportArg(pMes),
            ExportArg(pAno), ExportArg(pDesenvCNPJ), ExportArg(pDesenvIE), ExportArg(pDesenvIM), ExportArg(pDesenvNome),
            ExportArg(pDesenvUF), ExportArg(pFiscoraNome), ExportArg(pFiscoraVersao), ExportArg(pFiscoraLaudo));
    });
}

// Has no private key argument. The branch comes last, after the column count, and not next to the
// folder or the key as in the exports above.
const char* GeraTXT_DAV_Emitidos(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                 const char* pSenha, const char* pPasta, const char* pArquivo, const char* pDataInicial,
                                 const char* pDataFinal, const char* pTipoDAV, int pNumeroColunas,
                                 const char* pFilial) {
    return ExecutaExportacao("GeraTXT_DAV_Emitidos", "ERRO [Arquivo DAV Emitidos]", false, [&] {
        // The column count is a plain int and needs no ExportArg. It goes on as received, so zero
        // or a negative count reaches the service too.
        return GeraTXT_DAV_Emitidos(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                    ExportArg(pSenha), ExportArg(pPasta), ExportArg(pArquivo), ExportArg(pDataInicial),
                                    ExportArg(pDataFinal), ExportArg(pTipoDAV), pNumeroColunas, ExportArg(pFilial));
    });
}

// Receives 22 arguments and uses 19: the ninth, seventeenth and eighteenth are ignored but hold
// their places for the callers. The ninth stands just before the int, so taking it out would move
// a text pointer into the place of the column count.
const char* GeraTXT_IDENT_Fiscora(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                  const char* pSenha, const char* pPasta, const char* pArquivo, const char* pFilial,
                                  const char* /*pIgnorado1*/, int pNumeroColunas, const char* pNumeroLaudo,
                                  const char* pNomeAplicativo, const char* pVersaoAplicativo,
                                  const char* pNomePrincipalExecutavel, const char* pMD5ArquivoAutenticacao,
                                  const char* pListaArquivos, const char* /*pIgnorado2*/, const char* /*pIgnorado3*/,
                                  const char* pNomeArquivoAutenticacao, const char* pMD5PrincipalExecutavel,
                                  const char* pArquivoSeriesECF, const char* pDataLaudo) {
    return ExecutaExportacao("GeraTXT_IDENT_Fiscora", "ERRO [IDENTIFICAÇÃO DO PAF-ECF]", false, [&] {
        // Two names and two MD5 texts travel here in crossed order: the main executable's name
        // comes before the authentication file's MD5, and the authentication file's name before
        // the main executable's MD5. Keep each in its place, since an exchange would compile and
        // put a sum beside the wrong file.
        return GeraTXT_IDENT_Fiscora(
            ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario), ExportArg(pSenha),
            ExportArg(pPasta), ExportArg(pArquivo), ExportArg(pFilial), pNumeroColunas, ExportArg(pNumeroLaudo),
            ExportArg(pNomeAplicativo), ExportArg(pVersaoAplicativo), ExportArg(pNomePrincipalExecutavel),
            ExportArg(pMD5ArquivoAutenticacao), ExportArg(pListaArquivos), ExportArg(pNomeArquivoAutenticacao),
            ExportArg(pMD5PrincipalExecutavel), ExportArg(pArquivoSeriesECF), ExportArg(pDataLaudo));
    });
}

// Takes eight texts like GeraTXT_TabIndiceTecnicoProducao, but the eighth is the branch and not a
// private key.
const char* GeraTXT_Parametros_Configuracao(const char* pServidor, const char* pBanco, const char* pTipo,
                                            const char* pUsuario, const char* pSenha, const char* pPasta,
                                            const char* pArquivo, const char* pFilial) {
    return ExecutaExportacao(
        "GeraTXT_Parametros_Configuracao", "ERRO [Arquivo Parâmetros de Configuração]", false, [&] {
            // Because both services accept eight texts, only the name called here keeps the branch
            // from being taken as a key.
            return GeraTXT_Parametros_Configuracao(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo),
                                                   ExportArg(pUsuario), ExportArg(pSenha), ExportArg(pPasta),
                                                   ExportArg(pArquivo), ExportArg(pFilial));
        });
}

// Shares its first fourteen arguments with the stock export, up to the branch. After them this one
// names a single reduction by the ECF number and two counters, where the stock export takes a
// date.
const char* GeraXML_BlocoX_ReducaoZ(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                    const char* pSenha, const char* pSaida, const char* pDesenvCNPJ,
                                    const char* pDesenvIE, const char* pDesenvIM, const char* pDesenvNome,
                                    const char* pFiscoraNome, const char* pFiscoraVersao, const char* pCredenciamento,
                                    const char* pFilial, const char* pNumeroECF, int pCRZ, int pCRO) {
    return ExecutaExportacao("GeraXML_BlocoX_ReducaoZ", "ERRO [Arquivo Redução Z Bloco X]", false, [&] {
        // The last two are both int, so pCRZ must stay before pCRO: exchanged, they would compile
        // and ask for another reduction.
        return GeraXML_BlocoX_ReducaoZ(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                       ExportArg(pSenha), ExportArg(pSaida), ExportArg(pDesenvCNPJ),
                                       ExportArg(pDesenvIE), ExportArg(pDesenvIM), ExportArg(pDesenvNome),
                                       ExportArg(pFiscoraNome), ExportArg(pFiscoraVersao), ExportArg(pCredenciamento),
                                       ExportArg(pFilial), ExportArg(pNumeroECF), pCRZ, pCRO);
    });
}

// The stock document depends on a date and not on an ECF, so the list ends with pDataEstoque in
// place of the ECF number and the two counters. There is no private key argument in either Bloco X
// export.
const char* GeraXML_BlocoX_Estoque(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                   const char* pSenha, const char* pSaida, const char* pDesenvCNPJ,
                                   const char* pDesenvIE, const char* pDesenvIM, const char* pDesenvNome,
                                   const char* pFiscoraNome, const char* pFiscoraVersao, const char* pCredenciamento,
                                   const char* pFilial, const char* pDataEstoque) {
    return ExecutaExportacao("GeraXML_BlocoX_Estoque", "ERRO [Arquivo Estoque Bloco X]", false, [&] {
        // The date goes on as text, with no check of its form in this layer.
        return GeraXML_BlocoX_Estoque(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                      ExportArg(pSenha), ExportArg(pSaida), ExportArg(pDesenvCNPJ),
                                      ExportArg(pDesenvIE), ExportArg(pDesenvIM), ExportArg(pDesenvNome),
                                      ExportArg(pFiscoraNome), ExportArg(pFiscoraVersao), ExportArg(pCredenciamento),
                                      ExportArg(pFilial), ExportArg(pDataEstoque));
    });
}

// The eleven parameters have no names because none is read, so even null pointers are harmless
// here. The signature stays so that a program that looks the export up by name still finds it and
// gets a text in reply.
const char* GeraTXT_VendasPeriodoSpedFiscalBD(const char*, const char*, const char*, const char*, const char*,
                                              const char*, const char*, const char*, const char*, const char*,
                                              const char*) {
    return ExecutaExportacao("GeraTXT_VendasPeriodoSpedFiscalBD",
                             "ERRO [Vendas por Período - BD - Ato COTEPE/ICMS 09/08]", false, [] {
                                 // The answer repeats the prefix given above and adds the notice.
                                 // They are two separate literals, so a change to one has to be
                                 // made in the other.
                                 return MetodoDescontinuado(
                                     "ERRO [Vendas por Período - BD - Ato COTEPE/ICMS 09/08] - método descontinuado.");
                             });
}

// Answers the same kind of notice as the database variant, for six unread parameters. Only the
// word XML in the text tells the caller which of the two was called.
const char* GeraTXT_VendasPeriodoSpedFiscalXML(const char*, const char*, const char*, const char*, const char*,
                                               const char*) {
    return ExecutaExportacao("GeraTXT_VendasPeriodoSpedFiscalXML",
                             "ERRO [Vendas por Período - XML - Ato COTEPE/ICMS 09/08]", false, [] {
                                 return MetodoDescontinuado(
                                     "ERRO [Vendas por Período - XML - Ato COTEPE/ICMS 09/08] - método descontinuado.");
                             });
}

// Ignores its ten parameters. Its notice goes further than the other two and says that the
// requirement itself was revoked.
const char* GeraTXT_LFD(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                        const char*, const char*, const char*) {
    return ExecutaExportacao("GeraTXT_LFD", "ERRO [Arquivo LFD]", false, [] {
        // The lambda captures nothing, which shows that no argument can influence the answer.
        return MetodoDescontinuado("ERRO [Arquivo LFD] - método descontinuado - REQUISITO X – REVOGADO");
    });
}

} // extern "C"
