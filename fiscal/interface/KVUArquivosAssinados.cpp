/*
 * Produces the signed fiscal export files. The exported generators run one sequence inside
 * Exportacao: obtain a temporary name, let a service write the report there, delete an old
 * destination, and sign the temporary file into that destination. These steps go through
 * PassoExportacao with a failure text built from the table of exports, and pass their results on
 * through locals captured by reference. The order matters, since signing needs a finished report
 * and a cleared destination. On success the returned string is empty, a bare file name or a path,
 * depending on the export.
 */
#include "fiscal/interface/KVUArquivosAssinados.h"

#include "fiscal/interface/KVUAssinaturaEAD.h"
#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/interface/KVUNomeTemporario.h"
#include "fiscal/interface/KVUPassoExportacao.h"
#include "fiscal/middleware/KVULeituraArquivo.h"
#include "fiscal/paf/services/KVUServicoArquivoFiscora.h"
#include "fiscal/paf/services/arquivos/KVUServicoArquivoRE.h"
#include "fiscal/paf/services/arquivos/KVUServicoBlocoZ.h"
#include "fiscal/paf/sintegra/KVUSintegra.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/TrimView.h"
#include "shared/base/KVUFuncoes.h"

#include <fmt/format.h>

namespace {

// What differs between the signed exports: the prefix and the words of each step of the common flow.
// Criacao is null where the service is created within the generation step.
struct TPassosAssinados {
    // Ends without a space, because each step's words begin with one and Texto joins the two as
    // they are.
    const char* Prefixo;
    const char* Temporario;
    // Set only for aaVendasIdentificadas and aaRequisicaoExterna. Texto must not be asked for this
    // step on the other rows, as appending a null pointer to a string is undefined.
    const char* Criacao;
    const char* Geracao;
    const char* Preparo;
    const char* Assinatura;
};

// The values are indexes into ArquivosAssinados: aaRegistrosFiscora is 2 and selects the third
// row. A new value needs its row at the same position.
enum TArquivoAssinado {
    aaTabIndiceTecnicoProducao,
    aaVendasPeriodoSintegra,
    aaRegistrosFiscora,
    aaVendasIdentificadas,
    aaRequisicaoExterna
};

// Wording and spacing belong to each row. The Geracao text of the last row, for one, ends in a
// space after the colon, while the other rows end at the colon.
constexpr TPassosAssinados ArquivosAssinados[] = {
    {"ERRO [Arquivo TabIndiceTecnicoProducao]", " ao gerar arquivo temporário:", nullptr,
     " ao gerar arquivo:", " ao preparar arquivo com assinatura:", " ao assinar arquivo:"},
    {"ERRO [Arquivo Vendas por Período - Convênio ICMS 57/95]", " ao gerar nome para arquivo temporário:", nullptr,
     " ao gerar arquivo:", " ao preparar arquivo com assinatura:", " ao gerar registro EAD:"},
    {"ERRO [Arquivo Registos PAF-ECF]", " ao gerar arquivo temporário:", nullptr,
     " ao gerar relatório:", " ao preparar arquivo:", " ao assinar arquivo:"},
    {"ERRO [Arquivo Vendas Identificadas PAF-ECF]",
     " ao gerar arquivo temporário:", " ao criar classe de geração do Bloco Z:", " ao gerar relatório:",
     " ao preparar arquivo:", " ao assinar arquivo:"},
    {"ERRO [Arquivo Requisições Externas PAF-ECF]",
     " ao gerar arquivo temporário:", " ao criar classe de geração do Arquivo de Requisições Externas:",
     " ao gerar arquivo: ", " ao preparar arquivo:", " ao assinar arquivo:"},
};

// The failure text of one step: the prefix and the step's words.
std::string Texto(TArquivoAssinado pArquivo, const char* TPassosAssinados::*pPasso) {
    // The enum value picks the row and the member pointer picks the column. For aaRegistrosFiscora
    // and Geracao the result is "ERRO [Arquivo Registos PAF-ECF] ao gerar relatório:".
    const TPassosAssinados& p = ArquivosAssinados[pArquivo];
    return std::string(p.Prefixo) + p.*pPasso;
}

// The name is obtained within a step of its own, so that a failure here is tied to the words of
// the given export.
std::string Temporario(TArquivoAssinado pArquivo) {
    return PassoExportacao(Texto(pArquivo, &TPassosAssinados::Temporario), [] { return NomeTemporario(); });
}

// An old destination goes before the new one is signed, so nothing is appended to it.
void ApagaDestino(const std::string& pDestino) {
    // A destination that does not exist is the ordinary case and passes. A refused deletion
    // becomes an exception, which leaves the caller's preparation step before anything is signed.
    if (FileExists(pDestino) && !DeleteFile(pDestino))
        throw EInOutError("Não foi possível apagar o arquivo " + pDestino);
}

// Last step of each export. It reads the finished temporary file and writes pDestino, which
// ApagaDestino must have cleared beforehand.
void Assina(TArquivoAssinado pArquivo, const std::string& pTemporario, const std::string& pChavePrivada,
            const std::string& pDestino) {
    PassoExportacao(Texto(pArquivo, &TPassosAssinados::Assinatura),
                    [&] { AssinaArquivoEAD(pTemporario, pChavePrivada, pDestino); });
}

} // namespace

