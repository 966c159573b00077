#include "sales/dav/KVFPEDIX.h"

#include "platform/ui/TComboDlg.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/products/ValoresPedix.h"

namespace {

std::string TituloColuna(const char* pCampo) {
    TField* f = dmPedix().qr_Item.FindField(pCampo);
    return f ? f->DisplayLabel() : std::string();
}

} // namespace

void TfrmPedix::LigaValoresProdutos(bool pLiga) {
    TValoresPedix& v = ValoresPedix();
    if (pLiga) {
        v.TextoFonetico = [this] { return dbDESFON ? dbDESFON->text().toStdString() : std::string(); };
        v.ItensKit = &dmPedix().qr_KITXGRA;
        v.TituloPlano1 = [] { return TituloColuna("VLRPGT1"); };
        v.TituloPlano2 = [] { return TituloColuna("VLRPGT2"); };
        v.ConsultaPrecoTinta = [this](const std::string& FILTIN, const std::string& SEQTIN, const std::string& FILPRE,
                                      const std::string& CODPRE) {
            const TDadosTinta d = ConsultaPrecoTinta(FILTIN, SEQTIN, FILPRE, CODPRE);
            return TPrecoTintaPedix{d.DESMAT, d.ESPMAT, d.PRECOV};
        };
    } else {
        v = {};
    }
}
