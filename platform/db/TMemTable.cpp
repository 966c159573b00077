/*
 * Keeps a table in memory, as column definitions and rows of variants, and writes it as a rowset
 * XML document: a schema, then one element per row with the values as attributes. The XML library
 * produces the document without rows; the row writer cuts that open at the empty data element and
 * puts the rows in by hand. Rows are pulled from a callback and finished blocks pushed to another,
 * so saving to a string, to a file or from ready-made texts shares one path. Columns must be
 * defined before the first record is added.
 */
#include "platform/db/TMemTable.h"

#include "platform/db/DbError.h"
#include "platform/db/PgValues.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

#include <fmt/format.h>

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

const char* const NsSchema = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
const char* const NsDataTypes = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
const char* const NsRowset = "urn:schemas-microsoft-com:rowset";
const char* const NsRow = "#RowsetSchema";

// How each column type is declared in the schema; MaxLength 0 takes the column's size.
struct TTipoXml {
    TFieldType Tipo;
    const char* DtType;
    const char* DbType; // nullptr: not written
    int MaxLength;
    int Precision; // 0: not written; -1: the column's precision
    bool FixedLength;
    bool Long;
};

constexpr int LongMaxLength = 2147483647;

// For example, a string column of size 40 is declared with maxLength 40, while an integer has 4
// and precision 10 whatever its size. The first entry also serves types not listed.
constexpr TTipoXml TiposXml[] = {
    {ftUnknown, "string", nullptr, 0, 0, false, false},
    {ftString, "string", nullptr, 0, 0, false, false},
    {ftMemo, "string", nullptr, LongMaxLength, 0, false, true},
    {ftSmallint, "i2", nullptr, 2, 5, true, false},
    {ftInteger, "int", nullptr, 4, 10, true, false},
    {ftLargeint, "i8", nullptr, 8, 19, true, false},
    {ftFloat, "float", nullptr, 8, 15, true, false},
    {ftCurrency, "number", "currency", 8, 19, true, false},
    {ftBCD, "number", "numeric", 19, -1, true, false},
    {ftBoolean, "boolean", nullptr, 2, 0, true, false},
    {ftDate, "date", nullptr, 6, 0, true, false},
    {ftTime, "time", nullptr, 6, 0, true, false},
    {ftDateTime, "dateTime", nullptr, 16, 0, true, false},
    {ftBlob, "bin.hex", nullptr, LongMaxLength, 0, false, true},
};

const TTipoXml& TipoXml(TFieldType t) {
    for (const auto& x : TiposXml)
        if (x.Tipo == t)
            return x;
    // An unlisted type is declared as a string, which agrees with the default branch of TextoXml.
    return TiposXml[0];
}

std::string TextoHex(const std::string& bytes) {
    static const char Digitos[] = "0123456789abcdef";
    std::string r;
    r.reserve(bytes.size() * 2);
    // The unsigned byte matters: a signed one of 0x80 or more would give a negative index. 0xAF
    // gives "af".
    for (unsigned char b : bytes) {
        r += Digitos[b >> 4];
        r += Digitos[b & 15];
    }
    return r;
}

// The value as the XML data types write it: points as decimal separators, ISO dates.
} // namespace

// The caller's string is reused from value to value, so it is emptied first; some branches append
// to it. TextosDasLinhas leaves NULL values out before coming here.
void TMemTable::TextoXml(const TMemFieldDef& def, const Variant& v, std::string& out) {
    out.clear();
    switch (def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        pgtext::FromInt64(v.AsInt64(), out);
        return;
    case ftFloat:
        // The plain {} format gives the shortest digits that read back as the same double, with a
        // point whatever the locale.
        fmt::format_to(std::back_inserter(out), "{}", v.AsDouble());
        return;
    case ftCurrency:
    case ftBCD:
        pgtext::FromCurrency(v.AsCurrency(), out);
        return;
    case ftBoolean:
        out = v.AsBoolean() ? "1" : "0";
        return;
    case ftDate: {
        char buf[32];
        // The writer returns the end of what it wrote, so the text is taken by its two ends.
        out.assign(buf, pgtext::WriteIsoDate(buf, v.AsDateTime()));
        return;
    }
    case ftTime: {
        char buf[32];
        out.assign(buf, pgtext::WriteIsoTime(buf, v.AsDateTime()));
        return;
    }
    case ftDateTime: {
        const TDateTime dt = v.AsDateTime();
        char buf[64];
        // The returned end is where the T goes and the time carries on, so both parts share one
        // buffer.
        char* p = pgtext::WriteIsoDate(buf, dt);
        *p++ = 'T';
        out.assign(buf, pgtext::WriteIsoTime(p, dt));
        return;
    }
    case ftBlob:
        out = TextoHex(v.AsString());
        return;
    default:
        out = v.AsString();
        return;
    }
}

