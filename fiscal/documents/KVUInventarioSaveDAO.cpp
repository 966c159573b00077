/*
 * Writes stock counts to KV_INV and their items to KV_IIN, and builds items from products and
 * stock balances. PersisteInventario and PersisteItem run a write under a savepoint helper and
 * turn an exception into a tfErro result; GravaInventario and GravaItem choose the number, test
 * existence and dispatch on the operation. A new item takes two calls: NewInventarioItem checks
 * and fills it in memory, PersisteItem then numbers and stores it. Items take branch and sequence
 * from the count they point to, so the count needs its sequence first. The loading and building
 * methods raise their errors to the caller.
 */
#include "fiscal/documents/KVUInventarioSaveDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUProdutoServicoDAO.h"
#include "fiscal/documents/KVUInventarioLoadDAO.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUProdutoServico.h"

namespace {

// The type is set along with the null because a cleared parameter has no value to tell it from.
void Nulo(TDbQuery& q, const char* pNome, TFieldType pTipo) {
    auto& p = q.ParamByName(pNome);
    p.SetDataType(pTipo);
    p.Clear();
}

// Blanks alone count as empty and are stored as null; any other text is stored as given, with its
// outer spaces.
void TextoOuNulo(TDbQuery& q, const char* pNome, const std::string& pValor) {
    if (Trim(pValor).empty())
        Nulo(q, pNome, ftString);
    else
        q.ParamByName(pNome).SetAsString(pValor);
}

// Null, or a blank branch or sequence, makes a count unusable, since the item queries select by
// both.
bool InventarioValido(const TInventario* pInventario) {
    return pInventario && !Trim(pInventario->Filial()).empty() && !Trim(pInventario->Sequencia()).empty();
}

// Tests the key alone; the grade fields used by the queries are not looked at.
bool ProdutoValido(const TProdutoServico* pProduto) {
    return pProduto && !Trim(pProduto->Chave).empty();
}

// The grade cell of the product, as the item keeps it.
std::unique_ptr<TProdutoServico> CopiaGrade(const TProdutoServico& pProduto) {
    // The item owns its product through a unique_ptr while the caller keeps its own, so a new
    // object is needed. It carries the key, the four grade fields and the description, nothing
    // else.
    auto p = std::make_unique<TProdutoServico>(Variant(pProduto.Chave));
    p->Filmat = pProduto.Filmat;
    p->Codmat = pProduto.Codmat;
    p->Codcor = pProduto.Codcor;
    p->Codtam = pProduto.Codtam;
    p->Desmat = pProduto.Desmat;
    return p;
}

// The statement must contain all four placeholders. Colour and size are integers in the product
// but are bound as text, so colour 7 is sent as "7".
void ParametrosGrade(TSqlAdd& sql, const TProdutoServico& pProduto) {
    sql.SetParam("FILMAT", pProduto.Filmat);
    sql.SetParam("CODMAT", pProduto.Codmat);
    sql.SetParam("CODCOR", IntToStr(pProduto.Codcor));
    sql.SetParam("CODTAM", IntToStr(pProduto.Codtam));
}

std::string Aspas(const std::string& pTexto) {
    return "\"" + pTexto + "\"";
}

} // namespace

TInventarioSaveDAO::TInventarioSaveDAO(TConexaoLojaneBancoDAO* pDB) : FDB(pDB), FTransacao(pDB->TransacaoBancoDAO()) {
    Conn = pDB->Conn();
}

TInventarioSaveDAO::~TInventarioSaveDAO() = default;

TInventario& TInventarioSaveDAO::InventarioDoItem(const TInventarioItem& pItem) const {
    // The cast is dereferenced without a test because the constructor of TInventarioItem has
    // already refused null and other classes.
    return *dynamic_cast<TInventario*>(pItem.Inventario());
}

void TInventarioSaveDAO::PersisteInventario(TInventario& pInv, TEnumTipoOperacaoDAO pOperacao, TRetorno& result) {
    // Step 1.
    result = {tfOk, {}};
    try {
        // Results such as tfJaExiste come back as values, while a raised error has to leave the
        // helper to reach the catch below.
        result = GravaSobPontoDeSalvamento(Conn, [&] { return GravaInventario(pInv, pOperacao); });
    } catch (const std::exception& e) {
        // Step 4.
        result = {tfErro,
                  "Erro ao " + TEnum::TipoOperacaoDAO(pOperacao) + " o inventário (" + pInv.Chave + "): " + e.what()};
        GravaLog(result.Mensagem, true);
    }
}

