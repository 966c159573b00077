// The start of a new DAV on the document: the header's defaults once the new header is in, its consumer
// customer, the configuration's vehicle, the seller and user, the approval and separation states.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TelaPedix.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/LeCampoUsuario.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <string>

namespace {

using campos_linha::TextoOuNulo;

bool Nulo(TDataSet& d, const char* pCampo) {
    TField* f = d.Active() && !d.IsEmpty() ? d.FindField(pCampo) : nullptr;
    return !f || f->IsNull();
}

} // namespace

void TDocumentoPedix::IniciaDav() {
    EscreveLogPedido("IniciaDav", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    // 1.
    if (!IsEditing(itens))
        itens.Insert();
    NumeroPendente = true;
    MarcaSugestao = false;
    // 2.
    EnsureEditing(cab);
    cab.FieldByName("DAV_GRAVAR").SetAsString("T");
    TextoOuNulo(cab, "CODFIL", s.FilialAtual);
    TextoOuNulo(cab, "TIPPED", TipoEscolhido);
    cab.FieldByName("ATU_EM").SetAsDateTime(Now());
    if (Campo(cab, "FILPRE").empty() || Campo(cab, "CODPRE").empty()) {
        cab.FieldByName("FILPRE").Clear();
        cab.FieldByName("CODPRE").Clear();
    }
    // 3.
    if (NaoEnviaNfp)
        cab.FieldByName("DOCNFP").SetAsString("00000000000000");
    else if (EnviaNfp && !Trim(DocumentoNfp).empty())
        cab.FieldByName("DOCNFP").SetAsString(Trim(DocumentoNfp));
    // 4.
    cab.FieldByName("DATVAL").SetAsDateTime(Date() + s.ValidadeOrcamento);
    // 5.
    const std::string cliente = Campo(cab, "FILCLI") + Campo(cab, "CODCLI");
    if (Trim(cliente).empty() || cliente == s.ConsumidorFilial + s.ConsumidorCodigo) {
        TextoOuNulo(cab, "FILCLI", s.ConsumidorFilial);
        TextoOuNulo(cab, "CODCLI", s.ConsumidorCodigo);
        for (const char* campo : {"FILENT", "FILCOB", "FILFAT"})
            TextoOuNulo(cab, campo, s.ConsumidorFilial);
        for (const char* campo : {"NUMENT", "NUMCOB", "NUMFAT"})
            cab.FieldByName(campo).SetAsString("1");
        Tela().VerificaVendaConsumidor();
    }
    // 6.
    if (!Trim(Campo(cab, "FILCLI") + Campo(cab, "CODCLI")).empty())
        for (const char* campo : {"NUMCOB", "NUMENT", "NUMFAT"})
            if (Campo(cab, campo).empty())
                cab.FieldByName(campo).SetAsString("1");
    // 7.
    if (Nulo(cab, "CODFIN"))
        cab.FieldByName("CODFIN").SetAsInteger(0);
    // 8. The configuration's vehicle comes with its weight and freight policy (DVEI_ columns, or the
    // vehicle's own names).
    if (Nulo(cab, "CODVEI")) {
        TDataSet& cfg = dm.qr_CFG;
        const auto veiculo = [&](const char* pCampo, const char* pAlternativo) {
            TField* f = cfg.Active() && !cfg.IsEmpty() ? cfg.FindField(pCampo) : nullptr;
            if (!f && cfg.Active() && !cfg.IsEmpty())
                f = cfg.FindField(pAlternativo);
            return f ? f->Value() : Variant::Null();
        };
        if (Nulo(cfg, "VEI_ORC")) {
            cab.FieldByName("CODVEI").Clear();
            cab.FieldByName("PESMAX").Clear();
        } else {
            cab.FieldByName("CODVEI").SetValue(cfg.FieldByName("VEI_ORC").Value());
            cab.FieldByName("PESMAX").SetValue(veiculo("DVEI_PESMAX", "PESMAX"));
        }
        cab.FieldByName("CODFRE").SetValue(veiculo("DVEI_CODFRE", "CODFRE"));
        Tela().HabilitaEdicaoFrete();
    }
    // 9.
    TextoOuNulo(cab, "FILUSU", s.UsuarioFilial);
    TextoOuNulo(cab, "FILVEN", s.UsuarioFilial);
    TextoOuNulo(cab, "CODUSU", s.UsuarioCodigo);
    TextoOuNulo(cab, "CODVEN", s.UsuarioCodigo);
    TDbConnection* db = &dm.Conexao();
    TextoOuNulo(cab, "VEND_APEUSU", LeCampoUsuario(Campo(cab, "FILVEN"), Campo(cab, "CODVEN"), "APEUSU", db));
    TextoOuNulo(cab, "VEND_NOMUSU", LeCampoUsuario(Campo(cab, "FILVEN"), Campo(cab, "CODVEN"), "NOMUSU", db));
    TextoOuNulo(cab, "SUP_APEUSU", LeCampoUsuario(Campo(cab, "FILUSU"), Campo(cab, "CODUSU"), "APEUSU", db));
    TextoOuNulo(cab, "SUP_NOMUSU", LeCampoUsuario(Campo(cab, "FILUSU"), Campo(cab, "CODUSU"), "NOMUSU", db));
    // 10.
    if (TipoEscolhido == "P" && Campo(cab, "CHVAPR").empty())
        cab.FieldByName("CHVAPR").SetAsString("0");
    // 11.
    if (ConfigLogico("Config", "SempreReserva"))
        cab.FieldByName("ESTA_RESERVADO")
            .SetAsString(Campo(cab, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                                 ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento")
                             ? "F"
                             : "T");
    else
        cab.FieldByName("ESTA_RESERVADO").SetAsString("F");
    // 12.
    cab.FieldByName("APROVA").SetAsString("E");
    cab.FieldByName("SEPARA").SetAsString("F");
    EscreveLogPedido("IniciaDav", "2");
}
