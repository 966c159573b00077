/*
 * Opens and closes the fiscal day and takes the readings that go with it: reading X, reduction Z
 * and the fiscal memory, printed or written to a file. Commands pass through ExecutaComandoLongo,
 * inside ExecutaProtegido, with a floor chosen by kind of reading. The eight memory readings share
 * LeituraConforme and differ only by their row in a table. Opening and closing the day reuse the
 * exports for reading X and reduction Z, which record themselves under their own names.
 */
#include "printer/CupomatDia.h"

#include "printer/CupomatFormatos.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatPassos.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <string_view>

namespace {

// Floor for reading X, reduction Z and the memory readings that go to paper.
constexpr int PisoLeitura = 180;
// Larger floor for the memory readings that go to the file.
constexpr int PisoArquivo = 480;
// The fixed file of the readings to file.
constexpr const char* ArquivoRetorno = "C:\\RETORNO.TXT";

// The eight fiscal-memory readings.
struct TLeituraMemoria {
    std::string_view Export;
    // True: the range is a pair of reduction numbers; false: a pair of dates.
    bool PorReducao;
    bool ParaArquivo;
    // Besides allowing the simplified reading, it moves the parsing of the dates inside the guard.
    bool ComFlag;
    int Piso;
    // If true, a call that finds the port closed leaves no argument traces.
    bool RastrosAposTesteDePorta;
};

// The exports refer to these rows by index, 0 to 7, so a row must not be moved or inserted before
// another.
constexpr TLeituraMemoria Leituras[] = {
    {"Korvel_FI_LeituraMemoriaFiscalData", false, false, false, PisoLeitura, false},
    {"Korvel_FI_LeituraMemoriaFiscalDataMFD", false, false, true, PisoLeitura, false},
    {"Korvel_FI_LeituraMemoriaFiscalReducao", true, false, false, PisoLeitura, false},
    {"Korvel_FI_LeituraMemoriaFiscalReducaoMFD", true, false, true, PisoLeitura, false},
    {"Korvel_FI_LeituraMemoriaFiscalSerialData", false, true, false, PisoArquivo, false},
    {"Korvel_FI_LeituraMemoriaFiscalSerialDataMFD", false, true, true, PisoArquivo, false},
    {"Korvel_FI_LeituraMemoriaFiscalSerialReducao", true, true, false, PisoArquivo, true},
    {"Korvel_FI_LeituraMemoriaFiscalSerialReducaoMFD", true, true, true, PisoArquivo, true},
};

// Runs one reading as its row says: traces and port test in the row's order, then the range, then
// one of four component calls. The answer is 1 when done, -5 for a closed port, and 0 for a bad
// date in the forms without a flag.
int LeituraConforme(const TLeituraMemoria& pLeitura, const std::string& pInicial, const std::string& pFinal,
                    const std::string& pFlag) {
    const std::string nome(pLeitura.Export);
    RegistraExecucao(nome);
    auto rastros = [&] {
        GravaLogDebug((pLeitura.PorReducao ? "ReducaoInicial: " : "DataInicial: ") + pInicial, KindDebug, nome);
        GravaLogDebug((pLeitura.PorReducao ? "ReducaoFinal: " : "DataFinal: ") + pFinal, KindDebug, nome);
        if (pLeitura.ComFlag)
            GravaLogDebug("FlagLeitura: " + pFlag, KindDebug, nome);
    };
    if (!pLeitura.RastrosAposTesteDePorta)
        rastros();
    if (!PortaAberta())
        return -5;
    if (pLeitura.RastrosAposTesteDePorta)
        rastros();

    // Filled only in the date forms; the reduction forms never read them.
    TDateTime dataInicial, dataFinal;
    auto leDatas = [&] {
        dataInicial = LeDataDDMMAA(pInicial);
        dataFinal = LeDataDDMMAA(pFinal);
    };
    // the forms without a flag read their dates before the guard
    if (!pLeitura.PorReducao && !pLeitura.ComFlag) {
        try {
            leDatas();
        } catch (const std::exception& e) {
            // Outside the guard, so the failure is recorded by hand; no command has been sent yet.
            RegistraFalha(nome, e.what());
            return 0;
        }
    }
    return ExecutaProtegido(nome, [&] {
        // In the forms with a flag, a date that cannot be read is left to ExecutaProtegido.
        if (!pLeitura.PorReducao && pLeitura.ComFlag)
            leDatas();
        // Case and outer spaces do not matter, so " s " counts; anything else asks for the full
        // reading. Without a flag argument the reading is never simplified.
        const bool simplificada = pLeitura.ComFlag && UpperCase(Trim(pFlag)) == "S";
        // Text that is no number counts as 0 and does not raise. This also runs on the dates of
        // the date forms, where the result is not used.
        const int reducaoInicial = StrToIntDef(pInicial, 0);
        const int reducaoFinal = StrToIntDef(pFinal, 0);
        const std::string arquivo = CaminhoLocal(ConfiguracaoAtual(), ArquivoRetorno);
        ExecutaComandoLongo(pLeitura.Piso, [&] {
            auto& ecf = ComponenteECF();
            // Reductions and dates share the method names, and the argument types pick the
            // overload: integers for reductions, TDateTime for dates.
            if (pLeitura.ParaArquivo && pLeitura.PorReducao)
                ecf.LeituraMemoriaFiscalSerial(reducaoInicial, reducaoFinal, arquivo, simplificada);
            else if (pLeitura.ParaArquivo)
                ecf.LeituraMemoriaFiscalSerial(dataInicial, dataFinal, arquivo, simplificada);
            else if (pLeitura.PorReducao)
                ecf.LeituraMemoriaFiscal(reducaoInicial, reducaoFinal, simplificada);
            else
                ecf.LeituraMemoriaFiscal(dataInicial, dataFinal, simplificada);
        });
        return 1;
    });
}

// Date and time of a reduction: "/" and ":" with dd/mm/yyyy and hh:nn:ss.
TFormatSettings FormatoReducao() {
    // A copy, so the changes below do not reach the settings shared by the rest of the program.
    TFormatSettings fs = FormatSettings;
    fs.DateSeparator = '/';
    fs.TimeSeparator = ':';
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.ShortTimeFormat = "hh:nn:ss";
    return fs;
}

} // namespace