// For an insert without a sequence, takes the next code for the branch and leaves it in the
// caller's object, key included. A sequence given by the caller is kept.
TRetorno TInventarioSaveDAO::GravaInventario(TInventario& pInv, TEnumTipoOperacaoDAO pOperacao) {
    // Step 2.
    if (pOperacao == TEnumTipoOperacaoDAO::todInsert && Trim(pInv.Sequencia()).empty())
        pInv.SetSequencia(GetLojaneUtilDAO(Controlador())->ProximoCodigo("KV_INV", pInv.Filial()));
    // Step 3.
    const bool existe = ExisteInventario(pInv);
    // An insert needs the row absent, the other two operations need it present. A mismatch returns
    // a result code before anything is written.
    switch (pOperacao) {
    case TEnumTipoOperacaoDAO::todInsert:
        if (existe)
            return {tfJaExiste, {}};
        InsereInventario(pInv);
        break;
    case TEnumTipoOperacaoDAO::todUpdate:
        if (!existe)
            return {tfNaoExiste, {}};
        // For a count that exists this raises, so PersisteInventario reports tfErro; a count that
        // does not exist has already given tfNaoExiste.
        AtualizaInventario(pInv);
        break;
    case TEnumTipoOperacaoDAO::todDelete:
        if (!existe)
            return {tfNaoExiste, {}};
        ExcluiInventario(pInv);
        break;
    }
    return {tfOk, {}};
}

void TInventarioSaveDAO::PersisteItem(TInventarioItem& pItem, TEnumTipoOperacaoDAO pOperacao, TRetorno& result) {
    result = {tfOk, {}};
    try {
        // Works as in PersisteInventario: the item is changed in place, so after an insert the
        // caller can read the number it was given.
        result = GravaSobPontoDeSalvamento(Conn, [&] { return GravaItem(pItem, pOperacao); });
    } catch (const std::exception& e) {
        result = {tfErro, "Erro ao " + TEnum::TipoOperacaoDAO(pOperacao) + " o item de inventário (" + pItem.Chave +
                              "): " + e.what()};
        GravaLog(result.Mensagem, true);
    }
}

TRetorno TInventarioSaveDAO::GravaItem(TInventarioItem& pItem, TEnumTipoOperacaoDAO pOperacao) {
    // Zero or less means not numbered yet, which is how NewInventarioItem delivers an item. The
    // number has to be set before the existence test, which selects by it.
    if (pOperacao == TEnumTipoOperacaoDAO::todInsert && pItem.NumeroItem() <= 0)
        pItem.SetNumeroItem(ProximoItemInventario(InventarioDoItem(pItem)));
    // Looks up the number alone, without the product: an insert with a number already used in this
    // count gives tfJaExiste even for another product.
    const bool existe = ExisteItem(pItem);
    switch (pOperacao) {
    case TEnumTipoOperacaoDAO::todInsert:
        if (existe)
            return {tfJaExiste, {}};
        InsereItem(pItem);
        break;
    case TEnumTipoOperacaoDAO::todUpdate:
        if (!existe)
            return {tfNaoExiste, {}};
        AtualizaItem(pItem);
        break;
    case TEnumTipoOperacaoDAO::todDelete:
        if (!existe)
            return {tfNaoExiste, {}};
        ExcluiItem(pItem);
        break;
    }
    return {tfOk, {}};
}

// COUNT(*) without grouping returns one row even when nothing matches, so QTD can be read without
// an IsEmpty test.
bool TInventarioSaveDAO::ExisteInventario(const TInventario& pInv) {
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_INV WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
        sql.SetParam("CODFIL", pInv.Filial());
        sql.SetParam("SEQUEN", pInv.Sequencia());
    }
    q->Open();
    return q->FieldByName("QTD").AsInteger() > 0;
}

