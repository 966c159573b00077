#include "platform/db/TMemTable.h"

#include "platform/db/DbError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

#include <fmt/format.h>

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <cstdlib>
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
    return TiposXml[0];
}

std::string TextoMoeda(Currency c) {
    const int64_t raw = c.Raw();
    const uint64_t abs = raw < 0 ? uint64_t(0) - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    return fmt::format("{}{}.{:04}", raw < 0 ? "-" : "", abs / 10000, abs % 10000);
}

std::string TextoHex(const std::string& bytes) {
    static const char Digitos[] = "0123456789abcdef";
    std::string r;
    r.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        r += Digitos[b >> 4];
        r += Digitos[b & 15];
    }
    return r;
}

// The value as the XML data types write it: points as decimal separators, ISO dates.
std::string TextoValor(const TMemFieldDef& def, const Variant& v) {
    switch (def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return std::to_string(v.AsInt64());
    case ftFloat:
        return fmt::format("{}", v.AsDouble());
    case ftCurrency:
    case ftBCD:
        return TextoMoeda(v.AsCurrency());
    case ftBoolean:
        return v.AsBoolean() ? "1" : "0";
    case ftDate:
        return FormatDateTime("yyyy-mm-dd", v.AsDateTime());
    case ftTime:
        return FormatDateTime("hh:nn:ss", v.AsDateTime());
    case ftDateTime:
        return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", v.AsDateTime());
    case ftBlob:
        return TextoHex(v.AsString());
    default:
        return v.AsString();
    }
}

struct TWriterDeleter {
    void operator()(xmlTextWriterPtr w) const noexcept { xmlFreeTextWriter(w); }
};
struct TBufferDeleter {
    void operator()(xmlBufferPtr b) const noexcept { xmlBufferFree(b); }
};

const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Raises on the first failed call of the writer.
void Ok(int rc) {
    if (rc < 0)
        throw EDbError("Falha ao montar o XML da tabela em memória.");
}

void Atributo(xmlTextWriterPtr w, const char* nome, const std::string& valor) {
    Ok(xmlTextWriterWriteAttribute(w, X(nome), X(valor.c_str())));
}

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
        Atributo(w, "rs:number", std::to_string(i + 1));
        Atributo(w, "rs:nullable", "true");
        Atributo(w, "rs:write", "true");
        Ok(xmlTextWriterStartElement(w, X("s:datatype")));
        Atributo(w, "dt:type", t.DtType);
        if (t.DbType)
            Atributo(w, "rs:dbtype", t.DbType);
        Atributo(w, "dt:maxLength", std::to_string(t.MaxLength ? t.MaxLength : d.Size));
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

// Leaves out what XML 1.0 cannot carry; true when something was left out.
bool LimpaTextoXml(std::string& s) {
    auto proibido = [&s](size_t i) -> size_t { // length of a forbidden sequence at i, else 0
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            return 1;
        if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF))
            return 3;
        return 0;
    };
    size_t i = 0;
    while (i < s.size() && proibido(i) == 0)
        ++i;
    if (i == s.size())
        return false;
    std::string limpo = s.substr(0, i);
    while (i < s.size()) {
        if (size_t n = proibido(i)) {
            i += n;
            continue;
        }
        limpo += s[i++];
    }
    s = std::move(limpo);
    return true;
}

} // namespace

void TMemTable::AddFieldDef(const std::string& pName, TFieldType pDataType, int pSize, int pPrecision, int pScale) {
    if (pName.empty())
        throw EDbError("Nome de campo vazio na tabela em memória.");
    if (FieldIndex(pName) >= 0)
        throw EDbError("Campo '" + pName + "' duplicado na tabela em memória.");
    if (!rows_.empty())
        throw EDbError("A tabela em memória já tem registros.");
    defs_.push_back({pName, pDataType, pSize, pPrecision, pScale});
}

