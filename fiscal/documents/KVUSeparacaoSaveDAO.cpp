/*
 * Splits and updates the KV_IVO rows of counted goods, so that what was found, what is still open
 * and what is missing end up in separate rows. Separar reads the stored row, lets SeparaItem split
 * off first the open rest and then the missing part, derives the new status and updates the row
 * last. The splits change the same TSeparacao and DAV item in memory, so each step builds on the
 * quantities left by the one before. Rows are read through TV_IVO and written to KV_IVO. The DAOs
 * a row needs must have been set before Separar runs.
 */
#include "fiscal/documents/KVUSeparacaoSaveDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/documents/KVUEncomendaDAO.h"
#include "fiscal/documents/KVUPedidoDeCompraDAO.h"
#include "fiscal/documents/KVURomaneioDAO.h"
#include "platform/db/RowCopy.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/dao/KVUFabricaParamCfgSistema.h"
#include "shared/dao/KVUParamCfgSistema.h"
#include "shared/domain/KVUOrcamento.h"

#include <exception>

namespace {

constexpr const char* kCRLF = "\r\n";
const TRetorno kOk{tfOk, {}};

// Lends the DAO out while the member keeps ownership. A null pointer raises with the property's
// name, so a forgotten setter shows at first use instead of as a null dereference.
template <class T> T* Propriedade(const std::unique_ptr<T>& p, const char* pNome) {
    if (!p)
        throw TKorvelException(std::string("Propriedade ") + pNome +
                               " não configurada para o objeto da classe TSeparacaoSaveDAO.");
    return p.get();
}

// A number made of blanks counts as no purchase order. Both splits ask this before they create a
// new purchase-order item.
bool TemPedidoDeCompra(const TSeparacao& S) {
    return !Trim(S.PedidoDeCompraItem()->PedidoDeCompra()->NumeroPedido()).empty();
}

// The selection of carregaSeparacao and carregaSeparacaoDoItem, step 1 of the reading.
void SelecaoSeparacao(TSqlAdd& sql) {
    sql.Add("SELECT IVO.*, PRO.DECIMA, GRA.QTDMUL");
    sql.Add("  FROM TV_IVO IVO");
    // Both joins are inner: a separation whose product or colour and size row is missing does not
    // come back at all, and carregaSeparacao then reports it as not found.
    sql.Add("  JOIN KV_PRO PRO ON IVO.PRO_FILMAT = PRO.FILMAT AND IVO.PRO_CODMAT = PRO.CODMAT");
    sql.Add("  JOIN KV_GRA GRA ON IVO.GRA_FILMAT = GRA.FILMAT AND IVO.GRA_CODMAT = GRA.CODMAT");
    sql.Add("                 AND IVO.GRA_CODCOR = GRA.CODCOR AND IVO.GRA_CODTAM = GRA.CODTAM");
}

} // namespace

// A null pDB leaves the connection and the transaction null as well instead of failing here. FDB
// is borrowed, so the connection has to outlive this object.
TSeparacaoSaveDAO::TSeparacaoSaveDAO(TConexaoLojaneBancoDAO* pDB)
    : FDB(pDB), FTransacao(pDB ? pDB->TransacaoBancoDAO() : nullptr) {
    Conn = pDB ? pDB->Conn() : nullptr;
}

// Defined here and not in the header because the unique_ptr members need the complete DAO types to
// delete them, and the header only forward-declares those.
TSeparacaoSaveDAO::~TSeparacaoSaveDAO() = default;

