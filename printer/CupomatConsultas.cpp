/*
 * Answers questions about the printer by asking the component and copying the reply into the
 * caller's buffers, or by adding flag values into the caller's integer. Texts that need no
 * reshaping share one path, ComoLida, which finds the export's row in a table; the others build
 * their text in a lambda handed to ExecutaPadrao. The two integer exports record the call and test
 * the port themselves, so that the caller's integer is touched only once the port is known to be
 * open. A completed body answers 1 and a closed port -5 there. The last two functions skip this
 * frame and look straight at the shared state.
 */
#include "printer/CupomatConsultas.h"

#include "printer/CupomatFormatos.h"
#include "printer/CupomatLarguras.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatPassos.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <string_view>

namespace {

// The exports that copy one text of the component as it was read.
struct TLeituraComoLida {
    std::string_view Export;
    std::string_view Argumento;
    // Kept as a member pointer so that the component is fetched and asked only when the export
    // runs, inside the guarded body.
    std::string (TFiscalPrinter::*Leitura)();
    std::string_view Rastro; // empty: no trace
    // Read only when Rastro is not empty; in the rows without a trace its value has no effect.
    const char* Tipo;
};

// Rows are found by name, so their order is free, but Export must match letter for letter the name
// the export passes to ComoLida. A mismatch shows only at run time, as an exception.
constexpr TLeituraComoLida ComoLidas[] = {
    {"Korvel_FI_NumeroSerie", "numero", &TFiscalPrinter::NumSerie, "", KindDebug},
    {"Korvel_FI_CNPJMFD", "cnpj", &TFiscalPrinter::CNPJ, "sCNPJ: ", KindDebugJunto},
    {"Korvel_FI_ContadorCupomFiscalMFD", "contador", &TFiscalPrinter::NumCCF, "", KindDebug},
    {"Korvel_FI_NumeroCaixa", "numero", &TFiscalPrinter::NumECF, "sNumeroCaixa : ", KindDebugJunto},
    {"Korvel_FI_NumeroReducoes", "numero", &TFiscalPrinter::NumCRZ, "sNumeroReducoes = ", KindDebug},
    {"Korvel_FI_ContadorRelatoriosGerenciaisMFD", "contador", &TFiscalPrinter::NumGRG, "", KindDebug},
    {"Korvel_FI_NumeroOperacoesNaoFiscais", "numero", &TFiscalPrinter::NumGNF, "", KindDebug},
    {"Korvel_FI_ContadorComprovantesCreditoMFD", "contador", &TFiscalPrinter::NumCDC, "", KindDebug},
    {"Korvel_FI_ModeloImpressora", "modelo", &TFiscalPrinter::SubModeloECF, "", KindDebug},
};

// Walks the table to the row of pExport, then reads, traces and copies inside ExecutaPadrao. The
// trace is written before the copy, so the log has the text even if copying fails.
int ComoLida(std::string_view pExport, char* pBuffer) {
    for (const auto& l : ComoLidas) {
        if (l.Export != pExport)
            continue;
        const std::string nome(l.Export);
        return ExecutaPadrao(nome, [&] {
            // The parentheses are needed: a call binds tighter than .*, so without them this would
            // not compile.
            const std::string texto = (ComponenteECF().*l.Leitura)();
            if (!l.Rastro.empty())
                GravaLogDebug(std::string(l.Rastro) + texto, l.Tipo, nome);
            CopiaResposta(pBuffer, texto, l.Export, l.Argumento);
            return 1;
        });
    }
    // Reached only when an export passes a name that has no row. It is raised outside
    // ExecutaPadrao, so it goes on to the export's caller.
    throw Exception("Leitura não tabelada: " + std::string(pExport));
}

// Today on the computer's clock; the fixed clock of the settings when there is one.
TDateTime Hoje() {
    const auto& relogio = ConfiguracaoAtual().Drivers.FixedClock;
    // DateOf drops the time of day from either clock: a fixed clock set to 14:30 still gives
    // midnight of its day.
    return DateOf(relogio ? *relogio : Now());
}

// "01.00.01" becomes "010001".
std::string SemPontos(const std::string& pVersao) {
    return StringReplace(pVersao, ".", "", rfReplaceAll);
}

// Adds a flag's value into the caller's integer as soon as it is known.
class TSomaFlags {
public:
    // A null destination is replaced by local_, so the sums need no null test. The destination is
    // zeroed at once, so the caller reads 0, not an old value, if the reading fails later. Do not
    // copy an object built on null: the copy would still point at the first one's local_.
    explicit TSomaFlags(int* pDestino) : destino_(pDestino ? pDestino : &local_) { *destino_ = 0; }
    // Adds rather than sets a bit, so each value may be passed only once per answer; passing 4
    // twice would give 8.
    void Soma(bool pCondicao, int pValor) {
        if (pCondicao)
            *destino_ += pValor;
    }
    int Valor() const { return *destino_; }

private:
    int local_ = 0;
    int* destino_;
};

} // namespace