// Looks for the external code across all branches, because the code is the only filter. Several
// counts with the same code still answer true.
bool TInventarioSaveDAO::ExisteInventario(const std::string& pCodigoExterno) {
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_INV WHERE CODEXT = :CODEXT");
        sql.SetParam("CODEXT", pCodigoExterno);
    }
    q->Open();
    return q->FieldByName("QTD").AsInteger() > 0;
}

// An item is identified by its count's branch and sequence plus the item number.
bool TInventarioSaveDAO::ExisteItem(const TInventarioItem& pItem) {
    const TInventario& inv = InventarioDoItem(pItem);
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_IIN WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND NUMITE = :NUMITE");
        sql.SetParam("CODFIL", inv.Filial());
        sql.SetParam("SEQUEN", inv.Sequencia());
        sql.SetParam("NUMITE", pItem.NumeroItem());
    }
    q->Open();
    return q->FieldByName("QTD").AsInteger() > 0;
}

void TInventarioSaveDAO::PreencheParametrosInventario() {}

// Optional values are bound one by one through ParamByName so that they can be null; the required
// ones go through SetParam.
void TInventarioSaveDAO::InsereInventario(TInventario& pInv) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO KV_INV (CODFIL, SEQUEN, FLGEST, CODCRI, FILCRI, DATCRI, TITINV, CODENC, FILENC, DATENC,");
    sql.Add("                    CODMUL, CODEXT, ATU_EM)");
    sql.Add(" VALUES (:CODFIL, :SEQUEN, :FLGEST, :CODCRI, :FILCRI, :DATCRI, :TITINV, :CODENC, :FILENC, :DATENC,");
    sql.Add("         :CODMUL, :CODEXT, :ATU_EM)");
    sql.SetParam("CODFIL", pInv.Filial());
    sql.SetParam("SEQUEN", pInv.Sequencia());
    sql.SetParam("FLGEST", pInv.GetSituacaoToString());
    // A count without a creating user sends empty text for both creator columns.
    sql.SetParam("CODCRI", pInv.UsuarioCriador ? pInv.UsuarioCriador->GetCodigo() : std::string());
    sql.SetParam("FILCRI", pInv.UsuarioCriador ? pInv.UsuarioCriador->GetFilial() : std::string());
    sql.SetParam("DATCRI", pInv.DataCriacao, true);
    sql.SetParam("TITINV", pInv.Descricao);
    const TUsuario* enc = pInv.UsuarioEncerrante.get();
    // The closing user is stored as a pair: if either branch or code is blank, both columns become
    // null, so no half reference is written.
    if (enc && !Trim(enc->GetFilial()).empty() && !Trim(enc->GetCodigo()).empty()) {
        q->ParamByName("CODENC").SetAsString(enc->GetCodigo());
        q->ParamByName("FILENC").SetAsString(enc->GetFilial());
    } else {
        Nulo(*q, "CODENC", ftString);
        Nulo(*q, "FILENC", ftString);
    }
    // A date value of zero stands for not closed, which is what NewInventario sets, and is stored
    // as null.
    if (pInv.DataEncerramento.Val == 0)
        Nulo(*q, "DATENC", ftDateTime);
    else
        q->ParamByName("DATENC").SetAsDateTime(pInv.DataEncerramento);
    // A stock key that is not a number raises the conversion error.
    if (pInv.Estoque && !Trim(pInv.Estoque->Chave).empty())
        q->ParamByName("CODMUL").SetAsInteger(StrToInt(Trim(pInv.Estoque->Chave)));
    else
        Nulo(*q, "CODMUL", ftInteger);
    sql.SetParam("CODEXT", pInv.CodigoExterno);
    // The moment of writing replaces whatever the object held, and the object and the row receive
    // the same value.
    pInv.DataAtualizacao = Now();
    q->ParamByName("ATU_EM").SetAsDateTime(pInv.DataAtualizacao);
    q->ExecSQL();
}

// Reached for a count that exists; the exception becomes the text of a tfErro result in
// PersisteInventario.
void TInventarioSaveDAO::AtualizaInventario(TInventario&) {
    throw TKorvelException("Operação de alteração não suportada");
}

void TInventarioSaveDAO::ExcluiInventario(TInventario&) {
    throw TKorvelException("Operação de exclusão não suportada");
}

