/*
 * Implements the exports that fetch fiscal files from the printer. Each one registers the call,
 * answers -5 when the port is closed, traces its parameters and runs its work as a long command
 * inside ExecutaProtegido. Where the caller passes a numeric download kind, a table turns it into
 * an action for that export, and a switch makes the matching printer call. Result codes travel out
 * of the nested lambdas through a captured variable. The two exports that write a text and binary
 * pair wait for the printer, delete the old pair, and wait again between the two downloads.
 */
#include "printer/CupomatArquivos.h"

#include "printer/CupomatFormatos.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatPassos.h"

#include "signing/EAD.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <cstdio>
#include <optional>

namespace {

constexpr int PisoArquivo = 480;
constexpr int MaximoTentativas = 100;
constexpr int EsperaTentativa = 2000; // milliseconds

// What each download kind does in each export, kinds 0 to 5; other kinds do nothing.
enum TAcaoDownload {
    // Falls to the default branch of each switch, where the starting result stands: kind 3 makes
    // Korvel_FI_DownloadMFD answer 1 without a download, while Korvel_GeraRegistrosTipoE answers
    // 0.
    adNada,
    adMFDBinario,
    adArquivosPAF,
    adTextoDatas,
    adTextoCOO,
    adTextoCRZ,
    adBinarioDatas,
    adBinarioCOO
};
// One column per export that takes a numeric kind, each named after its export. The rows of the
// table below are filled by position, so the field order must match them.
struct TTipoDownload {
    TAcaoDownload DownloadMFD;
    TAcaoDownload ArquivoMFD;
    TAcaoDownload GeraRegistrosTipoE;
};
// The row number is the download kind, so rows must not be reordered. Kind 0 is a binary download
// in the first export, the text and binary pair in the second and nothing in the third; kind 3
// does something in the second alone.
constexpr TTipoDownload TiposDownload[] = {
    {adMFDBinario, adArquivosPAF, adNada}, {adTextoDatas, adTextoDatas, adTextoDatas},
    {adTextoCOO, adTextoCOO, adTextoCOO},  {adNada, adTextoCRZ, adNada},
    {adNada, adBinarioDatas, adNada},      {adNada, adBinarioCOO, adNada},
};
// The member pointer selects the export's column. Kind 3 with ArquivoMFD gives adTextoCRZ; kind 6
// or -1 is outside the table and gives adNada instead of reading past the array.
TAcaoDownload Acao(int pTipo, TAcaoDownload TTipoDownload::*pExport) {
    if (pTipo < 0 || pTipo >= static_cast<int>(std::size(TiposDownload)))
        return adNada;
    return TiposDownload[pTipo].*pExport;
}

// The finality of Korvel_FI_ArquivoMFD's text downloads by generation kind; any other kind is finTDM.
constexpr TFiscalPrinterFinality FinalidadesPorGeracao[] = {finMF, finMFD, finTDM, finRZ, finRFD};
// Kind 0 gives finMF and 3 gives finRZ; -1 and 5 fall outside the array and take the default.
TFiscalPrinterFinality FinalidadePorGeracao(int pTipoGeracao) {
    if (pTipoGeracao < 0 || pTipoGeracao >= static_cast<int>(std::size(FinalidadesPorGeracao)))
        return finTDM;
    return FinalidadesPorGeracao[pTipoGeracao];
}

// Wording for the trace of the waiting loop; no decision depends on it. The default branch names
// both the printer model and the state, so a state without its own text can still be identified in
// the log.
std::string TextoEstado(TFiscalPrinter& pEcf, TFiscalPrinterState pEstado) {
    switch (pEstado) {
    case estNaoInicializada:
        return "Componente ACBrECF não está Ativo";
    case estLivre:
        return "Livre";
    case estVenda:
        return "Cupom Fiscal aberto";
    case estBloqueada:
        return "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00";
    case estRequerZ:
        return "Redução Z de dia anterior não emitida.";
    case estRequerX:
        return Format("A impressora %s requer Leitura X todo inicio de dia.", pEcf.ModeloStr());
    default:
        return Format("Estado da impressora %s  é ", pEcf.ModeloStr()) + "\r\n" +
               Format(" %s (não é Livre) ", std::string(FiscalPrinterStateName(pEstado)));
    }
}

void Rastro(const std::string& pTexto, const std::string& pLocal) {
    GravaLogDebug(pTexto, KindDebug, pLocal);
}

// A download kind or counter read before the guard; unreadable: recorded, and none.
std::optional<int> LeTipo(const std::string& pNome, const std::string& pTexto) {
    try {
        return LeNumeroInteiro(pTexto);
    } catch (const std::exception& e) {
        // This runs outside ExecutaProtegido, so the failure has to be caught and recorded here;
        // the callers then answer 0.
        RegistraFalha(pNome, e.what());
        return std::nullopt;
    }
}

// DateOf drops the time of day, so a moment at any hour of the current day matches.
bool EhHoje(TDateTime pData) {
    return DateOf(pData).Val == Date().Val;
}

// The Daruma refuses a download that starts today.
void RecusaDarumaHoje(TFiscalPrinter& pEcf, TDateTime pInicial) {
    // The start date alone is tested; a range that began earlier and ends today goes through.
    if (pEcf.GetModelo() == ecfDaruma && EhHoje(pInicial))
        throw Exception("Download da MFD da data de hoje não permitido nesta impressora");
}

// Each export passes the caller's file name through here before it deletes a file or hands the
// name to the printer component.
std::string Local(const std::string& pArquivo) {
    return CaminhoLocal(ConfiguracaoAtual(), pArquivo);
}

// A file that is not there is fine. One that cannot be removed raises an error, which stops the
// export before the printer is asked for a new file, so old content is not taken for a fresh
// download.
void Apaga(const std::string& pArquivo) {
    if (FileExists(pArquivo) && std::remove(pArquivo.c_str()) != 0)
        throw EInOutError("Não foi possível apagar " + pArquivo);
}

// The movement date of the last reduction Z, from its "Name = value" lines.
TDateTime MovimentoUltimaReducao(TFiscalPrinter& pEcf) {
    for (const auto& linha : SplitString(StringReplace(pEcf.DadosUltimaReducaoZ(), "\r", "", rfReplaceAll), "\n")) {
        const auto igual = linha.find('=');
        // The blank before the equals sign is part of the compared name: "DataMovimento = x"
        // matches and "DataMovimento=x" does not. The value is trimmed before it is read as a
        // date.
        if (igual != std::string::npos && linha.substr(0, igual) == "DataMovimento ")
            return StrToDate(Trim(linha.substr(igual + 1)));
    }
    throw Exception("Data do movimento da última redução Z não encontrada");
}

} // namespace