int Korvel_FI_LeituraX() {
    const std::string nome = "Korvel_FI_LeituraX";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(nome, [&] {
        ExecutaComandoLongo(PisoLeitura, [] { ComponenteECF().LeituraX(); });
        return 1;
    });
}

// Without a date, pHora is ignored and momento goes to the printer with its initial value. With
// one, both texts must form a valid moment, such as "05/03/2024" and "18:30:00", or the call
// answers 0 before any command is sent.
int Korvel_FI_ReducaoZ(const std::string& pData, const std::string& pHora) {
    const std::string nome = "Korvel_FI_ReducaoZ";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    TDateTime momento;
    if (!pData.empty()) {
        const std::string texto = pData + " " + pHora;
        // The result is tested instead of caught, as this runs before the guard; the fixed format
        // keeps the system's regional settings out of it.
        if (!TryStrToDateTime(texto, momento, FormatoReducao())) {
            RegistraFalha(nome, Format("'%s' não é uma data e hora válida", texto));
            return 0;
        }
    }
    return ExecutaProtegido(nome, [&] {
        ExecutaComandoLongo(PisoLeitura, [&] { ComponenteECF().ReducaoZ(momento); });
        return 1;
    });
}

// Runs and is recorded as Korvel_FI_ReducaoZ.
int Korvel_FI_ReducaoZImpAntiga(const std::string& pData, const std::string& pHora) {
    return Korvel_FI_ReducaoZ(pData, pHora);
}

int Korvel_FI_AberturaDoDia(const std::string& pValor, const std::string& pFormaPagamento) {
    const std::string nome = "Korvel_FI_AberturaDoDia";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(nome, [&] {
        // A zero amount skips the supply and leaves only the reading X. If the supply fails, the
        // exception leaves the body and the reading is not taken.
        const Currency valor = LeValorDecimal(pValor);
        if (valor != Currency())
            ComponenteECF().Suprimento(valor, "", "SUPRIMENTO",
                                       Trim(pFormaPagamento).empty() ? std::string("DINHEIRO") : pFormaPagamento);
        // the reading reports its own failure; the day is open once the supply went through
        Korvel_FI_LeituraX();
        return 1;
    });
}

int Korvel_FI_FechamentoDoDia() {
    const std::string nome = "Korvel_FI_FechamentoDoDia";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    // Unlike the reading in the opening, the result is passed on, so a failed reduction is this
    // export's answer too. The empty texts mean no date is given.
    return ExecutaProtegido(nome, [] { return Korvel_FI_ReducaoZ("", ""); });
}

int Korvel_FI_LeituraMemoriaFiscalData(const std::string& pInicial, const std::string& pFinal) {
    // The empty flag is only a filler: this row has ComFlag false, so it is neither traced nor
    // examined.
    return LeituraConforme(Leituras[0], pInicial, pFinal, "");
}
int Korvel_FI_LeituraMemoriaFiscalDataMFD(const std::string& pInicial, const std::string& pFinal,
                                          const std::string& pFlag) {
    return LeituraConforme(Leituras[1], pInicial, pFinal, pFlag);
}
int Korvel_FI_LeituraMemoriaFiscalReducao(const std::string& pInicial, const std::string& pFinal) {
    return LeituraConforme(Leituras[2], pInicial, pFinal, "");
}
int Korvel_FI_LeituraMemoriaFiscalReducaoMFD(const std::string& pInicial, const std::string& pFinal,
                                             const std::string& pFlag) {
    return LeituraConforme(Leituras[3], pInicial, pFinal, pFlag);
}
int Korvel_FI_LeituraMemoriaFiscalSerialData(const std::string& pInicial, const std::string& pFinal) {
    // Rows 4 to 7 write to the fixed return file and use the larger floor.
    return LeituraConforme(Leituras[4], pInicial, pFinal, "");
}
int Korvel_FI_LeituraMemoriaFiscalSerialDataMFD(const std::string& pInicial, const std::string& pFinal,
                                                const std::string& pFlag) {
    return LeituraConforme(Leituras[5], pInicial, pFinal, pFlag);
}
int Korvel_FI_LeituraMemoriaFiscalSerialReducao(const std::string& pInicial, const std::string& pFinal) {
    return LeituraConforme(Leituras[6], pInicial, pFinal, "");
}
int Korvel_FI_LeituraMemoriaFiscalSerialReducaoMFD(const std::string& pInicial, const std::string& pFinal,
                                                   const std::string& pFlag) {
    // Like row 6, this traces its arguments only once the port is known to be open.
    return LeituraConforme(Leituras[7], pInicial, pFinal, pFlag);
}
