// The DAV document's tint manufacturings: the rows of KV_BSC (the base) and KV_CSC (the colourants) linked to the
// DAV's items, cached and written.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <fmt/format.h>

#include <functional>
#include <string>

namespace {

using campos_linha::NumeroDaLinha;

// A field of the cached tint rows, written whatever its read-only flag.
void DefineTinta(TDataSet& pDados, const char* pCampo, const Variant& pValor) {
    // The flag is put back to its earlier value and not simply set to true, so fields that were
    // writable stay writable.
    TField& f = pDados.FieldByName(pCampo);
    const bool somenteLeitura = f.ReadOnly();
    f.SetReadOnly(false);
    f.SetValue(pValor);
    f.SetReadOnly(somenteLeitura);
}

// A statement on the general-purpose query with its values bound; the query is closed afterwards.
void ExecutaTinta(TDbDataSet& q, const std::string& pSql, const std::function<void(TDbDataSet&)>& pParametros) {
    // The text is set before the callback runs because the parameters it binds by name belong to
    // the new statement. The query is shared with other methods, so results still open on it are
    // lost here.
    q.Close();
    q.SQL().SetText(pSql);
    pParametros(q);
    q.ExecSQL();
}

} // namespace

// Marks the base row as cancelled directly in the table. FlgOri narrows the match to one origin,
// and the colourant rows in KV_CSC are not touched.
void TDocumentoPedix::CancelaTinta(const std::string& CodFil, int Id, const std::string& FlgOri) {
    EscreveLogPedido("CancelaTinta", "1");
    ExecutaTinta(Dados().qr_UsoGeral,
                 "UPDATE KV_BSC SET FLGEST = 'C' WHERE CODFIL = :CODFIL AND ID = :ID AND FLGORI = :FLGORI",
                 [&](TDbDataSet& q) {
                     q.ParamByName("CODFIL").SetAsString(CodFil);
                     q.ParamByName("ID").SetAsInteger(Id);
                     q.ParamByName("FLGORI").SetAsString(FlgOri);
                 });
}

void TDocumentoPedix::ModificaTinta(const std::string& CodFil, int Id, double Quantidade) {
    EscreveLogPedido("ModificaTinta", "1");
    ExecutaTinta(Dados().qr_UsoGeral,
                 "UPDATE KV_BSC SET QTDMOV = :QTDMOV, VLRMOV = :QTDMOV * PRECOV WHERE CODFIL = :CODFIL AND ID = :ID",
                 [&](TDbDataSet& q) {
                     q.ParamByName("QTDMOV").SetAsFloat(ArredondaValor(Quantidade, 4));
                     q.ParamByName("CODFIL").SetAsString(CodFil);
                     q.ParamByName("ID").SetAsInteger(Id);
                 });
    EscreveLogPedido("ModificaTinta", "2");
}

