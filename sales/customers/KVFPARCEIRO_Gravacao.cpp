// The customer save's writing: everything in one transaction of the main connection, in a fixed order; the caches
// are settled only after the commit, so that a failed save keeps every edit pending on the screen.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbEdit.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFRespQuest.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/foundation/AvancaSignat.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUUpSQL.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

namespace {

std::string T(TDataSet& d, const char* pCampo) {
    TField* f = d.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

void Posta(TDataSet& d) {
    if (d.Active() && IsEditing(d))
        d.Post();
}

} // namespace

void TfrmParceiro::GravaRelacao(int pIndice) {
    TDbDataSet& r = dm.Rel;
    const std::string letra(1, kLetrasRelacoes[pIndice]);
    r.Close();
    r.ParamByName("FILPAR").SetAsString(T(dm.Clientes, "FILCLI"));
    r.ParamByName("CODPAR").SetAsString(T(dm.Clientes, "CODCLI"));
    r.ParamByName("TIPPAR").SetAsString(letra);
    r.Open();
    const bool marcada = cBoxRelacoes[static_cast<size_t>(pIndice)]->isChecked();
    if (marcada && r.IsEmpty()) {
        r.Append();
        r.FieldByName("FILPAR").SetAsString(T(dm.Clientes, "FILCLI"));
        r.FieldByName("CODPAR").SetAsString(T(dm.Clientes, "CODCLI"));
        r.FieldByName("TIPPAR").SetAsString(letra);
        r.Post();
    } else if (!marcada && !r.IsEmpty())
        r.Delete();
    if (!r.UpdatesPending())
        return;
    // a failed relation leaves the rest of the save going on
    TDbConnection& db = dm.Conexao();
    const bool ponto = db.InTransaction();
    if (ponto)
        db.Savepoint("grava_relacao");
    try {
        r.ApplyUpdates();
        if (ponto)
            db.ReleaseSavepoint("grava_relacao");
        r.CommitUpdates();
    } catch (const EDbError& e) {
        if (ponto)
            db.RollbackToSavepoint("grava_relacao");
        Mensagem(std::string("Problema com a gravação do tipo de cliente. Erro: ") + e.what(), "Erro",
                 TTipoMensagem::Erro);
        r.CancelUpdates();
    }
}

// Steps 1-19 in one transaction; on failure everything is rolled back and the screen keeps the typed values.
void TfrmParceiro::GravaTransacao() {
    TDbDataSet& c = dm.Clientes;
    TDbConnection& db = dm.Conexao();
    FDocumento.IniciaGravacao();
    const Variant versaoLida = c.FieldByName("SIGNAT").Value(), atualizadoEm = c.FieldByName("ATU_EM").Value();
    Variant conbol;
    const bool separou = NomeUnido && FDocumento.Cfg("UNE_NOME_SOBRENOME") == "T" && TipoPessoa() == 0;
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        // the bank accounts first, inside the transaction, so that a later failure takes them back too
        FDocumento.Aplica(dm.qr_cbp);
        // 1.
        FDocumento.GravaConjuges(FDocumento.Carga.Novo);
        // 2.
        EditaCliente();
        c.FieldByName("ATU_EM").SetAsDateTime(ObtemDataHoraServidor(db));
        if (FDocumento.Carga.Novo)
            c.FieldByName("SIGNAT").SetAsInteger(2);
        else
            AvancaSignat(true, c.FieldByName("SIGNAT"));
        if (Trim(DBNUMDOC->text().toStdString()).empty())
            c.FieldByName("NUMDOC").Clear();
        if (!c.FieldByName("CONBOL").IsNull()) {
            conbol = c.FieldByName("CONBOL").Value();
            c.FieldByName("CONBOL").Clear();
        }
        if (separou) {
            UnirNome(false);
            lbNome->setText("Nome:");
            lbSobrenome->setText("Sobrenome:");
        }
        for (const char* campo : {"DATNAS", "DATA01", "DATA02", "DATA03"})
            if (TField* f = c.FindField(campo); f && Trim(f->AsString()).empty() && !f->IsNull())
                f->Clear();
        // 3.
        FDocumento.AplicaComVersao(c);
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qr_clixfil, &dm.Parentes, &dm.qr_RFC})
            FDocumento.Aplica(*d);
        // 4.
        if (!conbol.IsClear())
            FDocumento.GravaContatoBoleto(conbol);
        // 5-6.
        FDocumento.AplicaComVersao(dm.Enderecos);
        GravaVeiculos();
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qrDinVei, &dm.Veiculo})
            if (d->Active())
                FDocumento.MarcaAplicado(*d);
        // 7.
        TDbDataSet& s = dm.SPC;
        if (TipoPessoa() == 0 && s.Active()) {
            if ((IsEditing(s) || s.UpdatesPending()) && !s.IsEmpty()) {
                if (!IsEditing(s))
                    s.Edit();
                if (T(s, "CODCLI") != T(c, "CODCLI")) {
                    s.FieldByName("FILCLI").SetAsString(T(c, "FILCLI"));
                    s.FieldByName("CODCLI").SetAsString(T(c, "CODCLI"));
                }
                PassaTemposSPC();
                s.Post();
            }
            FDocumento.Aplica(s);
        }
        // 8-9.
        for (auto [dados, objeto, tabela] :
             {std::tuple{&dm.ClienteTP, "updClienteTP", "tp_cli"}, std::tuple{&dm.EnderecoTP, "updTPend", "tp_end"}}) {
            if (!dados->Active())
                continue;
            Posta(*dados);
            if (!dados->UpdatesPending())
                continue;
            const bool filtrado = dados->Filtered();
            dados->SetFiltered(false);
            for (dados->First(); !dados->Eof(); dados->Next())
                if (dados->UpdateStatus() == usInserted && T(*dados, "CODCLI") != T(c, "CODCLI")) {
                    dados->Edit();
                    dados->FieldByName("FILCLI").SetAsString(T(c, "FILCLI"));
                    dados->FieldByName("CODCLI").SetAsString(T(c, "CODCLI"));
                    dados->Post();
                }
            TKORVELUpdateSQL& up = dm.Atualizacao(objeto);
            for (dados->First(); !dados->Eof(); dados->Next())
                if (dados->UpdateStatus() == usInserted || dados->UpdateStatus() == usModified) {
                    dados->Edit();
                    TDocumentoParceiro::PreencheUpdate(up, *dados, tabela);
                    dados->Post();
                }
            TDocumentoParceiro::PreencheUpdate(up, *dados, tabela);
            up.SetDataSet(dados);
            FDocumento.Aplica(*dados);
            dados->SetFiltered(filtrado);
        }
        // 10. the partner's relations read at once; a relation whose box already agrees with them writes nothing
        {
            TDbQuery q(&db);
            q.SQL().Add("SELECT TIPPAR FROM KV_REL WHERE FILPAR = :FILPAR AND CODPAR = :CODPAR");
            q.ParamByName("FILPAR").SetAsString(T(c, "FILCLI"));
            q.ParamByName("CODPAR").SetAsString(T(c, "CODCLI"));
            q.Open();
            std::string gravadas;
            for (; !q.Eof(); q.Next())
                gravadas += q.Fields(0).AsString();
            for (int i = 0; kLetrasRelacoes[i]; ++i)
                if (cBoxRelacoes[static_cast<size_t>(i)]->isChecked() !=
                    (gravadas.find(kLetrasRelacoes[i]) != std::string::npos))
                    GravaRelacao(i);
        }
        // 11-14.
        FDocumento.GravaLimites();
        // 15.
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qrdxc, &dm.qrdoe, &dm.qrdru})
            FDocumento.Aplica(*d);
        // 16.
        if (FCreditScoreAtivo && TipoPessoa() == 0) {
            AtualizaLimiteCreditScore(T(c, "FILCLI"), T(c, "CODCLI"));
            if (!Trim(T(c, "FILCON")).empty() && !Trim(T(c, "CODCON")).empty())
                AtualizaLimiteCreditScore(T(c, "FILCON"), T(c, "CODCON"));
        }
        // 17.
        if (FDocumento.Cfg("LIMCREDITO_SOMALIM") == "T") {
            TDbQuery q(&db);
            q.SQL().Add("SELECT SUM(LIMCCC) AS LIMITE FROM KV_LIM WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
            q.ParamByName("FILCLI").SetAsString(T(c, "FILCLI"));
            q.ParamByName("CODCLI").SetAsString(T(c, "CODCLI"));
            q.Open();
            const double limite = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsFloat();
            EditaCliente();
            c.FieldByName("VALOR1").SetAsFloat(limite);
            c.Post();
            TDbQuery u(&db);
            u.SQL().Add("UPDATE KV_CLI SET VALOR1 = :VALOR1 WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
            u.ParamByName("VALOR1").SetAsFloat(limite);
            u.ParamByName("FILCLI").SetAsString(T(c, "FILCLI"));
            u.ParamByName("CODCLI").SetAsString(T(c, "CODCLI"));
            u.ExecSQL();
        }
        // 18.
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qrBonus, &dm.qrEndPref, &dm.qrDesCon})
            FDocumento.Aplica(*d);
        // 19.
        if (propria)
            db.Commit();
    } catch (...) {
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
        if (separou) {
            lbNome->setText("Nome completo (Nome/Sobrenome):");
            UnirNome(true);
            NomeUnido = true;
        }
        if (dm.SPC.Active() && !IsEditing(dm.SPC) && !dm.SPC.IsEmpty())
            dm.SPC.Edit();
        FDocumento.AbandonaGravacao();
        throw;
    }
    FDocumento.AssentaAplicados();
}

