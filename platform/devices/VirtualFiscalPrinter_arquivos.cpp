// The virtual printer's file downloads from its fiscal memory and its MFD.

#include "platform/devices/VirtualFiscalPrinter.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <fstream>
#include <limits>

namespace {

std::string Six(int number) {
    return PadLeft(IntToStr(number), 6, U'0');
}

// Keeps the first ten characters, the dd/mm/yyyy part of a moment, and drops the time. Text that
// is not a date gives a default TDateTime instead of an exception.
TDateTime DayOf(const std::string& moment) {
    TDateTime date;
    return TryStrToDate(moment.substr(0, 10), date) ? date : TDateTime();
}

// Both ends are included, so a range from 5 to 5 accepts counter 5 alone. The caller chooses the
// counter to pass, COO for MFD lines and CRZ for reductions, and it is ignored for a date range.
// Days come from DayOf without their time, so a document printed late on the last day is still
// inside.
bool Within(const TFiscalPrinterRange& r, TDateTime day, int counter) {
    if (r.Tipo == rgDatas)
        return day.Val >= r.DataInicial.Val && day.Val <= r.DataFinal.Val;
    return counter >= r.Inicial && counter <= r.Final;
}

// Gives the two bounds joined by a bar, such as 1|250 for counters, as the last two fields of the
// E01 line.
std::string RangeText(const TFiscalPrinterRange& r) {
    if (r.Tipo == rgDatas)
        return DateToStr(r.DataInicial) + "|" + DateToStr(r.DataFinal);
    return IntToStr(r.Inicial) + "|" + IntToStr(r.Final);
}

const char* FinalityName(TFiscalPrinterFinality f) {
    switch (f) {
    case finMF:
        return "MF";
    case finMFD:
        return "MFD";
    case finTDM:
        return "TDM";
    case finRZ:
        return "RZ";
    case finRFD:
        return "RFD";
    }
    return "";
}

const char* FileKindName(TFiscalPrinterFileKind k) {
    switch (k) {
    case arqMFDBinario:
        return "MFDBINARIO";
    case arqMFBinario:
        return "MFBINARIO";
    case arqMFDTexto:
        return "MFDTEXTO";
    case arqEspelhoMFD:
        return "ESPELHOMFD";
    case arqCotepeMF:
        return "COTEPEMF";
    case arqCotepeMFD:
        return "COTEPEMFD";
    }
    return "";
}

// The signature line a maker's library closes its E-register files with: "EAD" and 256 hex digits.
std::string EadLine(const std::string& text) {
    // The text is first folded into one 32-bit number, which then seeds the digits, so the same
    // text gives the same line. The unsigned arithmetic wraps on overflow by definition, and the
    // result relies on that.
    std::string digits;
    uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    // Each pass adds 16 bits as four padded hex digits, so 64 passes fill the 256. Without the
    // padding to four, small values would change the number of passes.
    while (digits.size() < 256) {
        h = h * 1103515245u + 12345u;
        digits += IntToHex((h >> 8) & 0xFFFF, 4);
    }
    return "EAD" + digits.substr(0, 256);
}

// Binary mode keeps the \r\n endings and the zero byte of the binary kinds exactly as built. An
// existing file is replaced.
void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw EInOutError("Não foi possível gravar " + path);
}

} // namespace

// The result is set inside the command because Run may only then load state_. A refusal raises, so
// the initial false is not returned in its place.
bool TVirtualFiscalPrinter::TestaSeE_MFD() {
    bool mfd = false;
    Run("TestaSeE_MFD", {}, [&] { mfd = state_.MFD; });
    return mfd;
}

std::string TVirtualFiscalPrinter::NumCRZ() {
    std::string crz;
    // CRZ 12 is answered as 0012.
    Run("NumCRZ", {}, [&] { crz = PadLeft(IntToStr(state_.CRZ), 4, U'0'); });
    return crz;
}