// Turns the formula of the current item into one base row and its colourant rows, joined by a
// common ID. The formula is found through the item's FILTIN and SEQTIN. Rows are posted to qr_BSC
// and qr_CSC; where these use cached updates, AplicaAtualizacoesTinta must follow to write them.
void TDocumentoPedix::InsereProducaoTinta(const TDadosTinta& pTinta) {
    EscreveLogPedido("InsereProducaoTinta", "1");
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    LinhasFormula = false;
    TDbDataSet& linhas = dm.qr_ITIXGRAXSC;
    struct TFecha {
        TDbDataSet& q;
        // The formula query is closed on each way out, including the exception for a formula
        // without a base.
        ~TFecha() { q.Close(); }
    } fecha{linhas};
    linhas.Close();
    linhas.ParamByName("CODFIL").SetAsString(Campo(itens, "FILTIN"));
    linhas.ParamByName("SEQUEN").SetAsString(Campo(itens, "SEQTIN"));
    linhas.Open();
    // No formula lines is not an error: LinhasFormula stays false, which tells this case from a
    // formula that was processed.
    if (linhas.IsEmpty()) {
        EscreveLogPedido("InsereProducaoTinta", "3");
        return;
    }
    // 2.
    LinhasFormula = true;
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    // Prices whichever formula line is current, so linhas must be positioned before each call. The
    // quantity handed to the price query is the item's, not the share of the single component.
    auto preco = [&]() {
        TDbDataSet& p = dm.qr_PrecoVenda;
        Precos.CarregaQueryPrecoVenda(Campo(linhas, "FILMAT"), Campo(linhas, "CODMAT"), Campo(linhas, "CODCOR"),
                                      Campo(linhas, "CODTAM"), filPre, codPre, Campo(cab, "FILPGT"),
                                      Campo(cab, "CODPGT"), "", "", p, Campo(cab, "CODFIL"),
                                      NumeroDaLinha(itens, "QTDITE"));
        p.Open();
        const double v = NumeroDaLinha(p, "PRECOV");
        p.Close();
        return v;
    };
    const double quantidade = NumeroDaLinha(itens, "QTDITE");
    // A cancelled item, or a header with status C or X, makes the base row start out as cancelled.
    const bool cancelado = Campo(itens, "FLGEST") == "C" || Campo(cab, "FLGEST") == "C" || Campo(cab, "FLGEST") == "X";
    const Variant filPed(Campo(itens, "CODFIL")), tipPed(Campo(itens, "TIPPED")), numPed(Campo(itens, "NUMPED"));
    const Variant itePed(static_cast<int>(NumeroDaLinha(itens, "NUMITE")));
    // 3. The first base line only.
    if (!linhas.Locate("TIPITI", Variant(std::string("B"))))
        throw Exception("A fórmula da tinta não possui base.");
    TDbDataSet& g = dm.qr_UsoGeral;
    g.Close();
    g.SQL().SetText(vendalo::SQLProximoValorSequencia("sqbsc"));
    g.Open();
    // The number is kept in a local because the shared query is closed at once; the base row and
    // its colourants all carry it.
    const int id = g.FieldByName("SEQUEN").AsInteger();
    g.Close();
    const double precoBase = preco();
    // The formula line holds the quantity for one unit of the item: 3 units at 0.8 each give 2.4.
    const double qtdBase = quantidade * NumeroDaLinha(linhas, "QTDITE");
    // The tint rows belong to the store of the session, while FILPED holds the store of the item,
    // so the two can differ.
    const Variant codFil(Sessao().CodigoLoja);
    TDbDataSet& bsc = dm.qr_BSC;
    // Opened only when closed, since AbreQueryBSC closes and reopens the query and would read the
    // rows anew.
    if (!bsc.Active())
        AbreQueryBSC();
    bsc.Append();
    DefineTinta(bsc, "ID", Variant(id));
    DefineTinta(bsc, "CODFIL", codFil);
    DefineTinta(bsc, "FILUSU", Variant(Sessao().UsuarioFilial));
    DefineTinta(bsc, "CODUSU", Variant(Sessao().UsuarioCodigo));
    DefineTinta(bsc, "QTDMOV", Variant(qtdBase));
    DefineTinta(bsc, "VLRMOV", Variant(qtdBase * precoBase));
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        DefineTinta(bsc, c, Variant(Campo(linhas, c)));
    DefineTinta(bsc, "PRECOV", Variant(precoBase + pTinta.VLRDIF));
    DefineTinta(bsc, "FILPED", filPed);
    DefineTinta(bsc, "TIPPED", tipPed);
    DefineTinta(bsc, "NUMPED", numPed);
    DefineTinta(bsc, "ITEPED", itePed);
    DefineTinta(bsc, "FLGEST", Variant(std::string(cancelado ? "C" : "A")));
    DefineTinta(bsc, "TIP_FORMULA", Variant(std::string("P")));
    DefineTinta(bsc, "FLGORI", Variant(std::string("O")));
    DefineTinta(bsc, "FILTIN", Variant(Campo(itens, "FILTIN")));
    DefineTinta(bsc, "SEQTIN", Variant(Campo(itens, "SEQTIN")));
    bsc.Post();
    // 4.
    EscreveLogPedido("InsereProducaoTinta", "2");
    TDbDataSet& csc = dm.qr_CSC;
    if (!csc.Active())
        AbreQueryCSC();
    int numero = 0;
    // Starts again from the first line because the search for the base moved the cursor.
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        if (Campo(linhas, "TIPITI") != "C")
            continue;
        const double precoCor = preco();
        csc.Append();
        DefineTinta(csc, "CODFIL", codFil);
        DefineTinta(csc, "ID", Variant(id));
        // Counts colourant lines only, so the lines B, C, C give the colourants NUMITE 1 and 2.
        // GravaTinta uses this number to address a single colourant.
        DefineTinta(csc, "NUMITE", Variant(++numero));
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            DefineTinta(csc, c, Variant(Campo(linhas, c)));
        DefineTinta(csc, "FILPED", filPed);
        DefineTinta(csc, "TIPPED", tipPed);
        DefineTinta(csc, "NUMPED", numPed);
        DefineTinta(csc, "ITEPED", itePed);
        DefineTinta(csc, "PRECOV", Variant(precoCor));
        DefineTinta(csc, "QTDITE", Variant(quantidade * NumeroDaLinha(linhas, "QTDITE")));
        csc.Post();
    }
    EscreveLogPedido("InsereProducaoTinta", "3");
}