// Needed by MontaSeparacao as soon as a row has ROM_CODFIL filled.
TRomaneioDAO* TSeparacaoSaveDAO::RomaneioDAO() const {
    return Propriedade(FRomaneioDAO, "RomaneioDAO");
}
// Takes ownership and destroys the DAO held before, so pointers obtained earlier from the getter
// become invalid. The other setters do the same.
void TSeparacaoSaveDAO::SetRomaneioDAO(std::unique_ptr<TRomaneioDAO> Value) {
    FRomaneioDAO = std::move(Value);
}
// Needed when a separation with a purchase order is split, for the open rest as well as for the
// missing part.
TPedidoDeCompraDAO* TSeparacaoSaveDAO::PedidoDeCompraDAO() const {
    return Propriedade(FPedidoDeCompraDAO, "PedidoDeCompraDAO");
}
void TSeparacaoSaveDAO::SetPedidoDeCompraDAO(std::unique_ptr<TPedidoDeCompraDAO> Value) {
    FPedidoDeCompraDAO = std::move(Value);
}
// Needed to read a row that has a DAV item, to split that item and to fill the summary entry.
TOrcamentoDAO* TSeparacaoSaveDAO::OrcamentoDAO() const {
    return Propriedade(FOrcamentoDAO, "OrcamentoDAO");
}
void TSeparacaoSaveDAO::SetOrcamentoDAO(std::unique_ptr<TOrcamentoDAO> Value) {
    FOrcamentoDAO = std::move(Value);
}
// Reached through DivideEncomenda, so it matters for a partial separation whose DAV item is marked
// Encomendado.
TEncomendaDAO* TSeparacaoSaveDAO::EncomendaDAO() const {
    return Propriedade(FEncomendaDAO, "EncomendaDAO");
}
void TSeparacaoSaveDAO::SetEncomendaDAO(std::unique_ptr<TEncomendaDAO> Value) {
    FEncomendaDAO = std::move(Value);
}

// The next code is trimmed and padded on the left with blanks to 10 characters: "42" becomes eight
// blanks followed by 42. SEQUEN is compared as text, so a key built without the padding would be a
// different one.
std::string TSeparacaoSaveDAO::ProximaSequencia(const std::string& pFilial) {
    return PreencheEsquerda(Trim(GetLojaneUtilDAO(Controlador())->ProximoCodigo("KV_IVO", pFilial)), U' ', 10);
}

// Reading, steps 1 to 6.
std::unique_ptr<TSeparacao> TSeparacaoSaveDAO::carregaSeparacao(const std::string& pFilial,
                                                                const std::string& pSequen) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        SelecaoSeparacao(sql);
        sql.Add(" WHERE IVO.FILVOL = :FILVOL AND IVO.SEQUEN = :SEQUEN");
        sql.MoveToQuery();
        sql.SetParam("FILVOL", pFilial);
        sql.SetParam("SEQUEN", pSequen);
    });
    // Raised here and not returned as a TRetorno; Separar calls this outside any try, so the
    // exception reaches its caller and the rest of the list stays unprocessed.
    if (q->IsEmpty())
        throw TKorvelException("Separação não encontrada:" + pFilial + pSequen);
    return MontaSeparacao(*q);
}

// Finds a separation by the DAV item it belongs to instead of by its own key. It has no check for
// an empty result; SeparaFalta looks at Filial to tell whether a row was found.
std::unique_ptr<TSeparacao> TSeparacaoSaveDAO::carregaSeparacaoDoItem(const TOrcamentoItem& pItem) {
    const TOrcamento& o = *pItem.Orcamento();
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        SelecaoSeparacao(sql);
        sql.Add(" WHERE IVO.FILPED = :FILPED AND IVO.TIPPED = :TIPPED AND IVO.NUMPED = :NUMPED");
        sql.Add("   AND IVO.NUMITE = :NUMITE");
        sql.MoveToQuery();
        sql.SetParam("FILPED", o.Filial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(o.TipoPedido));
        sql.SetParam("NUMPED", o.NumeroPedido());
        sql.SetParam("NUMITE", pItem.NumeroItem);
    });
    return MontaSeparacao(*q);
}