void TInventarioSaveDAO::InsereItem(TInventarioItem& pItem) {
    const TInventario& inv = InventarioDoItem(pItem);
    // Checked before the query is made, because ParametrosGrade below dereferences the product.
    if (!ProdutoValido(pItem.Produto.get()))
        throw TKorvelException("Produto inválido.");
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO KV_IIN (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, CODEXT, QTDEST, RESERV,");
    sql.Add("                    CONPRI, CONSEG, CONTER, CONQUA, CONULT)");
    sql.Add(" VALUES (:CODFIL, :SEQUEN, :NUMITE, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :CODEXT, :QTDEST, :RESERV,");
    sql.Add("         :CONPRI, :CONSEG, :CONTER, :CONQUA, :CONULT)");
    sql.SetParam("CODFIL", inv.Filial());
    sql.SetParam("SEQUEN", inv.Sequencia());
    sql.SetParam("NUMITE", pItem.NumeroItem());
    ParametrosGrade(sql, *pItem.Produto);
    // A blank external code is stored as null, and AtualizaItem treats it the same way.
    TextoOuNulo(*q, "CODEXT", pItem.CodigoExterno);
    q->ParamByName("QTDEST").SetAsCurrency(pItem.QuantEstoque);
    q->ParamByName("RESERV").SetAsCurrency(pItem.QuantReservada);
    // What was counted when the item was made is its first count.
    q->ParamByName("CONPRI").SetAsCurrency(pItem.UltimaContagem);
    // The later counts and the last count start as null, which keeps "not counted" apart from a
    // count of zero.
    for (const char* nome : {"CONSEG", "CONTER", "CONQUA", "CONULT"})
        Nulo(*q, nome, ftCurrency);
    q->ExecSQL();
}

void TInventarioSaveDAO::AtualizaItem(TInventarioItem& pItem) {
    const TInventario& inv = InventarioDoItem(pItem);
    if (!ProdutoValido(pItem.Produto.get()))
        throw TKorvelException("Produto inválido.");
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    // Only the external code and the last count change. The numbered counts and the balances taken
    // when the item was made stay as they are.
    sql.Add("UPDATE KV_IIN SET CODEXT = :CODEXT, CONULT = :CONULT");
    sql.Add(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND NUMITE = :NUMITE");
    // The product is part of the condition, so an item number stored with another grade matches no
    // row and is left untouched.
    sql.Add("   AND FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM");
    TextoOuNulo(*q, "CODEXT", pItem.CodigoExterno);
    q->ParamByName("CONULT").SetAsCurrency(pItem.UltimaContagem);
    sql.SetParam("CODFIL", inv.Filial());
    sql.SetParam("SEQUEN", inv.Sequencia());
    sql.SetParam("NUMITE", pItem.NumeroItem());
    ParametrosGrade(sql, *pItem.Produto);
    q->ExecSQL();
}

void TInventarioSaveDAO::ExcluiItem(TInventarioItem&) {
    throw TKorvelException("Operação de exclusão de item não suportada");
}

void TInventarioSaveDAO::PreencheParametrosItem(TDbQuery& pDataSet, TInventarioItem& pItem) {
    const TInventario& inv = InventarioDoItem(pItem);
    pItem.Produto = GetLojaneUtilDAO(Controlador())
                        ->ProdutoServicoDAO()
                        ->CodigoProduto(pItem.Produto ? pItem.Produto->Chave : std::string());
    auto texto = [&](const char* nome, const std::string& valor) {
        if (valor.empty())
            Nulo(pDataSet, nome, ftString);
        else
            pDataSet.ParamByName(nome).SetAsString(valor);
    };
    texto("CODFIL", inv.Filial());
    texto("SEQUEN", inv.Sequencia());
    pDataSet.ParamByName("NUMITE").SetAsInteger(pItem.NumeroItem());
    texto("FILMAT", pItem.Produto->Filmat);
    texto("CODMAT", pItem.Produto->Codmat);
    texto("CODCOR", IntToStr(pItem.Produto->Codcor));
    texto("CODTAM", IntToStr(pItem.Produto->Codtam));
    pDataSet.ParamByName("QTDEST").SetAsCurrency(pItem.QuantEstoque);
    pDataSet.ParamByName("RESERV").SetAsCurrency(pItem.QuantReservada);
    pDataSet.ParamByName("CONPRI").SetAsCurrency(pItem.PrimeiraContagem);
    pDataSet.ParamByName("CONSEG").SetAsCurrency(pItem.SegundaContagem);
    pDataSet.ParamByName("CONTER").SetAsCurrency(pItem.TerceiraContagem);
    pDataSet.ParamByName("CONQUA").SetAsCurrency(pItem.QuartaContagem);
    pDataSet.ParamByName("CONULT").SetAsCurrency(pItem.UltimaContagem);
    TextoOuNulo(pDataSet, "CODEXT", pItem.CodigoExterno);
}

int TInventarioSaveDAO::ProximoItemInventario(const TInventario& pInventario) {
    // Read without a lock, as the item numbers of the other writers are.
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        // With items 1, 2 and 4 stored the result is 5: gaps are not filled. Without items MAX is
        // null, COALESCE makes it 0 and the first item gets 1.
        sql.Add("SELECT COALESCE(MAX(NUMITE), 0) + 1 AS PROX FROM KV_IIN WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
        sql.SetParam("CODFIL", pInventario.Filial());
        sql.SetParam("SEQUEN", pInventario.Sequencia());
    }
    q->Open();
    return q->FieldByName("PROX").AsInteger();
}

// Finds a count by its external code and raises when there is none, so the result is not null. If
// several rows carry the code, the first one returned is used, as no order is asked for.
std::unique_ptr<TInventario> TInventarioSaveDAO::CarregaInventario(const std::string& pCodigoExterno) {
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT * FROM KV_INV WHERE CODEXT = :CODEXT");
        sql.SetParam("CODEXT", pCodigoExterno);
    }
    q->Open();
    if (q->IsEmpty())
        throw TKorvelException("Inventário " + Aspas(pCodigoExterno) + " não encontrado: " + pCodigoExterno);
    return MontaInventario(*q);
}

// Shares the row mapping with the load DAO, so a count read by external code has the same fields
// as one read by branch and sequence, again without items.
std::unique_ptr<TInventario> TInventarioSaveDAO::MontaInventario(TDbQuery& pQuery) {
    return TInventarioLoadDAO::NewInventario(pQuery);
}

// Finds the item of a product within one count. The returned item points to pInventario without
// owning it, so the count has to outlive the item.
std::unique_ptr<TInventarioItem> TInventarioSaveDAO::CarregaItem(TInventario* pInventario,
                                                                 const TProdutoServico* pProduto) {
    // Step 1.
    if (!InventarioValido(pInventario))
        throw TKorvelException("Inventário inválido.");
    if (!ProdutoValido(pProduto))
        throw TKorvelException("Produto inválido.");
    // Step 2.
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT IIN.*, CAST(GRA.FILMAT || GRA.SEQUEN AS VARCHAR(13)) AS GRA_CHAVE");
        sql.Add("  FROM KV_IIN IIN");
        // The inner join drops an item whose grade cell is no longer in KV_GRA, and the caller
        // then gets the "não foi encontrado" error.
        sql.Add(" INNER JOIN KV_GRA GRA ON GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT");
        sql.Add("                      AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM");
        sql.Add(" WHERE IIN.CODFIL = :CODFIL AND IIN.SEQUEN = :SEQUEN");
        sql.Add(
            "   AND IIN.FILMAT = :FILMAT AND IIN.CODMAT = :CODMAT AND IIN.CODCOR = :CODCOR AND IIN.CODTAM = :CODTAM");
        sql.SetParam("CODFIL", pInventario->Filial());
        sql.SetParam("SEQUEN", pInventario->Sequencia());
        ParametrosGrade(sql, *pProduto);
    }
    q->Open();
    // Step 3.
    if (q->IsEmpty())
        throw TKorvelException("Produto " + Aspas(pProduto->Chave) + " não foi encontrado no Inventário " +
                               Aspas(pInventario->CodigoExterno) + ".");
    // Step 4.
    return MontaItem(*q, pInventario, pProduto);
}