// Returning does not prove that the printer is free: when the attempts run out the function
// returns in the same way, and the caller goes on to its next command.
void AguardaECFLivre(const std::string& pLocal) {
    auto& ecf = ComponenteECF();
    Rastro("Iniciando verificação do Estado do ECF.", pLocal);
    for (int tentativa = 0;;) {
        TFiscalPrinterState estado = estNaoInicializada;
        try {
            estado = ecf.Estado();
        } catch (const std::exception&) {
            estado = estNaoInicializada; // a printer that does not answer is not free
        }
        Rastro("Aguardando ECF entrar em estado Livre Tentativa : " + IntToStr(tentativa) + " de 100.\r\n" +
                   "Estado Atual: " + TextoEstado(ecf, estado),
               pLocal);
        // The pause comes before the state is judged, so even a printer that is free at the first
        // reading costs one wait of 2 s.
        ecf.Espera(EsperaTentativa);
        ++tentativa;
        // A printer that is blocked for the day or needs a Z or X report also ends the wait, since
        // those states will not clear by waiting here. The counter is already incremented and
        // compared with ">", so it must reach 101: in the worst case the pauses add up to 202 s.
        if (estado == estLivre || estado == estBloqueada || estado == estRequerZ || estado == estRequerX ||
            tentativa > MaximoTentativas)
            return;
    }
}

void RetiraEADArquivo(const std::string& pArquivo, const std::string& pLocal) {
    Rastro("Retirando EAD do Arquivo.", pLocal);
    try {
        TEAD ead("", "");
        ead.RemoveEADArquivo(pArquivo);
    } catch (const std::exception& e) {
        // The error is not passed on: the export file is already written, and the caller still
        // reports success.
        Rastro(std::string("Erro ao retirando EAD do Arquivo.") + "\r\n" + e.what(), pLocal);
    }
}

std::pair<std::string, std::string> NomesArquivosPAF(const std::string& pArquivo) {
    // only the file's own name is cut: a dot in a folder name must not pick another folder
    const std::string pasta = ExtractFilePath(pArquivo);
    const std::string nome = ExtractFileName(pArquivo);
    // a name without an extension takes both (never the bare names TXT and BIN beside it)
    const auto ponto = nome.find('.');
    // The cut falls just after the first dot, which is kept: "mfd.05.txt" gives the base "mfd."
    // and so "mfd.TXT" and "mfd.BIN".
    const std::string base = ponto == std::string::npos ? nome + "." : nome.substr(0, ponto + 1);
    return {pasta + base + "TXT", pasta + base + "BIN"};
}