// Builds the object from the current row of the query; its key is FILVOL followed by SEQUEN. The
// links to DAV item, purchase order and romaneio are filled in only where their branch column is
// not blank.
std::unique_ptr<TSeparacao> TSeparacaoSaveDAO::MontaSeparacao(TDbQuery& q) {
    const auto t = [&](const char* c) { return q.FieldByName(c).AsString(); };
    auto s = std::make_unique<TSeparacao>(t("FILVOL") + t("SEQUEN"));
    s->SetSituacaoSeparacaoStr(t("FLGEST"));
    s->Contem = q.FieldByName("CONTEM").AsCurrency();
    s->QtdFaltas = q.FieldByName("QTDFAL").AsCurrency();
    s->QtdSeparar = q.FieldByName("QTDSEP").AsCurrency();
    s->Filial = t("FILVOL");
    s->Sequen = t("SEQUEN");
    // DECIMA is stored as a number here ('T' elsewhere): either form reads as the flag.
    s->AceitaDecimais = CampoLogico(q.FieldByName("DECIMA"));
    s->QtdMultipla = q.FieldByName("QTDMUL").AsCurrency();
    if (!Trim(t("FILPED")).empty()) {
        auto item = OrcamentoDAO()->carregaItemOrcamentoResumido(t("FILPED"), TEnum::TipoPedidoFromStr(t("TIPPED")),
                                                                 t("NUMPED"), q.FieldByName("NUMITE").AsInteger());
        // A DAV item that cannot be loaded leaves the item the new object already has, instead of
        // replacing it with null.
        if (item)
            s->SetItemOrcamento(std::move(item));
    }
    if (!Trim(t("FILIPE")).empty())
        s->PreenchePedidoDeCompraItem(t("FILIPE"), t("NUMIPE"), q.FieldByName("ITEIPE").AsInteger());
    if (!Trim(t("ROM_CODFIL")).empty())
        s->SetRomaneio(RomaneioDAO()->Consulta(t("ROM_CODFIL"), t("ROM_SEQUEN")));
    return s;
}

std::unique_ptr<TSeparacaoRetorno> TSeparacaoSaveDAO::Separar(TKorvelList<TSeparacao>& pListaSeparacao) {
    auto r = std::make_unique<TSeparacaoRetorno>();
    for (int i = 0; i < pListaSeparacao.Count(); ++i) {
        TSeparacao* S = pListaSeparacao[i];
        // The stored row is read before SeparaItem and the update write anything, because
        // NovoStatus needs the status as it was before this run.
        auto D = carregaSeparacao(S->Filial, S->Sequen);
        r->Retorno = SeparaItem(*S);
        // Stops the whole list, not just this separation. Entries gathered for earlier separations
        // stay in the result, and their writes stay in the caller's transaction.
        if (r->Retorno.Tipo == tfErro)
            return r;
        // Has to follow SeparaItem, which may have set S to ssFalta, and precede
        // AtualizaSeparacao, which writes the status chosen here.
        NovoStatus(*S, *D);
        r->Retorno = AtualizaSeparacao(*S);
        // Comes after the update so that the question whether the DAV is fully separated is asked
        // once this row's new status has been written.
        if (S->SituacaoSeparacao() == TEnumSituacaoSeparacao::ssSeparado && S->ItemOrcamento())
            AdicionaResumo(*r, *S);
        if (r->Retorno.Tipo == tfErro)
            return r;
    }
    return r;
}

// Step 2.3 of Separar. The delivery type of the stored row is never read, so its branch never applies.
void TSeparacaoSaveDAO::NovoStatus(TSeparacao& S, const TSeparacao& D) {
    using enum TEnumSituacaoSeparacao;
    // The order of the tests decides. A row marked as missing is judged by its count first: Contem
    // 0 keeps ssFalta, Contem 2 makes it ssSeparado. Otherwise the stored status counts:
    // ssDevolver ends in ssCancelado and ssAberto in ssSeparado. Where no test matches, S keeps
    // the status it came with.
    if (S.SituacaoSeparacao() == ssFalta)
        S.SetSituacaoSeparacao(S.Contem > Currency() ? ssSeparado : ssFalta);
    else if (D.SituacaoSeparacao() == ssDevolver)
        S.SetSituacaoSeparacao(ssCancelado);
    else if (D.TipoEntrega == TEnumTipoEntrega::tfRetiraNoDeposito)
        S.SetSituacaoSeparacao(ssEntregue);
    else if (D.SituacaoSeparacao() == ssAberto)
        S.SetSituacaoSeparacao(ssSeparado);
}