std::unique_ptr<TInventarioItem> TInventarioSaveDAO::MontaItem(TDbQuery& q, TInventario* pInventario,
                                                               const TProdutoServico* pProduto) {
    // The row is checked against the count before the item is built, because the item takes its
    // key from pInventario and not from the row.
    if (q.FieldByName("CODFIL").AsString() != pInventario->Filial() ||
        q.FieldByName("SEQUEN").AsString() != pInventario->Sequencia())
        throw TKorvelException("Este item não pertence ao inventário informado.");
    // Colour and size are compared as text, in the same form in which ParametrosGrade sends them:
    // colour 7 has to come back as "7".
    if (q.FieldByName("FILMAT").AsString() != pProduto->Filmat ||
        q.FieldByName("CODMAT").AsString() != pProduto->Codmat ||
        q.FieldByName("CODCOR").AsString() != IntToStr(pProduto->Codcor) ||
        q.FieldByName("CODTAM").AsString() != IntToStr(pProduto->Codtam))
        throw TKorvelException("Este produto não pertence a este item do inventário informado.");
    // The constructor joins the count's key and the number: count "01000123" with item 5 gives
    // "010001235".
    auto item = std::make_unique<TInventarioItem>(q.FieldByName("NUMITE").AsInteger(), pInventario);
    // The product comes from the caller's object rather than from the row, which the check above
    // has shown to be the same grade.
    item->Produto = CopiaGrade(*pProduto);
    item->QuantEstoque = q.FieldByName("QTDEST").AsCurrency();
    item->QuantReservada = q.FieldByName("RESERV").AsCurrency();
    item->PrimeiraContagem = q.FieldByName("CONPRI").AsCurrency();
    item->SegundaContagem = q.FieldByName("CONSEG").AsCurrency();
    item->TerceiraContagem = q.FieldByName("CONTER").AsCurrency();
    item->QuartaContagem = q.FieldByName("CONQUA").AsCurrency();
    item->UltimaContagem = q.FieldByName("CONULT").AsCurrency();
    item->CodigoExterno = q.FieldByName("CODEXT").AsString();
    return item;
}