int Korvel_FI_NumeroCupom(char* pNumero) {
    return ExecutaPadrao("Korvel_FI_NumeroCupom", [&] {
        // The coupon number goes through CompletaEsquerda with a width of 6, so it has no row in
        // the table of texts copied as read.
        CopiaResposta(pNumero, CompletaEsquerda(ComponenteECF().NumCupom(), 6), "Korvel_FI_NumeroCupom", "numero");
        return 1;
    });
}

int Korvel_FI_NumeroSerie(char* pNumero) {
    return ComoLida("Korvel_FI_NumeroSerie", pNumero);
}

// Delegates whole, so the call runs and is recorded under Korvel_FI_NumeroSerie, not under its own
// name.
int Korvel_FI_NumeroSerieMFD(char* pNumero) {
    return Korvel_FI_NumeroSerie(pNumero);
}

int Korvel_FI_CNPJMFD(char* pCNPJ) {
    return ComoLida("Korvel_FI_CNPJMFD", pCNPJ);
}

int Korvel_FI_CGC_IE(char* pCNPJ, char* pIE) {
    return ExecutaPadrao("Korvel_FI_CGC_IE", [&] {
        auto& ecf = ComponenteECF();
        // Both texts are read before either is copied, so a failure reading the second leaves
        // neither buffer half of a new answer.
        const std::string cnpj = ecf.CNPJ();
        const std::string ie = ecf.IE();
        CopiaResposta(pCNPJ, cnpj, "Korvel_FI_CGC_IE", "cnpj");
        CopiaResposta(pIE, ie, "Korvel_FI_CGC_IE", "ie");
        return 1;
    });
}

int Korvel_FI_NumeroIntervencoes(char* pNumero) {
    return ExecutaPadrao("Korvel_FI_NumeroIntervencoes", [&] {
        // Going through an integer drops leading zeros before the width is applied: "0012" becomes
        // 12, then "12".
        const std::string numero = IntToStr(LeNumeroInteiro(ComponenteECF().NumCRO()));
        // The answer has a fixed width of six. Copy counts from 1 and keeps the leading digits, so
        // "1234567" gives "123456".
        const std::string texto = Length(numero) > 6 ? Copy(numero, 1, 6) : CompletaEsquerda(numero, 6);
        CopiaResposta(pNumero, texto, "Korvel_FI_NumeroIntervencoes", "numero");
        return 1;
    });
}

int Korvel_FI_ContadorCupomFiscalMFD(char* pContador) {
    return ComoLida("Korvel_FI_ContadorCupomFiscalMFD", pContador);
}

int Korvel_FI_NumeroCaixa(char* pNumero) {
    return ComoLida("Korvel_FI_NumeroCaixa", pNumero);
}

int Korvel_FI_DataHoraImpressora(char* pData, char* pHora) {
    const std::string nome = "Korvel_FI_DataHoraImpressora";
    return ExecutaPadrao(nome, [&] {
        auto& ecf = ComponenteECF();
        // In these masks "mm" is the month and "nn" the minutes: 5 March 2024, 14:07:09 gives
        // "050324" and "140709".
        const std::string data = FormatDateTime("ddmmyy", ecf.DataHora());
        const std::string hora = FormatDateTime("hhnnss", ecf.DataHora());
        GravaLogDebug("Data: " + data, KindDebug, nome);
        GravaLogDebug("Hora: " + hora, KindDebug, nome);
        CopiaResposta(pData, data, nome, "data");
        CopiaResposta(pHora, hora, nome, "hora");
        return 1;
    });
}

