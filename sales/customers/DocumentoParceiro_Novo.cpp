// A new partner's data: the load of a new row, its first address and the defaults of a new customer.
#include "sales/customers/DocumentoParceiro.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"

#include <algorithm>

// Clears what the last partner left behind, reads the configuration again and, for a new partner
// with a code, builds its rows in memory: customer, credit bureau, first address and relatives.
// btIncluiEnderecoClick takes the key, person type and document from the customer row, so
// PreencheNovo has to run before it, and BtnNovoClick then completes rows that are already in
// place. Nothing is written to the database here. For an existing partner, or without a code, it
// stops after the clearing and the configuration.
void TDocumentoParceiro::LeCliente(bool pNovo, const std::string& pFilial, const std::string& pCodigo) {
    dm.LimitesExcluidos.clear();
    dm.FiliaisLimiteExcluidas.clear();
    dm.Cfg.Close();
    dm.Cfg.Open();
    Carga.Novo = false;
    if (!pNovo || pCodigo.empty())
        return;
    NomeUnido = false;
    PreencheNovo(pFilial, pCodigo, DocumentoValidado, CreditScoreAtivo());
    // a new row is edited as an existing one: its credit-bureau row, a first address and its relatives
    AbreDoParceiro(dm.SPC, pFilial, pCodigo);
    dm.SPC.Append();
    dm.SPC.FieldByName("FILCLI").SetAsString(pFilial);
    dm.SPC.FieldByName("CODCLI").SetAsString(pCodigo);
    AbreDoParceiro(dm.Enderecos, pFilial, pCodigo);
    // Enderecos has just been opened because the inclusion refuses a closed dataset.
    btIncluiEnderecoClick();
    AbreDoParceiro(dm.Parentes, pFilial, pCodigo);
}

// Adds an address and leaves it in edit. It returns false, adding nothing, if the dataset is
// closed or an earlier address still has no type.
bool TDocumentoParceiro::btIncluiEnderecoClick() {
    TDataSet& e = dm.Enderecos;
    if (!e.Active())
        return false;
    // The scan below moves the cursor, so the address being typed is posted first.
    if (IsEditing(e))
        e.Post();
    // Stopping at the address without a type leaves the cursor on it, ready to be completed.
    for (e.First(); !e.Eof(); e.Next())
        if (e.FieldByName("TIPEND").IsNull()) {
            tela.Avisa("Informe os dados do endereço.", "Aviso", TTipoMensagem::Erro);
            return false;
        }
    const bool primeiro = e.RecordCount() == 0;
    int proximo = 1;
    // Numbers run by branch: with 1 and 3 in the current branch the next is 4. If all the
    // addresses belong to other branches, the count starts at 1.
    if (!primeiro) {
        proximo = 0;
        for (e.First(); !e.Eof(); e.Next())
            if (e.FieldByName("CODFIL").AsString() == Sessao().FilialAtual)
                proximo = std::max(proximo, e.FieldByName("NUMEND").AsInteger());
        ++proximo;
    }
    MaiorNumeroEndereco = proximo;
    if (!dm.Tipo_Endereco.Active())
        dm.Tipo_Endereco.Open();
    e.Append();
    TDataSet& c = dm.Clientes;
    e.FieldByName("FILCLI").SetValue(c.FieldByName("FILCLI").Value());
    e.FieldByName("CODCLI").SetValue(c.FieldByName("CODCLI").Value());
    e.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
    e.FieldByName("NUMEND").SetAsInteger(proximo);
    e.FieldByName("NOVO").SetAsString("T");
    e.FieldByName("CODPAI").SetAsString("1058");
    e.FieldByName("FLGNAC").SetAsString("F");
    const std::string descricao = primeiro ? (c.FieldByName("FLGTIP").AsString() == "1" ? "SEDE" : "RESIDÊNCIA")
                                           : "End. " + std::to_string(proximo);
    // A description found in the table brings its type. Otherwise the first address gets type 0,
    // while a later one gets only the description and no type, so the next inclusion will ask for
    // it.
    if (dm.Tipo_Endereco.Locate("DESEND", Variant(descricao))) {
        e.FieldByName("TIPEND").SetValue(dm.Tipo_Endereco.FieldByName("CODTAB").Value());
        e.FieldByName("DESEND").SetAsString(descricao);
    } else if (primeiro) {
        e.FieldByName("TIPEND").SetAsInteger(0);
    } else
        e.FieldByName("DESEND").SetAsString(descricao);
    // The first address starts with all three roles and takes over the customer's own documents.
    if (primeiro) {
        for (const char* m : {"ENDCOB", "ENDCOR", "USA_NF"})
            e.FieldByName(m).SetAsString("T");
        e.FieldByName("NUMDOC").SetValue(c.FieldByName("NUMDOC").Value());
        e.FieldByName("INSEST").SetValue(c.FieldByName("INSEST").Value());
    }
    // Post makes the address count in RecordCount and in later scans; Edit then reopens it for
    // typing.
    e.Post();
    e.Edit();
    return true;
}

// Sets the defaults that depend on the choice made for a new customer. It writes straight to the
// customer and credit-bureau rows, so both must already be in insert or edit, as LeCliente leaves
// them.
void TDocumentoParceiro::BtnNovoClick(bool pEstrangeiro, const std::string& pPais) {
    TDataSet& c = dm.Clientes;
    if (pEstrangeiro) {
        c.FieldByName("ESTRAN").SetAsString("T");
        c.FieldByName("FLGTIP").SetAsString("0");
        tela.MostraTipoPessoa();
    } else
        c.FieldByName("ESTRAN").SetAsString("F");
    c.FieldByName("CODPAI").SetAsString(pPais);
    TDataSet& e = dm.Enderecos;
    // The country is repeated in the current address, if there is one, replacing the default given
    // at its inclusion.
    if (e.Active() && e.RecordCount() > 0) {
        if (!IsEditing(e))
            e.Edit();
        e.FieldByName("CODPAI").SetAsString(pPais);
    }
    // These are the eight flags that NormalizaSPC checks, so a new row starts with values it
    // accepts.
    for (const char* campo : {"CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT"})
        dm.SPC.FieldByName(campo).SetAsString("F");
    c.FieldByName("CALL_C").SetAsString(Cfg("CLI_CALL_C") == "T" ? "T" : "F");
    c.FieldByName("ATUCUS").SetAsString("T");
    c.FieldByName("NAODIV").SetAsString("F");
}