// Builds an item in memory and writes nothing. The order of the checks decides which message
// appears when several fail, and the null tests come before the lines that dereference. The number
// stays 0 until GravaItem assigns one.
std::unique_ptr<TInventarioItem>
TInventarioSaveDAO::NewInventarioItem(TInventario* pInventario, const TProdutoServico* pProduto, double pQuantContada) {
    // Steps 1 to 6, in this order.
    if (!InventarioValido(pInventario))
        throw TKorvelException("Inventário inválido.");
    // The message quotes the situation as text, so a closed count is reported as "Encerrado".
    if (pInventario->Situacao != TEnumSituacaoInventario::siAberto)
        throw TKorvelException("Inventário " + Aspas(pInventario->GetSituacaoToText()) + " não pode ser alterado.");
    if (!ProdutoValido(pProduto))
        throw TKorvelException("Produto inválido.");
    TProdutoServicoDAO* produtos = GetLojaneUtilDAO(Controlador())->ProdutoServicoDAO();
    if (produtos->IsProdutoKit(pProduto))
        throw TKorvelException("Produto é um KIT e não pode ser inserido em um inventário.");
    if (produtos->ProdutoTemControleEmbalgem(pProduto))
        throw TKorvelException("Produto com controle de embalagem não pode ser inserido em um inventário.");
    // Filled only when the look-up finds another count, and then used in the message.
    std::string outro;
    if (ExisteEmInventarioAberto(*pProduto, *pInventario, outro))
        throw TKorvelException("Produto já está cadastrado no inventário em aberto " + Aspas(outro) + ".");
    // Step 7.
    auto item = std::make_unique<TInventarioItem>(0, pInventario);
    item->Produto = CopiaGrade(*pProduto);
    // InsereItem stores this value as the first count; a later AtualizaItem stores it as the last
    // one.
    item->UltimaContagem = Currency(pQuantContada);
    // Step 8.
    const TSaldo saldo = SaldoEstoqueProduto(pInventario->Filial(), pProduto, pInventario->Estoque.get());
    // Balances are copied when the item is made, so later stock movements do not alter what the
    // count is compared with.
    item->QuantEstoque = saldo.Estoque;
    item->QuantReservada = saldo.Reservado;
    return item;
}