// Returns the same reduction twice over: as INI-style text in Texto and as parsed values in Dados.
// Both are filled from one record of the fiscal memory, so they agree as long as a new field is
// added to both.
TFiscalPrinterReductionZ TVirtualFiscalPrinter::DadosUltimaReducaoZ() {
    TFiscalPrinterReductionZ z;
    Run("DadosUltimaReducaoZ", {}, [&] {
        const auto memory = ReadVirtualRecords(File(VirtualFiscalMemoryFile));
        if (memory.empty())
            throw Exception("Nenhuma redução Z na memória fiscal");
        // The last record is taken as the latest reduction, which relies on the file being in the
        // order the reductions were made.
        const auto& r = memory.back();
        // Left is the key written to Texto, right the field of the fiscal memory record it is read
        // from.
        const std::pair<const char*, const char*> names[] = {
            {"NumCRZ", "CRZ"},
            {"NumCOO", "COO"},
            {"NumCRO", "CRO"},
            {"DataMovimento", "DATAMOVIMENTO"},
            {"DataHoraEmissao", "HORA"},
            {"ValorGrandeTotal", "GRANDETOTAL"},
            {"ValorVendaBruta", "VENDABRUTA"},
            {"ValorVendaLiquida", "VENDALIQUIDA"},
            {"CancelamentoICMS", "TOTALCANCELAMENTOS"},
            {"DescontoICMS", "TOTALDESCONTOS"},
            {"AcrescimoICMS", "TOTALACRESCIMOS"},
            {"CancelamentoISSQN", "TOTALCANCELAMENTOSISSQN"},
            {"DescontoISSQN", "TOTALDESCONTOSISSQN"},
            {"AcrescimoISSQN", "TOTALACRESCIMOSISSQN"},
        };
        // The section header comes first, then one line per pair, such as NumCRZ = 12, with the
        // value copied as stored.
        z.Texto = "[ECF]\r\n";
        for (const auto& [name, field] : names)
            z.Texto += std::string(name) + " = " + VirtualField(r, field) + "\r\n";

        // An amount that does not parse counts as zero, so one bad field does not make the whole
        // command fail. Texto still shows the stored text.
        auto amount = [&](const char* field) {
            Currency value;
            return TryStrToCurr(VirtualField(r, field), value) ? value : Currency();
        };
        auto& d = z.Dados;
        d.CRZ = StrToIntDef(VirtualField(r, "CRZ"), 0);
        d.COO = StrToIntDef(VirtualField(r, "COO"), 0);
        d.CRO = StrToIntDef(VirtualField(r, "CRO"), 0);
        d.DataDoMovimento = DayOf(VirtualField(r, "DATAMOVIMENTO"));
        if (!TryStrToDateTime(VirtualField(r, "HORA"), d.DataHoraEmissao))
            d.DataHoraEmissao = TDateTime();
        d.ValorGrandeTotal = amount("GRANDETOTAL");
        d.ValorVendaBruta = amount("VENDABRUTA");
        d.ValorVendaLiquida = amount("VENDALIQUIDA");
        d.CancelamentoICMS = amount("TOTALCANCELAMENTOS");
        d.DescontoICMS = amount("TOTALDESCONTOS");
        d.AcrescimoICMS = amount("TOTALACRESCIMOS");
        d.CancelamentoISSQN = amount("TOTALCANCELAMENTOSISSQN");
        d.DescontoISSQN = amount("TOTALDESCONTOSISSQN");
        d.AcrescimoISSQN = amount("TOTALACRESCIMOSISSQN");
    });
    return z;
}

// Builds the lines without the closing EAD line, which GeraArquivo adds. Reductions are picked by
// movement day or by CRZ and held in a list, because two separate registers are written from them.
std::vector<std::string> TVirtualFiscalPrinter::CotepeMF(const TFiscalPrinterRange& faixa) const {
    const std::string model(FiscalPrinterModelName(props_.Modelo));
    std::vector<std::string> lines = {
        "E01|" + model + "|ECF VIRTUAL|" + RangeText(faixa),
        "E02|" + props_.Porta + "|USUARIO 1",
    };
    std::vector<TVirtualRecord> reductions;
    for (const auto& r : ReadVirtualRecords(File(VirtualFiscalMemoryFile)))
        if (Within(faixa, DayOf(VirtualField(r, "DATAMOVIMENTO")), StrToIntDef(VirtualField(r, "CRZ"), 0)))
            reductions.push_back(r);
    // registers the virtual printer has no data for hold one line with their name only
    for (int e = 3; e <= 11; ++e)
        lines.push_back("E" + PadLeft(IntToStr(e), 2, U'0') + "|");
    // E12 for all reductions comes before the first E13, so the registers stay in ascending order.
    // That is why the list is walked twice.
    for (const auto& r : reductions)
        lines.push_back("E12|" + VirtualField(r, "CRZ") + "|" + VirtualField(r, "COO") + "|" +
                        VirtualField(r, "DATAMOVIMENTO") + "|" + VirtualField(r, "VENDABRUTA") + "|" +
                        VirtualField(r, "GRANDETOTAL"));
    // The number of rate fields may differ between reductions, so they are found by their prefix.
    // ALIQUOTA has eight letters, and substr(8) leaves the part that follows: a field ALIQUOTA
    // plus T01 gives T01.
    for (const auto& r : reductions)
        for (const auto& [name, value] : r)
            if (StartsStr("ALIQUOTA", name))
                lines.push_back("E13|" + VirtualField(r, "CRZ") + "|" + name.substr(8) + "|" + value);
    return lines;
}

