/*
 * Reads and writes the text files behind the virtual printer: a state file of "KEY=value" lines
 * and record files with one line of tab-separated fields per record. The state is loaded strictly,
 * with an error for an unknown key or a malformed value, and is saved by writing a whole new file
 * that replaces the old one. Records are appended and later read back in the same order. Keys and
 * formats on the writing side must match those on the reading side, or the next load fails.
 * Counter limits kept here apply both to loading and to counting.
 */
#include "platform/devices/VirtualPrinterFiles.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Tabs separate fields and line ends separate records, so either inside a value would split it on
// reading; each becomes a space. An '=' may stay, because ParseVirtualRecord cuts at the first
// one.
std::string Clean(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

std::string BoolText(bool value) {
    return value ? "T" : "F";
}

// Returns the exception rather than throwing it, so the throw stays visible at each caller.
EConvertError BadValue(const std::string& path, const std::string& name, const std::string& value) {
    return EConvertError(Format("Valor inválido para %s em %s: \"%s\"", name, path, value));
}

// Just "T" and "F" are accepted; an empty value, "t" or "1" is an error.
bool ReadBool(const std::string& path, const std::string& name, const std::string& value) {
    if (value == "T")
        return true;
    if (value == "F")
        return false;
    throw BadValue(path, name, value);
}

// Negative numbers are refused along with text, as the counters and settings read here start at 0.
int ReadInt(const std::string& path, const std::string& name, const std::string& value) {
    int out = 0;
    if (!TryStrToInt(value, out) || out < 0)
        throw BadValue(path, name, value);
    return out;
}

Currency ReadAmount(const std::string& path, const std::string& name, const std::string& value) {
    Currency out;
    if (!TryStrToCurr(value, out))
        throw BadValue(path, name, value);
    return out;
}

std::string AmountText(Currency value) {
    return FormatCurr("0.00", value);
}

// The one list that ties a total's key to its member. Loading, saving and the Z record all loop
// over it, so an entry added here reaches all three, and a renamed key no longer matches files
// already written.
constexpr TVirtualTotalName TotalNames[] = {
    {"TOTALDESCONTOS", &TVirtualTotals::Descontos},
    {"TOTALACRESCIMOS", &TVirtualTotals::Acrescimos},
    {"TOTALCANCELAMENTOS", &TVirtualTotals::Cancelamentos},
    {"TOTALSUBSTITUICAOTRIBUTARIA", &TVirtualTotals::SubstituicaoTributaria},
    {"TOTALISENCAO", &TVirtualTotals::Isencao},
    {"TOTALNAOTRIBUTADO", &TVirtualTotals::NaoTributado},
    {"TOTALDESCONTOSISSQN", &TVirtualTotals::DescontosISSQN},
    {"TOTALACRESCIMOSISSQN", &TVirtualTotals::AcrescimosISSQN},
    {"TOTALCANCELAMENTOSISSQN", &TVirtualTotals::CancelamentosISSQN},
    {"TOTALSUBSTITUICAOTRIBUTARIAISSQN", &TVirtualTotals::SubstituicaoTributariaISSQN},
    {"TOTALISENCAOISSQN", &TVirtualTotals::IsencaoISSQN},
    {"TOTALNAOTRIBUTADOISSQN", &TVirtualTotals::NaoTributadoISSQN},
};

} // namespace

// The span points at a constant table that lives as long as the program, so callers may keep it.
std::span<const TVirtualTotalName> VirtualTotalNames() {
    return TotalNames;
}

// An item without a code of its own takes its position: the third becomes "03". A place outside
// the list throws from at().
std::string VirtualNonFiscalCode(const std::vector<TVirtualNonFiscal>& items, size_t place) {
    const std::string& code = items.at(place).Indice;
    return code.empty() ? PadLeft(IntToStr(static_cast<int>(place) + 1), 2, U'0') : code;
}

// Finds an item by text, ignoring case, or by numeric value, so "3" finds "03". The first match
// wins: if the first item has the code "03", it is found before an uncoded third item. No match
// gives npos.
size_t FindVirtualNonFiscal(const std::vector<TVirtualNonFiscal>& items, const std::string& code) {
    const std::string wanted = Trim(code);
    int number = 0;
    const bool numeric = TryStrToInt(wanted, number);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string own = VirtualNonFiscalCode(items, i);
        int ownNumber = 0;
        if (SameText(own, wanted) || (numeric && TryStrToInt(own, ownNumber) && ownNumber == number))
            return i;
    }
    return std::string::npos;
}