// Only the folder of pSaida is used; whatever follows its last separator is replaced by the
// prefix, 14 digits for day, month, year, hour, minute and second, and ".TXT". A pSaida without a
// closing separator therefore loses its last part: "/out/x" gives a name in "/out/". Two calls
// within the same second give the same name.
std::string NomeArquivoSintegra(const std::string& pSaida, const std::string& pPrefixo, TDateTime pMomento) {
    // The colon counts as a separator so that a drive without a slash is kept: "C:x.txt" yields
    // "C:". With no separator at all the folder is empty and the name stands alone.
    const std::size_t fim = pSaida.find_last_of("/\\:");
    const std::string pasta = fim == std::string::npos ? std::string() : pSaida.substr(0, fim + 1);
    return pasta + pPrefixo + FormatDateTime("ddmmyyyyhhnnss", pMomento) + ".TXT";
}

// Splits a line made of three characters, a code, a hyphen, a number, a hyphen and a number. In
// "0011234-5-6" the hyphens are at positions 8 and 10, counted from 1, so Filmat is "001", Codmat
// "1234", Codcor 5 and Codtam 6.
std::unique_ptr<TProdutoServico> LeProdutoRegistros(const std::string& pLinha) {
    auto p = std::make_unique<TProdutoServico>(Variant());
    p->Filmat = Copy(pLinha, 1, 3);
    const int primeiro = Pos("-", pLinha);
    // Without a hyphen only Filmat is filled in; the other fields keep what the constructor gave
    // them, even if more text follows the first three characters.
    if (primeiro == 0)
        return p;
    p->Codmat = Copy(pLinha, 4, primeiro - 4);
    const int segundo = Pos("-", pLinha, primeiro + 1);
    // With a single hyphen Codmat is already set, but the text after the hyphen is not read.
    if (segundo == 0)
        return p;
    // Surrounding blanks are removed first, and text that is no number counts as 0 instead of
    // failing the whole list.
    p->Codcor = StrToIntDef(Trim(Copy(pLinha, primeiro + 1, segundo - primeiro - 1)), 0);
    // Takes everything after the second hyphen, so a third hyphen stays in the text: "6-7" is not
    // a number and gives 0.
    p->Codtam = StrToIntDef(Trim(Copy(pLinha, segundo + 1)), 0);
    return p;
}

