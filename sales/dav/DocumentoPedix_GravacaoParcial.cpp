// The DAV written while it is typed, on the document: the header when marked, new items once, changed items,
// removed items, the additional services, and a stored DAV's rows following a change of its type.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RunWith.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TrimView.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/ItensGravados.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/LinhaItemPedido.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/MensagemErroBanco.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <array>
#include <string>
#include <string_view>

namespace {

using namespace itens_gravados;

// Required columns of a new item, in the order they are checked.
struct TRegraPreenchido {
    const char* campo;
    const char* mensagem;
};
// The order shows to the user: messages are listed in this order, and the last column that fails
// is the one passed to SelecionaColunaItens.
constexpr TRegraPreenchido kPreenchidos[] = {
    {"CODFIL", "Código da Filial deve ser preenchido."},
    {"TIPPED", "Tipo de Pedido deve ser preenchido."},
    {"NUMPED", "Número do Pedido deve ser preenchido."},
    {"NUMITE", "Número do Item deve ser preenchido."},
    {"FLGEST", "Estado do Item deve ser preenchido."},
    {"PROMOC", "Campo Item Promocional deve ser preenchido."},
    {"FILMAT", "Código do Produto deve ser preenchido."},
    {"FILRES", "Filial de Reserva deve ser preenchido."},
    {"CODMAT", "Código do Produto deve ser preenchido."},
    {"ATU_EM", nullptr}, // filled with the server's time instead
    {"ORDITE", "Ordenação do Item deve ser preenchido."},
    {"CODTAM", "Campo \"codtam\" deve ser preenchido."},
    {"VLRCUS", "Valor total deve ser preenchido."},
    {"VLRENT", "Valor unitário sem desconto deve ser preenchido."},
    {"VLRITE", "Valor unitário deve ser preenchido."},
    {"VLRPGT", "Valor total sem desconto deve ser preenchido."},
    {"QTDENT", "Quantidade Entregue deve ser preenchido."},
    {"QTDITE", "Quantidade do Item deve ser preenchido."},
    {"MONTAR", "Usa montagem deve ser preenchido."},
    {"CODMUL", "Sub Estoque deve ser preenchido."},
    {"CODCOR", "Cor do Produto deve ser preenchido."},
    {"TIPENT", "Tipo de Entrega deve ser preenchido."},
    {"FLGENC", "Campo \"FLGENC\" deve ser preenchido."},
};

bool Vazio(TDataSet& d, const char* campo) {
    TField* f = d.FindField(campo);
    return !f || f->IsNull() || IsBlank(f->AsString());
}

// Runs f with the cache of d showing some update kinds only, and as before afterwards.
template <class F> void ComVisao(TDataSet& d, const TUpdateRecordTypes& tipos, F&& f) {
    const TUpdateRecordTypes anteriores = d.UpdateRecordTypes();
    d.SetUpdateRecordTypes(tipos);
    ComFim(f, [&] {
        // f may have closed the dataset; the earlier kinds are put back only while it is open.
        if (d.Active())
            d.SetUpdateRecordTypes(anteriores);
    });
}

// The rows that hold a stored DAV's key by the column of its branch, children after the header.
struct TChavePedido {
    const char* Tabela;
    // The branch column is CODFIL in some tables and FILPED in others. Table and column names are
    // joined into the SQL text as they are, so they must stay constants of the code.
    const char* Filial;
};
// The declared size must match the list: with fewer entries the rest would hold null names, which
// MudaTipoGravado would append to a std::string.
constexpr std::array<TChavePedido, 13> kFilhosPedido{{
    {"KV_IOR", "CODFIL"},
    {"KV_POR", "CODFIL"},
    {"KV_IVEXIPE", "CODFIL"},
    {"KV_RDV", "CODFIL"},
    {"KV_AUT", "CODFIL"},
    {"KV_SAV", "FILPED"},
    {"KV_IORXDET", "FILPED"},
    {"KV_BSC", "FILPED"},
    {"KV_CSC", "FILPED"},
    {"KV_VDD", "FILPED"},
    {"KV_IVO", "FILPED"},
    {"KV_WOR", "FILPED"},
    {"KV_VPE", "FILPED"},
}};

// A stored DAV saved as another type: its header is copied under the new type, its rows follow, and the old
// header goes, in the order the foreign keys need and in the caller's transaction.
void MudaTipoGravado(TDbConnection& pDb, const std::string& pCodFil, const std::string& pNumPed, const std::string& pDe,
                     const std::string& pPara) {
    TDbQuery q(&pDb);
    // Runs one statement of the move. CODFIL, NUMPED and DE give the old key and are set on each
    // statement; PARA is looked up first, because the final DELETE has no new type.
    const auto executa = [&](const std::string& pSql) {
        q.Close();
        q.SQL().SetText(pSql);
        q.ParamByName("CODFIL").SetAsString(pCodFil);
        q.ParamByName("NUMPED").SetAsString(pNumPed);
        q.ParamByName("DE").SetAsString(pDe);
        if (TDbParam* para = q.FindParam("PARA"))
            para->SetAsString(pPara);
        q.ExecSQL();
    };
    // The row becomes jsonb, the right side of || replaces its tipped key, and
    // jsonb_populate_record turns the result back into a KV_ORC row. No column is listed, so one
    // added to the table later is copied too. The key is in lower case because PostgreSQL folds
    // unquoted column names.
    executa("INSERT INTO KV_ORC SELECT (jsonb_populate_record(CAST(NULL AS KV_ORC), to_jsonb(O) ||"
            " jsonb_build_object('tipped', CAST(:PARA AS TEXT)))).* FROM KV_ORC O"
            " WHERE O.CODFIL = :CODFIL AND O.TIPPED = :DE AND O.NUMPED = :NUMPED");
    // Old and new header both exist during these updates, so each child row has a parent before
    // and after its change.
    for (const TChavePedido& t : kFilhosPedido)
        executa(std::string("UPDATE ") + t.Tabela + " SET TIPPED = :PARA WHERE " + t.Filial +
                " = :CODFIL AND TIPPED = :DE AND NUMPED = :NUMPED");
    // Runs last, once the rows of the listed tables no longer carry the old type.
    executa("DELETE FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :DE AND NUMPED = :NUMPED");
}

} // namespace