// A file that cannot be opened gives an empty list, not an error, so a missing file reads like an
// empty one.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode leaves the '\r' of a "\r\n" ending in place, and it would otherwise become
        // part of the last value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string FormatVirtualRecord(const TVirtualRecord& record) {
    std::string line;
    for (const auto& [name, value] : record) {
        // Works as the test for the first field because even an empty field adds its '='.
        if (!line.empty())
            line += '\t';
        line += name + "=" + Clean(value);
    }
    return line;
}

TVirtualRecord ParseVirtualRecord(std::string_view line) {
    TVirtualRecord record;
    for (const auto& field : SplitString(line, "\t")) {
        const auto eq = field.find('=');
        // A field without '=' is kept as a name with an empty value. Otherwise the cut is at the
        // first '=', so "TEXTO=A=B" gives the value "A=B".
        if (eq == std::string::npos)
            record.emplace_back(field, "");
        else
            record.emplace_back(field.substr(0, eq), field.substr(eq + 1));
    }
    return record;
}

// The first field of that name wins. A missing field and an empty one look the same to the caller.
std::string VirtualField(const TVirtualRecord& record, std::string_view name) {
    for (const auto& [n, v] : record)
        if (n == name)
            return v;
    return {};
}

std::vector<TVirtualRecord> ReadVirtualRecords(const std::string& path) {
    std::vector<TVirtualRecord> records;
    for (const auto& line : ReadLines(path))
        if (!line.empty())
            records.push_back(ParseVirtualRecord(line));
    return records;
}

// Append mode leaves earlier records untouched. The stream is closed before the test so that a
// failed flush is reported too.
void AppendVirtualRecord(const std::string& path, const TVirtualRecord& record) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << FormatVirtualRecord(record) << '\n';
    out.close();
    if (!out)
        throw EInOutError("Não foi possível gravar " + path);
}

// A result of 0 means that the name has no limit, which is the case for NUMECF and COLUNAS.
int VirtualCounterLimit(std::string_view name) {
    static constexpr struct {
        std::string_view Name;
        int Limit;
    } kLimits[] = {{"COO", 999999}, {"CCF", 999999}, {"CRZ", 9999}, {"CRO", 999999},
                   {"GNF", 999999}, {"GRG", 999999}, {"CDC", 9999}};
    for (const auto& l : kLimits)
        if (l.Name == name)
            return l.Limit;
    return 0;
}

// Returns the following number without storing it; the caller assigns it. CRZ goes from 9998 to
// 9999, and at 9999 it throws instead of wrapping round.
int NextVirtualCounter(int value, std::string_view name) {
    // Added in a wider type, so the sum cannot overflow int before it is compared with the limit.
    const long long next = static_cast<long long>(value) + 1;
    const int limit = VirtualCounterLimit(name);
    if (limit > 0 && next > limit)
        throw EOverflow(Format("Contador %s esgotado: %d", std::string(name), value));
    return static_cast<int>(next);
}