// Makes one product per line, in file order and without skipping any, so list indexes match line
// indexes. The caller owns the list.
std::unique_ptr<TKorvelList<TProdutoServico>> LeListaProdutosRegistros(const std::string& pArquivo) {
    TStringList linhas;
    CarregaArquivoDoChamador(linhas, pArquivo);
    auto lista = std::make_unique<TKorvelList<TProdutoServico>>();
    for (int i = 0; i < linhas.Count(); ++i)
        lista->Add(LeProdutoRegistros(linhas.Strings(i)));
    return lista;
}

// A final date of "Z", in either case, is a switch and not a date: it sets ReducaoZ and makes both
// ends of the period the initial date. The test has to come before the conversion, since "Z"
// cannot be parsed. Otherwise both texts are read with the global FormatSettings and must follow
// its date format.
TPeriodoRegistros PeriodoRegistrosFiscora(const std::string& pDataInicial, const std::string& pDataFinal) {
    TPeriodoRegistros p;
    p.DataInicial = StrToDateTime(pDataInicial, FormatSettings);
    p.ReducaoZ = SameText(pDataFinal, "Z");
    p.DataFinal = p.ReducaoZ ? p.DataInicial : StrToDateTime(pDataFinal, FormatSettings);
    return p;
}

std::string GeraTXT_TabIndiceTecnicoProducao(const std::string& pServidor, const std::string& pBanco,
                                             const std::string& pTipo, const std::string& pUsuario,
                                             const std::string& pSenha, const std::string& pPasta,
                                             const std::string& pArquivo, const std::string& pChavePrivada) {
    const TArquivoAssinado a = aaTabIndiceTecnicoProducao;
    return Exportacao([&] {
        const std::string temporario = Temporario(a);
        // Declared in the outer lambda because the service receives its address; it has to live at
        // least as long as the service.
        const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
        PassoExportacao(Texto(a, &TPassosAssinados::Geracao), [&] {
            // The service exists only within this step, so it is destroyed before the temporary
            // file is signed.
            TServicoArquivoFiscora servico(nullptr, nullptr, nullptr, &cfg);
            servico.TabelaIndiceTecnicoProducao(temporario);
        });
        // Joined as given, so pPasta has to bring its own closing separator.
        const std::string destino = pPasta + pArquivo;
        PassoExportacao(Texto(a, &TPassosAssinados::Preparo), [&] { ApagaDestino(destino); });
        Assina(a, temporario, pChavePrivada, destino);
        // Empty on success, as the caller already knows the destination from pPasta and pArquivo.
        return std::string();
    });
}

std::string GeraTXT_VendasPeriodoSintegraBD(const std::string& pServidor, const std::string& pBanco,
                                            const std::string& pTipo, const std::string& pUsuario,
                                            const std::string& pSenha, const std::string& pFilial,
                                            const std::string& pDataInicial, const std::string& pDataFinal,
                                            const std::string& pSaida, const std::string& pChavePrivada,
                                            const std::string& pPrefixo) {
    const TArquivoAssinado a = aaVendasPeriodoSintegra;
    return Exportacao([&] {
        const std::string temporario = Temporario(a);
        PassoExportacao(Texto(a, &TPassosAssinados::Geracao), [&] {
            // The dates are converted inside the generation step, so an unreadable date fails with
            // that step's words.
            const TDateTime inicio = StrToDateTime(pDataInicial, FormatSettings);
            const TDateTime fim = StrToDateTime(pDataFinal, FormatSettings);
            // TSintegra takes the connection values directly, in another order than this
            // function's parameters. The first six arguments are all strings, so a swapped pair
            // would still compile.
            TSintegra sintegra(pFilial, pUsuario, pSenha, pTipo, pBanco, pServidor, inicio, fim, temporario);
            sintegra.GeraSintegraVendasDoPeriodo();
        });
        // The name contains the current time, so it is made once here and handed on. Calling Now()
        // again for signing could give a different name from the one just cleared.
        const std::string destino = PassoExportacao(Texto(a, &TPassosAssinados::Preparo), [&] {
            const std::string nome = NomeArquivoSintegra(pSaida, pPrefixo, Now());
            ApagaDestino(nome);
            return nome;
        });
        Assina(a, temporario, pChavePrivada, destino);
        // Returns the name without its folder, since the caller cannot know the time part. If
        // there is no separator, find_last_of gives npos, adding 1 wraps to 0 and the whole string
        // is returned.
        return destino.substr(destino.find_last_of("/\\:") + 1);
    });
}