// Writes the cached base rows before the colourant rows that carry their ID. A query that is
// closed, does not cache its updates or has nothing pending is passed over, so calling this
// without changes does no harm.
void TDocumentoPedix::AplicaAtualizacoesTinta() {
    EscreveLogPedido("AplicaAtualizacoesTinta", "1");
    TdmPedix& dm = Dados();
    for (TDbDataSet* q : {&dm.qr_BSC, &dm.qr_CSC})
        if (q->CachedUpdates() && q->Active() && q->UpdatesPending()) {
            q->ApplyUpdates();
            // written rows are not written again by the next call
            q->CommitUpdates();
        }
    EscreveLogPedido("AplicaAtualizacoesTinta", "2");
}

// Closing first makes a call on an open query read its rows again.
void TDocumentoPedix::AbreQueryBSC() {
    EscreveLogPedido("AbreQueryBSC", "1");
    TDbDataSet& q = Dados().qr_BSC;
    q.Close();
    q.Open();
    EscreveLogPedido("AbreQueryBSC", "2");
}

void TDocumentoPedix::AbreQueryCSC() {
    EscreveLogPedido("AbreQueryCSC", "1");
    TDbDataSet& q = Dados().qr_CSC;
    q.Close();
    q.Open();
    EscreveLogPedido("AbreQueryCSC", "2");
}

// Links an existing tint row to a DAV item. A base row is identified by CODFIL and ID; a colourant
// also needs its NUMITE, as several share one ID. NumIte is ignored for a base.
void TDocumentoPedix::GravaTinta(bool pColorante, const std::string& CodFil, int NumIte, int ItePed,
                                 const std::string& TipPed, const std::string& NumPed, const std::string& FilPed,
                                 int Id) {
    EscreveLogPedido("GravaTinta", "1");
    ExecutaTinta(Dados().qr_UsoGeral,
                 pColorante ? "UPDATE KV_CSC SET FILPED = :FILPED, NUMPED = :NUMPED, TIPPED = :TIPPED, ITEPED = :ITEPED"
                              " WHERE CODFIL = :CODFIL AND ID = :ID AND NUMITE = :NUMITE"
                            : "UPDATE KV_BSC SET FILPED = :FILPED, NUMPED = :NUMPED, TIPPED = :TIPPED, ITEPED = :ITEPED"
                              " WHERE CODFIL = :CODFIL AND ID = :ID",
                 [&](TDbDataSet& q) {
                     q.ParamByName("FILPED").SetAsString(FilPed);
                     q.ParamByName("NUMPED").SetAsString(NumPed);
                     q.ParamByName("TIPPED").SetAsString(TipPed);
                     q.ParamByName("ITEPED").SetAsInteger(ItePed);
                     q.ParamByName("CODFIL").SetAsString(CodFil);
                     q.ParamByName("ID").SetAsInteger(Id);
                     // The base statement has no NUMITE parameter, so it must be bound for a
                     // colourant only.
                     if (pColorante)
                         q.ParamByName("NUMITE").SetAsInteger(NumIte);
                 });
}

// Undoes the link that GravaTinta sets but keeps the rows. With pColorantes set, all colourants of
// the ID are released at once, because no NUMITE is asked for.
void TDocumentoPedix::LimpaTinta(bool pColorantes, const std::string& CodFil, int Id) {
    EscreveLogPedido("LimpaTinta", "1");
    ExecutaTinta(Dados().qr_UsoGeral,
                 fmt::format("UPDATE {} SET FILPED = NULL, NUMPED = NULL, TIPPED = NULL, ITEPED = NULL "
                             "WHERE CODFIL = :CODFIL AND ID = :ID",
                             pColorantes ? "KV_CSC" : "KV_BSC"),
                 [&](TDbDataSet& q) {
                     q.ParamByName("CODFIL").SetAsString(CodFil);
                     q.ParamByName("ID").SetAsInteger(Id);
                 });
}

// Deletes the colourants before the base they belong to, so no step leaves colourants without
// their base.
void TDocumentoPedix::ExcluirTinta(const std::string& CodFil, int Id) {
    EscreveLogPedido("ExcluirTinta", "1");
    for (const char* tabela : {"KV_CSC", "KV_BSC"})
        ExecutaTinta(Dados().qr_UsoGeral, std::string("DELETE FROM ") + tabela + " WHERE CODFIL = :CODFIL AND ID = :ID",
                     [&](TDbDataSet& q) {
                         q.ParamByName("CODFIL").SetAsString(CodFil);
                         q.ParamByName("ID").SetAsInteger(Id);
                     });
}