// Answers 1 when the command ran, -10 when the printer fails the MFD test, -5 for a closed port
// and 0 for an unreadable kind. The port is checked before the kind is read, so with both wrong
// the answer is -5.
int Korvel_FI_DownloadMFD(const std::string& pArquivo, const std::string& pTipoDownload, const std::string& pInicial,
                          const std::string& pFinal) {
    const std::string nome = "Korvel_FI_DownloadMFD";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    Rastro("Arquivo: " + pArquivo, nome);
    Rastro("TipoDownload: " + pTipoDownload, nome);
    Rastro("Parametro Inicial: " + pInicial, nome);
    Rastro("Parametro Final: " + pFinal, nome);
    const auto tipo = LeTipo(nome, pTipoDownload);
    if (!tipo)
        return 0;
    return ExecutaProtegido(nome, [&] {
        int resultado = 1;
        ExecutaComandoLongo(PisoArquivo, [&] {
            auto& ecf = ComponenteECF();
            if (!ecf.TestaSeE_MFD()) {
                resultado = -10;
                // Leaves the long command alone; the outer lambda still runs on and returns
                // resultado.
                return;
            }
            const std::string arquivo = Local(pArquivo);
            switch (Acao(*tipo, &TTipoDownload::DownloadMFD)) {
            case adMFDBinario:
                ecf.ArquivoMFD_Binario_DLL(arquivo);
                break;
            case adTextoDatas: {
                const TDateTime inicial = LeDataDDMMAA(pInicial);
                const TDateTime final_ = LeDataDDMMAA(pFinal);
                RecusaDarumaHoje(ecf, inicial);
                ecf.ArquivoMFD_DLL(inicial, final_, arquivo, docTodos, finMFD);
                break;
            }
            case adTextoCOO:
                // The numeric range needs tpcCOO to say which counter the two numbers belong to.
                ecf.ArquivoMFD_DLL(LeNumeroInteiro(pInicial), LeNumeroInteiro(pFinal), arquivo, docTodos, finMFD,
                                   tpcCOO);
                break;
            default:
                break;
            }
        });
        return resultado;
    });
}

// Writes two files from one request: the binary image first, then the register text. The dates
// restrict the text file; the binary download takes no range.
int Korvel_FI_ArquivoMF(const std::string& pArquivo, const std::string& pDataInicial, const std::string& pDataFinal) {
    const std::string nome = "Korvel_FI_ArquivoMF";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    Rastro("Arquivo: " + pArquivo, nome);
    Rastro("DataInicial: " + pDataInicial, nome);
    Rastro("DataFinal: " + pDataFinal, nome);
    return ExecutaProtegido(nome, [&] {
        ExecutaComandoLongo(PisoArquivo, [&] {
            auto& ecf = ComponenteECF();
            AguardaECFLivre(nome);
            const auto [texto, binario] = NomesArquivosPAF(Local(pArquivo));
            // Both old files go before the first download, so a failure halfway cannot leave a new
            // binary beside an old text.
            Apaga(texto);
            Apaga(binario);
            Rastro("Gerando Binário", nome);
            ecf.ArquivoMF_Binario_DLL(binario);
            // The text step talks to the printer again, so its state is read afresh after the
            // binary download.
            AguardaECFLivre(nome);
            Rastro("Gerando Bloco E01 à E13 ", nome);
            ecf.ExibeMensagem = true;
            // One date is enough to choose the date range, and then both are parsed. With both
            // empty the range runs from reduction 1 to the current counter: if NumCRZ answers 57,
            // it covers 1 to 57.
            if (!pDataInicial.empty() || !pDataFinal.empty())
                ecf.PafMF_LMFC_Cotepe1704(LeDataDDMMAA(pDataInicial), LeDataDDMMAA(pDataFinal), texto);
            else
                ecf.PafMF_LMFC_Cotepe1704(1, LeNumeroInteiro(ecf.NumCRZ()), texto);
            RetiraEADArquivo(texto, nome);
        });
        return 1;
    });
}