std::string GeraTXT_RegistrosFiscora(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                     const std::string& pUsuario, const std::string& pSenha, const std::string& pPasta,
                                     const std::string& pChavePrivada, const std::string& pFilial,
                                     const std::string& pDataInicial, const std::string& pDataFinal,
                                     const std::string& pArquivoProdutos, const std::string& pNumeroECF,
                                     const std::string& pNomeAplicativo, const std::string& pVersaoAplicativo,
                                     const std::string& pMD5ArquivoAutenticacao, const std::string& pGeraBlocoP,
                                     const std::string& pGeraBlocoE) {
    const TArquivoAssinado a = aaRegistrosFiscora;
    return Exportacao([&] {
        const std::string temporario = Temporario(a);
        const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
        // The generation step also returns the destination, because the file name comes from the
        // service and the service ends with this lambda.
        const std::string destino = PassoExportacao(Texto(a, &TPassosAssinados::Geracao), [&] {
            // Stays null when no product file is given, and the service then gets a null pointer.
            // Declared before the service, the list is destroyed after it and outlasts the raw
            // pointer passed below.
            std::unique_ptr<TKorvelList<TProdutoServico>> produtos;
            if (!IsBlank(pArquivoProdutos))
                produtos = LeListaProdutosRegistros(pArquivoProdutos);
            TServicoArquivoFiscora servico(nullptr, nullptr, nullptr, &cfg);
            const TPeriodoRegistros periodo = PeriodoRegistrosFiscora(pDataInicial, pDataFinal);
            // The two block flags are on only for an exact capital "T"; a "t", an empty text or
            // anything else means off.
            servico.RegistrosFiscora(pFilial, pNumeroECF, periodo.DataInicial, periodo.DataFinal, periodo.ReducaoZ,
                                     pNomeAplicativo, pVersaoAplicativo, pMD5ArquivoAutenticacao, pGeraBlocoP == "T",
                                     pGeraBlocoE == "T", false, produtos.get(), nullptr, "0206", temporario);
            return pPasta + servico.NomeArquivoRegistrosFiscora(pFilial, pNumeroECF);
        });
        PassoExportacao(Texto(a, &TPassosAssinados::Preparo), [&] { ApagaDestino(destino); });
        Assina(a, temporario, pChavePrivada, destino);
        // Gives back pPasta and the name together, because the name was chosen by the service and
        // not by the caller.
        return destino;
    });
}