namespace {

struct TWriterDeleter {
    void operator()(xmlTextWriterPtr w) const noexcept { xmlFreeTextWriter(w); }
};
struct TBufferDeleter {
    void operator()(xmlBufferPtr b) const noexcept { xmlBufferFree(b); }
};

// Only the pointer type changes and nothing is copied, so the text must last through the call. The
// library expects UTF-8.
const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Raises on the first failed call of the writer.
void Ok(int rc) {
    // The writer returns the bytes written or -1, so 0 is a success.
    if (rc < 0)
        throw EDbError("Falha ao montar o XML da tabela em memória.");
}

void Atributo(xmlTextWriterPtr w, const char* nome, const std::string& valor) {
    Ok(xmlTextWriterWriteAttribute(w, X(nome), X(valor.c_str())));
}

// The prefixes s, rs and dt are written as plain parts of the names; they get their meaning from
// the xmlns attributes that DocumentoSemLinhas puts on the root before calling this.
void Schema(xmlTextWriterPtr w, const std::vector<TMemFieldDef>& defs) {
    Ok(xmlTextWriterStartElement(w, X("s:Schema")));
    Atributo(w, "id", "RowsetSchema");
    Ok(xmlTextWriterStartElement(w, X("s:ElementType")));
    Atributo(w, "name", "row");
    Atributo(w, "content", "eltOnly");
    Atributo(w, "rs:updatable", "true");
    for (size_t i = 0; i < defs.size(); ++i) {
        const TMemFieldDef& d = defs[i];
        const TTipoXml& t = TipoXml(d.DataType);
        Ok(xmlTextWriterStartElement(w, X("s:AttributeType")));
        Atributo(w, "name", d.Name);
        // Columns are numbered from 1, in the order they were defined.
        Atributo(w, "rs:number", std::to_string(i + 1));
        Atributo(w, "rs:nullable", "true");
        Atributo(w, "rs:write", "true");
        Ok(xmlTextWriterStartElement(w, X("s:datatype")));
        Atributo(w, "dt:type", t.DtType);
        // The check is needed because a std::string cannot be made from a null pointer.
        if (t.DbType)
            Atributo(w, "rs:dbtype", t.DbType);
        Atributo(w, "dt:maxLength", std::to_string(t.MaxLength ? t.MaxLength : d.Size));
        // Only ftBCD has -1 here, and so takes both scale and precision from the column.
        if (t.Precision == -1) {
            Atributo(w, "rs:scale", std::to_string(d.Scale));
            Atributo(w, "rs:precision", std::to_string(d.Precision));
        } else if (t.Precision > 0) {
            Atributo(w, "rs:precision", std::to_string(t.Precision));
        }
        if (t.FixedLength)
            Atributo(w, "rs:fixedlength", "true");
        if (t.Long)
            Atributo(w, "rs:long", "true");
        Ok(xmlTextWriterEndElement(w)); // s:datatype
        Ok(xmlTextWriterEndElement(w)); // s:AttributeType
    }
    Ok(xmlTextWriterStartElement(w, X("s:extends")));
    Atributo(w, "type", "rs:rowbase");
    Ok(xmlTextWriterEndElement(w));
    Ok(xmlTextWriterEndElement(w)); // s:ElementType
    Ok(xmlTextWriterEndElement(w)); // s:Schema
}

} // namespace

void TMemTable::AddFieldDef(const std::string& pName, TFieldType pDataType, int pSize, int pPrecision, int pScale) {
    if (pName.empty())
        throw EDbError("Nome de campo vazio na tabela em memória.");
    if (FieldIndex(pName) >= 0)
        throw EDbError("Campo '" + pName + "' duplicado na tabela em memória.");
    // Each row holds one value per column, so a column added later would leave the existing rows
    // short.
    if (!rows_.empty())
        throw EDbError("A tabela em memória já tem registros.");
    defs_.push_back({pName, pDataType, pSize, pPrecision, pScale});
}