// The records come already filtered by GeraArquivo; faixa is used only for the text of the E01
// line.
std::vector<std::string> TVirtualFiscalPrinter::CotepeMFD(const std::vector<TVirtualRecord>& records,
                                                          const TFiscalPrinterRange& faixa) const {
    const std::string model(FiscalPrinterModelName(props_.Modelo));
    std::vector<std::string> lines = {
        "E01|" + model + "|ECF VIRTUAL|" + RangeText(faixa),
        "E02|" + props_.Porta + "|USUARIO 1",
    };
    // Records arrive in the order of the MFD, with items and payments mixed. Each register is
    // collected apart so that the output can be grouped by register, keeping the MFD order within
    // each group.
    std::vector<std::string> e14, e15, e16, e21;
    for (const auto& r : records) {
        const std::string doc = VirtualField(r, "DOCUMENTO");
        const std::string reg = VirtualField(r, "REGISTRO");
        const std::string coo = VirtualField(r, "COO");
        // A coupon record that matches none of the CF cases is left out. For other documents each
        // record gives an E16 line, except the plain text lines marked LINHA.
        if (doc == "CF" && reg == "FECHAMENTO")
            e14.push_back("E14|" + coo + "|" + VirtualField(r, "CCF") + "|" + VirtualField(r, "HORA") + "|" +
                          VirtualField(r, "TOTAL"));
        else if (doc == "CF" && reg == "CANCELAMENTO")
            e14.push_back("E14|" + coo + "|CANCELADO|" + VirtualField(r, "COOCANCELADO") + "|" +
                          VirtualField(r, "VALOR"));
        else if (doc == "CF" && reg == "ITEM")
            e15.push_back("E15|" + coo + "|" + VirtualField(r, "ITEM") + "|" + VirtualField(r, "CODIGO") + "|" +
                          VirtualField(r, "DESCRICAO") + "|" + VirtualField(r, "QUANTIDADE") + "|" +
                          VirtualField(r, "VALORUNITARIO") + "|" + VirtualField(r, "ALIQUOTA") + "|" +
                          VirtualField(r, "TOTAL"));
        else if (doc == "CF" && reg == "PAGAMENTO")
            e21.push_back("E21|" + coo + "|" + VirtualField(r, "FORMA") + "|" + VirtualField(r, "VALOR"));
        else if (doc != "CF" && reg != "LINHA")
            e16.push_back("E16|" + coo + "|" + doc + "|" + reg + "|" + VirtualField(r, "HORA"));
    }
    lines.insert(lines.end(), e14.begin(), e14.end());
    lines.insert(lines.end(), e15.begin(), e15.end());
    lines.insert(lines.end(), e16.begin(), e16.end());
    // These four hold their name only and must go in between E16 and E21 to keep the numbering
    // ascending.
    for (int e = 17; e <= 20; ++e)
        lines.push_back("E" + PadLeft(IntToStr(e), 2, U'0') + "|");
    lines.insert(lines.end(), e21.begin(), e21.end());
    return lines;
}