std::string GeraTXT_VendasIdentificadas(const std::string& pServidor, const std::string& pBanco,
                                        const std::string& pTipo, const std::string& pUsuario,
                                        const std::string& pSenha, const std::string& pSaida,
                                        const std::string& pChavePrivada, const std::string& pFilial,
                                        const std::string& pMes, const std::string& pAno, const std::string& pCNPJ_CPF,
                                        const std::string& pDesenvCNPJ, const std::string& pDesenvIE,
                                        const std::string& pDesenvIM, const std::string& pDesenvNome,
                                        const std::string& pDesenvUF, const std::string& pFiscoraNome,
                                        const std::string& pFiscoraVersao, const std::string& pFiscoraLaudo) {
    const TArquivoAssinado a = aaVendasIdentificadas;
    return Exportacao([&] {
        // Checked before a temporary name is taken or the service is created. pCNPJ_CPF is not
        // part of the check and reaches the service as given, blank or not.
        if (IsBlank(pFilial) || IsBlank(pMes) || IsBlank(pAno))
            FalhaExportacao(fmt::format("{} parâmetros inválidos.", ArquivosAssinados[a].Prefixo));
        const std::string temporario = Temporario(a);
        const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
        // Creation is a step of its own with its own failure words. The service is returned
        // through the step so that the generation step can use it.
        auto servico = PassoExportacao(Texto(a, &TPassosAssinados::Criacao),
                                       [&] { return std::make_unique<TServicoBlocoZ>(nullptr, &cfg); });
        PassoExportacao(Texto(a, &TPassosAssinados::Geracao), [&] {
            // The first day is put together as text, day first and with slashes, so FormatSettings
            // must read that order. With "02" as pMes the period starts on the first of February
            // and ends at the last moment of the 28th or 29th.
            const TDateTime inicio = StrToDate("01/" + pMes + "/" + pAno, FormatSettings);
            // the whole last day: the sales are selected up to this moment
            const TDateTime fim = EndOfTheMonth(inicio);
            servico->Gera_BlocoZ(pDesenvCNPJ, pDesenvIE, pDesenvIM, pDesenvNome, pDesenvUF, pFiscoraNome,
                                 pFiscoraVersao, pFiscoraLaudo, pFilial, inicio, fim, pCNPJ_CPF, temporario);
        });
        // pSaida is the complete destination path here; no folder or generated name is added to
        // it.
        PassoExportacao(Texto(a, &TPassosAssinados::Preparo), [&] { ApagaDestino(pSaida); });
        Assina(a, temporario, pChavePrivada, pSaida);
        return std::string();
    });
}

std::string GeraArquivoRequisicaoExterna(const std::string& pServidor, const std::string& pBanco,
                                         const std::string& pTipo, const std::string& pUsuario,
                                         const std::string& pSenha, const std::string& pPasta,
                                         const std::string& pChavePrivada, const std::string& pFilial,
                                         const std::string& pDia, const std::string& pMes, const std::string& pAno,
                                         const std::string& pDesenvCNPJ, const std::string& pDesenvIE,
                                         const std::string& pDesenvIM, const std::string& pDesenvNome,
                                         const std::string& pDesenvUF, const std::string& pFiscoraNome,
                                         const std::string& pFiscoraVersao, const std::string& pFiscoraLaudo) {
    const TArquivoAssinado a = aaRequisicaoExterna;
    return Exportacao([&] {
        const std::string temporario = Temporario(a);
        const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
        // Held outside the generation step because the preparation step still asks this object for
        // the file name.
        auto servico = PassoExportacao(Texto(a, &TPassosAssinados::Criacao), [&] {
            return std::make_unique<TServicoArquivoRE>(nullptr, nullptr, nullptr, &cfg);
        });
        PassoExportacao(Texto(a, &TPassosAssinados::Geracao), [&] {
            // This service takes its input through fields, not arguments, so they must be filled
            // in before GeraArquivo runs. Day, month and year are passed on as text, without a
            // check or conversion here.
            servico->Filial = pFilial;
            servico->Dia = pDia;
            servico->Mes = pMes;
            servico->Ano = pAno;
            servico->FiscoraNome = pFiscoraNome;
            servico->FiscoraVersao = pFiscoraVersao;
            servico->FiscoraLaudo = pFiscoraLaudo;
            servico->DesenvCNPJ = pDesenvCNPJ;
            servico->DesenvIE = pDesenvIE;
            servico->DesenvIM = pDesenvIM;
            servico->DesenvNome = pDesenvNome;
            servico->DesenvUF = pDesenvUF;
            servico->GeraArquivo(temporario);
        });
        const std::string destino = PassoExportacao(Texto(a, &TPassosAssinados::Preparo), [&] {
            // NomeArquivo is asked of the same object that wrote the report, with its fields still
            // set. pPasta goes through IncluiBarraDiretorio first, whereas the other exports join
            // the folder as it was given.
            const std::string nome = IncluiBarraDiretorio(pPasta) + servico->NomeArquivo();
            ApagaDestino(nome);
            return nome;
        });
        Assina(a, temporario, pChavePrivada, destino);
        // The caller needs the whole path back, since the file name was decided by the service.
        return destino;
    });
}