const TMemFieldDef& TMemTable::FieldDefs(int i) const {
    if (i < 0 || i >= FieldCount())
        throw EDbError("Índice de campo fora dos limites: " + std::to_string(i));
    return defs_[static_cast<size_t>(i)];
}

// Gives -1 when no column has the name; AddFieldDef relies on this to refuse duplicates.
int TMemTable::FieldIndex(std::string_view pName) const noexcept {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (SameText(defs_[i].Name, pName))
            return static_cast<int>(i);
    return -1;
}

// Values go by position. Only their number is checked; conversion to the column's type waits until
// the table is written.
void TMemTable::AppendRecord(std::vector<Variant> pValues) {
    if (pValues.size() != defs_.size())
        throw EDbError(fmt::format("Registro com {} valores para {} campos.", pValues.size(), defs_.size()));
    rows_.push_back(std::move(pValues));
}

const Variant& TMemTable::Value(int pRow, int pCol) const {
    if (pRow < 0 || pRow >= RecordCount())
        throw EDbError("Índice de registro fora dos limites: " + std::to_string(pRow));
    // Called for its range check alone, which raises on a bad column.
    FieldDefs(pCol);
    return rows_[static_cast<size_t>(pRow)][static_cast<size_t>(pCol)];
}

// Drops the columns as well as the rows, so they must be defined again before records are added.
void TMemTable::Clear() noexcept {
    rows_.clear();
    defs_.clear();
}

namespace {

using TLinhaXml = TMemTable::TProximaLinhaTexto;
// Takes the document's bytes as they are made.
using TSaidaXml = std::function<void(const char*, size_t)>;

// The document without rows, from the XML writer: declaration, root, schema and an empty rs:data.
std::string DocumentoSemLinhas(const std::vector<TMemFieldDef>& defs) {
    // Columns become attributes of the rows, so their names must be XML names.
    for (const auto& d : defs)
        if (xmlValidateNCName(X(d.Name.c_str()), 0) != 0 || StartsText("xml", d.Name))
            throw EDbError("Nome de campo inválido para o XML da tabela em memória: " + d.Name);
    std::unique_ptr<xmlBuffer, TBufferDeleter> buf(xmlBufferCreate());
    if (!buf)
        throw EOutOfMemory("Sem memória para o XML da tabela em memória.");
    // Declared after the buffer so that it is destroyed first: freeing the writer flushes into the
    // buffer, also when an exception leaves the function.
    std::unique_ptr<xmlTextWriter, TWriterDeleter> w(xmlNewTextWriterMemory(buf.get(), 0));
    if (!w)
        throw EOutOfMemory("Sem memória para o XML da tabela em memória.");
    xmlTextWriterPtr x = w.get();
    Ok(xmlTextWriterSetIndent(x, 1));
    // EscreveDocumento looks for the closing lines with exactly this two-space indent and writes
    // its rows to match, so the three must change together.
    Ok(xmlTextWriterSetIndentString(x, X("  ")));
    Ok(xmlTextWriterStartDocument(x, "1.0", "UTF-8", nullptr));
    Ok(xmlTextWriterStartElement(x, X("xml")));
    Atributo(x, "xmlns:s", NsSchema);
    Atributo(x, "xmlns:dt", NsDataTypes);
    Atributo(x, "xmlns:rs", NsRowset);
    Atributo(x, "xmlns:z", NsRow);
    Schema(x, defs);
    Ok(xmlTextWriterStartElement(x, X("rs:data")));
    Ok(xmlTextWriterEndElement(x)); // rs:data
    Ok(xmlTextWriterEndElement(x)); // xml
    Ok(xmlTextWriterEndDocument(x));
    w.reset(); // flushes into the buffer
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                       static_cast<size_t>(xmlBufferLength(buf.get())));
}

// The bytes that may need a reference or be left out: markup, controls and the lead byte of U+FFFE and U+FFFF.
constexpr std::array<bool, 256> Marcados = [] {
    std::array<bool, 256> m{};
    for (size_t c = 0; c < 0x20; ++c)
        m[c] = true;
    // The int{} forms give the list a single element type along with 0xEF.
    for (const int c : {int{'&'}, int{'<'}, int{'>'}, int{'"'}, 0xEF})
        m[static_cast<size_t>(c)] = true;
    return m;
}();

