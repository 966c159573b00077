/*
 * Reads and writes the KV_VOT rows that hold the volumes of an import declaration. One column
 * table feeds both the INSERT and the UPDATE, so column names and parameter values come from the
 * same entries. Reading goes through NovoVolume, which rebuilds each volume with its declaration
 * link, and a loaded volume can therefore be passed straight back to AtualizaVolume.
 */
#include "fiscal/documents/KVUFreteDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"

#include <array>

namespace {

using V = TValorColuna;

// The declaration a volume belongs to; a link that is not a declaration cannot be written.
const TDeclaracaoImportacao* DeclaracaoDoVolume(const TVolume& v) {
    if (!v.DI)
        return nullptr;
    // DI is held through a more general type, so its class is checked at run time. A wrong one
    // throws while the parameters are being filled, before the statement runs.
    const auto* di = dynamic_cast<const TDeclaracaoImportacao*>(v.DI.get());
    if (di == nullptr)
        throw TKorvelException("DI do volume não é um objeto do tipo TDeclaracaoImportacao. [TFreteDAO]");
    return di;
}

// KV_VOT in statement order; the key columns first.
const std::array<TColunaSQL<TVolume>, 6> kColunasVolume{{
    {"codfil", [](const TVolume& v) { return V(v.CodFil); }},
    {"sequen", [](const TVolume& v) { return V(v.Sequen); }},
    {"qtdvol", [](const TVolume& v) { return V(static_cast<long long>(v.Quantidade)); }},
    {"especi", [](const TVolume& v) { return V(v.Especie ? v.Especie->Descricao : std::string()); }},
    {"filoip",
     [](const TVolume& v) {
         // Without a declaration, this column and seqoip both get an empty string.
         const TDeclaracaoImportacao* di = DeclaracaoDoVolume(v);
         return V(di ? di->Codfil : std::string());
     }},
    {"seqoip",
     [](const TVolume& v) {
         const TDeclaracaoImportacao* di = DeclaracaoDoVolume(v);
         return V(di ? di->Sequen : std::string());
     }},
}};
// Count of leading entries in kColunasVolume that form the key. AtualizaVolume splits the table
// here: entries 0 and 1 go to the WHERE, entries 2 to 5 to the SET. Moving or adding a key column
// means changing this number too.
constexpr size_t kChaveVolume = 2;

std::unique_ptr<TVolume> NovoVolume(TDbQuery& q, const std::string& pFilOip, const std::string& pSeqOip) {
    // The record key is branch and sequence joined without a separator: "01" and "000123" give
    // "01000123".
    auto v =
        std::make_unique<TVolume>(Variant(q.FieldByName("CODFIL").AsString() + q.FieldByName("SEQUEN").AsString()));
    v->CodFil = q.FieldByName("CODFIL").AsString();
    v->Sequen = q.FieldByName("SEQUEN").AsString();
    v->Quantidade = q.FieldByName("QTDVOL").AsInt64();
    // A blank ESPECI leaves Especie null, which the column table writes back as empty text.
    if (const std::string especie = q.FieldByName("ESPECI").AsString(); !Trim(especie).empty()) {
        v->Especie = std::make_unique<TEspecie>();
        // The row stores only the description, so there is no code to load and -1 is set instead.
        v->Especie->Codigo = -1;
        v->Especie->Descricao = especie;
    }
    // Linked to the declaration that loads it, so that a tree read and written back keeps FILOIP and SEQOIP.
    auto di = std::make_unique<TDeclaracaoImportacao>(Variant(TDeclaracaoImportacaoHelper::GetChave(pFilOip, pSeqOip)));
    di->Codfil = pFilOip;
    di->Sequen = pSeqOip;
    v->DI = std::move(di);
    return v;
}

} // namespace

std::unique_ptr<TKorvelList<TVolume>> TFreteDAO::carregaVolumesDI(const std::string& pFilOip,
                                                                  const std::string& pSeqOip) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CODFIL, SEQUEN, QTDVOL, ESPECI, FILOIP, SEQOIP ");
        // No ORDER BY, so callers can't rely on the order of the volumes.
        sql.Add("  FROM KV_VOT WHERE FILOIP = :FILOIP AND SEQOIP = :SEQOIP");
        sql.SetParam("FILOIP", pFilOip);
        sql.SetParam("SEQOIP", pSeqOip);
    });
    if (q->IsEmpty())
        return nullptr;
    auto lista = std::make_unique<TKorvelList<TVolume>>();
    for (; !q->Eof(); q->Next())
        lista->Add(NovoVolume(*q, pFilOip, pSeqOip));
    return lista;
}

bool TFreteDAO::ExistePKVolume(const std::string& pCodfil, const std::string& pSequen) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT COUNT(*) AS qtd FROM KV_VOT WHERE codfil = :codfil AND sequen = :sequen");
        sql.SetParam("codfil", pCodfil);
        sql.SetParam("sequen", pSequen);
    });
    // COUNT(*) yields a row even when nothing matches, so the field can be read without testing
    // IsEmpty.
    return q->FieldByName("qtd").AsInteger() == 1;
}

void TFreteDAO::InsereVolume(const TVolume& pVolume) {
    const std::span<const TColunaSQL<TVolume>> colunas(kColunasVolume);
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO KV_VOT (" + ListaColunas(colunas) + ")");
    sql.Add("VALUES (" + ListaColunas(colunas, ":") + ")");
    PreencheColunas(sql, colunas, pVolume);
    ExecutaSobPontoDeSalvamento(FDB->Conn(), *q);
}

void TFreteDAO::AtualizaVolume(const TVolume& pVolume) {
    const std::span<const TColunaSQL<TVolume>> colunas(kColunasVolume);
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    // Skipping the key entries keeps codfil and sequen unchanged by an update.
    sql.Add("UPDATE KV_VOT SET " + ListaAtribuicoes(colunas.subspan(kChaveVolume)));
    sql.Add(" WHERE codfil = :p_codfil AND sequen = :p_sequen");
    PreencheColunas(sql, colunas.subspan(kChaveVolume), pVolume);
    // The prefix must match :p_codfil and :p_sequen in the WHERE above.
    PreencheColunas(sql, colunas.first(kChaveVolume), pVolume, "p_");
    ExecutaSobPontoDeSalvamento(FDB->Conn(), *q);
}
