// What the screen core calls of its pages. The routines with an empty body are filled in by the page they belong
// to, named in the comment above each group.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

void TfrmParceiro::AjustaTituloContatos() {
    MostraGrupoConjuge();
    if (TipoPessoa() > 0)
        gbContatos->setTitle("Demais Contatos");
    else
        gbContatos->setTitle(gbConjuge->isHidden() ? "Parentes" : "Outros Parentes");
}

void TfrmParceiro::DBCODPAIExit() {
    if (!dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
        return;
    EditaCliente();
    const std::string pais = dm.Clientes.FieldByName("CODPAI").AsString();
    const bool estrangeiro = (pais.empty() ? DBCODPAI->Value() : pais) != "1058";
    dm.Clientes.FieldByName("ESTRAN").SetAsString(estrangeiro ? "T" : "F");
    bt_ConsultaDocumento->setEnabled(!estrangeiro);
}

void TfrmParceiro::DBCODPAI_ENDExit() {
    if (!IsEditing(dm.Clientes))
        return;
    const bool endereco = dm.Enderecos.Active() && dm.Enderecos.RecordCount() > 0;
    const std::string pais = endereco ? dm.Enderecos.FieldByName("CODPAI").AsString() : std::string();
    Brasileira(1, (pais.empty() ? DBCODPAI_END->Value() : pais) == "1058");
}

void TfrmParceiro::VerificaCRC() {
    const bool fisica = TipoPessoa() == 0;
    DBCODCRC->setVisible(fisica);
    lbCRC->setVisible(fisica);
    if (!fisica && IsEditing(dm.Clientes) && !dm.Clientes.FieldByName("CODCRC").IsNull())
        dm.Clientes.FieldByName("CODCRC").Clear();
}

// Customer form: tab pages and page-switch rules, entry gate, "&Protege", branch-itself mode and field looks.
void TfrmParceiro::BloqueiaIdentificacao() {}

// Customer identity: person type, documents and state registration, CPF/CNPJ consultation, spouse, name joining
// and splitting, deactivation: KVFPARCEIRO_Identificacao.cpp.

// Customer addresses: kinds, main and preferred addresses, deactivation, return-of-mail marks, availability, and
// the country, state and IBGE city fields: KVFPARCEIRO_Enderecos.cpp.

// Customer current account and credit: KVFPARCEIRO_Credito.cpp.

// Customer bank accounts, credit references, partner codes, roles with the used-by check:
// KVFPARCEIRO_Papeis.cpp, KVFPARCEIRO_Contas.cpp.

// Customer sales preferences, bonus rules and commercial agreements: KVFPARCEIRO_Comercial.cpp.

// Customer history prints and the customer registration sheet: KVFPARCEIRO_Ficha.cpp.

// The customer save: KVFPARCEIRO_Validacao.cpp and KVFPARCEIRO_Gravacao.cpp.