// Writes the marked header and the items as one unit. A transaction is opened only when none is
// running; inside a caller's transaction this neither commits nor rolls back, and a failure leaves
// as an exception for the caller to settle. The string argument is not used.
void TDocumentoPedix::GravaDavPreVenda(const std::string&) {
    TdmPedix& dm = Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    EscreveLogPedido("GravaDavPreVenda",
                     "Pedido: " + Campo(cab, "CODFIL") + " | " + Campo(cab, "TIPPED") + " | " + Campo(cab, "NUMPED"));
    if (DavImpresso || !Editavel)
        return;
    TDbConnection& db = dm.Conexao();
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        // Cleared here so that the recalculation further down answers only to rows added during
        // this call; GravaLinhasItens sets DetalhesIncluidos.
        SugestaoIncluida = DetalhesIncluidos = false;
        if (cab.Active() && !cab.IsEmpty() && Campo(cab, "DAV_GRAVAR") == "T") {
            EnsureEditing(cab);
            if (ArredondaValor(cab.FieldByName("VLRTOT").AsFloat(), 2) == 0 && itens.Active() && !itens.IsEmpty())
                cab.FieldByName("VLRTOT").SetAsFloat(itens.FieldByName("VLRPGT").AsFloat());
            // A date already typed is kept; only a null one becomes today.
            if (cab.FieldByName("DATPRI").IsNull())
                cab.FieldByName("DATPRI").SetAsDateTime(Date());
            // Only nulls become zero, and a column the dataset does not have is passed over.
            for (const char* c : {"QTDPAR", "VLRDES", "SINAL", "VLRPAR", "TAXDES", "VLRSAD"})
                if (TField* f = cab.FindField(c); f && f->IsNull())
                    EscreveCampo(cab, c, Variant(0));
            // Posted first, so that the values filled in above are part of the row that Apply
            // writes.
            cab.Post();
            // Read before INSERINDO is reset below, since the choice between insert and modify and
            // the SIGNAT step both depend on it.
            const bool novo = Campo(cab, "INSERINDO") == "T";
            if (!novo)
                SegueTipoGravado();
            dm.upPedido.Apply(cab, novo ? ukInsert : ukModify);
            // Written: the old values of the next modify are the ones just stored.
            cab.CommitUpdates();
            // These flags are set after the write and only in memory: with DAV_GRAVAR at F the
            // next call skips the header until it is marked again, and with INSERINDO at F a later
            // write is a modify. The header stays in edit mode.
            cab.Edit();
            EscreveCampo(cab, "DAV_GRAVAR", Variant(std::string("F")));
            if (!novo)
                EscreveCampo(cab, "SIGNAT", Variant(ProximoSignat(cab.FieldByName("SIGNAT").AsInteger())));
            EscreveCampo(cab, "INSERINDO", Variant(std::string("F")));
        }
        // Does not depend on the header's mark: items are written even when the header has nothing
        // to store.
        if (itens.Active())
            GravaItensDigitados(propria);
        // Suggested products or detail rows added by the item pass change what the DAV adds up to,
        // so total, freight, plan and taxes are worked out again. Without such rows the pass is
        // skipped.
        if (SugestaoIncluida || DetalhesIncluidos) {
            CalculeTotal();
            CalculeFrete(true);
            CalculaPlano();
            CalculaImpostos(cab, itens, dm.qr_Plano, true);
        }
        // InTransaction is asked again because the transaction may have ended during the steps
        // above.
        if (propria && db.InTransaction())
            db.Commit();
    } catch (const std::exception& e) {
        if (propria && db.InTransaction())
            db.Rollback();
        // Thrown again with the text MensagemErro builds, in both cases: after the rollback here,
        // or with the caller's transaction still open.
        throw TKorvelException(MensagemErro(e, "gravar o DAV/Pré-Venda"));
    }
}

