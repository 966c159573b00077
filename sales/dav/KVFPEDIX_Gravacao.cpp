// The typed DAV's write on the screen: the delivery panel's state taken into the document, the items grid's field
// event kept away while the document writes the items, and the product suggestions of the screen.
#include "sales/dav/KVFPEDIX.h"

#include "platform/ui/TDbGrid.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"

#include <QFrame>

#include <utility>

namespace {

// The items grid frozen and its field-change event detached for the life of the object.
class TGradeItensCongelada {
public:
    TGradeItensCongelada(TDataSet& itens, TDbGrid* grade) : controles_(itens), grade_(grade) {
        if (grade_) {
            evento_ = std::move(grade_->OnFieldChanged);
            grade_->OnFieldChanged = {};
        }
    }
    ~TGradeItensCongelada() {
        if (grade_)
            grade_->OnFieldChanged = std::move(evento_);
    }
    TGradeItensCongelada(const TGradeItensCongelada&) = delete;
    TGradeItensCongelada& operator=(const TGradeItensCongelada&) = delete;

private:
    TControlesDesligados controles_;
    TDbGrid* grade_;
    decltype(TDbGrid::OnFieldChanged) evento_;
};

} // namespace

void TfrmPedix::GravaDavPreVenda(const std::string& pChamador) {
    if (pnEnt)
        EntregaOculta = pnEnt->isHidden();
    TDocumentoPedix::GravaDavPreVenda(pChamador);
}

void TfrmPedix::GravaItensDigitados(bool pTransacaoPropria) {
    TGradeItensCongelada congelada(dmPedix().qr_Item, gd_Item);
    TDocumentoPedix::GravaItensDigitados(pTransacaoPropria);
}

void TfrmPedix::GravaItens() {
    TGradeItensCongelada congelada(dmPedix().qr_Item, gd_Item);
    TDocumentoPedix::GravaItens();
}
