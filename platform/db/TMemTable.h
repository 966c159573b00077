#pragma once

#include "platform/db/DbTypes.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Definition of one column of an in-memory table.
struct TMemFieldDef {
    std::string Name;
    TFieldType DataType = ftString;
    // Characters of a text column; ignored by the other types.
    int Size = 0;
    // Digits and decimals of an exact number (ftBCD).
    int Precision = 0;
    int Scale = 0;
};

// A table held in memory: column definitions and rows of values, saved in the persisted-rowset XML
// form (an XDR schema of one attribute per column, then one z:row element per row; null values are
// left out of their row).
class TMemTable {
public:
    // Raises EDbError when the name is empty or already taken (names compare ignoring case).
    void AddFieldDef(const std::string& pName, TFieldType pDataType, int pSize = 0, int pPrecision = 0, int pScale = 0);
    int FieldCount() const noexcept { return static_cast<int>(defs_.size()); }
    const TMemFieldDef& FieldDefs(int i) const;
    // -1 when there is no such column.
    int FieldIndex(std::string_view pName) const noexcept;

    // One value per column, in column order; raises EDbError on a different count.
    void AppendRecord(std::vector<Variant> pValues);
    int RecordCount() const noexcept { return static_cast<int>(rows_.size()); }
    const Variant& Value(int pRow, int pCol) const;
    // Removes the rows, keeps the columns.
    void EmptyTable() noexcept { rows_.clear(); }
    // Removes rows and columns.
    void Clear() noexcept;

    // Where a value lost characters that XML 1.0 cannot carry (row from 0).
    struct TCelulaLimpa {
        std::string Campo;
        int Linha = -1;
    };

    // The XML document, UTF-8. Characters XML 1.0 does not allow (controls other than tab, line feed
    // and carriage return; U+FFFE, U+FFFF) are left out of the values, so the document is well-formed for
    // any value; the first value that lost some is reported through pPrimeiraLimpa.
    std::string SaveToXMLString(TCelulaLimpa* pPrimeiraLimpa = nullptr) const;
    // Writes the document to the file; raises EFCreateError when it cannot be written.
    void SaveToXML(const std::string& pFileName, TCelulaLimpa* pPrimeiraLimpa = nullptr) const;

    // The text of a value in the document, before escaping.
    static void TextoXml(const TMemFieldDef& pDef, const Variant& pValor, std::string& pTexto);
    // Fills the texts of the next row's values (as TextoXml gives them; none for a null), in column order;
    // false when there are no more rows. The texts must stay valid until the next call.
    using TProximaLinhaTexto = std::function<bool(std::vector<std::optional<std::string_view>>&)>;
    // The same document for columns pDefs and rows taken one at a time from pProxima, written to the file
    // as it is made, so no row or document is held in memory. Errors of pProxima pass unchanged.
    static void SaveTextRowsToXML(const std::string& pFileName, const std::vector<TMemFieldDef>& pDefs,
                                  const TProximaLinhaTexto& pProxima, TCelulaLimpa* pPrimeiraLimpa = nullptr);

private:
    std::vector<TMemFieldDef> defs_;
    std::vector<std::vector<Variant>> rows_;
};