// Runs GravaLinhasItens with the controls off and then returns to the row the user was on. The row
// is found by NUMITE, because record numbers shift when marked rows are deleted.
void TDocumentoPedix::GravaItensDigitados(bool pTransacaoPropria) {
    TDataSet& itens = Dados().qr_Item;
    TControlesDesligados desligados(itens);
    // Null stands for an empty list, where there is no row to return to.
    const Variant atual = itens.IsEmpty() ? Variant::Null() : itens.FieldByName("NUMITE").Value();
    ComFim([&] { GravaLinhasItens(pTransacaoPropria); },
           [&] {
               if (!atual.IsClear() && itens.Active())
                   itens.Locate("NUMITE", atual);
           });
}

void TDocumentoPedix::SegueTipoGravado() {
    TdmPedix& dm = Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    // The old value is the type the stored row still has; Campo gives the one now typed.
    // CommitUpdates makes the two equal, so this has to run before the header is applied.
    const std::string de = VarToStr(cab.FieldByName("TIPPED").OldValue());
    const std::string para = Campo(cab, "TIPPED");
    // No old type means there is no stored key to move.
    if (Trim(de).empty() || de == para)
        return;
    MudaTipoGravado(dm.Conexao(), Campo(cab, "CODFIL"), FormataNumPed(Campo(cab, "NUMPED")), de, para);
    // the header's next write finds its row under the new type, and so do the items'
    cab.CommitUpdates();
    if (itens.Active() && !itens.IsEmpty()) {
        TControlesDesligados congelado(itens);
        const Variant atual = itens.FieldByName("NUMITE").Value();
        for (itens.First(); !itens.Eof(); itens.Next())
            if (Campo(itens, "TIPPED") == de) {
                itens.Edit();
                itens.FieldByName("TIPPED").SetAsString(para);
                itens.Post();
            }
        itens.Locate("NUMITE", atual);
    }
}

