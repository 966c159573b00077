// Addresses of the DAV: the destination, billing and invoice addresses of the customer, their defaults and the
// copies of the chosen addresses in the header.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/ValoresAtuais.h"

#include <QLabel>

using namespace cabecalho;

namespace {

// The address fields of one kind: the prefix followed by each of these columns of the lists.
constexpr const char* kCamposEndereco[] = {"ENDCOB", "ENDCOR", "BAIRRO", "NUMDOC", "INSEST", "ENDERE",
                                           "COMPLE", "CODCEP", "CODDDD", "NUMFON", "NUMFAX", "LOCTRA",
                                           "REGIAO", "CODLOG", "FLGNAC", "ESTRAN", "CONTAT", "NUMERO",
                                           "NOMCID", "SIGEST", "CEPLOG", "FONFAX", "CIDEST", "DESREG"};

bool Vazia(TDataSet* d) {
    return !d || !d->Active() || d->IsEmpty();
}

} // namespace

void TfrmPedix::PreenchaEndereco(const std::string& pPrefixo, TDataSet* pLista) {
    EscreveLogPedido("PreenchaEndereco", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    const bool copia = pLista && pLista->Active() && !pLista->IsEmpty();
    for (const char* c : kCamposEndereco) {
        TField& destino = cab.FieldByName(pPrefixo + c);
        if (!copia)
            destino.Clear();
        else if (std::string_view(c) == "REGIAO")
            destino.SetValue(pLista->FieldByName(c).IsNull() ? Variant::Null()
                                                             : Variant(pLista->FieldByName(c).AsInteger()));
        else
            destino.SetAsString(pLista->FieldByName(c).AsString());
    }
    for (QLabel* l : {lblRegiaoTexto, lblRegiao2Texto, lblRegiao3Texto})
        l->setVisible(copia);
    EscreveLogPedido("PreenchaEndereco", "2");
}

void TfrmPedix::DesabiliteEndereco() {
    EscreveLogPedido("DesabiliteEndereco", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    for (TLookupComboBox* c : {cb_EndDestino, cb_EndCobranca, cb_EndFatura}) {
        c->setEnabled(false);
        SetControlColor(c, clBtnFace);
        c->setCurrentIndex(-1);
    }
    if (TemLinha(cab)) {
        EnsureEditing(cab);
        for (const char* c : {"ENDENT", "ENDFAT", "ENDCOB"})
            cab.FieldByName(c).Clear();
    }
    dm.AbreQueryEndereco("", "");
    dm.AbreQueryEndCob("", "");
    dm.AbreQueryEndFat("", "");
    for (TLookupComboBox* c : {cb_EndDestino, cb_EndCobranca, cb_EndFatura})
        c->Refresh();
    if (TemLinha(cab))
        for (const char* p : {"EENT_", "EFAT_", "ECOB_"})
            PreenchaEndereco(p, nullptr);
    else
        for (QLabel* l : {lblRegiaoTexto, lblRegiao2Texto, lblRegiao3Texto})
            l->hide();
    EscreveLogPedido("DesabiliteEndereco", "2");
}

void TfrmPedix::DoMudouCliente() {
    EscreveLogPedido("DoMudouCliente", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    const std::string filCli = Campo(cab, "FILCLI"), codCli = Campo(cab, "CODCLI");
    // 1. to 3. Each list for the customer; the header keeps its address or takes the first one.
    const auto abre = [&](void (TdmPedix::*pAbre)(const std::string&, const std::string&), TDataSet& pLista,
                          TLookupComboBox* pCombo, const char* pChave) {
        (dm.*pAbre)(filCli, codCli);
        pCombo->SetLookupTable(&pLista);
        pCombo->Refresh();
        const std::string chave = Trim(Campo(cab, pChave));
        if (!chave.empty()) {
            SelecionaEndereco(pCombo, Campo(cab, pChave));
        } else if (TemLinha(cab) && !pLista.IsEmpty()) {
            pLista.First();
            EnsureEditing(cab);
            cab.FieldByName(pChave).SetAsString(pLista.FieldByName("FILCODEND").AsString());
            pCombo->setCurrentIndex(0);
        }
    };
    abre(&TdmPedix::AbreQueryEndereco, dm.qr_Endereco, cb_EndDestino, "ENDENT");
    abre(&TdmPedix::AbreQueryEndCob, dm.qr_endcob, cb_EndCobranca, "ENDCOB");
    abre(&TdmPedix::AbreQueryEndFat, dm.qr_EndFat, cb_EndFatura, "ENDFAT");
    // 4.
    const auto saidas = [this] {
        cb_EndDestinoExit();
        cb_EndCobrancaExit();
        cb_EndFaturaExit();
    };
    if (!dm.qr_Endereco.IsEmpty()) {
        if (Campo(cab, "FLGEST") != "E") {
            for (TLookupComboBox* c : {cb_EndDestino, cb_EndCobranca, cb_EndFatura}) {
                c->setEnabled(true);
                SetControlColor(c, clWindow);
            }
            if (cab.State() != dsEdit)
                saidas();
        }
    } else if (EhApenasOrcamento()) {
        for (TDbDataSet* d : {&dm.qr_Endereco_sem_usa_nf, &dm.qr_EndCob_sem_Usa_Nf, &dm.qr_EndFat_sem_Usa_Nf}) {
            d->Close();
            d->ParamByName("FILCLI").SetAsString(filCli);
            d->ParamByName("CODCLI").SetAsString(codCli);
            d->Open();
        }
        if (dm.qr_Endereco_sem_usa_nf.IsEmpty())
            DesabiliteEndereco();
        else
            saidas();
    } else {
        DesabiliteEndereco();
    }
    // 5.
    EscreveLogPedido("DoMudouCliente", "2");
    ChecaEntidade();
    DefineParceiroAtual(filCli, codCli);
    EscreveLogPedido("DoMudouCliente", "3");
}

TDataSet* TfrmPedix::ListaEndereco(TLookupComboBox* pCombo, bool pTodos) {
    TdmPedix& dm = dmPedix();
    if (pCombo == cb_EndDestino)
        return pTodos ? &dm.qr_Endereco_sem_usa_nf : &dm.qr_Endereco;
    if (pCombo == cb_EndCobranca)
        return pTodos ? &dm.qr_EndCob_sem_Usa_Nf : &dm.qr_endcob;
    return pTodos ? &dm.qr_EndFat_sem_Usa_Nf : &dm.qr_EndFat;
}

void TfrmPedix::SelecionaEndereco(TLookupComboBox* pCombo, const std::string& pChave) {
    TDataSet* lista = pCombo->LookupTable();
    if (Vazia(lista) || !lista->Locate("FILCODEND", Variant(pChave))) {
        pCombo->setCurrentIndex(-1);
        return;
    }
    if (pCombo->count() != lista->RecordCount())
        pCombo->Refresh();
    pCombo->setCurrentIndex(lista->RecNo() - 1);
}

namespace {

// The list an address combo takes its address from: its own, or on a DAV that is only a quote, the list of
// all the customer's addresses when its own is empty.
TDataSet* ListaEscolhida(TLookupComboBox* pCombo, TDataSet* pPropria, TDataSet* pTodas, bool pApenasOrcamento) {
    TDataSet* lista = Vazia(pPropria) && pApenasOrcamento && !Vazia(pTodas) ? pTodas : pPropria;
    if (pCombo->LookupTable() != lista) {
        pCombo->SetLookupTable(lista);
        pCombo->Refresh();
        pCombo->setCurrentIndex(Vazia(lista) ? -1 : lista->RecNo() - 1);
    }
    return lista;
}

} // namespace

void TfrmPedix::cb_EndDestinoExit() {
    EscreveLogPedido("cb_EndDestinoExit", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!IsEditing(cab))
        return;
    TDataSet* lista = ListaEscolhida(cb_EndDestino, ListaEndereco(cb_EndDestino, false),
                                     ListaEndereco(cb_EndDestino, true), EhApenasOrcamento());
    if (Vazia(lista)) {
        EscreveLogPedido("cb_EndDestinoExit", "2");
        return;
    }
    cab.FieldByName("FILENT").SetAsString(lista->FieldByName("FILEND").AsString());
    cab.FieldByName("NUMENT").SetAsInteger(lista->FieldByName("NUMEND").AsInteger());
    cab.FieldByName("ENDENT").SetAsString(lista->FieldByName("FILCODEND").AsString());
    cab.FieldByName("EENT_SIGNAT").SetValue(lista->FieldByName("SIGNAT").Value());
    PreenchaEndereco("EENT_", lista->FieldByName("FILCODEND").AsString().empty() ? nullptr : lista);
    CalculeFrete(true, false);
    EscreveLogPedido("cb_EndDestinoExit", "2");
}

void TfrmPedix::cb_EndCobrancaExit() {
    EscreveLogPedido("cb_EndCobrancaExit", "1");
    const TSessao& s = Sessao();
    TDataSet& cab = dmPedix().qr_Pedido;
    if (Trim(Campo(cab, "FILCLI") + Campo(cab, "CODCLI")).empty() &&
        Trim(s.ConsumidorFilial + s.ConsumidorCodigo).empty())
        return;
    if (!IsEditing(cab))
        return;
    TDataSet* lista = ListaEscolhida(cb_EndCobranca, ListaEndereco(cb_EndCobranca, false),
                                     ListaEndereco(cb_EndCobranca, true), EhApenasOrcamento());
    if (Vazia(lista)) {
        EscreveLogPedido("cb_EndCobrancaExit", "2");
        return;
    }
    cab.FieldByName("FILCOB").SetAsString(lista->FieldByName("FILEND").AsString());
    cab.FieldByName("NUMCOB").SetAsString(lista->FieldByName("NUMEND").AsString());
    cab.FieldByName("ENDCOB").SetAsString(lista->FieldByName("FILCODEND").AsString());
    cab.FieldByName("ECOB_SIGNAT").SetValue(lista->FieldByName("SIGNAT").Value());
    PreenchaEndereco("ECOB_", lista);
    if (Trim(cb_EndCobranca->currentText().toStdString()).empty())
        PreenchaEndereco("ECOB_", nullptr);
    EscreveLogPedido("cb_EndCobrancaExit", "2");
}

void TfrmPedix::cb_EndFaturaExit() {
    EscreveLogPedido("cb_EndFaturaExit", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!IsEditing(cab))
        return;
    TDataSet* lista = ListaEscolhida(cb_EndFatura, ListaEndereco(cb_EndFatura, false),
                                     ListaEndereco(cb_EndFatura, true), EhApenasOrcamento());
    if (Vazia(lista)) {
        EscreveLogPedido("cb_EndFaturaExit", "2");
        return;
    }
    cab.FieldByName("FILFAT").SetAsString(lista->FieldByName("FILEND").AsString());
    cab.FieldByName("NUMFAT").SetAsString(lista->FieldByName("NUMEND").AsString());
    cab.FieldByName("ENDFAT").SetAsString(lista->FieldByName("FILCODEND").AsString());
    cab.FieldByName("EFAT_SIGNAT").SetValue(lista->FieldByName("SIGNAT").Value());
    PreenchaEndereco("EFAT_", Trim(cb_EndFatura->currentText().toStdString()).empty() ? nullptr : lista);
    EscreveLogPedido("cb_EndFaturaExit", "2");
}

void TfrmPedix::cb_EndDestinoCloseUp() {
    EscreveLogPedido("cb_EndDestinoCloseUp", "1");
    cb_EndDestinoExit();
}

void TfrmPedix::cb_EndCobrancaCloseUp() {
    EscreveLogPedido("cb_EndCobrancaCloseUp", "1");
    cb_EndCobrancaExit();
}

void TfrmPedix::cb_EndFaturaCloseUp() {
    EscreveLogPedido("cb_EndFaturaCloseUp", "1");
    cb_EndFaturaExit();
}