// Steps 20-26, after the commit.
void TfrmParceiro::DepoisDaGravacao() {
    TDbDataSet& c = dm.Clientes;
    const std::string filial = T(c, "FILCLI"), codigo = PadLeft(Trim(T(c, "CODCLI")), 6);
    // 20.
    GravaCaracterizacoes();
    // 21.
    for (TDbDataSet* d : {&dm.Parentes, &dm.Enderecos, &dm.Clientes}) {
        d->Close();
        d->ParamByName("FILCLI").SetAsString(filial);
        d->ParamByName("CODCLI").SetAsString(codigo);
        d->Open();
    }
    for (TDbDataSet* d : {&dm.qr_cbp, &dm.qr_end, &dm.qr_RFC})
        d->Close();
    const bool credito = Fichario->currentIndex() == pgCreditScore;
    FDocumento.Carga.Novo = false;
    NomeUnido = false;
    DefineModoEdicao(false);
    if (credito)
        CarregaCreditScore();
    else
        Fichario->setCurrentIndex(pgIdentificacao);
    // 22.
    Servico<IDialogosParceiro>().AtualizaSimulacaoCompra();
    // 24.
    if (FImprimeAposGravar)
        ImprimeFichaCadastral();
    // 25.
    TDbQuery q(&dm.Conexao());
    q.SQL().Add("SELECT VLDCLIEXT FROM KV_CFG");
    q.Open();
    if (q.IsEmpty() || q.FieldByName("VLDCLIEXT").AsString() != "T")
        Servico<IParceiroDAV>().AtualizaParceiroDAV(filial, codigo);
    // 26.
    try {
        RespondeQuestionario(filial, codigo, "F", "F", "F", "T", "F", "F");
    } catch (const std::exception&) {
        // the save is done all the same
        Mensagem("Questionário não encontrado!", "Aviso", TTipoMensagem::Aviso);
    }
}