// Goes over the rows by number: a stored row is written when a watched value changed, a new one is
// inserted once, and pending details follow. Services and removals come afterwards.
// pTransacaoPropria decides how a failed item ends: with our own transaction the pass goes on,
// with the caller's it throws.
void TDocumentoPedix::GravaLinhasItens(bool pTransacaoPropria) {
    TdmPedix& dm = Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    if (itens.IsEmpty()) {
        PersisteServicosAdicionais();
        return;
    }
    // The columns read on every row, found once.
    TField &fInserir = itens.FieldByName("ITEM_INSERIR"), &fTipDet = itens.FieldByName("TIPDET");
    std::array<std::pair<TField*, TField*>, kVigiados.size()> vigiados;
    for (size_t i = 0; i < kVigiados.size(); ++i)
        vigiados[i] = {&itens.FieldByName(kVigiados[i].campo), &itens.FieldByName(kVigiados[i].anterior)};
    // Record numbers are used because calls in the body move the cursor. RecordCount is read on
    // each turn, so rows appended meanwhile are reached as well.
    for (int n = 1; n <= itens.RecordCount(); ++n) {
        itens.SetRecNo(n);
        const std::string inserir = fInserir.AsString();
        // ITEM_INSERIR at F marks a row already inserted. One still at T but modified in the cache
        // takes the same path and is not inserted again.
        if (inserir == "F" || (inserir == "T" && itens.UpdateStatus() == usModified)) {
            bool mudou = false;
            for (size_t i = 0; i < kVigiados.size() && !mudou; ++i) {
                const TField &f = *vigiados[i].first, &a = *vigiados[i].second;
                // Decimals are compared at four places: 10.00001 against 10.00002 is no change,
                // 10.0001 against 10.0002 is one.
                mudou = kVigiados[i].decimal ? ArredondaValor(f.AsFloat(), 4) != ArredondaValor(a.AsFloat(), 4)
                                             : f.AsString() != a.AsString();
            }
            if (mudou) {
                std::array<Variant, kVigiados.size()> anteriores;
                EnsureEditing(itens);
                for (size_t i = 0; i < kVigiados.size(); ++i) {
                    // The earlier baseline is kept aside for the case that PersisteItem fails.
                    anteriores[i] = itens.FieldByName(kVigiados[i].anterior).Value();
                    EscreveCampo(itens, kVigiados[i].anterior, itens.FieldByName(kVigiados[i].campo).Value());
                }
                itens.Post();
                std::string erro;
                if (!PersisteItem(itens, &erro)) {
                    // Not written: the next call writes it again.
                    EnsureEditing(itens);
                    // With the old baseline back, the comparison above finds the same difference
                    // on the next call.
                    for (size_t i = 0; i < kVigiados.size(); ++i)
                        EscreveCampo(itens, kVigiados[i].anterior, anteriores[i]);
                    itens.Post();
                    if (!pTransacaoPropria)
                        throw TKorvelException(erro);
                } else if (!Campo(itens, "TIPDET").empty() && Campo(itens, "ITEM_EXCLUIR") == "F") {
                    const TArgumentosDetalhe a = ArgumentosDetalhe(itens);
                    ModificaDetalheItem(a.CodFil, a.NumPed, a.TipPed, a.NumIte, a.FilMat, a.CodMat, a.CodCor, a.CodTam,
                                        a.FilTin, a.SeqTin, a.VlrDes, a.DesRat, a.VlrFre, a.VlrSeg, a.VlrCus, a.VlrEnt);
                }
            }
        } else if (inserir == "T" && itens.UpdateStatus() == usInserted && TodosItensPreenchidos(itens)) {
            // The check may have posted or cancelled the row, so the cursor is set again before it
            // is read.
            itens.SetRecNo(n);
            // If either half is blank both come from the header, so the pair belongs to one user.
            if (Vazio(itens, "FILUSU") || Vazio(itens, "CODUSU")) {
                EnsureEditing(itens);
                EscreveCampo(itens, "FILUSU", cab.FieldByName("FILUSU").Value());
                EscreveCampo(itens, "CODUSU", cab.FieldByName("CODUSU").Value());
                itens.Post();
            }
            const Variant chave = itens.FieldByName("NUMITE").Value();
            // While only inserted rows show, record numbers count those alone and n would point
            // elsewhere; hence the search by NUMITE inside and SetRecNo(n) only afterwards.
            ComVisao(itens, {rtInserted}, [&] {
                itens.Locate("NUMITE", chave);
                dm.upItem.Apply(itens, ukInsert);
            });
            itens.SetRecNo(n);
            EnsureEditing(itens);
            // The values just stored become the baseline, so the next call sees no change in this
            // row.
            for (const TValorVigiado& v : kVigiados)
                EscreveCampo(itens, v.anterior, itens.FieldByName(v.campo).Value());
            EscreveCampo(itens, "ITEM_INSERIR", Variant(std::string("F")));
            itens.Post();

            const int numite = itens.FieldByName("NUMITE").AsInteger();
            const bool sugerido = itens.FieldByName("PROSUG").AsString() == "T";
            // A suggested item does not bring suggestions of its own, which would chain. The
            // configuration query runs only for the others.
            if (!sugerido && SugestaoProdutosAtiva() && ExisteSugestao(numite)) {
                TControlesDesligados desligados(itens);
                SugereProdutos(numite);
                itens.Locate("NUMITE", Variant(numite));
            }
            // Skipped only for a suggested item while the button is not blinking; otherwise the
            // state is worked out anew.
            if (!(sugerido && !PiscaSugestao)) {
                PiscaBotaoSugestao(ExisteSugestao(0));
                if (!PiscaSugestao)
                    MarcaSugestao = false;
            }
            itens.Locate("NUMITE", Variant(numite));
            if (!Campo(itens, "TIPDET").empty()) {
                const TArgumentosDetalhe a = ArgumentosDetalhe(itens);
                IncluirDetalheItem(a.CodFil, a.NumPed, a.TipPed, a.NumIte, a.FilMat, a.CodMat, a.CodCor, a.CodTam,
                                   a.FilTin, a.SeqTin, a.DesMat, a.VlrDes, a.DesRat, a.VlrFre, a.VlrSeg, a.VlrCus,
                                   a.VlrEnt);
                // Makes GravaDavPreVenda recalculate once all rows are done.
                DetalhesIncluidos = true;
                itens.Locate("NUMITE", Variant(numite));
                if (Campo(itens, "ITEM_EXCLUIR") == "T")
                    ItemAguardandoExclusao = true;
            }
        }
        // The branches above may have left the cursor on another row.
        itens.SetRecNo(n);
        if (!fTipDet.IsNull() && !fTipDet.AsString().empty())
            PersisteDetalheItem();
    }
    // The additional services belong to the DAV, not to a row: written once, after the new items are in.
    PersisteServicosAdicionais();

    // Removals go in a pass of their own, so that every marked row is reached.
    TField& fExcluir = itens.FieldByName("ITEM_EXCLUIR");
    // n advances only past a row that stays. With rows 1 to 3 and row 2 marked, deleting it makes
    // the old row 3 the new row 2, which is looked at next.
    for (int n = 1; n <= itens.RecordCount();) {
        itens.SetRecNo(n);
        if (fExcluir.AsString() != "T") {
            ++n;
            continue;
        }
        // Both deletes take their key from the current row, so they come before Delete removes it
        // from the dataset.
        ApagaEncomendaItem(itens);
        ApagaItem(itens);
        itens.Delete();
        if (dm.qr_IORXDET.Active() && dm.qr_IORXDET.UpdatesPending())
            dm.qr_IORXDET.CancelUpdates();
    }
}

