// The customer history's state tree, product filter and events query.
#include "sales/customers/Kvfhipar.h"

#include "platform/data/TField.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/uTreeViewKorvel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>

namespace {

constexpr int PermissaoGeraCobranca = 161;
constexpr int KindTodos = 1;

// Reads the text tag that TreeEnter stores in a node's Dados. The pointer form of any_cast returns
// null instead of throwing, so a node with no data or data of another type gives an empty string,
// the same as an untagged one.
std::string Tag(const QTreeWidgetItem* pItem) {
    const auto* no = TfcTreeViewKORVEL::No(const_cast<QTreeWidgetItem*>(pItem));
    if (!no || !no->Dados.has_value())
        return {};
    const std::string* t = std::any_cast<std::string>(&no->Dados);
    return t ? *t : std::string();
}

} // namespace

void TfrmHistParc::LimpaFiltros() {
    Tree->clear();
}

// pGrupo counts from 1, and at() throws when it is out of range. Children are added in the order
// of Estados, so a child's position is also its state's index; TreeEnter builds the tags from that
// position.
void TfrmHistParc::AdicionaGrupoFiltro(int pGrupo) {
    const TGrupoFiltro& g = GruposFiltro().at(pGrupo - 1);
    TfcTreeNodeKORVEL* raiz = Tree->AddChild(nullptr, g.Texto);
    for (const TEstadoFiltro& e : g.Estados)
        Tree->AddChild(raiz, e.Texto);
}

// 1. Building the tree of the chosen kind.
void TfrmHistParc::MontaArvoreFiltros() {
    // Keeps the check changes below from emitting the tree's item signals while it is only half
    // built.
    const QSignalBlocker bloqueio(Tree);
    LimpaFiltros();
    // A value with no matching kind leaves the tree empty; the tree then stays enabled but takes
    // the button colour, and the four buttons are disabled.
    if (const TTipoEvento* t = TipoEventoPorValor(ComboEvento->Value()))
        for (int g : t->Grupos)
            AdicionaGrupoFiltro(g);
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
        (*it)->setExpanded(true);
        (*it)->setCheckState(0, Qt::Checked);
    }
    const bool nos = Tree->topLevelItemCount() > 0;
    Tree->setEnabled(true);
    SetControlColor(Tree, nos ? clWindow : clBtnFace);
    for (QPushButton* b : {bt_Contrair, bt_Expandir, bt_Desmarca, bt_Marca})
        b->setEnabled(nos);
}

// 2. Tagging at the first entry after a kind was chosen.
void TfrmHistParc::TreeEnter() {
    // Only ComboEventoCloseUp clears this flag in this file. Whoever rebuilds the tree by another
    // path must clear it too, or the new nodes stay untagged and FiltrosArvore skips them.
    if (FArvoreIdentificada)
        return;
    for (int r = 0; r < Tree->topLevelItemCount(); ++r) {
        auto* raiz = TfcTreeViewKORVEL::No(Tree->topLevelItem(r));
        if (!raiz)
            continue;
        // A root is matched to its group by caption, so the text in the tree must equal Texto
        // exactly. With a Prefixo of "AB" the root becomes "AB_Root" and its children "AB_0",
        // "AB_1" and so on; a child that already has a tag keeps it.
        for (const TGrupoFiltro& g : GruposFiltro()) {
            if (raiz->text(0).toStdString() != g.Texto)
                continue;
            raiz->Dados = std::string(g.Prefixo) + "_Root";
            for (int c = 0; c < raiz->childCount(); ++c)
                if (auto* filho = TfcTreeViewKORVEL::No(raiz->child(c)); filho && Tag(filho).empty())
                    filho->Dados = std::string(g.Prefixo) + "_" + std::to_string(c);
            break;
        }
    }
    FArvoreIdentificada = true;
}

// 4. A parent's box sets its children.
void TfrmHistParc::TreeToggleCheckbox(TfcTreeNodeKORVEL& pNo) {
    if (pNo.childCount() == 0)
        return;
    // The children change without signals, so one click on a parent is handled once and not again
    // for each child.
    const QSignalBlocker bloqueio(Tree);
    for (int c = 0; c < pNo.childCount(); ++c)
        pNo.child(c)->setCheckState(0, pNo.checkState(0));
}

// 5. The buttons.
void TfrmHistParc::bt_ContrairClick() {
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        (*it)->setExpanded(false);
}

void TfrmHistParc::bt_ExpandirClick() {
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (!(*it)->isExpanded())
            (*it)->setExpanded(true);
}

void TfrmHistParc::bt_DesmarcaClick() {
    // The iterator visits roots and children alike, so nothing depends on a parent passing its
    // state down and the signals can stay blocked.
    const QSignalBlocker bloqueio(Tree);
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            (*it)->setCheckState(0, Qt::Unchecked);
}

void TfrmHistParc::bt_MarcaClick() {
    const QSignalBlocker bloqueio(Tree);
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->checkState(0) != Qt::Checked)
            (*it)->setCheckState(0, Qt::Checked);
}