// Step 2.5 of Separar.
void TSeparacaoSaveDAO::AdicionaResumo(TSeparacaoRetorno& pRetorno, const TSeparacao& S) {
    auto e = std::make_unique<TSeparacaoOrcamento>();
    const TOrcamentoItem& item = *S.ItemOrcamento();
    // Without a DAV the entry keeps its default values but is still added, so readers of the list
    // have to expect entries with an empty NumPed.
    if (item.TemOrcamento() && !Trim(item.Orcamento()->Filial).empty()) {
        const TOrcamento& o = *item.Orcamento();
        e->ParametroNF_APOS_SEPARACAO_EC =
            TFabricaParamCfgSistema::GetParametroBoo(*FDB->Conn(), "NF_APOS_SEPARACAO_EC", S.Filial, "", "", "")->Valor;
        e->Codfil = o.Filial;
        e->NumPed = o.NumeroPedido();
        e->TipPed = o.TipoPedido;
        // Asked again for each item. Two items of one DAV give two entries, and the first may say
        // false while the second, added after the last row was updated, says true.
        e->OrcamentoTotalmenteSeparado = OrcamentoDAO()->IsOrcamentoTotalmenteSeparado(e->Codfil, e->TipPed, e->NumPed);
    }
    pRetorno.ListaOrcamentosSeparacao.Add(std::move(e));
}

TRetorno TSeparacaoSaveDAO::SeparaItem(TSeparacao& S) {
    // Validation comes before any write; its messages become the error text as they are.
    const std::string mensagens = S.validar();
    if (!mensagens.empty())
        return {tfErro, mensagens};
    try {
        // Counted and missing together do not reach the quantity to separate, so a rest is still
        // open. With QtdSeparar 10, Contem 6 and QtdFaltas 1, the rest of 3 is split off; with
        // Contem 9 there is no rest and this step is skipped.
        if (S.QtdSeparar > S.Contem + S.QtdFaltas) {
            TRetorno r = SeparacaoParcial(S);
            if (r.Tipo == tfErro)
                return r;
        }
        // Runs after the partial split, on the DAV item that split has already reduced. In the
        // example above the item holds 7 by now; splitting off the missing 1 leaves the 6 that
        // were counted.
        if (S.QtdFaltas > Currency())
            return SeparaFalta(S);
        return kOk;
    } catch (const std::exception& e) {
        // Turns an exception from either split into an error result and logs it, so Separar sees
        // the same kind of failure as from a returned TRetorno.
        TRetorno r{tfErro, std::string("Erro ao Separar:") + e.what()};
        GravaLog(r.Mensagem, true);
        return r;
    }
}

// Step 2 of SeparaItem: the rest goes to a new open row of a new DAV item.
TRetorno TSeparacaoSaveDAO::SeparacaoParcial(TSeparacao& S) {
    // Copied before anything is split, so the new row starts from the unchanged separation.
    auto N = S.Clone();
    TRetorno R = kOk;
    if (TemPedidoDeCompra(S)) {
        int novoItem = 0;
        PedidoDeCompraDAO()->CriaNovoItemPedido(*S.PedidoDeCompraItem(), novoItem, R,
                                                S.QtdSeparar - S.Contem - S.QtdFaltas);
        if (R.Tipo == tfErro)
            return R;
        N->PedidoDeCompraItem()->NumeroItem = novoItem;
    }
    // An item number of 0 stands for a separation without a DAV item; then just the purchase
    // order, if there is one, is split.
    TOrcamentoItem& I = *S.ItemOrcamento();
    if (I.NumeroItem > 0) {
        const Currency resto = I.QtdItem - S.Contem - S.QtdFaltas;
        auto I2 = DivideItemOrcamento(S, resto);
        if ((R = OrcamentoDAO()->InsereItemOrcamento(I, *I2)).Tipo == tfErro)
            return R;
        N->SetItemOrcamento(I2);
        if (I.Encomendado && (R = DivideEncomenda(S, I2, resto)).Tipo == tfErro)
            return R;
        if ((R = OrcamentoDAO()->UpdateItemOrcamento(I)).Tipo == tfErro)
            return R;
    }
    // Comes last because it gives N its own key and clears its counts; until then N carries the
    // key of S.
    PreparaNovaSeparacao(*N);
    return InsereSeparacao(S, *N);
}