void TDocumentoPedix::ApagaItem(TDataSet& pItens) {
    EscreveLogPedido("ApagaItem", "1");
    TdmPedix& dm = Dados();
    // Declared outside the call so that a query Regravacao may place in it lives until ExecSQL has
    // run.
    std::unique_ptr<TDbQuery> propria;
    linha_item::Regravacao(dm.upItem, ukDelete, pItens, dm.Conexao(), propria).ExecSQL();
    EscreveLogPedido("ApagaItem", "2");
}

// More than a check: it fills ATU_EM and a hidden TIPENT, posts them, and cancels the row's open
// edit when a rule fails. All failures are gathered into one notice. A closed dataset gives false
// without a notice.
bool TDocumentoPedix::TodosItensPreenchidos(TDataSet& pItens) {
    EscreveLogPedido("TodosItensPreenchidos", "1");
    bool preenchido = pItens.Active() && !Vazio(pItens, "CODFIL");
    if (!pItens.Active()) {
        EscreveLogPedido("TodosItensPreenchidos", "2");
        return false;
    }
    std::string lista, ultimo;
    const auto falha = [&](const char* campo, const std::string& mensagem) {
        lista += mensagem + "\r\n";
        ultimo = campo;
        pItens.Cancel();
        preenchido = false;
    };
    TDbConnection& db = Dados().Conexao();
    for (const TRegraPreenchido& r : kPreenchidos) {
        const std::string campo = r.campo;
        if (campo == "ATU_EM") {
            if (Vazio(pItens, "ATU_EM")) {
                EnsureEditing(pItens);
                EscreveCampo(pItens, "ATU_EM", Variant(ObtemDataHoraServidor(db)));
                pItens.Post();
            }
            continue;
        }
        // With the delivery hidden the user has no way to fill it, so the ini file supplies it. A
        // missing or non-numeric entry gives 0, which is not blank and passes the test below.
        if (campo == "TIPENT" && Vazio(pItens, "TIPENT") && EntregaOculta) {
            const int tipo =
                StrToIntDef(Trim(TIniFile(ObtemArquivoIni()).ReadString("Config", "Transportadora", "")), 0);
            EnsureEditing(pItens);
            EscreveCampo(pItens, "TIPENT", Variant(IntToStr(tipo)));
            pItens.Post();
        }
        // The blank test comes first, so an empty price gets one message, not two. A price of
        // 0.004 rounds to 0.00 and is refused; 0.01 passes.
        if (Vazio(pItens, r.campo))
            falha(r.campo, r.mensagem);
        else if (campo == "VLRITE" && ArredondaValor(pItens.FieldByName("VLRITE").AsFloat(), 2) == 0)
            falha(r.campo, "Valor unitário não pode ser zero.");
    }
    if (!lista.empty()) {
        Tela().Informa(lista, "Aviso", TTipoMensagem::ErroSemLog);
        Tela().SelecionaColunaItens(ultimo);
    }
    EscreveLogPedido("TodosItensPreenchidos", "2");
    return preenchido;
}