// 3. Choosing a kind.
void TfrmHistParc::ComboEventoCloseUp() {
    // With nothing selected the present tree and its tags are kept; the product controls are still
    // refreshed.
    if (ComboEvento->currentIndex() >= 0) {
        FArvoreIdentificada = false;
        MontaArvoreFiltros();
    }
    ComboEventoChange();
}

void TfrmHistParc::ComboEventoChange() {
    // Filtro tests the same "02" before it uses the product, so text left in the disabled box does
    // not filter other kinds. The two tests must change together.
    const bool vendas = ComboEvento->Value() == "02";
    comboProduto->setEnabled(vendas);
    btProduto->setEnabled(vendas);
    SetControlColor(comboProduto, vendas ? clWindow : clBtnFace);
}

// 6. The product filter.
void TfrmHistParc::comboProdutoEnter() {
    FProdutoAoEntrar = comboProduto->text().toStdString();
}

void TfrmHistParc::comboProdutoExit() {
    const std::string texto = Trim(comboProduto->text().toStdString());
    // Leaving the box blank or with the text it had on entry starts no search.
    if (!texto.empty() && texto != Trim(FProdutoAoEntrar))
        SelecionaProduto(texto);
}

void TfrmHistParc::comboProdutoCustomDlg() {
    if (VerificaPermissaoCliente())
        SelecionaProduto("");
}

void TfrmHistParc::comboProdutoChange() {
    // Only the descriptions are cleared. dm.Produto stays as it was, which is why Filtro checks
    // the text as well as the dataset.
    if (Trim(comboProduto->text().toStdString()).empty()) {
        DBDESMAT->clear();
        DBESPMAT->clear();
    }
}

void TfrmHistParc::SelecionaProduto(const std::string& pReferencia) {
    std::string referencia = pReferencia;
    // A search that returns false leaves the text, the descriptions and dm.Produto untouched.
    if (!frmAchaGra().PesquisaGrade(referencia))
        return;
    dm.AbreProduto(referencia);
    const QSignalBlocker bloqueio(comboProduto);
    if (!dm.Produto.IsEmpty()) {
        comboProduto->setText(QString::fromStdString(dm.Produto.FieldByName("REFPRO").AsString()));
        DBDESMAT->setText(QString::fromStdString(dm.Produto.FieldByName("DESMAT").AsString()));
        DBESPMAT->setText(QString::fromStdString(dm.Produto.FieldByName("ESPMAT").AsString()));
    }
    // The text just set becomes the reference for comboProdutoExit, so leaving the box without a
    // further edit does not search again.
    FProdutoAoEntrar = comboProduto->text().toStdString();
}

// Turns the tagged tree into filter groups. Roots without a known tag are skipped, so the result
// is empty until TreeEnter has run. A tagged group with no box checked is still returned, with
// Marcados empty.
std::vector<TFiltroGrupo> TfrmHistParc::FiltrosArvore() const {
    std::vector<TFiltroGrupo> grupos;
    const auto& tabela = GruposFiltro();
    for (int r = 0; r < Tree->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* raiz = Tree->topLevelItem(r);
        const std::string tag = Tag(raiz);
        for (size_t g = 0; g < tabela.size(); ++g) {
            if (tag != std::string(tabela[g].Prefixo) + "_Root")
                continue;
            TFiltroGrupo f;
            f.Grupo = static_cast<int>(g) + 1;
            for (int c = 0; c < raiz->childCount(); ++c) {
                const std::string t = Tag(raiz->child(c));
                const std::string prefixo = std::string(tabela[g].Prefixo) + "_";
                // For a Prefixo of "AB", the tag "AB_2" leaves "2" and gives state 2. A remainder
                // that is not a number becomes -1, and the range check drops it along with indexes
                // beyond Estados.
                if (raiz->child(c)->checkState(0) == Qt::Checked && StartsStr(prefixo, t))
                    if (int i = StrToIntDef(t.substr(prefixo.size()), -1);
                        i >= 0 && i < static_cast<int>(tabela[g].Estados.size()))
                        f.Marcados.push_back(i);
            }
            grupos.push_back(std::move(f));
            break;
        }
    }
    return grupos;
}

