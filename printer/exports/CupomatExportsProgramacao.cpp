// Exports of the printer's programming, the drawer, cheques, authentication and messages.

#include "printer/exports/CupomatCabecalho.h"

#include "printer/CupomatProgramacao.h"
#include "printer/exports/CupomatExporta.h"

#include "platform/rtl/ExportText.h"

using CText = const char*;

// Relays the calls that program the printer and those for the drawer, cheques, authentication and
// messages. Texts are converted and integers passed as they are, all within Exporta or
// ExportaTexto, so no exception crosses into the caller. Nothing is validated at this level;
// ranges and formats are left to the routines.
int cupomat::Korvel_FI_ProgramaAliquota(CText pAliquota, int pTipo) {
    return Exporta("Korvel_FI_ProgramaAliquota", 0,
                   [&] { return ::Korvel_FI_ProgramaAliquota(ExportArg(pAliquota), pTipo); });
}

int cupomat::Korvel_FI_ProgramaFormaPagamentoMFD(CText pDescricao, CText pVinculado) {
    return Exporta("Korvel_FI_ProgramaFormaPagamentoMFD", 0,
                   [&] { return ::Korvel_FI_ProgramaFormaPagamentoMFD(ExportArg(pDescricao), ExportArg(pVinculado)); });
}

int cupomat::Korvel_FI_ProgramaArredondamento() {
    return Exporta("Korvel_FI_ProgramaArredondamento", 0, [] { return ::Korvel_FI_ProgramaArredondamento(); });
}

int cupomat::Korvel_FI_ProgramaHorarioVerao() {
    return Exporta("Korvel_FI_ProgramaHorarioVerao:", 0, [] { return ::Korvel_FI_ProgramaHorarioVerao(); });
}

int cupomat::Korvel_FI_AcionaGaveta() {
    return Exporta("Korvel_FI_AcionaGaveta", 0, [] { return ::Korvel_FI_AcionaGaveta(); });
}

int cupomat::Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms(int pIndice, CText pNome) {
    // The index is an integer here, while Korvel_FI_NomeiaRelatorioGerencialMFD takes its index as
    // text and so has to convert it.
    return Exporta("Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms", 0,
                   [&] { return ::Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms(pIndice, ExportArg(pNome)); });
}

int cupomat::Korvel_FI_NomeiaRelatorioGerencialMFD(CText pIndice, CText pNome) {
    return Exporta("Korvel_FI_NomeiaRelatorioGerencialMFD", 0,
                   [&] { return ::Korvel_FI_NomeiaRelatorioGerencialMFD(ExportArg(pIndice), ExportArg(pNome)); });
}

int cupomat::Korvel_FI_ProgramaIdAplicativoMFD(CText pNome) {
    return Exporta("Korvel_FI_ProgramaIdAplicativoMFD", 0,
                   [&] { return ::Korvel_FI_ProgramaIdAplicativoMFD(ExportArg(pNome)); });
}

int cupomat::Korvel_ExibeMensagem(CText pFlag) {
    return Exporta("Korvel_ExibeMensagem", 0, [&] { return ::Korvel_ExibeMensagem(ExportArg(pFlag)); });
}

const char* cupomat::Korvel_FI_MensagemPoucoPapel(CText pFlag) {
    // This export answers a text, so the fallback is the text "0" and not a number. It is a string
    // literal, so the pointer stays valid after the return and must not be freed by the caller.
    return ExportaTexto("Korvel_FI_MensagemPoucoPapel", "0",
                        [&] { return ::Korvel_FI_MensagemPoucoPapel(ExportArg(pFlag)); });
}

int cupomat::Korvel_FI_LeituraChequeMFD(char* pCMC7) {
    // Answers -1 after an escaped exception, where the other integer exports here answer 0, and
    // records it under a name without the FI part.
    return Exporta("Korvel_LeituraChequeMFD", -1, [&] { return ::Korvel_FI_LeituraChequeMFD(pCMC7); });
}

// The last two texts are accepted but unused; five texts reach the routine, ending with pData.
int cupomat::Korvel_FI_ImprimeChequeMFDEx(CText pBanco, CText pValor, CText pFavorecido, CText pCidade, CText pData,
                                          CText, CText) {
    return Exporta("Korvel_FI_ImprimeChequeMFDEx", 0, [&] {
        return ::Korvel_FI_ImprimeChequeMFDEx(ExportArg(pBanco), ExportArg(pValor), ExportArg(pFavorecido),
                                              ExportArg(pCidade), ExportArg(pData));
    });
}

int cupomat::Korvel_FI_AutenticacaoMFD(CText pLinhas, CText pTexto) {
    return Exporta("Korvel_FI_AutenticacaoMFD", 0,
                   [&] { return ::Korvel_FI_AutenticacaoMFD(ExportArg(pLinhas), ExportArg(pTexto)); });
}