void TDocumentoPedix::ApagaEncomendaItem(TDataSet& pItens) {
    EscreveLogPedido("ApagaEncomendaItem", "1");
    std::unique_ptr<TDbQuery> q = TFuncoesUniDAC::CriaQuery(&Dados().Conexao());
    // NUMPED goes through FormataNumPed, as it does where SegueTipoGravado moves a stored key.
    q->SQL().SetText("DELETE FROM KV_IVEXIPE WHERE CODFIL = :FILPED AND TIPPED = :TIPPED AND NUMPED = :NUMPED"
                     " AND NUMITE = :NUMITE");
    q->ParamByName("FILPED").SetAsString(pItens.FieldByName("CODFIL").AsString());
    q->ParamByName("TIPPED").SetAsString(pItens.FieldByName("TIPPED").AsString());
    q->ParamByName("NUMPED").SetAsString(FormataNumPed(pItens.FieldByName("NUMPED").AsString()));
    q->ParamByName("NUMITE").SetAsInteger(pItens.FieldByName("NUMITE").AsInteger());
    q->ExecSQL();
    EscreveLogPedido("ApagaEncomendaItem", "2");
}

// Read from KV_CFG on each call, so a changed setting counts from the next item. No configuration
// row means off.
bool TDocumentoPedix::SugestaoProdutosAtiva() {
    std::unique_ptr<TDbQuery> q = TFuncoesUniDAC::CriaQuery(&Dados().Conexao());
    q->SQL().SetText("SELECT TIPSUGPRO FROM KV_CFG");
    q->Open();
    return !q->IsEmpty() && q->FieldByName("TIPSUGPRO").AsInteger() == 1;
}

void TDocumentoPedix::PiscaBotaoSugestao(bool pPisca) {
    PiscaSugestao = pPisca;
}
