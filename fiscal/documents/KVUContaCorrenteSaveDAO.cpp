/*
 * Writes current-account entries to KV_CCC, updating those marked Update and inserting the others.
 * Each group has one statement, prepared once and executed per entry, and the updates run before
 * the inserts. PreencheParametrosContaCorrente fills the parameters for both kinds and also
 * changes the entry itself: it may assign the sequence, the document and the complement. The
 * transaction is optional and decides where the bearer and the sale document come from. Nothing is
 * caught here, so an error stops the list after earlier entries have already been executed.
 */
#include "fiscal/documents/KVUContaCorrenteSaveDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVURecebimento.h"
#include "shared/domain/KVUTransacao.h"

#include <string>

namespace {

// Empty text is sent as NULL; the parameter's type has been set before the statement is prepared.
void Texto(TDbParam& p, const std::string& v) {
    if (v.empty())
        p.Clear();
    else
        p.SetAsString(v);
}

// "CF" + the number for a coupon, else the series and the number.
std::string DocumentoDe(TDocEmitido& d) {
    // Coupon 123 gives "CF   123"; the same number in series "1" gives "1    123", the series
    // filled to two places and the number to six.
    const std::string numero = PreencheEsquerda(std::to_string(d.GetDocumento()), U' ', 6);
    if (dynamic_cast<TCupomFiscal*>(&d))
        return "CF" + numero;
    return PreencheDireita(d.SerieInterna.Texto(), U' ', 2) + numero;
}

// This list yields the column list, the values list and the parameter types. A name added here
// must also be set in PreencheParametrosContaCorrente for each entry, or the reused statement
// keeps the previous entry's value.
const char* const ColunasInsert[] = {"CODFIL", "SEQUEN", "STATUS", "FILFAT", "SEQFAT", "FILUSU", "CODUSU", "FILCLI",
                                     "CODCLI", "DATOPE", "TIPCCC", "VLRLAN", "PORORI", "CODVEN", "SEQVEN", "NUMPAR",
                                     "SUBPAR", "COMPLE", "NUMECF", "NUMDOC", "DATFIS", "VLRORI", "TIPLAN"};

// A column not named here is bound as text, which suits the codes and SUBPAR; a new numeric or
// date column needs its own case.
TFieldType TipoDe(const std::string& c) {
    if (c == "DATOPE")
        return ftDateTime;
    if (c == "DATFIS")
        return ftDate;
    if (c == "TIPCCC" || c == "PORORI" || c == "NUMPAR")
        return ftInteger;
    if (c == "VLRLAN" || c == "VLRORI")
        return ftFloat;
    return ftString;
}

} // namespace

// pTransacao may be null, as the other constructor passes it; pDB may not, since it is
// dereferenced at once.
TContaCorrenteSaveDAO::TContaCorrenteSaveDAO(TTransacao* pTransacao, TConexaoLojaneBancoDAO* pDB)
    : DB(pDB), TransacaoBanco(pDB->TransacaoBancoDAO()), Transacao(pTransacao) {
    Conn = pDB->Conn();
}

TContaCorrenteSaveDAO::TContaCorrenteSaveDAO(TConexaoLojaneBancoDAO* pDB) : TContaCorrenteSaveDAO(nullptr, pDB) {}

TContaCorrenteSaveDAO::~TContaCorrenteSaveDAO() = default;

