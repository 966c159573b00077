// The customer save: the checks in the order the save runs them with the screen's own between them, then everything
// in one transaction of the main connection, in a fixed order; the caches are settled only after the commit, so that
// a failed save keeps every edit pending. After the commit, the partner read again and the hooks of the callers.
#include "sales/customers/DocumentoParceiro.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/foundation/AvancaSignat.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUUpSQL.h"

#include <tuple>

namespace {

// A column the dataset lacks reads as an empty string instead of raising, so to the callers a
// missing column and an empty value look the same.
std::string Texto(TDataSet& d, const char* pCampo) {
    TField* f = d.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

// The state is tested first because Post is valid only on a row in edit or insert; a closed or
// browsing dataset is left alone.
void PostaPendente(TDataSet& d) {
    if (d.Active() && IsEditing(d))
        d.Post();
}

void EditaAtivo(TDataSet& d) {
    if (d.Active() && !IsEditing(d))
        d.Edit();
}

} // namespace

// The setting is read into FCreditScoreAtivo, which step 16 of GravaTransacao consults. Any value
// other than "T", the empty one included, leaves the credit score off.
void TDocumentoParceiro::LeCreditScore() {
    FCreditScoreAtivo = Cfg("CREDIT_SCORE") == "T";
}

// A false result means that the save stopped before GravaTransacao: no customer row, no
// permission, or a check that refused. A database failure does not come back as false, because
// GravaTransacao rethrows it to the caller.
bool TDocumentoParceiro::ExecutaGravacao(const TEscolhas& pEscolhas) {
    TDbDataSet& c = dm.Clientes;
    if (!c.Active() || c.IsEmpty())
        return false;
    if (!PodeAlterarParceiro()) {
        tela.Avisa(MensagemGravacao(1), "Aviso", TTipoMensagem::Erro);
        return false;
    }
    IniciaValidacao(pEscolhas);
    // The screen's check runs first, and ValidaInicio is not called when it refuses.
    if (!tela.ConferePortadores() || !ValidaInicio())
        return false;
    ValidaFinanceiro();
    ValidaPessoa();
    // The address check hangs on the same switch as the configurable checks, so turning that
    // switch off skips both.
    if (ValidaConfiguraveisAtivo()) {
        ValidaConfiguraveis();
        ValidaEnderecos();
    }
    ValidaCamposLivres();
    ValidaRelacoes();
    ValidaListas();
    tela.ConfereCaracterizacoes();
    // The Valida calls above have no result tested here; the verdict is taken at this point, and
    // SegundaFase runs only after Decide has accepted.
    if (!Decide() || !SegundaFase())
        return false;
    // An exception here skips DepoisDaGravacao, so the partner is not read again over the typed
    // values.
    GravaTransacao();
    DepoisDaGravacao();
    return true;
}

// With true, NOMCLI and ULTNOM become one text in NOMCLI; with false, that text is split back into
// the two fields. GravaTransacao splits before writing the customer and joins again if the save
// fails. The row is left in edit, not posted.
void TDocumentoParceiro::UnirNome(bool pUnir) {
    TDataSet& c = dm.Clientes;
    if (!c.Active())
        return;
    EditaAtivo(c);
    TField &nome = c.FieldByName("NOMCLI"), &sobrenome = c.FieldByName("ULTNOM");
    if (pUnir) {
        // Both values are copied before the fields are cleared; "X" and "Y" become "X Y" in NOMCLI
        // and ULTNOM stays null.
        const std::string junto = nome.AsString() + " " + sobrenome.AsString();
        nome.Clear();
        sobrenome.Clear();
        nome.SetAsString(junto);
        return;
    }
    const std::string completo = nome.AsString();
    nome.Clear();
    sobrenome.Clear();
    // An empty result means the text has no second part to separate, so the whole of it returns to
    // NOMCLI and ULTNOM stays null.
    if (SeparaNomeSobreNome(completo, ' ', true, true).empty()) {
        nome.SetAsString(completo);
        return;
    }
    sobrenome.SetAsString(Trim(SeparaNomeSobreNome(completo, ' ', true, false)));
    nome.SetAsString(Trim(SeparaNomeSobreNome(completo, ' ', false, false)));
}

// Brings one relation in line with its box: a ticked box without a row adds one, an unticked box
// with a row deletes it, and in the other two cases nothing becomes pending. The index picks both
// the letter and the box, so the two must keep the same order.
void TDocumentoParceiro::GravaRelacao(int pIndice) {
    TDbDataSet& r = dm.Rel;
    const std::string letra(1, kLetrasRelacoes[pIndice]);
    r.Close();
    r.ParamByName("FILPAR").SetAsString(Texto(dm.Clientes, "FILCLI"));
    r.ParamByName("CODPAR").SetAsString(Texto(dm.Clientes, "CODCLI"));
    r.ParamByName("TIPPAR").SetAsString(letra);
    r.Open();
    const bool marcada = Relacao(static_cast<size_t>(pIndice));
    if (marcada && r.IsEmpty()) {
        r.Append();
        r.FieldByName("FILPAR").SetAsString(Texto(dm.Clientes, "FILCLI"));
        r.FieldByName("CODPAR").SetAsString(Texto(dm.Clientes, "CODCLI"));
        r.FieldByName("TIPPAR").SetAsString(letra);
        r.Post();
    } else if (!marcada && !r.IsEmpty())
        r.Delete();
    if (!r.UpdatesPending())
        return;
    // a failed relation leaves the rest of the save going on
    TDbConnection& db = dm.Conexao();
    // A savepoint needs an open transaction. With one, a refused relation is undone alone and the
    // customer, addresses and other steps already applied stay in the transaction.
    const bool ponto = db.InTransaction();
    if (ponto)
        db.Savepoint("grava_relacao");
    // Only database errors are absorbed here; another kind of exception passes on to
    // GravaTransacao and ends the whole save.
    try {
        r.ApplyUpdates();
        if (ponto)
            db.ReleaseSavepoint("grava_relacao");
        // This cache is settled at once instead of waiting for the final commit, since the next
        // call closes and reopens the dataset for another letter.
        r.CommitUpdates();
    } catch (const EDbError& e) {
        if (ponto)
            db.RollbackToSavepoint("grava_relacao");
        tela.Avisa(std::string("Problema com a gravação do tipo de cliente. Erro: ") + e.what(), "Erro",
                   TTipoMensagem::Erro);
        // The refused insert or delete is dropped from the cache, so it does not remain pending
        // after the warning.
        r.CancelUpdates();
    }
}

// Posts the vehicle row first, then applies qrDinVei and, last, Veiculo. The updates are applied
// but the caches are not settled here; GravaTransacao marks both datasets afterwards.
void TDocumentoParceiro::GravaVeiculos() {
    TDbDataSet& v = dm.Veiculo;
    if (v.Active() && !v.IsEmpty()) {
        // Post needs a row in edit, so a row that is merely being browsed is put in edit first.
        EnsureEditing(v);
        v.Post();
    }
    TDbDataSet& d = dm.qrDinVei;
    if (d.Active()) {
        if (IsEditing(d))
            d.Post();
        if (d.UpdatesPending())
            d.ApplyUpdates();
    }
    if (v.Active() && v.UpdatesPending())
        v.ApplyUpdates();
}

// Asks the database function for two figures of the given partner and writes them through
// qrAtuValor1. GravaTransacao may call it twice, for the customer and for the partner in FILCON
// and CODCON; in both calls EDICRE is read from the loaded customer row.
void TDocumentoParceiro::AtualizaLimiteCreditScore(const std::string& pFilial, const std::string& pCodigo) {
    auto item = [&](const char* pItem) {
        TDbQuery q(dm.Clientes.Connection());
        // The item name is joined to the text as the column alias, which cannot be a bound
        // parameter, and is also bound as :ITEM. It must stay a fixed literal of this method.
        q.SQL().Add(std::string("SELECT CREDITSCORE_PONTOS(:FILCLI, :CODCLI, :ITEM) AS ") + pItem + " FROM DUAL");
        q.ParamByName("FILCLI").SetAsString(pFilial);
        q.ParamByName("CODCLI").SetAsString(pCodigo);
        q.ParamByName("ITEM").SetAsString(pItem);
        q.Open();
        // No row, a null and a negative figure all end as 0: -50 gives 0, while 1200 stays 1200.
        const double v = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsFloat();
        return v < 0 ? 0.0 : v;
    };
    const double premax = item("PREMAX");
    const double limmax = item("LIMMAX");
    // "F" is what CreditoManual stores when the credit score is on; with another value the limit
    // is kept by hand and must not be overwritten.
    if (dm.Clientes.FieldByName("EDICRE").AsString() != "F")
        return;
    dm.qrAtuValor1.Close();
    // The order is crossed with the reading above: VALOR1 takes LIMMAX and VALOR2 takes PREMAX.
    dm.qrAtuValor1.ParamByName("VALOR1").SetAsFloat(limmax);
    dm.qrAtuValor1.ParamByName("VALOR2").SetAsFloat(premax);
    dm.qrAtuValor1.ParamByName("FILCLI").SetAsString(pFilial);
    dm.qrAtuValor1.ParamByName("CODCLI").SetAsString(pCodigo);
    dm.qrAtuValor1.ExecSQL();
}

// Steps 1-19 in one transaction; on failure everything is rolled back and the rows keep the typed values.
void TDocumentoParceiro::GravaTransacao() {
    TDbDataSet& c = dm.Clientes;
    TDbConnection& db = dm.Conexao();
    IniciaGravacao();
    // Both values are kept before step 2 changes them. The catch block puts them back, otherwise a
    // second attempt would advance SIGNAT from a value that was never committed.
    const Variant versaoLida = c.FieldByName("SIGNAT").Value(), atualizadoEm = c.FieldByName("ATU_EM").Value();
    Variant conbol;
    const bool fisica = FEscolhas.TipoPessoa == 0;
    // The name is split for writing only if it is shown joined, the setting joins names and the
    // partner has person type 0. The same flag tells the catch block whether there is something to
    // join again.
    const bool separou = NomeUnido && Cfg("UNE_NOME_SOBRENOME") == "T" && fisica;
    // When the caller already has a transaction open, this method joins it and leaves both the
    // commit and the rollback to the caller.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        // the bank accounts first, inside the transaction, so that a later failure takes them back too
        Aplica(dm.qr_cbp);
        // 1.
        GravaConjuges(Carga.Novo);
        // 2.
        EditaAtivo(c);
        // The time comes from the database server, so the clock of the workstation does not
        // matter.
        c.FieldByName("ATU_EM").SetAsDateTime(ObtemDataHoraServidor(db));
        if (Carga.Novo)
            c.FieldByName("SIGNAT").SetAsInteger(2);
        else
            AvancaSignat(true, c.FieldByName("SIGNAT"));
        // A document made of blanks is stored as null, not as an empty text.
        if (Trim(Texto(c, "NUMDOC")).empty())
            c.FieldByName("NUMDOC").Clear();
        // CONBOL is left out of the customer's first write and handed to GravaContatoBoleto in
        // step 4. The variable stays clear if there was no value, and so also serves as the flag
        // for step 4 and for the catch block.
        if (!c.FieldByName("CONBOL").IsNull()) {
            conbol = c.FieldByName("CONBOL").Value();
            c.FieldByName("CONBOL").Clear();
        }
        if (separou) {
            UnirNome(false);
            tela.MostraNomeUnido(false);
        }
        // A date that is blank without being null becomes null before the row is applied;
        // FindField lets a column that is not in the query be skipped.
        for (const char* campo : {"DATNAS", "DATA01", "DATA02", "DATA03"})
            if (TField* f = c.FindField(campo); f && Trim(f->AsString()).empty() && !f->IsNull())
                f->Clear();
        // 3.
        AplicaComVersao(c);
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qr_clixfil, &dm.Parentes, &dm.qr_RFC})
            Aplica(*d);
        // 4.
        if (!conbol.IsClear())
            GravaContatoBoleto(conbol);
        // 5-6.
        AplicaComVersao(dm.Enderecos);
        GravaVeiculos();
        // GravaVeiculos has already applied these two itself, so only the marking is left to do.
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qrDinVei, &dm.Veiculo})
            if (d->Active())
                MarcaAplicado(*d);
        // 7.
        TDbDataSet& s = dm.SPC;
        if (fisica && s.Active()) {
            // A row nobody touched is not rewritten, and an empty dataset has no row to put in
            // edit.
            if ((IsEditing(s) || s.UpdatesPending()) && !s.IsEmpty()) {
                if (!IsEditing(s))
                    s.Edit();
                // The credit-bureau row got its key when it was created; if the customer's code is
                // different by now, the row follows it.
                if (Texto(s, "CODCLI") != Texto(c, "CODCLI")) {
                    s.FieldByName("FILCLI").SetAsString(Texto(c, "FILCLI"));
                    s.FieldByName("CODCLI").SetAsString(Texto(c, "CODCLI"));
                }
                // The screen hands over its values while the row is still in edit, so this call
                // has to come before Post.
                tela.PassaTemposSPC();
                s.Post();
            }
            Aplica(s);
        }
        // 8-9.
        for (auto [dados, objeto, tabela] :
             {std::tuple{&dm.ClienteTP, "updClienteTP", "tp_cli"}, std::tuple{&dm.EnderecoTP, "updTPend", "tp_end"}}) {
            if (!dados->Active())
                continue;
            PostaPendente(*dados);
            if (!dados->UpdatesPending())
                continue;
            // The filter is lifted so that the passes below also reach the rows it hides, and its
            // earlier state is put back once the rows are applied.
            const bool filtrado = dados->Filtered();
            dados->SetFiltered(false);
            // Only inserted rows are given the customer's key; a row already stored keeps the one
            // it has.
            for (dados->First(); !dados->Eof(); dados->Next())
                if (dados->UpdateStatus() == usInserted && Texto(*dados, "CODCLI") != Texto(c, "CODCLI")) {
                    dados->Edit();
                    dados->FieldByName("FILCLI").SetAsString(Texto(c, "FILCLI"));
                    dados->FieldByName("CODCLI").SetAsString(Texto(c, "CODCLI"));
                    dados->Post();
                }
            // This pass follows the correction of the keys, so PreencheUpdate works on rows that
            // already carry the final FILCLI and CODCLI. Unchanged rows are passed over.
            TKORVELUpdateSQL& up = dm.Atualizacao(objeto);
            for (dados->First(); !dados->Eof(); dados->Next())
                if (dados->UpdateStatus() == usInserted || dados->UpdateStatus() == usModified) {
                    dados->Edit();
                    PreencheUpdate(up, *dados, tabela);
                    dados->Post();
                }
            PreencheUpdate(up, *dados, tabela);
            up.SetDataSet(dados);
            Aplica(*dados);
            dados->SetFiltered(filtrado);
        }
        // 10. the partner's relations read at once; a relation whose box already agrees with them writes nothing
        {
            TDbQuery q(&db);
            q.SQL().Add("SELECT TIPPAR FROM KV_REL WHERE FILPAR = :FILPAR AND CODPAR = :CODPAR");
            q.ParamByName("FILPAR").SetAsString(Texto(c, "FILCLI"));
            q.ParamByName("CODPAR").SetAsString(Texto(c, "CODCLI"));
            q.Open();
            // The letters found are strung together and searched one by one: with "A" and "B"
            // stored, a ticked B agrees and is skipped, while an unticked A goes to GravaRelacao.
            std::string gravadas;
            for (; !q.Eof(); q.Next())
                gravadas += q.Fields(0).AsString();
            // The loop ends at the zero that closes kLetrasRelacoes, so a new letter needs no
            // change here.
            for (int i = 0; kLetrasRelacoes[i]; ++i)
                if (Relacao(static_cast<size_t>(i)) != (gravadas.find(kLetrasRelacoes[i]) != std::string::npos))
                    GravaRelacao(i);
        }
        // 11-14.
        GravaLimites();
        // 15.
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qrdxc, &dm.qrdoe, &dm.qrdru})
            Aplica(*d);
        // 16.
        if (FCreditScoreAtivo && fisica) {
            AtualizaLimiteCreditScore(Texto(c, "FILCLI"), Texto(c, "CODCLI"));
            // The second partner is updated only if both halves of its key are filled.
            if (!Trim(Texto(c, "FILCON")).empty() && !Trim(Texto(c, "CODCON")).empty())
                AtualizaLimiteCreditScore(Texto(c, "FILCON"), Texto(c, "CODCON"));
        }
        // 17.
        if (Cfg("LIMCREDITO_SOMALIM") == "T") {
            // The sum runs after GravaLimites and on the same connection, so it counts the limits
            // of this very save: 300 and 200 give 500. Without rows SUM returns null, which
            // becomes 0.
            TDbQuery q(&db);
            q.SQL().Add("SELECT SUM(LIMCCC) AS LIMITE FROM KV_LIM WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
            q.ParamByName("FILCLI").SetAsString(Texto(c, "FILCLI"));
            q.ParamByName("CODCLI").SetAsString(Texto(c, "CODCLI"));
            q.Open();
            const double limite = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsFloat();
            // The customer row was already applied in step 3, so a new Post alone would stay in
            // the cache. The direct UPDATE below carries the figure to the table, and the row
            // keeps the same value for the screen.
            EditaAtivo(c);
            c.FieldByName("VALOR1").SetAsFloat(limite);
            c.Post();
            TDbQuery u(&db);
            u.SQL().Add("UPDATE KV_CLI SET VALOR1 = :VALOR1 WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
            u.ParamByName("VALOR1").SetAsFloat(limite);
            u.ParamByName("FILCLI").SetAsString(Texto(c, "FILCLI"));
            u.ParamByName("CODCLI").SetAsString(Texto(c, "CODCLI"));
            u.ExecSQL();
        }
        // 18.
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qrBonus, &dm.qrEndPref, &dm.qrDesCon})
            Aplica(*d);
        // 19.
        if (propria)
            db.Commit();
    } catch (...) {
        // The rollback comes before the rows are repaired, and is skipped if the transaction
        // belongs to the caller or is no longer open.
        if (propria && db.InTransaction())
            db.Rollback();
        if (c.Active()) {
            if (!IsEditing(c))
                c.Edit();
            c.FieldByName("SIGNAT").SetValue(versaoLida);
            c.FieldByName("ATU_EM").SetValue(atualizadoEm);
            if (!conbol.IsClear())
                c.FieldByName("CONBOL").SetValue(conbol);
        }
        // NomeUnido must be true again, otherwise the next attempt would not split the name before
        // writing it.
        if (separou) {
            tela.MostraNomeUnido(true);
            UnirNome(true);
            NomeUnido = true;
        }
        // Step 7 may have posted this row; back in edit, it is picked up again by the next
        // attempt.
        if (dm.SPC.Active() && !IsEditing(dm.SPC) && !dm.SPC.IsEmpty())
            dm.SPC.Edit();
        AbandonaGravacao();
        throw;
    }
    // Kept outside the try block, so an error while settling the caches cannot lead into the
    // repair of a save that is already committed.
    AssentaAplicados();
}