// The supplier order of a split DAV item: a new one for the new item, inserted as a copy of the old, and the old
// one left with the rest.
TRetorno TSeparacaoSaveDAO::DivideEncomenda(TSeparacao& S, const std::shared_ptr<TOrcamentoItem>& pNovoItem,
                                            Currency pQtd) {
    TRetorno R = kOk;
    auto antiga = EncomendaDAO()->carregaEncomenda(S.ItemOrcamento());
    // A blank sequence means the DAV item has no supplier order to divide, which counts as
    // success.
    if (Trim(antiga->Sequen()).empty())
        return R;
    auto nova = EncomendaDAO()->criaEncomenda(*antiga, pNovoItem, nullptr, pQtd);
    EncomendaDAO()->InsereEncomenda(*antiga, *nova, R);
    if (R.Tipo == tfErro)
        return R;
    EncomendaDAO()->updateEncomenda(*antiga, R);
    return R;
}

// Step 3 of SeparaItem: the missing quantity goes to a row of its own.
TRetorno TSeparacaoSaveDAO::SeparaFalta(TSeparacao& S) {
    // Everything is missing, so no split is needed: the row itself becomes the missing row.
    // NovoStatus then keeps ssFalta as long as Contem is 0.
    if (S.QtdSeparar == S.QtdFaltas) {
        S.SetSituacaoSeparacao(TEnumSituacaoSeparacao::ssFalta);
        return kOk;
    }
    TRetorno R = kOk;
    int novoItem = 0;
    const bool comPedido = TemPedidoDeCompra(S);
    if (comPedido) {
        PedidoDeCompraDAO()->CriaNovoItemPedido(*S.PedidoDeCompraItem(), novoItem, R, S.QtdFaltas);
        if (R.Tipo == tfErro)
            return R;
    }
    std::shared_ptr<TOrcamentoItem> I2;
    std::unique_ptr<TSeparacao> F;
    TOrcamentoItem& I = *S.ItemOrcamento();
    if (I.NumeroItem > 0) {
        I2 = DivideItemOrcamento(S, S.QtdFaltas);
        if ((R = OrcamentoDAO()->InsereItemOrcamento(I, *I2)).Tipo == tfErro)
            return R;
        if ((R = OrcamentoDAO()->UpdateItemOrcamento(I)).Tipo == tfErro)
            return R;
        // A row may already exist for the new item. It is then reused below, so that the item does
        // not get a second one.
        F = carregaSeparacaoDoItem(*I2);
    }
    // Gives either kind of missing row the same content: nothing counted, the missing quantity,
    // status ssFalta and no romaneio. It reads S.QtdFaltas when called, so S may be cleared only
    // afterwards.
    const auto falta = [&](TSeparacao& f) {
        f.Contem = Currency();
        f.QtdFaltas = S.QtdFaltas;
        f.SetSituacaoSeparacao(TEnumSituacaoSeparacao::ssFalta);
        f.Signat = 0;
        f.SetRomaneio(nullptr);
        f.Dathor = Now();
    };
    if (F && !F->Filial.empty()) {
        falta(*F);
        R = AtualizaSeparacao(*F);
    } else {
        F = S.Clone();
        // The missing row separates the DAV item split off for it.
        if (I2)
            F->SetItemOrcamento(I2);
        if (comPedido && novoItem > 0)
            F->PedidoDeCompraItem()->NumeroItem = novoItem;
        // The clone still has the key of S; without a new sequence the insert would repeat that
        // key.
        F->Sequen = ProximaSequencia(F->Filial);
        falta(*F);
        R = InsereSeparacao(S, *F);
    }
    if (R.Tipo == tfErro)
        return R;
    // The missing part now lives in its own row. Clearing it here makes the later
    // AtualizaSeparacao store 0, so the same quantity is not counted twice.
    S.QtdFaltas = Currency();
    return kOk;
}

