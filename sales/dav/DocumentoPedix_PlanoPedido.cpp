// The DAV document's plan row and installment sums.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"

// Looks a field up once and then answers from pLembrado until the dataset is another one or its
// FieldsVersion changes. A field that does not exist is remembered too: Campos then holds one null
// pointer, which is returned without a new search.
TField* TDocumentoPedix::CampoLembrado(TCamposLembrados& pLembrado, TDataSet& pDados, const char* pNome) {
    const std::weak_ptr<int> vivo = pDados.Liveness();
    // Two weak_ptrs have the same owner when neither orders before the other, so the dataset is
    // compared without locking the pointer.
    if (pLembrado.DataSet.expired() || pLembrado.DataSet.owner_before(vivo) || vivo.owner_before(pLembrado.DataSet) ||
        pLembrado.Versao != pDados.FieldsVersion() || pLembrado.Campos.size() != 1) {
        pLembrado.Campos.assign(1, pDados.FindField(pNome));
        pLembrado.DataSet = vivo;
        pLembrado.Versao = pDados.FieldsVersion();
    }
    return pLembrado.Campos.front();
}

// Returns a borrowed pointer, either to qr_Plano standing on the order's plan or to planoAvulso_,
// and null when there is no order, no plan key or no such plan.
TDataSet* TDocumentoPedix::PlanoDoPedido() {
    TdmPedix& dm = Dados();
    TDataSet& h = dm.qr_Pedido;
    TField* campo = h.Active() && !h.IsEmpty() ? CampoLembrado(chavePedido_, h, "FILCODPLA") : nullptr;
    const std::string chave = campo ? campo->AsString() : std::string();
    if (chave.empty())
        return nullptr;
    TDataSet& planos = dm.qr_Plano;
    // The list already on the plan is not searched again (nor scrolled).
    if (planos.Active() && planos.State() == dsBrowse && !planos.IsEmpty())
        if (TField* lista = CampoLembrado(chavePlano_, planos, "FILCODPLA"); lista && lista->AsString() == chave)
            return &planos;
    // A successful Locate moves the list's cursor to the plan found.
    if (planos.Active() && planos.Locate("FILCODPLA", Variant(chave)))
        return &planos;
    // A stored plan the list no longer offers: its own row, never the list's current one.
    if (planoAvulso_ && planoAvulso_->Active() && !planoAvulso_->IsEmpty() &&
        Campo(*planoAvulso_, "FILCODPLA") == chave)
        return planoAvulso_.get();
    if (!planoAvulso_) {
        planoAvulso_ = std::make_unique<TDbDataSet>(&dm.Conexao());
        planoAvulso_->SQL().SetText(
            "SELECT PLA.*, CAST(NVL(PLA.FILPGT, '') || NVL(PLA.CODPGT, '') AS VARCHAR(9)) AS FILCODPLA"
            " FROM KV_PLA PLA WHERE PLA.FILPGT = :FILPGT AND PLA.CODPGT = :CODPGT");
    }
    // The query is built once and then reused, so it is closed before the new key goes into its
    // parameters.
    planoAvulso_->Close();
    // The key is three characters of FILPGT followed by up to six of CODPGT: "001000042" gives
    // "001" and "000042".
    planoAvulso_->ParamByName("FILPGT").SetAsString(Copy(chave, 1, 3));
    planoAvulso_->ParamByName("CODPGT").SetAsString(Copy(chave, 4, 6));
    planoAvulso_->Open();
    return planoAvulso_->IsEmpty() ? nullptr : planoAvulso_.get();
}

// A closed qr_Parcelas gives zero sums; otherwise the rows are walked unless the remembered sums
// still hold.
void TDocumentoPedix::SomaParcelas(TSomaParcelas& Somas) {
    Somas = {};
    TDataSet& p = Dados().qr_Parcelas;
    if (!p.Active())
        return;
    // The last sums hold while the rows gave no notice since.
    if (const TSomaParcelasLidas* l = somaParcelas_ ? &*somaParcelas_ : nullptr;
        l && p.State() == dsBrowse && l->ContaParcelas == p.ChangeCount() && !l->Parcelas.expired() &&
        !l->Parcelas.owner_before(p.Liveness()) && !p.Liveness().owner_before(l->Parcelas)) {
        Somas = l->Somas;
        return;
    }
    // Dropped before the walk, so an exception halfway leaves no old sums to be returned later.
    somaParcelas_.reset();
    double primeira = 0;
    TField &vlrpar = p.FieldByName("VLRPAR"), &jurpar = p.FieldByName("JURPAR");
    PercorreLinhas(p, [&](int linha) {
        const double valor = vlrpar.AsFloat();
        if (linha == 1)
            primeira = valor;
        Somas.ValorParcelas += valor;
        Somas.JurosParcelas += jurpar.AsFloat();
    });
    // Three rows of 110 with 10 of interest each give 330 and 30, so 300 without interest and 220
    // without the first installment.
    Somas.ValorSemJuros = Somas.ValorParcelas - Somas.JurosParcelas;
    Somas.ValorSemPrimeira = Somas.ValorParcelas - primeira;
    // Only stored values are known unchanged by the change count.
    if (vlrpar.FieldKind() == fkData && jurpar.FieldKind() == fkData)
        somaParcelas_ = TSomaParcelasLidas{Somas, p.Liveness(), p.ChangeCount()};
}