const TMemFieldDef& TMemTable::FieldDefs(int i) const {
    if (i < 0 || i >= FieldCount())
        throw EDbError("Índice de campo fora dos limites: " + std::to_string(i));
    return defs_[static_cast<size_t>(i)];
}

int TMemTable::FieldIndex(std::string_view pName) const noexcept {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (SameText(defs_[i].Name, pName))
            return static_cast<int>(i);
    return -1;
}

void TMemTable::AppendRecord(std::vector<Variant> pValues) {
    if (pValues.size() != defs_.size())
        throw EDbError(fmt::format("Registro com {} valores para {} campos.", pValues.size(), defs_.size()));
    rows_.push_back(std::move(pValues));
}

const Variant& TMemTable::Value(int pRow, int pCol) const {
    if (pRow < 0 || pRow >= RecordCount())
        throw EDbError("Índice de registro fora dos limites: " + std::to_string(pRow));
    FieldDefs(pCol);
    return rows_[static_cast<size_t>(pRow)][static_cast<size_t>(pCol)];
}

void TMemTable::Clear() noexcept {
    rows_.clear();
    defs_.clear();
}

std::string TMemTable::SaveToXMLString(TCelulaLimpa* pPrimeiraLimpa) const {
    // Columns become attributes of the rows, so their names must be XML names.
    for (const auto& d : defs_)
        if (xmlValidateNCName(X(d.Name.c_str()), 0) != 0 || StartsText("xml", d.Name))
            throw EDbError("Nome de campo inválido para o XML da tabela em memória: " + d.Name);
    std::unique_ptr<xmlBuffer, TBufferDeleter> buf(xmlBufferCreate());
    if (!buf)
        throw EOutOfMemory("Sem memória para o XML da tabela em memória.");
    // Grown by doubling: the exact scheme copies the whole document on every write.
    xmlBufferSetAllocationScheme(buf.get(), XML_BUFFER_ALLOC_DOUBLEIT);
    std::unique_ptr<xmlTextWriter, TWriterDeleter> w(xmlNewTextWriterMemory(buf.get(), 0));
    if (!w)
        throw EOutOfMemory("Sem memória para o XML da tabela em memória.");
    xmlTextWriterPtr x = w.get();
    Ok(xmlTextWriterSetIndent(x, 1));
    Ok(xmlTextWriterSetIndentString(x, X("  ")));
    Ok(xmlTextWriterStartDocument(x, "1.0", "UTF-8", nullptr));
    Ok(xmlTextWriterStartElement(x, X("xml")));
    Atributo(x, "xmlns:s", NsSchema);
    Atributo(x, "xmlns:dt", NsDataTypes);
    Atributo(x, "xmlns:rs", NsRowset);
    Atributo(x, "xmlns:z", NsRow);
    Schema(x, defs_);
    Ok(xmlTextWriterStartElement(x, X("rs:data")));
    bool limpou = false;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        Ok(xmlTextWriterStartElement(x, X("z:row")));
        for (size_t i = 0; i < defs_.size(); ++i) {
            if (row[i].IsClear())
                continue;
            std::string texto = TextoValor(defs_[i], row[i]);
            if (LimpaTextoXml(texto) && !limpou) {
                limpou = true;
                if (pPrimeiraLimpa)
                    *pPrimeiraLimpa = {defs_[i].Name, static_cast<int>(r)};
            }
            Atributo(x, defs_[i].Name.c_str(), texto);
        }
        Ok(xmlTextWriterEndElement(x));
    }
    Ok(xmlTextWriterEndElement(x)); // rs:data
    Ok(xmlTextWriterEndElement(x)); // xml
    Ok(xmlTextWriterEndDocument(x));
    w.reset(); // flushes into the buffer
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                       static_cast<size_t>(xmlBufferLength(buf.get())));
}

void TMemTable::SaveToXML(const std::string& pFileName, TCelulaLimpa* pPrimeiraLimpa) const {
    const std::string xml = SaveToXMLString(pPrimeiraLimpa);
    TFileStream f(pFileName, fmCreate);
    f.WriteString(xml);
}