// Splits pQtd off the DAV item of S and returns it as a new item. Nothing is stored here except
// what GeraNovoNumite may do; the callers insert the new item and update the old one.
std::shared_ptr<TOrcamentoItem> TSeparacaoSaveDAO::DivideItemOrcamento(TSeparacao& S, Currency pQtd) {
    TOrcamentoItem& I = *S.ItemOrcamento();
    std::shared_ptr<TOrcamentoItem> I2 = I.Clone(Currency(), nullptr, TEnumSituacaoItemOrc::soEmAberto);
    I2->NumeroItem = OrcamentoDAO()->GeraNovoNumite(*I.Orcamento());
    I2->OrdemItem = I2->NumeroItem;
    I2->QtdItem = pQtd;
    I2->QtdEntregue = Currency();
    // The quantity before the split, kept because I.QtdItem changes below. Totals are shared in
    // proportion to it: an item of 10 with a total of 100 and pQtd 3 gives 30 to the new item and
    // 70 to the old.
    const long double qtd = I.QtdItem.ToDouble();
    const auto parte = [&](Currency pValor, Currency pQuantidade) {
        return Currency(static_cast<double>(pValor.ToDouble() / qtd * pQuantidade.ToDouble()));
    };
    I2->vTotal = parte(I.vTotal, pQtd);
    I2->vTotalSemDesc = parte(I.vTotalSemDesc, pQtd);
    // A reservation carries over to the new item; every other status starts again as open.
    I2->SituacaoItemOrcamento = I.SituacaoItemOrcamento == TEnumSituacaoItemOrc::soReservado
                                    ? TEnumSituacaoItemOrc::soReservado
                                    : TEnumSituacaoItemOrc::soEmAberto;
    I2->SituacaoSeparacao = TEnumSituacaoSeparacaoOrc::ssoAberto;
    const Currency resto = I.QtdItem - pQtd;
    // The old item's totals are reduced only after the new item's shares were taken from them; the
    // other way round the new item would get a share of a share.
    I.vTotal = parte(I.vTotal, resto);
    I.vTotalSemDesc = parte(I.vTotalSemDesc, resto);
    I.QtdItem = resto;
    // Splitting off the whole quantity is refused: 5 out of 5 leaves 0 and raises. The item in
    // memory has already been changed by then, so S should not be used further.
    if (I.QtdItem <= Currency())
        throw TKorvelException("A nova quantidade do Item de Orcamento não pode ser:" + CurrToStr(I.QtdItem) + kCRLF +
                               "Separacao:" + S.Filial + S.Sequen);
    return I2;
}

void TSeparacaoSaveDAO::PreparaNovaSeparacao(TSeparacao& N) {
    N.Sequen = ProximaSequencia(N.Filial);
    N.Contem = Currency();
    N.QtdFaltas = Currency();
    N.SetSituacaoSeparacao(TEnumSituacaoSeparacao::ssAberto);
    N.Signat = 0;
    N.Dathor = Now();
}