TFiltroEventos TfrmHistParc::Filtro() const {
    TFiltroEventos f;
    const TTipoEvento* tipo = TipoEventoPorValor(ComboEvento->Value());
    // An unknown kind falls back to the "EVE" view.
    f.Visao = tipo ? tipo->Visao : "EVE";
    f.FilCli = FFilialParceiro;
    f.CodCli = FCodigoParceiro;
    f.FilialEvento = Trim(edFilFil->Value());
    f.Periodo = CheckBoxPer->isChecked();
    f.DataInicial = DtInicial->Date();
    f.DataFinal = DtFinal->Date();
    f.Grupos = FiltrosArvore();
    TDataSet& p = dm.Produto;
    // The product counts only when the box has text, its dataset is open with a row, and the kind
    // is "02"; otherwise the four key fields keep their defaults.
    f.Produto =
        !Trim(comboProduto->text().toStdString()).empty() && p.Active() && !p.IsEmpty() && ComboEvento->Value() == "02";
    if (f.Produto) {
        f.FilMat = p.FieldByName("FILMAT").AsString();
        f.CodMat = p.FieldByName("CODMAT").AsString();
        f.CodCor = p.FieldByName("CODCOR").AsString();
        f.CodTam = p.FieldByName("CODTAM").AsString();
    }
    f.Ordem = DBComboOrd->currentIndex() < 0 ? 0 : DBComboOrd->currentIndex();
    return f;
}

void TfrmHistParc::FechaEventos() {
    DBMemoMSGEVE->clear();
    for (TDataSet* d : {&dm.DimEventos, &dm.Itens, &dm.Parcelas})
        d->Close();
}

// 7. Query composition, opening and what follows.
bool TfrmHistParc::AbreEventos() {
    try {
        // Must come before Filtro, which ignores the product while its dataset is closed. This
        // covers a reference typed without a search having opened it.
        if (!Trim(comboProduto->text().toStdString()).empty() && !dm.Produto.Active())
            dm.AbreProduto(Trim(comboProduto->text().toStdString()));
        dm.MontaEventos(Filtro());
        DBMemoMSGEVE->clear();
        dm.DimEventos.Open();
    } catch (const std::exception& e) {
        FechaEventos();
        // Closing the product makes the next attempt open it again from the typed text, through
        // the Active test above.
        dm.Produto.Close();
        bt_EnviaMail->setEnabled(false);
        bt_AnexosMail->setEnabled(false);
        btImpressao->setEnabled(false);
        ExibeMensagem(std::string("Privilégios insuficientes.") + "\n" + e.what(), "Erro", 0);
        return false;
    }
    // An empty result also returns true, although AposAbrirEventos has by then closed the datasets
    // and shown its message. Callers cannot take true to mean that DimEventos is open.
    AposAbrirEventos();
    return true;
}

// 8. After opening.
void TfrmHistParc::AposAbrirEventos() {
    TDataSet& e = dm.DimEventos;
    if (e.IsEmpty()) {
        FechaEventos();
        for (QPushButton* b : {bt_EnviaMail, bt_AnexosMail, bt_Cobranca})
            b->setEnabled(false);
        PageControl2->setCurrentWidget(tsPrinc);
        ExibeMensagem("Não há nenhum evento para este parceiro.", "Erro", 0);
        return;
    }
    bt_EnviaMail->setEnabled(true);
    bt_AnexosMail->setEnabled(true);
    bt_Cobranca->setEnabled(Sessao().Permitido(PermissaoGeraCobranca));
    // FindField gives null for a column the current view lacks, so this formatting and the message
    // below are skipped in that case.
    if (TField* v = e.FindField("VLREVE"))
        DefineFormatoCampo(*v, 12, 2, true, 4);
    if (TField* m = e.FindField("MSGEVE"))
        DBMemoMSGEVE->setPlainText(QString::fromStdString(m->AsString()));
    AjustaColunasEventos();
}

void TfrmHistParc::AjustaColunasEventos() {
    const std::string visao = Filtro().Visao;
    TStringList& colunas = grdEventos->Selected();
    // Each entry is tab separated and starts with the field name. Including the tab in the prefix
    // stops a longer name that begins the same way from matching, and the check keeps repeated
    // searches from adding a column twice.
    auto tem = [&colunas](const char* pCampo) {
        for (int i = 0; i < colunas.Count(); ++i)
            if (StartsStr(std::string(pCampo) + "\t", colunas[i]))
                return true;
        return false;
    };
    // Falls back to 10 when the field is missing or has no positive width.
    auto largura = [this](const char* pCampo) {
        TField* f = dm.DimEventos.FindField(pCampo);
        return IntToStr(f && f->DisplayWidth() > 0 ? f->DisplayWidth() : 10);
    };
    // The positions are capped at the column count. With 12 columns the two go in at 8 and 9; with
    // 5, DATVEN is appended at 5 and PAGAME, the count now being 6, at 6.
    if (visao == "EVE_REC") {
        if (!tem("DATVEN"))
            colunas.Insert(std::min(8, colunas.Count()), "DATVEN\t" + largura("DATVEN") + "\tVencimento\tT");
        if (!tem("PAGAME"))
            colunas.Insert(std::min(9, colunas.Count()), "PAGAME\t" + largura("PAGAME") + "\tPagamento\tT");
    } else if ((visao == "EVE_ORC" || visao == "EVE_VEN") && !tem("DESPGT")) {
        colunas.Add("DESPGT\t" + largura("DESPGT") + "\tPlano de Pagamento\tT");
    }
    grdEventos->ApplySelected();
    grdEventos->update();
}