void TContaCorrenteSaveDAO::PersisteContaCorrente(
    const std::vector<std::unique_ptr<TContaCorrente>>& pListaContaCorrente) {
    // A first pass finds which kinds occur, so that no statement is created for a kind the list
    // lacks.
    bool haUpdate = false, haInsert = false;
    for (const auto& c : pListaContaCorrente)
        (c->Update ? haUpdate : haInsert) = true;
    if (haUpdate) {
        auto q = CriaQuery();
        q->SQL().Add("UPDATE KV_CCC SET STATUS = :STATUS, FILFAT = :FILFAT, SEQFAT = :SEQFAT"
                     " WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
        // Types are fixed before the first execution, because the first entry may send NULL, which
        // carries no type.
        for (const char* n : {"STATUS", "FILFAT", "SEQFAT", "CODFIL", "SEQUEN"})
            q->ParamByName(n).SetDataType(ftString);
        q->SetAutoPrepare(true);
        for (const auto& c : pListaContaCorrente)
            if (c->Update) {
                // Filling and executing alternate, since all entries share the one set of
                // parameters.
                PreencheParametrosContaCorrente(*q, *c);
                q->ExecSQL();
            }
    }
    if (haInsert) {
        std::string colunas, valores;
        for (const char* n : ColunasInsert) {
            if (!colunas.empty()) {
                colunas += ", ";
                valores += ", ";
            }
            colunas += n;
            valores += std::string(":") + n;
        }
        auto q = CriaQuery();
        q->SQL().Add("INSERT INTO KV_CCC (" + colunas + ") VALUES (" + valores + ")");
        for (const char* n : ColunasInsert)
            q->ParamByName(n).SetDataType(TipoDe(n));
        q->SetAutoPrepare(true);
        for (const auto& c : pListaContaCorrente)
            if (!c->Update) {
                PreencheParametrosContaCorrente(*q, *c);
                q->ExecSQL();
            }
    }
}

void TContaCorrenteSaveDAO::PreencheParametrosContaCorrente(TDbQuery& pQuery, TContaCorrente& c) {
    TLojaneUtilDAO* util = GetLojaneUtilDAO(DB->Controlador());
    // The number drawn is stored in the entry, so the caller can read it afterwards, and an entry
    // that already has one keeps it.
    if (Trim(c.Sequen).empty())
        c.Sequen = util->ProximoCodigo("KV_CCC", c.Filial);
    Texto(pQuery.ParamByName("CODFIL"), c.Filial);
    Texto(pQuery.ParamByName("SEQUEN"), c.Sequen);
    Texto(pQuery.ParamByName("STATUS"), TEnum::ContaCorrenteStatusToStr(c.Status));
    Texto(pQuery.ParamByName("FILFAT"), c.Fatura ? c.Fatura->Filial.Texto() : "");
    Texto(pQuery.ParamByName("SEQFAT"), c.Fatura ? c.Fatura->Sequen.Texto() : "");
    // The UPDATE has just the five parameters set above; the rest exist only in the INSERT.
    if (c.Update)
        return;

    if (!c.Cliente)
        throw TKorvelException("Lançamento de conta corrente sem cliente.");
    Texto(pQuery.ParamByName("FILUSU"), c.Usuario ? c.Usuario->GetFilial() : "");
    Texto(pQuery.ParamByName("CODUSU"), c.Usuario ? c.Usuario->GetCodigo() : "");
    Texto(pQuery.ParamByName("FILCLI"), c.Cliente->FilCli);
    Texto(pQuery.ParamByName("CODCLI"), c.Cliente->CodCli);
    // The operation time comes from the utility DAO; the entry's own DataOperacao is not read.
    pQuery.ParamByName("DATOPE").SetAsDateTime(util->GetAgora());
    pQuery.ParamByName("TIPCCC").SetAsInteger(c.TipoCCC);
    pQuery.ParamByName("VLRLAN").SetAsFloat(c.Valor.ToDouble());
    TDbParam& porori = pQuery.ParamByName("PORORI");
    // With a transaction the bearer is the transaction's, or NULL for an entry tied to an invoice.
    // Without one the entry must bring its own. StrToInt raises if the transaction's key is not a
    // number.
    if (Transacao) {
        if (c.Fatura)
            porori.Clear();
        else
            porori.SetAsInteger(StrToInt(Transacao->PortadorChave));
    } else {
        if (!c.Portador)
            throw TKorvelException("Lançamento de conta corrente sem portador.");
        porori.SetAsInteger(c.Portador->Codigo);
    }

    // The document rule: a later step overrides an earlier one.
    std::string codven, seqven;
    // An entry tied to an invoice does not take the transaction's document, though a receipt below
    // may still give it one.
    if (Transacao && Transacao->DocEmitido && !c.Fatura) {
        codven = Transacao->DocEmitido->Filial.Texto();
        seqven = Transacao->DocEmitido->Sequen.Texto();
        c.Documento = DocumentoDe(*Transacao->DocEmitido);
    }
    TDbParam& numpar = pQuery.ParamByName("NUMPAR");
    TDbParam& subpar = pQuery.ParamByName("SUBPAR");
    // Cleared first because the statement is reused: otherwise an entry without a receipt would
    // inherit the instalment of the one before.
    numpar.Clear();
    subpar.Clear();
    if (c.Recebimento) {
        // A receipt's document replaces the transaction's; if it is not an issued document, the
        // values found so far stand.
        auto* doc = dynamic_cast<TDocEmitido*>(c.Recebimento->DocEmitido);
        if (doc) {
            codven = doc->Filial.Texto();
            seqven = doc->Sequen.Texto();
            c.Documento = DocumentoDe(*doc);
        }
        if (!Trim(c.Recebimento->NumeroParcela()).empty())
            numpar.SetAsInteger(StrToInt(Trim(c.Recebimento->NumeroParcela())));
        Texto(subpar, c.Recebimento->NumeroSubParcela());
    }
    // The complement can carry the voucher's document: "VC:123456" becomes document "123456" and
    // the complement is stored as NULL. Text before the mark is kept too, so "A VC:9" gives "A 9".
    if (Pos("VC:", c.Complemento) > 0) {
        c.Documento = StringReplace(c.Complemento, "VC:", "", rfReplaceAll);
        c.Complemento.clear();
    }
    // Replaces the document text only; CODVEN and SEQVEN keep the sale found above.
    if (Transacao && Transacao->Tipo == TEnumTipoTransacao::ttResgateBonus)
        c.Documento = "RESGATE BÔNUS";
    // Reached only when neither the caller nor a step above gave a document.
    if (c.Documento.empty())
        c.Documento = "CC PADRAO";
    Texto(pQuery.ParamByName("CODVEN"), codven);
    Texto(pQuery.ParamByName("SEQVEN"), seqven);
    Texto(pQuery.ParamByName("COMPLE"), c.Complemento);
    Texto(pQuery.ParamByName("NUMECF"), c.NumeroECF);
    // Only the first 13 characters are stored, "CUPOM 1234567890" as "CUPOM 1234567", while the
    // entry keeps the full text. A later search by document has to use the shortened form.
    Texto(pQuery.ParamByName("NUMDOC"), Copy(c.Documento, 1, 13));
    TDbParam& datfis = pQuery.ParamByName("DATFIS");
    // A zero date means not set; stored as it is, it would read as 30 December 1899.
    if (c.DataFiscal.Val == 0)
        datfis.Clear();
    else
        datfis.SetAsDate(c.DataFiscal);
    // The original value repeats VLRLAN, except for an entry tied to an invoice, where it is NULL.
    TDbParam& vlrori = pQuery.ParamByName("VLRORI");
    if (c.Fatura)
        vlrori.Clear();
    else
        vlrori.SetAsFloat(c.Valor.ToDouble());
    Texto(pQuery.ParamByName("TIPLAN"), TEnum::ContaCorrenteTipoLancToStr(c.TipoLancamento));
}