// Steps 20-26, after the commit.
void TDocumentoParceiro::DepoisDaGravacao() {
    TDbDataSet& c = dm.Clientes;
    // The key is copied before Clientes is closed below. The code is trimmed and filled on the
    // left to six characters, so "42" gets four in front.
    const std::string filial = Texto(c, "FILCLI"), codigo = PadLeft(Trim(Texto(c, "CODCLI")), 6);
    // 20.
    tela.GravaCaracterizacoes();
    // 21.
    for (TDbDataSet* d : {&dm.Parentes, &dm.Enderecos, &dm.Clientes}) {
        d->Close();
        d->ParamByName("FILCLI").SetAsString(filial);
        d->ParamByName("CODCLI").SetAsString(codigo);
        d->Open();
    }
    // These three are only closed; AbreContas opens them again for a partner.
    for (TDbDataSet* d : {&dm.qr_cbp, &dm.qr_end, &dm.qr_RFC})
        d->Close();
    // The partner exists from here on, so another save of the same row advances SIGNAT instead of
    // starting it at 2.
    Carga.Novo = false;
    NomeUnido = false;
    tela.TerminaGravacao();
    // 22.
    Servico<IDialogosParceiro>().AtualizaSimulacaoCompra();
    // 24.
    tela.ImprimeFichaGravada();
    // 25.
    TDbQuery q(&dm.Conexao());
    q.SQL().Add("SELECT VLDCLIEXT FROM KV_CFG");
    q.Open();
    // Only an explicit "T" skips the call; a missing configuration row counts as permission to
    // make it.
    if (q.IsEmpty() || q.FieldByName("VLDCLIEXT").AsString() != "T")
        Servico<IParceiroDAV>().AtualizaParceiroDAV(filial, codigo);
    // 26.
    try {
        tela.RespondeQuestionario(filial, codigo);
    } catch (const std::exception&) {
        // the save is done all the same
        tela.Avisa("Questionário não encontrado!", "Aviso", TTipoMensagem::Aviso);
    }
}