int Korvel_FI_DataHoraImpressoraSimp(char* pDataHora) {
    const std::string nome = "Korvel_FI_DataHoraImpressoraSimp";
    return ExecutaPadrao(nome, [&] {
        auto& ecf = ComponenteECF();
        const std::string data = FormatDateTime("ddmmyy", ecf.DataHora());
        // Date and time are joined without a separator, twelve characters in one buffer, as in
        // "050324140709".
        const std::string texto = data + FormatDateTime("hhnnss", ecf.DataHora());
        GravaLogDebug("Data Hora: " + texto, KindDebug, nome);
        CopiaResposta(pDataHora, texto, nome, "datahora");
        return 1;
    });
}

// Outside the estRequerZ state the answer comes from Hoje, hence from the computer's clock or the
// fixed one, and not from the printer.
int Korvel_FI_DataMovimento(char* pData) {
    const std::string nome = "Korvel_FI_DataMovimento";
    return ExecutaPadrao(nome, [&] {
        auto& ecf = ComponenteECF();
        // the printer's own date only while a reduction Z of a past day is pending
        const TDateTime data = ecf.Estado() == estRequerZ ? ecf.DataMovimento() : Hoje();
        const std::string texto = FormatDateTime("ddmmyy", data);
        GravaLogDebug("DataMovimento: " + texto, KindDegug, nome);
        CopiaResposta(pData, texto, nome, "data");
        return 1;
    });
}

int Korvel_FI_NumeroReducoes(char* pNumero) {
    return ComoLida("Korvel_FI_NumeroReducoes", pNumero);
}

int Korvel_FI_ContadorRelatoriosGerenciaisMFD(char* pContador) {
    return ComoLida("Korvel_FI_ContadorRelatoriosGerenciaisMFD", pContador);
}

int Korvel_FI_NumeroOperacoesNaoFiscais(char* pNumero) {
    return ComoLida("Korvel_FI_NumeroOperacoesNaoFiscais", pNumero);
}

int Korvel_FI_ContadorComprovantesCreditoMFD(char* pContador) {
    return ComoLida("Korvel_FI_ContadorComprovantesCreditoMFD", pContador);
}

int Korvel_FI_VerificaTruncamento(char* pFlag) {
    return ExecutaPadrao("Korvel_FI_VerificaTruncamento", [&] {
        // The flag is the reverse of the component's answer: "0" when it rounds, "1" when it
        // truncates.
        CopiaResposta(pFlag, ComponenteECF().Arredonda() ? "0" : "1", "Korvel_FI_VerificaTruncamento", "flag");
        return 1;
    });
}

// The port is tested before TSomaFlags exists, so a -5 leaves the caller's integer as it was; past
// that point it is zeroed and filled flag by flag. If a later reading fails, the flags already
// added stay in it.
int Korvel_FI_FlagsFiscais(int* pFlags) {
    const std::string nome = "Korvel_FI_FlagsFiscais";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    TSomaFlags flags(pFlags);
    return ExecutaProtegido(nome, [&] {
        auto& ecf = ComponenteECF();
        flags.Soma(ecf.Estado() == estVenda, 1);
        flags.Soma(ecf.Estado() == estPagamento, 2);
        // Independent of the state, so it can join one of the others: payment during daylight
        // saving time gives 2 + 4 = 6.
        flags.Soma(ecf.HorarioVerao(), 4);
        flags.Soma(ecf.Estado() == estBloqueada, 8);
        GravaLogDebug("Flag: " + IntToStr(flags.Valor()), KindDebug, nome);
        return 1;
    });
}

// Two sources feed the same integer: a Bematech with MFD answers with a status byte of its own,
// and for other printers the value is built from the component's state. As in
// Korvel_FI_FlagsFiscais, -5 leaves the integer untouched.
int Korvel_FI_StatusEstendidoMFD(int* pStatus) {
    const std::string nome = "Korvel_FI_StatusEstendidoMFD";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    TSomaFlags status(pStatus);
    return ExecutaProtegido(nome, [&] {
        auto& ecf = ComponenteECF();
        if (ecf.GetModelo() == ecfBematech && ecf.MFD()) {
            const std::string info = ecf.RetornaInfoECF("65");
            // An empty reply counts as no flags. The cast to unsigned char keeps a byte above 127
            // from turning negative where char is signed.
            const unsigned byte = info.empty() ? 0u : static_cast<unsigned char>(info[0]);
            // Bits 4 and 7 are left out, the others keep their weight: a byte of 255 gives 1 + 2 +
            // 4 + 8 + 32 + 64 = 111.
            for (const int bit : {0, 1, 2, 3, 5, 6})
                status.Soma((byte >> bit) & 1u, 1 << bit);
        } else {
            status.Soma(ecf.Estado() == estNaoFiscal, 1);
            // a report state also adds 4, as the library always answered
            const bool relatorio = ecf.Estado() == estRelatorio;
            // Together with the next line, a report answers 2 + 4 = 6.
            status.Soma(relatorio, 2);
            status.Soma(relatorio, 4);
            status.Soma(ecf.Estado() == estPagamento, 8);
        }
        return 1;
    });
}