// Selects the records, builds the whole file as text and writes it at the end. A null faixa asks
// for everything.
void TVirtualFiscalPrinter::GeraArquivo(TFiscalPrinterFileKind tipo, const TFiscalPrinterRange* faixa,
                                        const std::string& arquivo, TFiscalPrinterFinality finalidade) {
    // Built before Run, because a refused command is journaled with these details too. Without a
    // range the journal shows TUDO and empty bounds.
    const TVirtualRecord details = {
        {"TIPO", FileKindName(tipo)},
        {"FAIXA", faixa ? std::string(faixa->Tipo == rgDatas ? "DATAS"
                                      : faixa->Tipo == rgCOO ? "COO"
                                                             : "CRZ")
                        : std::string("TUDO")},
        {"INICIAL", faixa ? (faixa->Tipo == rgDatas ? DateToStr(faixa->DataInicial) : IntToStr(faixa->Inicial)) : ""},
        {"FINAL", faixa ? (faixa->Tipo == rgDatas ? DateToStr(faixa->DataFinal) : IntToStr(faixa->Final)) : ""},
        {"ARQUIVO", arquivo},
        {"FINALIDADE", FinalityName(finalidade)},
    };
    Run("GeraArquivo", details, [&] {
        // The two kinds drawn from the fiscal memory work without an MFD; the others are refused.
        if (tipo != arqMFBinario && tipo != arqCotepeMF && !state_.MFD)
            throw Exception("ECF sem MFD");
        // This must stay inside the command: state_.COO is known only once Run has loaded the
        // state. It lives as long as r, which may refer to it.
        TFiscalPrinterRange todos;
        todos.Tipo = rgCOO;
        todos.Inicial = 1;
        todos.Final = state_.COO;
        const TFiscalPrinterRange& r = faixa ? *faixa : todos;

        // the MFD lines of the range; a reduction range covers the documents up to each Z's COO
        std::vector<TVirtualRecord> records;
        // These values form an empty interval, so no MFD line is taken when no reduction falls in
        // the range.
        int firstCOO = 0, lastCOO = -1;
        // With reductions 1, 2 and 3 at COO 10, 25 and 40, the range 2 to 3 gives firstCOO 11, one
        // past the previous reduction, and lastCOO 40.
        if (r.Tipo == rgCRZ) {
            int previous = 0;
            for (const auto& z : ReadVirtualRecords(File(VirtualFiscalMemoryFile))) {
                const int crz = StrToIntDef(VirtualField(z, "CRZ"), 0);
                const int coo = StrToIntDef(VirtualField(z, "COO"), 0);
                // The test against the maximum keeps previous + 1 from overflowing.
                if (crz == r.Inicial)
                    firstCOO = previous < std::numeric_limits<int>::max() ? previous + 1 : previous;
                if (crz >= r.Inicial && crz <= r.Final)
                    lastCOO = coo;
                // Updated for reductions before the range as well, since the first one inside
                // needs its predecessor's COO.
                previous = coo;
            }
        }
        for (const auto& m : ReadVirtualRecords(File(VirtualMfdFile))) {
            // A COO that is not a number becomes 0, which the default range, starting at 1, leaves
            // out.
            const int coo = StrToIntDef(VirtualField(m, "COO"), 0);
            const bool in =
                r.Tipo == rgCRZ ? coo >= firstCOO && coo <= lastCOO : Within(r, DayOf(VirtualField(m, "HORA")), coo);
            if (in)
                records.push_back(m);
        }

        std::string text;
        auto addLines = [&](const std::vector<std::string>& lines) {
            for (const auto& l : lines)
                text += l + "\r\n";
        };
        switch (tipo) {
        case arqMFDBinario:
        case arqMFBinario: {
            // The zero byte is added as a char; inside a string literal it would end the text and
            // be lost.
            text = std::string(tipo == arqMFDBinario ? "ECFVIRTUAL-MFD" : "ECFVIRTUAL-MF") + '\0' + "\r\n";
            // The MFD copy holds the selected records only, while the fiscal memory copy holds all
            // its records whatever the range.
            const auto source = tipo == arqMFDBinario ? records : ReadVirtualRecords(File(VirtualFiscalMemoryFile));
            for (const auto& m : source)
                text += FormatVirtualRecord(m) + "\r\n";
            break;
        }
        case arqEspelhoMFD:
            // Each printed line gets its document's COO in front, so COO 42 starts with 000042 and
            // a space.
            for (const auto& m : records)
                text += Six(StrToIntDef(VirtualField(m, "COO"), 0)) + " " + VirtualField(m, "TEXTO") + "\r\n";
            break;
        case arqCotepeMF:
            addLines(CotepeMF(r));
            // The digits cover all lines above, line endings included, so anything added to the
            // text has to come before this.
            text += EadLine(text) + "\r\n";
            break;
        // Both kinds produce the same content and differ only in the TIPO journaled.
        case arqMFDTexto:
        case arqCotepeMFD:
            addLines(CotepeMFD(records, r));
            text += EadLine(text) + "\r\n";
            break;
        }
        // Writing inside the command means that a file that cannot be written is journaled as ERRO
        // and raised to the caller.
        Write(arquivo, text);
    });
}