// Stores N as a copy of the KV_IVO row of S with its own values on top. The row of S must
// therefore exist under its current key.
TRetorno TSeparacaoSaveDAO::InsereSeparacao(TSeparacao& S, TSeparacao& N) {
    try {
        auto origem = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
            sql.Add("SELECT * FROM KV_IVO WHERE FILVOL = :FILVOL AND SEQUEN = :SEQUEN");
            sql.MoveToQuery();
            sql.SetParam("FILVOL", S.Filial);
            sql.SetParam("SEQUEN", S.Sequen);
        });
        auto q = FDB->NewQuery();
        PrepareRowCopy(*origem, "KV_IVO", *q);
        const auto texto = [&](const char* c, const std::string& v) {
            if (Trim(v).empty())
                q->ParamByName(c).Clear();
            else
                q->ParamByName(c).SetAsString(v);
        };
        const auto nulos = [&](std::initializer_list<const char*> cs) {
            for (const char* c : cs)
                q->ParamByName(c).Clear();
        };
        // These values have to be set after PrepareRowCopy, as they replace the ones meant for the
        // copied row, the key included.
        q->ParamByName("FILVOL").SetAsString(N.Filial);
        q->ParamByName("SEQUEN").SetAsString(N.Sequen);
        q->ParamByName("FLGEST").SetAsString(N.getSituacaoStr());
        q->ParamByName("QTDFAL").SetAsCurrency(N.QtdFaltas);
        q->ParamByName("CONTEM").SetAsCurrency(N.Contem);
        q->ParamByName("SIGNAT").SetAsInteger(N.Signat);
        q->ParamByName("DATHOR").SetAsDateTime(N.Dathor);
        if (N.Romaneio() && !Trim(N.Romaneio()->Filial()).empty()) {
            texto("FILROM", N.Romaneio()->Filial());
            texto("SEQROM", N.Romaneio()->Sequen());
        } else {
            // Cleared explicitly, since otherwise the new row would keep the romaneio of the row
            // it is copied from. The same holds for the DAV and purchase-order columns below.
            nulos({"FILROM", "SEQROM"});
        }
        const TOrcamentoItem* item = N.ItemOrcamento().get();
        if (item && item->TemOrcamento() && !Trim(item->Orcamento()->Filial).empty()) {
            const TOrcamento& o = *item->Orcamento();
            texto("FILPED", o.Filial);
            texto("TIPPED", TEnum::TipoPedidoToStr(o.TipoPedido));
            texto("NUMPED", o.NumeroPedido());
            q->ParamByName("NUMITE").SetAsInteger(item->NumeroItem);
        } else {
            nulos({"FILPED", "TIPPED", "NUMPED", "NUMITE"});
        }
        const TPedidoDeCompraItem* ipe = N.PedidoDeCompraItem();
        // The item number decides, not the order number: with 0 all three purchase-order columns
        // become NULL.
        if (ipe->NumeroItem > 0) {
            texto("FILIPE", ipe->PedidoDeCompra()->Filial());
            texto("NUMIPE", ipe->PedidoDeCompra()->NumeroPedido());
            q->ParamByName("ITEIPE").SetAsInteger(ipe->NumeroItem);
        } else {
            nulos({"FILIPE", "NUMIPE", "ITEIPE"});
        }
        q->ExecSQL();
        return kOk;
    } catch (const std::exception& e) {
        TRetorno r{tfErro, "Erro ao inserir separação" + N.Filial + N.Sequen + ":" + e.what()};
        GravaLog(r.Mensagem, true);
        return r;
    }
}

TRetorno TSeparacaoSaveDAO::AtualizaSeparacao(TSeparacao& S) {
    try {
        auto q = FDB->NewQuery();
        TSqlAdd sql(q.get(), false);
        // Changes only status, counted and missing quantity and romaneio, with the time taken from
        // the database. Other changes made to S in memory, to QtdSeparar for example, are not
        // stored.
        sql.Add("UPDATE KV_IVO SET FLGEST = :FLGEST, CONTEM = :CONTEM, QTDFAL = :QTDFAL, FILROM = :FILROM,");
        sql.Add("       SEQROM = :SEQROM, ATU_EM = AGORA()");
        sql.Add(" WHERE FILVOL = :FILVOL AND SEQUEN = :SEQUEN");
        sql.MoveToQuery();
        sql.SetParam("FLGEST", S.getSituacaoStr());
        sql.SetParam("CONTEM", S.Contem);
        sql.SetParam("QTDFAL", S.QtdFaltas);
        sql.SetParam("FILROM", S.Romaneio() ? S.Romaneio()->Filial() : std::string());
        sql.SetParam("SEQROM", S.Romaneio() ? S.Romaneio()->Sequen() : std::string());
        sql.SetParam("FILVOL", S.Filial);
        sql.SetParam("SEQUEN", S.Sequen);
        q->ExecSQL();
        return kOk;
    } catch (const std::exception& e) {
        TRetorno r{tfErro, "Erro ao atualizar Separacao" + S.Filial + " " + S.Sequen + ":" + e.what()};
        GravaLog(r.Mensagem, true);
        return r;
    }
}