// Uses the same result codes as Korvel_FI_DownloadMFD, but waits for the printer before the MFD
// test, so even the -10 answer comes after at least one 2 s pause.
int Korvel_FI_ArquivoMFD(const std::string& pArquivo, const std::string& pInicial, const std::string& pFinal,
                         const std::string& pTipoDownload, const std::string& pUsuario, int pTipoGeracao) {
    const std::string nome = "Korvel_FI_ArquivoMFD";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    Rastro("Arquivo: " + pArquivo, nome);
    Rastro("TipoDownload: " + pTipoDownload, nome);
    Rastro("Parametro Inicial: " + pInicial, nome);
    Rastro("Parametro Final: " + pFinal, nome);
    Rastro("Usuario: " + pUsuario, nome);
    Rastro("Tipo Geracao: " + IntToStr(pTipoGeracao), nome);
    const auto tipo = LeTipo(nome, pTipoDownload);
    if (!tipo)
        return 0;
    return ExecutaProtegido(nome, [&] {
        int resultado = 1;
        ExecutaComandoLongo(PisoArquivo, [&] {
            auto& ecf = ComponenteECF();
            AguardaECFLivre(nome);
            ecf.ExibeMensagem = true;
            if (!ecf.TestaSeE_MFD()) {
                resultado = -10;
                return;
            }
            // Reaches the three text downloads by date, COO and CRZ; the PAF pair and the binary
            // downloads do not use it.
            const TFiscalPrinterFinality finalidade = FinalidadePorGeracao(pTipoGeracao);
            const std::string arquivo = Local(pArquivo);
            switch (Acao(*tipo, &TTipoDownload::ArquivoMFD)) {
            case adArquivosPAF: {
                const auto [texto, binario] = NomesArquivosPAF(arquivo);
                Apaga(texto);
                Apaga(binario);
                Rastro("Gerando Binário", nome);
                ecf.ArquivoMFD_Binario_DLL(binario);
                AguardaECFLivre(nome);
                // Read after the wait, so that the printer can answer; the text then covers
                // receipts 1 up to this number, whatever range the caller gave.
                const int ultimo = LeNumeroInteiro(ecf.NumCupom());
                Rastro("Gerando Bloco E01, E02, E14 à E21", nome);
                ecf.PafMF_MFD_Cotepe1704(1, ultimo, texto);
                RetiraEADArquivo(texto, nome);
                break;
            }
            case adTextoDatas: {
                const TDateTime inicial = LeDataDDMMAA(pInicial);
                RecusaDarumaHoje(ecf, inicial);
                ecf.ArquivoMFD_DLL(inicial, LeDataDDMMAA(pFinal), arquivo, docTodos, finalidade);
                break;
            }
            case adTextoCOO:
                ecf.ArquivoMFD_DLL(LeNumeroInteiro(pInicial), LeNumeroInteiro(pFinal), arquivo, docTodos, finalidade,
                                   tpcCOO);
                break;
            case adTextoCRZ:
                // Same call as for COO with the other counter type: 10 and 20 here mean reductions
                // 10 to 20, not receipts.
                ecf.ArquivoMFD_DLL(LeNumeroInteiro(pInicial), LeNumeroInteiro(pFinal), arquivo, docTodos, finalidade,
                                   tpcCRZ);
                break;
            case adBinarioDatas: {
                const TDateTime inicial = LeDataDDMMAA(pInicial);
                RecusaDarumaHoje(ecf, inicial);
                Rastro("Gerando Binário", nome);
                // The dates choose the overload; the COO case below passes integers to the same
                // method. The whole-memory download of the PAF case passes no range at all.
                ecf.ArquivoMFD_Binario_DLL(arquivo, inicial, LeDataDDMMAA(pFinal));
                break;
            }
            case adBinarioCOO: {
                const int inicial = LeNumeroInteiro(pInicial);
                const int final_ = LeNumeroInteiro(pFinal);
                Rastro("Gerando Binário", nome);
                ecf.ArquivoMFD_Binario_DLL(arquivo, inicial, final_);
                break;
            }
            default:
                break;
            }
        });
        return resultado;
    });
}