// Copying allows any alignment. The caller must have eight readable bytes; their order in the word
// does not matter, as TemMarcado only asks whether some byte matches.
uint64_t Palavra(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether a word of eight bytes holds a marked one: a control, a markup character or 0xEF.
bool TemMarcado(uint64_t w) {
    constexpr uint64_t Um = 0x0101010101010101ull, Alto = 0x8080808080808080ull;
    // Nonzero when some byte of x is zero. XOR with a repeated character turns the bytes equal to
    // it into zero, so one test serves for each character.
    const auto zero = [](uint64_t x) { return (x - Um) & ~x & Alto; };
    // The first term finds bytes under 0x20: a tab, 0x09, borrows and sets its high bit, while
    // 0x41 leaves 0x21. A borrow can wrongly flag a higher byte, but only when a lower one is
    // truly marked, so the yes or no stays right.
    return (((w - Um * 0x20) & ~w & Alto) | zero(w ^ (Um * '&')) | zero(w ^ (Um * '<')) | zero(w ^ (Um * '>')) |
            zero(w ^ (Um * '"')) | zero(w ^ (Um * 0xEF))) != 0;
}

// Appends the value as an attribute value: the five markup characters, tab and line breaks as references;
// what XML 1.0 cannot carry (controls other than tab and line breaks, U+FFFE, U+FFFF) left out. True when
// something was left out.
bool EscapaAtributo(std::string& out, std::string_view v) {
    bool limpou = false;
    const size_t n = v.size();
    // Start of the stretch not copied yet. Plain text is appended in one piece when a marked
    // character or the end is reached: a<b gives "a", "&lt;", then "b".
    size_t inicio = 0;
    for (size_t i = 0; i < n; ++i) {
        // plain text is passed over a word at a time
        while (i + 8 <= n && !TemMarcado(Palavra(v.data() + i)))
            i += 8;
        // The word steps can land exactly on the end, as with eight plain characters, where there
        // is no byte left to read.
        if (i == n)
            break;
        const auto c = static_cast<unsigned char>(v[i]);
        if (!Marcados[c])
            continue;
        const char* ref = nullptr;
        size_t pula = 1;
        switch (c) {
        case '&':
            ref = "&amp;";
            break;
        case '<':
            ref = "&lt;";
            break;
        case '>':
            ref = "&gt;";
            break;
        case '"':
            ref = "&quot;";
            break;
        // A parser turns a literal tab or line break in an attribute into a space, so these go as
        // references to survive reading.
        case '\t':
            ref = "&#9;";
            break;
        case '\n':
            ref = "&#10;";
            break;
        case '\r':
            ref = "&#13;";
            break;
        default:
            if (c >= 0x20 && c != 0xEF)
                continue;
            if (c == 0xEF) {
                // 0xEF also begins ordinary characters; only EF BF BE and EF BF BF are dropped.
                // Otherwise the byte stays in the pending stretch.
                if (!(i + 2 < n && static_cast<unsigned char>(v[i + 1]) == 0xBF &&
                      (static_cast<unsigned char>(v[i + 2]) == 0xBE || static_cast<unsigned char>(v[i + 2]) == 0xBF)))
                    continue;
                pula = 3;
            }
            ref = "";
            limpou = true;
            break;
        }
        out.append(v.data() + inicio, i - inicio);
        out.append(ref);
        // The loop adds the last step itself: with the three bytes at 5 to 7, i becomes 7 and the
        // next stretch starts at 8.
        i += pula - 1;
        inicio = i + 1;
    }
    out.append(v.data() + inicio, n - inicio);
    return limpou;
}

// Rows are written here rather than through the XML writer, which costs several times more per value; the
// bytes are the same as the writer's indented output.
void EscreveDocumento(const std::vector<TMemFieldDef>& defs, const TLinhaXml& proxima,
                      TMemTable::TCelulaLimpa* pPrimeiraLimpa, const TSaidaXml& saida) {
    const std::string vazio = DocumentoSemLinhas(defs);
    const char* const DadosVazios = "  <rs:data/>\n</xml>\n";
    const size_t corte = vazio.rfind(DadosVazios);
    // The cut is accepted only if these lines end the document; any other layout raises instead of
    // giving broken XML.
    if (corte == std::string::npos || corte + std::strlen(DadosVazios) != vazio.size())
        throw EDbError("Falha ao montar o XML da tabela em memória.");
    // An empty optional is a NULL, whose attribute is left out. The views belong to the row source
    // and must stay good until it is called again.
    std::vector<std::optional<std::string_view>> row(defs.size());
    // The first row is asked for before any output, since a table without rows goes out just as
    // the library wrote it.
    if (!proxima(row)) {
        saida(vazio.data(), vazio.size());
        return;
    }
    std::vector<std::string> nomes; // ' NAME="'
    nomes.reserve(defs.size());
    for (const auto& d : defs)
        nomes.push_back(" " + d.Name + "=\"");
    constexpr size_t Bloco = 1 << 16;
    std::string buf;
    // Twice the block size leaves room for the row that passes the 65536 mark, as the buffer is
    // sent only after whole rows.
    buf.reserve(Bloco * 2);
    buf.append(vazio, 0, corte);
    buf.append("  <rs:data>\n");
    bool limpou = false;
    int r = 0;
    do {
        buf.append("    <z:row");
        for (size_t i = 0; i < defs.size(); ++i) {
            if (!row[i])
                continue;
            buf.append(nomes[i]);
            // The escaping must stand on the left of &&: with the operands swapped, no value after
            // the first cleaned one would be written.
            if (EscapaAtributo(buf, *row[i]) && !limpou) {
                limpou = true;
                // Receives the column name and the 0-based row of the first cell that lost
                // characters; it is left untouched when none did.
                if (pPrimeiraLimpa)
                    *pPrimeiraLimpa = {defs[i].Name, r};
            }
            buf.push_back('"');
        }
        buf.append("/>\n");
        if (buf.size() >= Bloco) {
            saida(buf.data(), buf.size());
            buf.clear();
        }
        ++r;
        // The source sets only cells that have a value, so without this a NULL would repeat the
        // text of the row before.
        for (auto& v : row)
            v.reset();
    } while (proxima(row));
    buf.append("  </rs:data>\n</xml>\n");
    saida(buf.data(), buf.size());
}

// The rows of a table as texts.
TLinhaXml TextosDasLinhas(const std::vector<TMemFieldDef>& defs, const std::vector<std::vector<Variant>>& rows) {
    // The table is held by reference and must outlive the function. The row counter lives inside
    // it, so one object goes through the rows once. Each column has its own string, which the
    // views in linha point to until the next call.
    return [&defs, &rows, r = size_t(0), textos = std::vector<std::string>(defs.size())](
               std::vector<std::optional<std::string_view>>& linha) mutable {
        if (r >= rows.size())
            return false;
        const auto& valores = rows[r++];
        for (size_t i = 0; i < defs.size(); ++i) {
            if (valores[i].IsClear())
                continue;
            TMemTable::TextoXml(defs[i], valores[i], textos[i]);
            linha[i] = textos[i];
        }
        return true;
    };
}

// Blocks go to the file as they fill up, so the whole document is not held in memory.
void EscreveDocumentoArquivo(const std::string& pFileName, const std::vector<TMemFieldDef>& defs,
                             const TLinhaXml& proxima, TMemTable::TCelulaLimpa* pPrimeiraLimpa) {
    TFileStream f(pFileName, fmCreate);
    EscreveDocumento(defs, proxima, pPrimeiraLimpa,
                     [&](const char* p, size_t n) { f.Write(p, static_cast<int64_t>(n)); });
}

} // namespace

std::string TMemTable::SaveToXMLString(TCelulaLimpa* pPrimeiraLimpa) const {
    std::string xml;
    EscreveDocumento(defs_, TextosDasLinhas(defs_, rows_), pPrimeiraLimpa,
                     [&](const char* p, size_t n) { xml.append(p, n); });
    return xml;
}

void TMemTable::SaveToXML(const std::string& pFileName, TCelulaLimpa* pPrimeiraLimpa) const {
    EscreveDocumentoArquivo(pFileName, defs_, TextosDasLinhas(defs_, rows_), pPrimeiraLimpa);
}

// The texts are escaped but not converted, so they must already be in the form that TextoXml gives
// for the column's type.
void TMemTable::SaveTextRowsToXML(const std::string& pFileName, const std::vector<TMemFieldDef>& pDefs,
                                  const TProximaLinhaTexto& pProxima, TCelulaLimpa* pPrimeiraLimpa) {
    EscreveDocumentoArquivo(pFileName, pDefs, pProxima, pPrimeiraLimpa);
}
