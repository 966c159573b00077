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

#include <algorithm>

namespace {

constexpr const char* kRegistroAlterado =
    "Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.";

std::string T(TDataSet& d, const char* pCampo) {
    TField* f = d.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

void Posta(TDataSet& d) {
    if (d.Active() && IsEditing(d))
        d.Post();
}

// The key columns of the free-field tables.
bool ChaveLivre(const std::string& pColuna) {
    for (const char* c : {"FILCLI", "CODCLI", "CODFIL", "NUMEND", "NOMCPO"})
        if (pColuna == c)
            return true;
    return false;
}

void Executa(TDbConnection& pConexao, const std::string& pSql,
             std::initializer_list<std::pair<const char*, std::string>> pTextos) {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    for (const auto& [nome, valor] : pTextos)
        q.ParamByName(nome).SetAsString(valor);
    q.ExecSQL();
}

} // namespace

// A cache is applied inside the transaction and remembered, to be settled after the commit.
static void Aplica(TDataSet& pDados, std::vector<TDataSet*>& pAplicados) {
    if (!pDados.Active())
        return;
    Posta(pDados);
    if (!pDados.UpdatesPending())
        return;
    pDados.ApplyUpdates();
    if (std::find(pAplicados.begin(), pAplicados.end(), &pDados) == pAplicados.end())
        pAplicados.push_back(&pDados);
}

// A write that changed no row of a versioned table means another user saved it meanwhile.
void TfrmParceiro::AplicaComVersao(TDataSet& pDados) {
    try {
        Aplica(pDados, FAplicados);
    } catch (const EDbError& e) {
        if (std::string(e.what()) == "Falha na atualização")
            throw Exception(kRegistroAlterado);
        throw;
    }
}

void TfrmParceiro::PreencheUpdate(TKORVELUpdateSQL& pUpdate, TDataSet& pDados, const std::string& pTabela) {
    const bool endereco = UpperCase(pTabela) == "TP_END";
    std::vector<std::string> colunas, chave = {"FILCLI", "CODCLI"};
    if (endereco) {
        chave.push_back("CODFIL");
        chave.push_back("NUMEND");
    }
    // the name-value layout keys each field by its name too
    if (pDados.FindField("NOMCPO"))
        chave.push_back("NOMCPO");
    for (int i = 0; i < pDados.FieldCount(); ++i) {
        const std::string nome = UpperCase(pDados.Fields(i).FieldName());
        if (nome != "ATU_EM")
            colunas.push_back(nome);
    }
    std::string nomes, valores, sets, onde;
    for (const std::string& c : colunas) {
        nomes += (nomes.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? ":" : ", :") + c;
        if (!ChaveLivre(c))
            sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
    }
    for (const std::string& c : chave)
        onde += (onde.empty() ? " WHERE " : " AND ") + c + " = :OLD_" + c;
    pUpdate.InsertSQL().Clear();
    pUpdate.ModifySQL().Clear();
    pUpdate.DeleteSQL().Clear();
    pUpdate.InsertSQL().Add("INSERT INTO " + pTabela + " (" + nomes + ") VALUES (" + valores + ")");
    if (!sets.empty())
        pUpdate.ModifySQL().Add("UPDATE " + pTabela + " SET " + sets + onde);
    pUpdate.DeleteSQL().Add("DELETE FROM " + pTabela + onde);
    // an empty text is written as one blank, any other empty value as null
    if (!IsEditing(pDados))
        return;
    for (int i = 0; i < pDados.FieldCount(); ++i) {
        TField& f = pDados.Fields(i);
        if (ChaveLivre(UpperCase(f.FieldName())) || UpperCase(f.FieldName()) == "ATU_EM" ||
            !Trim(f.AsString()).empty() || (f.IsNull() && f.DataType() != ftString && f.DataType() != ftMemo))
            continue;
        if (f.DataType() == ftString || f.DataType() == ftMemo)
            f.SetAsString(" ");
        else
            f.Clear();
    }
}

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

// Step 1: a spouse named by this customer is named by no other.
void TfrmParceiro::GravaConjuges() {
    TDbDataSet& c = dm.Clientes;
    TDbConnection& db = dm.Conexao();
    const std::string filcon = T(c, "FILCON"), codcon = T(c, "CODCON");
    const auto liberaConjuge = [&] {
        Executa(db,
                "UPDATE KV_CLI SET FILCON = NULL, CODCON = NULL WHERE FILCON = :FILCON AND CODCON = :CODCON"
                " AND NOT (FILCLI = :FILCON AND CODCLI = :CODCON) AND NOT (FILCLI = :FILCLI AND CODCLI = :CODCLI)",
                {{"FILCON", filcon}, {"CODCON", codcon}, {"FILCLI", T(c, "FILCLI")}, {"CODCLI", T(c, "CODCLI")}});
    };
    if (ParceiroNovo || c.UpdateStatus() == usInserted || c.State() == dsInsert) {
        if (!Trim(filcon).empty() && !Trim(codcon).empty())
            liberaConjuge();
        return;
    }
    const std::string antigaFil =
        c.FieldByName("FILCON").OldValue().IsClear() ? std::string() : VarToStr(c.FieldByName("FILCON").OldValue());
    const std::string antigoCod =
        c.FieldByName("CODCON").OldValue().IsClear() ? std::string() : VarToStr(c.FieldByName("CODCON").OldValue());
    if (antigaFil + antigoCod == filcon + codcon)
        return;
    if (!Trim(antigoCod).empty())
        Executa(db, "UPDATE KV_CLI SET FILCON = NULL, CODCON = NULL WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI",
                {{"FILCLI", antigaFil}, {"CODCLI", antigoCod}});
    if (!Trim(codcon).empty())
        liberaConjuge();
}

// Steps 11-14: limits, the deleted limit branches and limits, then the limit branches.
void TfrmParceiro::GravaLimites() {
    Aplica(dm.qrlim, FAplicados);
    for (const TChaveItemPortador& k : dm.FiliaisLimiteExcluidas) {
        dm.QrApagaItemChv.ParamByName("CODFIL").SetAsString(k.Filial);
        dm.QrApagaItemChv.ParamByName("SEQUEN").SetAsString(k.SEQUEN);
        dm.QrApagaItemChv.ExecSQL();
    }
    for (const TChavePortador& k : dm.LimitesExcluidos)
        for (TDbDataSet* q : {&dm.QrApagaItem, &dm.QryApagaLimite}) {
            q->ParamByName("OLD_FILCLI").SetAsString(k.FILCLI);
            q->ParamByName("OLD_CODCLI").SetAsString(k.CODCLI);
            q->ParamByName("OLD_TIPCCC").SetAsInteger(k.TIPCCC);
            q->ExecSQL();
        }
    TDbDataSet& x = dm.qr_limxfil;
    if (x.Active()) {
        const bool filtrado = x.Filtered();
        x.SetFiltered(false);
        try {
            Aplica(x, FAplicados);
        } catch (...) {
            x.SetFiltered(filtrado);
            throw;
        }
        x.SetFiltered(filtrado);
    }
}

// Steps 1-19 in one transaction; on failure everything is rolled back and the screen keeps the typed values.
void TfrmParceiro::GravaTransacao() {
    TDbDataSet& c = dm.Clientes;
    TDbConnection& db = dm.Conexao();
    FAplicados.clear();
    const Variant versaoLida = c.FieldByName("SIGNAT").Value(), atualizadoEm = c.FieldByName("ATU_EM").Value();
    Variant conbol;
    const bool separou = NomeUnido && Cfg("UNE_NOME_SOBRENOME") == "T" && TipoPessoa() == 0;
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        // the bank accounts first, inside the transaction, so that a later failure takes them back too
        Aplica(dm.qr_cbp, FAplicados);
        // 1.
        GravaConjuges();
        // 2.
        EditaCliente();
        c.FieldByName("ATU_EM").SetAsDateTime(ObtemDataHoraServidor(db));
        if (ParceiroNovo)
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
        AplicaComVersao(c);
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qr_clixfil, &dm.Parentes, &dm.qr_RFC})
            Aplica(*d, FAplicados);
        // 4. the boleto contact exists now
        if (!conbol.IsClear()) {
            EditaCliente();
            c.FieldByName("CONBOL").SetValue(conbol);
            c.Post();
            Executa(db, "UPDATE KV_CLI SET CONBOL = :CONBOL WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI",
                    {{"CONBOL", VarToStr(conbol)}, {"FILCLI", T(c, "FILCLI")}, {"CODCLI", T(c, "CODCLI")}});
        }
        // 5-6.
        AplicaComVersao(dm.Enderecos);
        GravaVeiculos();
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qrDinVei, &dm.Veiculo})
            if (std::find(FAplicados.begin(), FAplicados.end(), d) == FAplicados.end() && d->Active())
                FAplicados.push_back(d);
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
            Aplica(s, FAplicados);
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
                    PreencheUpdate(up, *dados, tabela);
                    dados->Post();
                }
            PreencheUpdate(up, *dados, tabela);
            up.SetDataSet(dados);
            Aplica(*dados, FAplicados);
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
        GravaLimites();
        // 15.
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qrdxc, &dm.qrdoe, &dm.qrdru})
            Aplica(*d, FAplicados);
        // 16.
        if (CreditScoreAtivo && TipoPessoa() == 0) {
            AtualizaLimiteCreditScore(T(c, "FILCLI"), T(c, "CODCLI"));
            if (!Trim(T(c, "FILCON")).empty() && !Trim(T(c, "CODCON")).empty())
                AtualizaLimiteCreditScore(T(c, "FILCON"), T(c, "CODCON"));
        }
        // 17.
        if (Cfg("LIMCREDITO_SOMALIM") == "T") {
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
            Aplica(*d, FAplicados);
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
        FAplicados.clear();
        throw;
    }
    for (TDataSet* d : FAplicados)
        if (d->Active())
            d->CommitUpdates();
    FAplicados.clear();
    dm.LimitesExcluidos.clear();
    dm.FiliaisLimiteExcluidas.clear();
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
    ParceiroNovo = false;
    NomeUnido = false;
    DefineModoEdicao(false);
    if (credito)
        CarregaCreditScore();
    else
        Fichario->setCurrentIndex(pgIdentificacao);
    // 22.
    Servico<IDialogosParceiro>().AtualizaSimulacaoCompra();
    // 24.
    if (ImprimeAposGravar)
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