// Produces the mirror file at the destination path. The kind is compared as text, so "1" alone
// selects dates, while "01" or any other value is taken as a number range.
int Korvel_FI_FormatoDadosMFD(const std::string& pArquivoOrigem, const std::string& pArquivoDestino,
                              const std::string& pTipoFormato, const std::string& pTipoDownload,
                              const std::string& pInicial, const std::string& pFinal) {
    const std::string nome = "Korvel_FI_FormatoDadosMFD";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    Rastro("TipoDownload: " + pTipoDownload, nome);
    Rastro("Parametro Inicial: " + pInicial, nome);
    Rastro("Parametro Final: " + pFinal, nome);
    Rastro("ArquivoDestino: " + pArquivoDestino, nome);
    Rastro("ArquivoOrigem: " + pArquivoOrigem, nome);
    Rastro("TipoFormato: " + pTipoFormato, nome);
    return ExecutaProtegido(
        nome,
        [&] {
            int resultado = 1;
            ExecutaComandoLongo(PisoArquivo, [&] {
                auto& ecf = ComponenteECF();
                if (!ecf.TestaSeE_MFD()) {
                    resultado = -10;
                    return;
                }
                const std::string destino = Local(pArquivoDestino);
                if (pTipoDownload == "1") {
                    // Both dates are read outside the try, so an error in reading them cannot be
                    // mistaken for the printer's refusal, and the handler can still look at the
                    // start date.
                    const TDateTime inicial = LeDataDDMMAA(pInicial);
                    const TDateTime final_ = LeDataDDMMAA(pFinal);
                    try {
                        ecf.EspelhoMFD_DLL(inicial, final_, destino);
                    } catch (const std::exception&) {
                        // the Daruma refuses a mirror that starts in the future: answered apart, not recorded
                        if (ecf.GetModelo() == ecfDaruma && DateOf(inicial).Val > Date().Val) {
                            resultado = -11;
                            return;
                        }
                        throw;
                    }
                } else {
                    // Text that is not a number becomes 0 here instead of raising an error, unlike
                    // the number ranges of the other exports.
                    ecf.EspelhoMFD_DLL(StrToIntDef(pInicial, 0), StrToIntDef(pFinal, 0), destino);
                }
            });
            return resultado;
        },
        -1);
}

// Writes the register text for a date or COO range. Apart from the shared -5 and -10, it answers
// -2 when the start lies after the last reduction's movement, -3 for a COO range on an Epson, and
// 0 for a kind that is unreadable or has no action.
int Korvel_GeraRegistrosTipoE(const std::string& pTipoDownload, const std::string& pArquivoTXT,
                              const std::string& pInicial, const std::string& pFinal) {
    const std::string nome = "Korvel_GeraRegistrosTipoE";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    const auto tipo = LeTipo(nome, pTipoDownload);
    if (!tipo)
        return 0;
    return ExecutaProtegido(
        nome,
        [&] {
            // Starts at 0, not 1 as in the other exports, so success is reported just after a
            // download call has returned.
            int resultado = 0;
            ExecutaComandoLongo(PisoArquivo, [&] {
                Rastro("ArqTXT: " + pArquivoTXT, nome);
                Rastro("Inicial: " + pInicial, nome);
                Rastro("Final: " + pFinal, nome);
                Rastro("TipoDownload: " + pTipoDownload, nome);
                auto& ecf = ComponenteECF();
                if (!ecf.TestaSeE_MFD()) {
                    resultado = -10;
                    return;
                }
                const std::string arquivo = Local(pArquivoTXT);
                switch (Acao(*tipo, &TTipoDownload::GeraRegistrosTipoE)) {
                case adTextoDatas: {
                    const TDateTime inicial = LeDataDDMMAA(pInicial);
                    TDateTime final_ = LeDataDDMMAA(pFinal);
                    // these printers cannot go past the movement of their last reduction
                    if (ecf.GetModelo() == ecfDaruma || ecf.GetModelo() == ecfFiscNET) {
                        const TDateTime movimento = MovimentoUltimaReducao(ecf);
                        // With a last movement on day 10, a start on day 11 is refused with -2;
                        // days 1 to 15 are shortened to 1 to 10; days 1 to 8 stay as they are.
                        if (inicial.Val > movimento.Val)
                            resultado = -2;
                        else if (final_.Val > movimento.Val)
                            final_ = movimento;
                    }
                    // Traced before the download, so this shows 0 for a range that is accepted and
                    // -2 for one that is refused.
                    Rastro("Result: " + IntToStr(resultado), nome);
                    if (resultado == -2)
                        return;
                    ecf.ArquivoMFD_DLL(inicial, final_, arquivo, docTodos, finMFD);
                    resultado = 1;
                    break;
                }
                case adTextoCOO:
                    // Refused before the numbers are parsed, so an Epson answers -3 even when the
                    // range is unreadable.
                    if (ecf.GetModelo() == ecfEpson) {
                        resultado = -3;
                        return;
                    }
                    ecf.ArquivoMFD_DLL(LeNumeroInteiro(pInicial), LeNumeroInteiro(pFinal), arquivo, docTodos, finMFD,
                                       tpcCOO);
                    resultado = 1;
                    break;
                default:
                    resultado = 0;
                    break;
                }
            });
            return resultado;
        },
        -1);
}