// Loads the state over the defaults of TVirtualPrinterState, so a missing key, or a missing file,
// keeps them. A repeated simple key takes its last value, while the list keys add one entry per
// line and keep the file's order.
TVirtualPrinterState ReadVirtualState(const std::string& path) {
    TVirtualPrinterState s;
    // Both arrays are paired by index, so a counter has to be added at the same place in each.
    int* const counters[] = {&s.COO, &s.CCF, &s.CRZ, &s.CRO, &s.GNF, &s.GRG, &s.CDC, &s.NumECF, &s.Colunas};
    const char* const counterNames[] = {"COO", "CCF", "CRZ", "CRO", "GNF", "GRG", "CDC", "NUMECF", "COLUNAS"};
    for (const auto& raw : ReadLines(path)) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const auto eq = line.find('=');
        // A line without '=' counts as a key with an empty value, which text keys accept and the
        // flag and number keys refuse.
        const std::string name = eq == std::string::npos ? line : Trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
        bool known = true;
        if (name == "ATIVA") {
            s.Ativa = ReadBool(path, name, value);
        } else if (name == "ESTADO") {
            // The error is replaced by one that names the file and the key.
            try {
                s.Estado = FiscalPrinterStateFromName(value);
            } catch (const Exception&) {
                throw BadValue(path, name, value);
            }
        } else if (name == "GRANDETOTAL") {
            s.GrandeTotal = ReadAmount(path, name, value);
        } else if (name == "DATAMOVIMENTO") {
            // Empty stands for no date, which is how WriteVirtualState stores a zero one.
            if (!value.empty() && !TryStrToDate(value, s.DataMovimento))
                throw BadValue(path, name, value);
        } else if (name == "REDUCAOZPENDENTE") {
            s.ReducaoZPendente = ReadBool(path, name, value);
        } else if (name == "ALIQUOTA") {
            // the day's total may be left out
            const auto parts = SplitString(value, "|");
            // Accepts "T|18.00" and "T|18.00|250.00". The check on the first part also makes sure
            // that parts[0][0] below exists.
            if ((parts.size() != 2 && parts.size() != 3) || (parts[0] != "T" && parts[0] != "S"))
                throw BadValue(path, name, value);
            s.Aliquotas.push_back({parts[0][0], ReadAmount(path, name, parts[1]),
                                   parts.size() == 3 ? ReadAmount(path, name, parts[2]) : Currency()});
        } else if (name == "FORMAPAGAMENTO") {
            const auto parts = SplitString(value, "|");
            // The description and the flag are required, as in "Dinheiro|F"; the total defaults to
            // zero.
            if ((parts.size() != 2 && parts.size() != 3) || parts[0].empty())
                throw BadValue(path, name, value);
            s.FormasPagamento.push_back({parts[0], ReadBool(path, name, parts[1]),
                                         parts.size() == 3 ? ReadAmount(path, name, parts[2]) : Currency()});
        } else if (name == "MFD") {
            s.MFD = ReadBool(path, name, value);
        } else if (name == "DOCUMENTOABERTO") {
            s.DocumentoAberto = value;
        } else if (name == "ULTIMODOCUMENTO") {
            s.UltimoDocumento = value;
        } else if (name == "CONSUMIDORPENDENTE") {
            s.ConsumidorPendente = value;
        } else if (name == "TOTALIZADORNAOFISCAL") {
            // "<name>", or "<code>|<name>" for a code other than its position
            const auto bar = value.find('|');
            if (bar == std::string::npos)
                s.TotalizadoresNaoFiscais.push_back({"", value});
            else
                s.TotalizadoresNaoFiscais.push_back({Trim(value.substr(0, bar)), Trim(value.substr(bar + 1))});
        } else if (name == "NUMSERIE") {
            s.NumSerie = value;
        } else if (name == "CNPJ") {
            s.CNPJ = value;
        } else if (name == "IE") {
            s.IE = value;
        } else if (name == "NUMVERSAO") {
            s.NumVersao = value;
        } else if (name == "SUBMODELO") {
            s.SubModelo = value;
        } else if (name == "IDAPLICATIVO") {
            s.IdAplicativo = value;
        } else if (name == "DATAHORASB") {
            if (!value.empty() && !TryStrToDateTime(value, s.DataHoraSB))
                throw BadValue(path, name, value);
        } else if (name == "ARREDONDA") {
            s.Arredonda = ReadBool(path, name, value);
        } else if (name == "HORARIOVERAO") {
            s.HorarioVerao = ReadBool(path, name, value);
        } else if (name == "STATUSESTENDIDO") {
            s.StatusEstendido = ReadInt(path, name, value);
            // ReadInt has refused negatives, so the range kept is 0 to 255.
            if (s.StatusEstendido > 255)
                throw BadValue(path, name, value);
        } else if (name == "RELATORIOGERENCIAL") {
            s.RelatoriosGerenciais.push_back(value);
        } else {
            // The remaining keys are looked up in the two tables, and the key counts as unknown
            // unless one of them has it.
            known = false;
            for (size_t i = 0; i < std::size(counters); ++i)
                if (name == counterNames[i]) {
                    *counters[i] = ReadInt(path, name, value);
                    const int limit = VirtualCounterLimit(name);
                    // A stored counter may stand at its limit but not beyond, so 9999 loads for
                    // CRZ and 10000 is refused.
                    if (limit > 0 && *counters[i] > limit)
                        throw BadValue(path, name, value);
                    known = true;
                }
            for (const auto& total : TotalNames)
                if (name == total.Name) {
                    s.Totais.*total.Field = ReadAmount(path, name, value);
                    known = true;
                }
        }
        // Stops the load at a misspelt key, which would otherwise be dropped without notice by the
        // next save.
        if (!known)
            throw EConvertError(Format("Chave desconhecida em %s: %s", path, name));
    }
    return s;
}