int Korvel_FI_VersaoFirmware(char* pVersao) {
    const std::string nome = "Korvel_FI_VersaoFirmware";
    return ExecutaPadrao(nome, [&] {
        // Only the first four characters without the dots are answered: "01.00.01" gives "0100".
        const std::string texto = Copy(SemPontos(ComponenteECF().NumVersao()), 1, 4);
        GravaLogDebug("sVersaoFirmware = " + texto, KindDebug, nome);
        CopiaResposta(pVersao, texto, nome, "versao");
        return 1;
    });
}

// Answers the whole version without dots, not cut to four characters as Korvel_FI_VersaoFirmware
// does: "01.00.01" gives "010001".
int Korvel_FI_VersaoFirmwareMFD(char* pVersao) {
    const std::string nome = "Korvel_FI_VersaoFirmwareMFD";
    return ExecutaPadrao(nome, [&] {
        auto& ecf = ComponenteECF();
        std::string texto = SemPontos(ecf.NumVersao());
        // Spaces are taken out for this model only; for the others they stay in the answer.
        if (ecf.GetModelo() == ecfSweda)
            texto = StringReplace(texto, " ", "", rfReplaceAll);
        GravaLogDebug("sVersaoFirmware = " + texto, KindDebug, nome);
        CopiaResposta(pVersao, texto, nome, "versao");
        return 1;
    });
}

int Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional(char* pDataHora) {
    const std::string nome = "Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional";
    return ExecutaPadrao(nome, [&] {
        // A four-digit year and separators here, unlike the bare "ddmmyy" and "hhnnss" of the
        // other date answers.
        const std::string texto = FormatDateTime("dd/mm/yyyy hh:nn:ss", ComponenteECF().DataHoraSB());
        GravaLogDebug("sDataSoftwareBasico = " + texto, KindDebug, nome);
        CopiaResposta(pDataHora, texto, nome, "datahora");
        return 1;
    });
}

int Korvel_FI_ModeloImpressora(char* pModelo) {
    return ComoLida("Korvel_FI_ModeloImpressora", pModelo);
}

int Korvel_FI_MarcaModeloTipoImpressoraMFD(char* pMarca, char* pModelo, const std::string& pTipo) {
    const std::string nome = "Korvel_FI_MarcaModeloTipoImpressoraMFD";
    return ExecutaPadrao(nome, [&] {
        auto& ecf = ComponenteECF();
        const auto modelo = ecf.GetModelo();
        // Both stay empty for the models excluded below: their traces then show no value, the
        // buffers are not written, and the answer is still 1.
        std::string marca, submodelo;
        // these printers answer neither make nor model in this form
        if (modelo != ecfFiscNET && modelo != ecfDaruma && modelo != ecfSweda) {
            marca = ecf.ModeloStr();
            submodelo = ecf.SubModeloECF();
            CopiaResposta(pMarca, marca, nome, "marca");
            CopiaResposta(pModelo, submodelo, nome, "modelo");
        }
        GravaLogDebug("sMarca: " + marca, KindDebug, nome);
        GravaLogDebug("sModelo: " + submodelo, KindDebug, nome);
        // pTipo is input only: it is traced, with "ECF-IF" in place of a blank, and nothing is
        // handed back through it.
        GravaLogDebug("sTipo: " + (Trim(pTipo).empty() ? std::string("ECF-IF") : pTipo), KindDebug, nome);
        return 1;
    });
}

// Works on the state directly, without the guard and without recording the call. 0 covers both a
// missing component and a printer that is not in line; -5 is kept for the closed port.
int Korvel_FI_VerificaImpressoraLigada() {
    auto& estado = EstadoCupomat();
    if (!estado.PortaAberta)
        return -5;
    return estado.ECF && estado.ECF->EmLinha(1) ? 1 : 0;
}

// The port is not tested: an existing component is asked even while the port is closed. Callers
// must expect 0, the answer when there is no component.
int Korvel_FI_Colunas() {
    auto& estado = EstadoCupomat();
    return estado.ECF ? estado.ECF->Colunas() : 0;
}
