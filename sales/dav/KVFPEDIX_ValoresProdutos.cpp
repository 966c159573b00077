/*
 * Lets code outside the DAV screen read values from the open one and tell it about a saved
 * customer, through two small interfaces. A single static pointer names the current screen;
 * LigaValoresProdutos sets and clears it, and each request looks it up afresh. With no screen
 * open, texts are empty, the kit dataset is null and customer notices are dropped, but a tint
 * price request throws, since an empty answer would pass for a price of zero.
 */
#include "sales/dav/KVFPEDIX.h"

#include "platform/rtl/Exception.h"
#include "platform/ui/TComboDlg.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ServicosDav.h"
#include "sales/products/ServicosProdutos.h"

namespace {

std::string TituloColuna(const char* pCampo) {
    TField* f = dmPedix().qr_Item.FindField(pCampo);
    return f ? f->DisplayLabel() : std::string();
}

TfrmPedix*& TelaLigada() {
    static TfrmPedix* tela = nullptr;
    return tela;
}

// The open DAV screen's values; empty while none is open.
class TValoresPedixTela final : public IValoresPedix {
public:
    std::string TextoFonetico() override {
        TfrmPedix* t = TelaLigada();
        return t ? t->TextoFonetico() : std::string();
    }
    TDataSet* ItensKit() override { return TelaLigada() ? &dmPedix().qr_KITXGRA : nullptr; }
    std::string TituloPlano1() override { return TelaLigada() ? TituloColuna("VLRPGT1") : std::string(); }
    std::string TituloPlano2() override { return TelaLigada() ? TituloColuna("VLRPGT2") : std::string(); }
    TPrecoTintaPedix ConsultaPrecoTinta(const std::string& FILTIN, const std::string& SEQTIN, const std::string& FILPRE,
                                        const std::string& CODPRE) override {
        if (!TelaLigada())
            throw Exception("Preço da tinta consultado sem uma tela de DAV aberta.");
        const TDadosTinta d = TelaLigada()->ConsultaPrecoTinta(FILTIN, SEQTIN, FILPRE, CODPRE);
        return TPrecoTintaPedix{d.DESMAT, d.ESPMAT, d.PRECOV};
    }
};

// A customer saved while a DAV is open reaches its header.
class TParceiroDavTela final : public IParceiroDAV {
public:
    void AtualizaParceiroDAV(const std::string& pFilial, const std::string& pCodigo) override {
        // A linked screen that is not visible is left untouched.
        if (TfrmPedix* tela = TelaLigada(); tela && tela->isVisible())
            tela->AtualizaParceiro(pFilial, pCodigo);
    }
};

} // namespace

std::string TfrmPedix::TextoFonetico() const {
    return dbDESFON ? dbDESFON->text().toStdString() : std::string();
}

void TfrmPedix::LigaValoresProdutos(bool pLiga) {
    // A closing screen clears the pointer only if it is still its own: if A links, then B, and A
    // closes, B stays linked.
    if (pLiga)
        TelaLigada() = this;
    else if (TelaLigada() == this)
        TelaLigada() = nullptr;
}

// The object lives until the program ends, so callers may keep the reference while screens come
// and go.
IValoresPedix& ValoresPedixTela() {
    static TValoresPedixTela valores;
    return valores;
}

IParceiroDAV& ParceiroDavTela() {
    static TParceiroDavTela parceiro;
    return parceiro;
}
