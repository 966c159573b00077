#pragma once

#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/Variant.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ServicosDav.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "signing/SigningSettings.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using TValores = std::map<std::string, Variant>;

// Puts the row in edit mode when needed and sets the values, read-only fields included.
inline void DefineValores(TDataSet& d, const TValores& valores) {
    if (d.State() != dsEdit && d.State() != dsInsert)
        d.Edit();
    for (const auto& [campo, valor] : valores) {
        TField& f = d.FieldByName(campo);
        const bool somenteLeitura = f.ReadOnly();
        f.SetReadOnly(false);
        f.SetValue(valor);
        f.SetReadOnly(somenteLeitura);
    }
}

// The demo rows of the sales program and of the DAVs; a test database made with them is cloned from a
// template that holds them (PgTestDatabase db{DemoPedix()}).
inline std::vector<std::string> DemoPedix() {
    return {"carrega_demo_vendalo", "carrega_demo_dav"};
}

// The general connection and the main window's DBGeral on a test database holding the demo rows of the
// sales program and of the DAVs, with the tests' signing keys, and a fresh DAV data module: the cases of the
// program share its process, and no case sees the datasets another left. Without pCarregaDemo the database
// holds its demo rows already.
inline void AbreBancosPedix(korvel::test::PgTestDatabase& db, TfrmMenu& frm, bool pCarregaDemo = true) {
    RecriaDmPedix();
    // what the main window offered the search dialogs
    Registra<IServicosPesquisa>(ServicosPesquisaMenu());
    // the DAV screen's own services, as the composition root registers them
    Registra<IValoresPedix>(ValoresPedixTela());
    Registra<IDavSugestao>(DavSugestaoTela());
    setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    TSigningSettings::Reload();
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    dmGeral().Db.Close();
    dmGeral().Db.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(dmGeral().Db, db);
    for (const std::string& carga : DemoPedix())
        if (pCarregaDemo && !db.HasDemo(carga))
            dmGeral().Db.ExecSQL("SELECT " + carga + "()");
    frm.DBGeral.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(frm.DBGeral, db);
}

// The general connection alone on a test database holding the demo rows of the sales program and of the DAVs: what
// a DAV document without a window works on (TDocumentoPedix doc(tela, dmGeral().Db)).
inline void AbreBancoDocumentoPedix(korvel::test::PgTestDatabase& db) {
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    dmGeral().Db.Close();
    dmGeral().Db.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(dmGeral().Db, db);
    for (const std::string& carga : DemoPedix())
        if (!db.HasDemo(carga))
            dmGeral().Db.ExecSQL("SELECT " + carga + "()");
}

// The stand-in of the grid's product fill: the catalogue product of reference pCodigo on the current item row,
// with its quantity, reservable stock in branch 001 and the values of pMais; false when there is no such product.
inline bool ProdutoDoCatalogoNaLinha(const std::string& pCodigo, double pQuantidade, const TValores& pMais = {}) {
    TDbQuery q(&dmGeral().Db);
    q.SQL().SetText("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, PRO.DESMAT, PRO.USALOT"
                    "  FROM KV_GRA GRA JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"
                    " WHERE GRA.REFPRO = :REFPRO");
    q.ParamByName("REFPRO").SetAsString(pCodigo);
    q.Open();
    if (q.IsEmpty())
        return false;
    TValores valores = {{"REFPRO", Variant(pCodigo)},
                        {"QTDITE", Variant(pQuantidade)},
                        {"VALEST", Variant(std::string("T"))},
                        {"TIPENT", Variant(std::string("1"))},
                        {"FILRES", Variant(std::string("001"))}};
    for (const char* campo : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT", "USALOT"})
        valores[campo] = Variant(q.FieldByName(campo).AsString());
    for (const auto& [campo, valor] : pMais)
        valores[campo] = valor;
    TDataSet& itens = dmPedix().qr_Item;
    DefineValores(itens, valores);
    itens.Post();
    return true;
}

// The session of a salesperson of branch 001 without permissions, who may start DAVs, DAV-OSs and pre-sales,
// with the workstation settings read, the price table 001/1 and the demo DAVs valid for a week.
inline void SessaoVendedorPedix(TfrmMenu& frm) {
    TSessao& s = Sessao();
    s.FilialAtual = "001";
    s.FilialDeposito = "002";
    s.UsuarioFilial = "001";
    s.UsuarioCodigo = "000010";
    s.VendedorFilial = "001";
    s.VendedorCodigo = "000010";
    s.ConsumidorFilial = "001";
    s.ConsumidorCodigo = "000001";
    s.OperacoesDisponiveis = "O,S,P,";
    s.BancoPostgreSQL = true;
    s.TAMCODLOTE = 0;
    s.VLDESTEXT = false;
    s.VALIDA_ESTOQUE_PEDIX = true;
    s.PAPHOTO = false;
    s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
    frm.LeIniFile();
    s.ConfiguracaoAlterada = false;
    s.ValidadeOrcamento = 10;
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    dmGeral().Db.ExecSQL("UPDATE kv_cli SET categ1 = NULL");
    dmGeral().Db.ExecSQL("UPDATE kv_orc SET datval = localtimestamp + interval '7 days'");
}

// Answers every message box: "Caption: Text" goes to pMensagens, and the answer is that of the first key of
// pRespostas found in the text, else OK.
inline std::unique_ptr<TMessageAnswererScope> RespondeMensagens(std::vector<std::string>& pMensagens,
                                                                const std::map<std::string, int>& pRespostas) {
    return std::make_unique<TMessageAnswererScope>([&pMensagens, &pRespostas](const TMessageRequest& r) {
        pMensagens.push_back(r.Caption + ": " + r.Text);
        for (const auto& [trecho, resposta] : pRespostas)
            if (r.Text.find(trecho) != std::string::npos)
                return resposta;
        return idOK;
    });
}

// Closes the DAV screen's datasets and the general connection, undoing what a case left in a transaction.
inline void FechaBancosPedix() {
    for (TDataSet* d : dmPedix().DataSets())
        d->Close();
    if (dmGeral().Db.InTransaction())
        dmGeral().Db.Rollback();
    dmGeral().Db.Close();
}
