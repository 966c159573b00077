// The customer save as the screen runs it: the edits linked to the postal-code search, what the screen shows handed
// to the document's save, and the screen's own checks the document asks for (the bearers' names, the postal code).
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVUBuscaCep.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>

void TfrmParceiro::OKBtnClick() {
    if (!Sessao().Permitido(Permissao::CadastroParceiros)) {
        Mensagem("Usuário sem a permissão 001 - Cadastrar Cliente.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // The edits are linked again on every permitted click, whatever the search pointed to before;
    // ExecutaGravacao links them just when no postal-code edit is set.
    KorvelBuscaCep->SetCep(DBCODCEPCli);
    KorvelBuscaCep->SetCodLog(DBCODLOGCli);
    KorvelBuscaCep->SetEndereco(DBENDERECli);
    KorvelBuscaCep->SetComplemento(DBCOMPLECli);
    KorvelBuscaCep->SetBairro(DBBAIRROCli);
    // a pending exit handler runs first
    if (QWidget* foco = focusWidget(); foco && foco != OKBtn) {
        focusNextChild();
        foco->clearFocus();
    }
    // After a save that returns false the screen stays in edit mode and keeps its validated
    // document, so the user can correct and try again.
    if (GravaParceiro()) {
        AjustaModoEdicao(false);
        FDocumento.DocumentoValidado.clear();
    }
}

// What the screen shows that the checks read.
TDocumentoParceiro::TEscolhas TfrmParceiro::EscolhasGravacao() const {
    // The values are copied out of the widgets, so the document's save works on a snapshot and not
    // on the screen.
    TDocumentoParceiro::TEscolhas e;
    e.TipoPessoa = TipoPessoa();
    e.TipoDocumento = EditDoc->currentIndex();
    e.TextoTipoDocumento = EditDoc->currentText().toStdString();
    e.Filial = Filial();
    e.Nome = DBNOMCLI->text().toStdString();
    e.Sobrenome = DBULTNOM->text().toStdString();
    e.Documento = DBNUMDOC->text().toStdString();
    e.Inscricao = DBINSEST->text().toStdString();
    e.Pais = DBCODPAI->Value();
    e.DetalheTipo = DBDETTIP->Value();
    e.PaisEndereco = DBCODPAI_END->Value();
    e.NomePaisEndereco = DBCODPAI_END->currentText().toStdString();
    // The letters end with a zero and run parallel to cBoxRelacoes: with letters A, B, C and the
    // first and third boxes checked, the result is "AC". Both lists must keep the same order.
    for (size_t i = 0; kLetrasRelacoes[i]; ++i)
        if (cBoxRelacoes[i]->isChecked())
            e.Relacoes += kLetrasRelacoes[i];
    e.Prospeccao = cbProspeccao->isChecked();
    // isHidden() looks at the widget's own setting, so a group on a page that is not in front
    // still counts as visible.
    e.ConjugeVisivel = !gbConjuge->isHidden();
    e.DocumentoEnderecoVisivel = !DBNUMDOCEND->isHidden();
    // The state is read from the button's caption: while it offers to deactivate, the partner is
    // active. A new caption has to be changed here as well.
    e.Ativo = BtnDesativa->text() == QStringLiteral("D&esativa");
    return e;
}

// Step 2: every bearer row's branch and bearer, named as their editors list them.
bool TfrmParceiro::ConferePortadores() {
    std::string portadores;
    {
        // The filter is lifted so the check is not limited to the rows it lets through; its text
        // and state are put back on both ways out, the exception included.
        const std::string filtro = dm.qr_limxfil.Filter();
        const bool filtrado = dm.qr_limxfil.Filtered();
        dm.qr_limxfil.SetFiltered(false);
        try {
            portadores = ValidaPortadoresFilial();
        } catch (...) {
            dm.qr_limxfil.SetFilter(filtro);
            dm.qr_limxfil.SetFiltered(filtrado);
            throw;
        }
        dm.qr_limxfil.SetFilter(filtro);
        dm.qr_limxfil.SetFiltered(filtrado);
    }
    if (portadores.empty())
        return true;
    Mensagem(portadores, "Aviso", TTipoMensagem::Aviso);
    return false;
}

bool TfrmParceiro::ConfereCep() {
    return KorvelBuscaCep->Executa(false, true, true);
}

bool TfrmParceiro::GravaParceiro() {
    // A save called from within a running save just runs; the outermost call alone owns the flag
    // and the work at the end.
    if (FGravando)
        return ExecutaGravacao();
    FGravando = true;
    FEnderecoMudou = false;
    struct TFimGravacao {
        TfrmParceiro& Tela;
        // This also runs when the save throws. FGravando is cleared first, so the address row
        // handler put off during the save runs as outside of one.
        ~TFimGravacao() {
            Tela.FGravando = false;
            if (Tela.FEnderecoMudou && !Tela.FCarregando)
                Tela.gd_EnderecosRowChanged();
        }
    } fim{*this};
    return ExecutaGravacao();
}

bool TfrmParceiro::ExecutaGravacao() {
    // For a save that did not come through OKBtnClick; a link already set is kept.
    if (!KorvelBuscaCep->Cep) {
        KorvelBuscaCep->SetCep(DBCODCEPCli);
        KorvelBuscaCep->SetCodLog(DBCODLOGCli);
        KorvelBuscaCep->SetEndereco(DBENDERECli);
        KorvelBuscaCep->SetComplemento(DBCOMPLECli);
        KorvelBuscaCep->SetBairro(DBBAIRROCli);
    }
    return FDocumento.ExecutaGravacao(EscolhasGravacao());
}
