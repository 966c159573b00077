/*
 * Splits script lines into SQL commands, runs them through callbacks in one transaction, and turns
 * a query's result into a memory table or an XML file. SeparaComandos gives each command its kind,
 * and ExecutaComandosSQL uses that kind to pick the callback. The table and the XML export take
 * their columns from the same definitions, so names, types and widths agree. Text columns are
 * measured in a pass of their own, so the query must allow going back to its first row.
 */
#include "shared/async/KVUExecutorComandos.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"

#include <algorithm>

EComandoNaoReconhecido::EComandoNaoReconhecido(const std::string& pComando)
    : TKorvelException("Comando SQL não reconhecido:" + pComando), FComando(pComando) {}

EComandoSemFim::EComandoSemFim(const std::string& pComando)
    : TKorvelException("Comando SQL sem ';' no fim do arquivo:" + pComando), FComando(pComando) {}

// Works by whole lines: a command ends with the line that contains a ";", wherever it stands in
// that line. The lines "SELECT A" and "FROM T;" give one Select with the text "\r\nSELECT
// A\r\nFROM T;".
std::vector<TComandoSQL> SeparaComandos(const TStringList& pLinhas) {
    std::vector<TComandoSQL> comandos;
    TComandoSQL atual;
    for (int i = 0; i < pLinhas.Count(); ++i) {
        const std::string& linha = pLinhas[i];
        if (atual.Tipo == TTipoComando::Nenhum) {
            // The first line with a keyword settles the kind, and later lines cannot change it.
            // The order of the tests matters: a line with both EXECUTE and SELECT counts as
            // Execute.
            const std::string maiusculas = UpperCase(linha);
            if (ContainsStr(maiusculas, "EXECUTE"))
                atual.Tipo = TTipoComando::Execute;
            else if (ContainsStr(maiusculas, "SELECT"))
                atual.Tipo = TTipoComando::Select;
            else if (ContainsStr(maiusculas, "ROLLBACK"))
                atual.Tipo = TTipoComando::Rollback;
        }
        // Lines ahead of the keyword, such as comments, stay in the text too, and the text starts
        // with a line break.
        atual.Texto += "\r\n" + TrimRight(linha);
        const bool ultima = i == pLinhas.Count() - 1;
        // Only a Select may end with the last line of the script without a ";".
        if (!ContainsStr(linha, ";") && !(ultima && atual.Tipo == TTipoComando::Select))
            continue;
        // Joined to the next statement it would run unseen.
        if (atual.Tipo == TTipoComando::Nenhum)
            throw EComandoNaoReconhecido(atual.Texto);
        comandos.push_back(std::move(atual));
        // A move leaves the kind as it was, so without this the next command would inherit it.
        atual = TComandoSQL();
    }
    // Left out, it would be committed as if it had run.
    if (atual.Tipo != TTipoComando::Nenhum)
        throw EComandoSemFim(atual.Texto);
    // Lines left at the end with neither keyword nor ";", such as blank ones, are dropped without
    // an error.
    return comandos;
}

// Joins a transaction that is already open, and commits it at the end all the same. An exception
// from a callback skips the commit and leaves the transaction open for the caller to settle.
void ExecutaComandosSQL(const std::vector<TComandoSQL>& pComandos, TDbConnection& pConn, const TAcoesComandos& pAcoes) {
    if (!pConn.InTransaction())
        pConn.StartTransaction();
    for (const auto& c : pComandos) {
        switch (c.Tipo) {
        case TTipoComando::Select:
            pAcoes.Consulta(c.Texto);
            break;
        case TTipoComando::Execute:
            pAcoes.Chamada(c.Texto);
            break;
        case TTipoComando::Rollback:
            pAcoes.Rollback();
            break;
        // SeparaComandos throws before it would return a command of this kind.
        case TTipoComando::Nenhum:
            break;
        }
    }
    // The rollback callback may have ended the transaction, and then there is nothing to commit.
    if (pConn.InTransaction())
        pConn.Commit();
}