// Tells whether another open count of the same branch already holds this grade, and if so gives
// its key. On false the output text is left unchanged.
bool TInventarioSaveDAO::ExisteEmInventarioAberto(const TProdutoServico& pProduto, const TInventario& pInventario,
                                                  std::string& pChaveInventario) {
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT CAST(IIN.CODFIL || IIN.SEQUEN AS VARCHAR(13)) AS INV_CHAVE");
        sql.Add("  FROM KV_IIN IIN");
        sql.Add(" INNER JOIN KV_INV INV ON INV.CODFIL = IIN.CODFIL AND INV.SEQUEN = IIN.SEQUEN");
        sql.Add(" WHERE INV.FLGEST = 'A' AND INV.CODFIL = :CODFIL");
        // Leaves out the count being worked on, so a product already in that same count is not
        // reported here. The branch is fixed by the line above, so the comparison turns on the
        // sequence.
        sql.Add("   AND (INV.CODFIL || INV.SEQUEN) <> (:INVCHA)");
        sql.Add(
            "   AND IIN.FILMAT = :FILMAT AND IIN.CODMAT = :CODMAT AND IIN.CODCOR = :CODCOR AND IIN.CODTAM = :CODTAM");
        sql.SetParam("CODFIL", pInventario.Filial());
        sql.SetParam("INVCHA", pInventario.Filial() + pInventario.Sequencia());
        ParametrosGrade(sql, pProduto);
    }
    q->Open();
    // The grade may be in several open counts; the first row is enough to refuse it and to name
    // one of them.
    if (q->IsEmpty())
        return false;
    pChaveInventario = q->FieldByName("INV_CHAVE").AsString();
    return true;
}

// Adds up the balance rows of one grade in a branch, for one stock when it is given and otherwise
// for all of them. With 10 in stock 1 and 5 in stock 2, asking for stock 1 gives 10 and asking for
// none gives 15.
TInventarioSaveDAO::TSaldo TInventarioSaveDAO::SaldoEstoqueProduto(const std::string& pFilial,
                                                                   const TProdutoServico* pProduto,
                                                                   const TEstoque* pEstoque) {
    // Step 1.
    if (!ProdutoValido(pProduto))
        throw TKorvelException("Produto inválido.");
    // Step 2: a key that is not a number raises the conversion error.
    const bool comEstoque = pEstoque && !Trim(pEstoque->Chave).empty();
    // Converted before the query is built, so a bad key fails without touching the database. The 0
    // is just a filler and is not bound when there is no stock.
    const int codmul = comEstoque ? StrToInt(Trim(pEstoque->Chave)) : 0;
    // Step 3: grouped, so that a product without balance rows gives no row.
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT SUM(SAL.QTDEST) AS QTDEST, SUM(SAL.RESERV) AS RESERV");
        sql.Add("  FROM KV_SAL SAL");
        sql.Add(" WHERE SAL.CODFIL = :CODFIL");
        sql.Add(
            "   AND SAL.FILMAT = :FILMAT AND SAL.CODMAT = :CODMAT AND SAL.CODCOR = :CODCOR AND SAL.CODTAM = :CODTAM");
        // The condition and its parameter further down depend on the same flag, since CODMUL can
        // be bound only when the text contains it.
        if (comEstoque)
            sql.Add("   AND SAL.CODMUL = :CODMUL");
        // The branch is already fixed by the filter, so there is at most one group and one row to
        // read.
        sql.Add(" GROUP BY SAL.CODFIL");
        sql.SetParam("CODFIL", pFilial);
        ParametrosGrade(sql, *pProduto);
        if (comEstoque)
            q->ParamByName("CODMUL").SetAsInteger(codmul);
    }
    q->Open();
    // Step 4.
    if (q->IsEmpty())
        throw TKorvelException("Saldo de estoque do produto " + Aspas(pProduto->Chave) + " não encontrado.");
    // An existing balance of zero is a valid answer; only the absence of rows raises the error
    // above.
    return {q->FieldByName("QTDEST").AsCurrency(), q->FieldByName("RESERV").AsCurrency()};
}