// Builds the complete text in memory before the file is touched. A key written here needs its
// branch or table entry in ReadVirtualState, which refuses what it does not know.
void WriteVirtualState(const std::string& path, const TVirtualPrinterState& s) {
    std::ostringstream out;
    out << "# Impressora fiscal virtual\n";
    out << "ATIVA=" << BoolText(s.Ativa) << '\n';
    out << "ESTADO=" << FiscalPrinterStateName(s.Estado) << '\n';
    out << "COO=" << s.COO << "\nCCF=" << s.CCF << "\nCRZ=" << s.CRZ << "\nCRO=" << s.CRO << "\nGNF=" << s.GNF
        << "\nGRG=" << s.GRG << "\nCDC=" << s.CDC << '\n';
    out << "GRANDETOTAL=" << AmountText(s.GrandeTotal) << '\n';
    out << "DATAMOVIMENTO=" << (s.DataMovimento.Val == 0 ? std::string() : DateToStr(s.DataMovimento)) << '\n';
    out << "REDUCAOZPENDENTE=" << BoolText(s.ReducaoZPendente) << '\n';
    for (const auto& a : s.Aliquotas)
        out << "ALIQUOTA=" << a.Tipo << '|' << AmountText(a.Percentual) << '|' << AmountText(a.Total) << '\n';
    for (const auto& f : s.FormasPagamento)
        out << "FORMAPAGAMENTO=" << Clean(f.Descricao) << '|' << BoolText(f.PermiteVinculado) << '|'
            << AmountText(f.Total) << '\n';
    for (const auto& total : TotalNames)
        out << total.Name << '=' << AmountText(s.Totais.*total.Field) << '\n';
    out << "MFD=" << BoolText(s.MFD) << '\n';
    out << "DOCUMENTOABERTO=" << s.DocumentoAberto << '\n';
    out << "ULTIMODOCUMENTO=" << s.UltimoDocumento << '\n';
    out << "CONSUMIDORPENDENTE=" << Clean(s.ConsumidorPendente) << '\n';
    // A code is written just when the item has one; the others go out as a bare name and keep
    // following their position.
    for (const auto& t : s.TotalizadoresNaoFiscais)
        out << "TOTALIZADORNAOFISCAL=" << (t.Indice.empty() ? std::string() : Clean(t.Indice) + "|") << Clean(t.Nome)
            << '\n';
    for (const auto& r : s.RelatoriosGerenciais)
        out << "RELATORIOGERENCIAL=" << Clean(r) << '\n';

    out << "NUMSERIE=" << Clean(s.NumSerie) << "\nCNPJ=" << Clean(s.CNPJ) << "\nIE=" << Clean(s.IE)
        << "\nNUMECF=" << s.NumECF << "\nNUMVERSAO=" << Clean(s.NumVersao) << "\nSUBMODELO=" << Clean(s.SubModelo)
        << "\nDATAHORASB="
        << (s.DataHoraSB.Val == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", s.DataHoraSB))
        << "\nARREDONDA=" << BoolText(s.Arredonda) << "\nHORARIOVERAO=" << BoolText(s.HorarioVerao)
        << "\nCOLUNAS=" << s.Colunas << "\nSTATUSESTENDIDO=" << s.StatusEstendido
        << "\nIDAPLICATIVO=" << Clean(s.IdAplicativo) << '\n';

    ReplaceVirtualFile(path, out.str());
}

// Writes the text to a second file beside the target and then renames it. If the writing fails,
// the exception comes before the rename and the file at path keeps its old content.
void ReplaceVirtualFile(const std::string& path, const std::string& text) {
    const std::string temp = path + ".novo";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file)
            throw EInOutError("Não foi possível gravar " + temp);
    }
    // The temporary name extends the path itself, so both files lie in the same directory and the
    // rename does not cross file systems.
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        throw EInOutError("Não foi possível gravar " + path);
}