namespace {

// The answer table's columns: text widths from one pass over the rows.
std::vector<TMemFieldDef> DefinicoesDoResultado(TDbQuery& q) {
    const int n = q.FieldCount();
    std::vector<TMemFieldDef> defs;
    defs.reserve(static_cast<size_t>(n));
    std::vector<int> textos;
    for (int i = 0; i < n; ++i) {
        const TDbField& f = q.Fields(i);
        switch (f.DataType()) {
        case ftDate:
        case ftDateTime:
            defs.push_back({f.FieldName(), ftString, 20});
            break;
        case ftString:
        case ftMemo:
        case ftUnknown:
            // Starts at 1, so a column with only nulls or empty texts still gets a valid width.
            defs.push_back({f.FieldName(), ftString, 1});
            textos.push_back(i);
            break;
        default:
            defs.push_back({f.FieldName(), f.DataType(), f.Size(), f.Precision(), f.Scale()});
            break;
        }
    }
    // Skipped when there is no text column. It leaves the query at its end, so callers go back to
    // the first row themselves.
    if (!textos.empty())
        for (q.First(); !q.Eof(); q.Next())
            for (int i : textos) {
                const TDbField& f = q.Fields(i);
                if (f.IsNull())
                    continue;
                // A text has no more characters than bytes: only a longer one can widen the column.
                int& largura = defs[static_cast<size_t>(i)].Size;
                const std::string_view texto = f.Text();
                // "ção" has 5 bytes but 3 characters: 5 > 1 has it counted, and the width becomes
                // 3.
                if (static_cast<int>(texto.size()) > largura)
                    largura = std::max(largura, Length(texto));
            }
    return defs;
}

// A value as the answer table keeps it.
Variant ValorDaCelula(const TDbField& f) {
    if (f.IsNull())
        return Variant::Null();
    switch (f.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return Variant(f.AsInt64());
    case ftFloat:
        return Variant(f.AsFloat());
    case ftCurrency:
    case ftBCD:
        return Variant(f.AsCurrency());
    case ftBoolean:
        return Variant(f.AsBoolean());
    case ftTime:
        return Variant(f.AsDateTime());
    case ftBlob:
        return Variant(f.AsBytes());
    default:
        // Dates end up here as well and become text, matching the 20-character column defined for
        // them; a time keeps its own type.
        return Variant(f.AsString());
    }
}

// Columns whose document text is the server's own text: texts and integers (already in canonical form).
bool TextoDoServidor(TFieldType t) {
    switch (t) {
    case ftString:
    case ftMemo:
    case ftUnknown:
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

} // namespace

ELeituraResultado::ELeituraResultado(const std::string& pMensagem) : TKorvelException(pMensagem) {}

// Definitions and values both follow the field index, and this shared order is what puts each
// value in its column.
std::unique_ptr<TMemTable> TabelaDoResultado(TDbQuery& q) {
    auto t = std::make_unique<TMemTable>();
    for (const TMemFieldDef& d : DefinicoesDoResultado(q))
        t->AddFieldDef(d.Name, d.DataType, d.Size, d.Precision, d.Scale);
    const int n = q.FieldCount();
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<Variant> linha;
        linha.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            linha.push_back(ValorDaCelula(q.Fields(i)));
        t->AppendRecord(std::move(linha));
    }
    return t;
}

// Writes row by row without building a table and returns the number of rows. Failures while
// measuring or converting fields become ELeituraResultado, so a caller can tell them from failures
// to write the file.
int SalvaResultadoXML(TDbQuery& q, const std::string& pArquivo, TMemTable::TCelulaLimpa* pPrimeiraLimpa) {
    std::vector<TMemFieldDef> defs;
    try {
        defs = DefinicoesDoResultado(q);
    } catch (const std::exception& e) {
        throw ELeituraResultado(e.what());
    }
    const int n = q.FieldCount();
    std::vector<const TDbField*> campos;
    std::vector<bool> doServidor;
    for (int i = 0; i < n; ++i) {
        campos.push_back(&q.Fields(i));
        doServidor.push_back(TextoDoServidor(campos.back()->DataType()));
    }
    // The row handed to the writer holds views into these strings, so they live outside the lambda
    // and are overwritten only by the next row.
    std::vector<std::string> textos(static_cast<size_t>(n));
    int linhas = 0;
    bool primeira = true;
    TMemTable::SaveTextRowsToXML(
        pArquivo, defs,
        [&](std::vector<std::optional<std::string_view>>& linha) {
            // The query moves at the start of a call, not at its end, so it still stands on the
            // row while the writer uses the views into its fields.
            if (primeira) {
                q.First();
                primeira = false;
            } else {
                q.Next();
            }
            if (q.Eof())
                return false;
            try {
                for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
                    const TDbField& f = *campos[i];
                    if (f.IsNull())
                        continue;
                    if (doServidor[i]) {
                        // A view of the field's own text, with no copy made.
                        linha[i] = f.Text();
                    } else if (defs[i].DataType == ftString) {
                        // Dates kept as text: the field's own text, as the table would keep and write it.
                        textos[i] = f.AsString();
                        linha[i] = textos[i];
                    } else {
                        TMemTable::TextoXml(defs[i], ValorDaCelula(f), textos[i]);
                        linha[i] = textos[i];
                    }
                }
            } catch (const std::exception& e) {
                throw ELeituraResultado(e.what());
            }
            ++linhas;
            return true;
        },
        pPrimeiraLimpa);
    return linhas;
}
