// The label screen's search: the inputs read, checked and composed into the label rows and the print set, the
// selected and selecting states, and the keyboard.
#include "sales/products/KVFETQPR.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/kvcFiltroData.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>

#include <cmath>

namespace {

// The trimmed text of an enabled input; empty otherwise.
std::string Ligado(const QLineEdit* e) {
    return e->isEnabled() ? Trim(ToStdString(e->text())) : std::string();
}

std::string Ligado(const TMappedComboBox* c) {
    return c->isEnabled() ? Trim(c->Value()) : std::string();
}

// The value of a combo behind a ticked box.
std::string Marcado(const QCheckBox* b, const TMappedComboBox* c) {
    return b->isChecked() ? c->Value() : std::string();
}

// The item data holds the branch and the table code parted by a tab: "001", a tab and "25" give
// "001" and 25. With no item selected the text is empty, no tab is found and the result is an
// empty branch and code 0.
void Tabela(const QComboBox* pLista, std::string& pFilial, int& pCodigo) {
    const std::string t = ToStdString(pLista->currentData().toString());
    const size_t tab = t.find('\t');
    pFilial = tab == std::string::npos ? std::string() : t.substr(0, tab);
    pCodigo = tab == std::string::npos ? 0 : std::atoi(t.c_str() + tab + 1);
}

TDateTime DataDe(const QDateEdit* d) {
    const QDate q = d->date();
    return EncodeDate(q.year(), q.month(), q.day());
}

} // namespace

// Fills only the four price table fields and changes no input, so DBREFPROExit can call it while a
// selection is shown.
TFiltrosEtiquetas TfrmEtiquetasProd::Tabelas() const {
    TFiltrosEtiquetas f;
    Tabela(luTabelaPreco, f.FilialTabela1, f.CodigoTabela1);
    Tabela(luTabelaSegundoPreco, f.FilialTabela2, f.CodigoTabela2);
    return f;
}

// Turns the inputs into one filter record. It also writes to the screen, zeroing an unused
// quantity and clearing an unticked branch, so it is not a plain read. Inicio, Fim and Validade
// are left for btPesquisaClick to fill.
TFiltrosEtiquetas TfrmEtiquetasProd::LeFiltros() {
    TFiltrosEtiquetas f;
    f.Modo = ModoSelecao();
    // 2.
    if (rbQTDcomprada->isChecked() || (!rbQTDinformada->isChecked() && !rbQTDmenorvalor->isChecked()))
        QtdInformada->setValue(0);
    // Read after the reset above, so the quantity is 0 unless rbQTDinformada or rbQTDmenorvalor is
    // on.
    f.Quantidade = QtdInformada->value();
    f.Comprada = rbQTDcomprada->isChecked();
    f.Informada = rbQTDinformada->isChecked();
    f.MarcadorEstoque = rbQTDestoque->isChecked() ? "0" : "";
    // 3.
    if (!chkFilial->isChecked())
        edFilial->SetValue("");
    f.Filial = chkFilial->isChecked() ? Trim(edFilial->Value()) : std::string();
    f.FilialLogin = Sessao().FilialAtual;
    Tabela(luTabelaPreco, f.FilialTabela1, f.CodigoTabela1);
    Tabela(luTabelaSegundoPreco, f.FilialTabela2, f.CodigoTabela2);
    // The index itself is stored, so reordering the items of cbReferencia changes what the filter
    // means.
    f.TipoReferencia = cbReferencia->currentIndex();
    f.Ordenacao = std::atoi(cb_Ordena->Value().c_str());
    // 4. the switches
    if (ch_CodPro->isChecked() && ch_CodPro->isEnabled()) {
        f.FilialProduto = cb_FilPro->Value();
        f.CodigoProduto = Trim(ToStdString(cd_CodPro->text()));
    }
    // A producer is identified by branch and code together; with one of them blank the filter is
    // silently left out.
    if (CheckBoxMarca->isChecked() && !Trim(edMarcaFil->Value()).empty() &&
        !Trim(ToStdString(ComboDlgMarca->text())).empty()) {
        f.FilialProdutor = Trim(edMarcaFil->Value());
        f.CodigoProdutor = Trim(ToStdString(ComboDlgMarca->text()));
    }
    f.Departamento = Marcado(CheckBoxDepto, ComboDepto);
    for (int i = 0; i < 4; ++i)
        f.Classe[i] = Marcado(CheckBoxClasse[i], ComboClasse[i]);
    if (ckREFBAS->isChecked())
        f.ReferenciaBasica = Trim(ToStdString(edREFBAS->text()));
    // These texts are not trimmed, so a space typed at either end becomes part of the search.
    f.NomeInicia = ToStdString(edProdutoInicia->text());
    f.NomeContem = ToStdString(edProdutoContem->text());
    f.EspecificacaoInicia = ToStdString(edEspecificacaoInicia->text());
    f.EspecificacaoContem = ToStdString(edEspecificacaoContem->text());
    f.MarcaInicia = ToStdString(edMarIni->text());
    f.MarcaContem = ToStdString(edMarCon->text());
    f.NfFilial = Ligado(ed_CodFil);
    f.NfSerie = Ligado(ed_CodSer);
    f.NfEcf = Ligado(ed_NumEcf);
    f.NfNumero = Ligado(ed_NumNot);
    if (ch_Natureza->isChecked())
        f.Natureza = Trim(cb_Nature->Value());
    f.CompraFilial = Ligado(ed_com_CodFil);
    f.CompraFilialFornecedor = Ligado(ed_com_filfor);
    f.CompraFornecedor = Ligado(DB_com_codfor);
    f.CompraSerie = Ligado(ed_com_CodSer);
    f.CompraSubSerie = Ligado(ed_com_SubSer);
    f.CompraNumero = Ligado(ed_com_NumNot);
    f.DavFilial = Ligado(cbFilOrc);
    f.DavNumero = Ligado(DBNUMORC);
    // The number is padded to eight digits, so "123" becomes "00000123". A blank one is left
    // blank, or it would turn into a filter for "00000000".
    if (!f.DavNumero.empty())
        f.DavNumero = PreencheEsquerda(f.DavNumero, U'0', 8);
    if (ChkFilPromo->isChecked())
        f.FilialPromocao = DBFilialPromo->Value();
    f.SemFilialPromocao = ck_PromoSemFilial->isChecked();
    if (ckFormato->isChecked() && ckFormato->isEnabled())
        f.Formato = cbGridFormato->Value();
    f.ExcetoValidade = rbFora->isChecked();
    return f;
}

// 5. The period, with or without hours; false when an hour does not convert.
bool TfrmEtiquetasProd::PeriodoValido(TDateTime& pInicio, TDateTime& pFim) {
    const double de = DataDe(DateDe).Val, ate = DataDe(DateAte).Val;
    if (!chkHoras->isChecked()) {
        pInicio = TDateTime(de);
        // The last millisecond of the final day: day 45000 ends at about 45000.99999999, so the
        // whole day falls inside the period.
        pFim = TDateTime(ate + (86400.0 - 0.001) / 86400.0);
        return true;
    }
    // The fields hold hours and minutes, and the seconds are added to fit the mask: "08:30" is
    // read as 08:30:00, while "25:00" or a blank does not convert.
    const QTime h1 = QTime::fromString(HoraDe->text() + ":00", "HH:mm:ss");
    const QTime h2 = QTime::fromString(HoraAte->text() + ":00", "HH:mm:ss");
    if (!h1.isValid() || !h2.isValid()) {
        ExibeMensagem("Intervalo de Horas Inválido...", "Aviso !!!", TTipoMensagem::Aviso);
        HoraDe->setFocus();
        return false;
    }
    // A start of 08:30 adds 30600 of 86400 seconds, about 0.354 of a day. The final minute counts
    // in full, so an end of 18:00 means 18:00:59.999.
    pInicio = TDateTime(de + (h1.hour() * 3600.0 + h1.minute() * 60.0) / 86400.0);
    pFim = TDateTime(ate + (h2.hour() * 3600.0 + h2.minute() * 60.0 + 59.999) / 86400.0);
    return true;
}

void TfrmEtiquetasProd::btPesquisaClick() {
    // 1. (the grid lets go of the rows: the next mode may bring other columns)
    grdProduto->SetDataSet(nullptr);
    // Closing comes before the checks, so a search that stops at one of them leaves no old rows
    // behind.
    dm.DinProduto.Close();
    // 2.-4.
    TFiltrosEtiquetas f = LeFiltros();
    // 5.
    if (!PeriodoValido(f.Inicio, f.Fim))
        return;
    // 6. (an end before its start stops here with the filter's own message)
    TStringList validade;
    FiltroData->MontaFiltroSQL(validade);
    for (int i = 0; i < validade.Count(); ++i)
        f.Validade.push_back(validade[i]);
    // 7.
    if (f.Validade.empty() && (!f.FilialPromocao.empty() || f.SemFilialPromocao)) {
        ExibeMensagem("Para filtrar promoções é necessário informar o período da validade.", "Aviso",
                      TTipoMensagem::Aviso);
        return;
    }
    if (f.Modo == meCadastro && f.FaltaFiltroCadastro()) {
        ExibeMensagem("Para a seleção \"Cadastro\" deve ser informado pelo menos um filtro da aba Produtos", "Aviso",
                      0);
        nb_Filtros->setCurrentIndex(1); // Produtos
        return;
    }
    // 8.
    dm.DinProduto.SQL().Clear();
    TSqlAdd sql(&dm.DinProduto.Query(), false);
    MontaSelecaoEtiquetas(sql, f);
    // 9. the print set: the same columns and no row
    dm.qrImpressao.Close();
    dm.qrImpressao.SQL().Clear();
    TSqlAdd impressao(&dm.qrImpressao.Query(), false);
    MontaSelecaoEtiquetas(impressao, f);
    // This extends the WHERE clause that MontaSelecaoEtiquetas ends with, so the ordering is left
    // off this statement and goes only to the other one, after its last condition.
    impressao.Add(" AND 1 = 0 ");
    // 10.
    const std::string ordem = OrdenacaoEtiquetas(f.Ordenacao, f.Modo);
    if (!ordem.empty())
        sql.Add(ordem);
    // 11.
    dm.DinProduto.Open();
    // 12.
    if (dm.DinProduto.IsEmpty() && f.Modo != meNenhuma)
        return SemResultado(f);
    // 13.
    Selecionado();
}

// Explains the empty result according to the filters used, NfFilial before the purchase ones, and
// closes the set. Selecionado has not run at this point, so the inputs are still unlocked and the
// user can change them and search again. Mode meNenhuma does not come here, since its rows are
// typed by hand.
void TfrmEtiquetasProd::SemResultado(const TFiltrosEtiquetas& f) {
    pnlGrid->setEnabled(false);
    if (!f.NfFilial.empty())
        ExibeMensagem("Nenhuma situação foi encontrada. Verifique a data das vendas e se as mesmas possuem itens.",
                      "Aviso", 1);
    else if (f.AlgumaCompra())
        ExibeMensagem("Nenhuma situação foi encontrada. Verifique a data das compras e se a mesmas possuem itens.",
                      "Aviso", 1);
    else
        ExibeMensagem("Nenhuma situação foi encontrada.", "Aviso", TTipoMensagem::Aviso);
    if (f.AlgumaCompra() && f.Modo == meReajusteProgramado)
        ExibeMensagem("Verifique se os preços dos produtos das compras seleciondas foram programados.", "Aviso",
                      TTipoMensagem::Aviso);
    dm.DinProduto.Close();
}

// Moves the screen from selecting to selected: builds the grid's columns, attaches the rows, locks
// the inputs and enables printing. btCancelaClick is the way back.
void TfrmEtiquetasProd::Selecionado() {
    TDataSet& d = dm.DinProduto;
    dm.qrCabecGrid.Close();
    dm.qrCabecGrid.Open();
    std::string classes[4];
    for (int i = 0; i < 4; ++i) {
        const std::string nome = "CLASS" + std::to_string(i + 1);
        // Without a row of custom headings the column name itself, such as "CLASS1", serves as the
        // heading.
        classes[i] = dm.qrCabecGrid.IsEmpty() ? nome : dm.qrCabecGrid.FieldByName(nome).AsString();
        if (TField* c = d.FindField(nome))
            c->SetDisplayLabel(classes[i]);
    }
    // the label rows' columns: only the reference and the quantity are typed
    TStringList& colunas = grdProduto->Selected();
    colunas.Clear();
    // Each entry is field, width, heading and a flag, F for the two columns the user types in and
    // T for the rest.
    const std::vector<std::string> linhas = {"REFPRO\t20\tReferência\tF",
                                             "QTDETI\t10\tQuantidade\tF",
                                             "DESMAT\t30\tDescrição\tT",
                                             "ESPMAT\t30\tEspecificação\tT",
                                             "DESMAR\t30\tMarca\tT",
                                             "PESLIQ\t10\tPeso~Líquido\tT",
                                             "PESBRU\t10\tPeso~Bruto\tT",
                                             "LOCALI\t10\tLocalização\tT",
                                             "ITEDIV\t10\tDivisão\tT",
                                             "ITESUB\t10\tSub-Divisão\tT",
                                             "NOMDIV\t20\tDivisão~(Nome)\tT",
                                             "NOMSUB\t20\tSubdivisão~(Nome)\tT",
                                             "MEDUNI\t2\tUnidade\tT",
                                             "OBSERV\t10\tObservação\tT",
                                             "CLASS1\t10\t" + classes[0] + "\tT",
                                             "CLASS2\t10\t" + classes[1] + "\tT",
                                             "CLASS3\t10\t" + classes[2] + "\tT",
                                             "CLASS4\t10\t" + classes[3] + "\tT",
                                             "DESECF\t15\tNome p/ ECF\tT",
                                             "REFBAS\t15\tRef. Básica\tT",
                                             "PRECOV\t10\tPreço de~Venda\tT",
                                             "DESDEP\t40\tDepartamento\tT",
                                             "DESMOE\t5\tMoeda\tT"};
    // The columns of the query can vary with the mode, so an entry is kept only if its field
    // exists; the name is the text before the first tab.
    for (const std::string& l : linhas)
        if (d.FindField(l.substr(0, l.find('\t'))))
            colunas.Add(l);
    // btPesquisaClick detached the grid; it is attached again only now, with the column list
    // complete, and ApplySelected then lays the columns out.
    grdProduto->SetDataSet(&d);
    grdProduto->ApplySelected();
    grdProduto->SetReadOnly(false);
    grdProduto->SetEditing(true);
    grdProduto->SetCellColor([](TDataSet&, TField& c) {
        return c.FieldName() == "REFPRO" || c.FieldName() == "QTDETI" ? clInfoBk : clBtnFace;
    });
    pnlGrid->setEnabled(true);
    btImprime->setEnabled(true);
    btCancela->setEnabled(true);
    // This button's enabled state also tells which state the screen is in: TrataTecla and
    // ImprimeEtiquetaReferencia both read it.
    btPesquisa->setEnabled(false);
    cbFormato->setEnabled(true);
    SetControlColor(cbFormato, clInfoBk);
    DesativaPesquisa(true);
    for (const char* nome : {"PRECOV", "PRECOV2"})
        if (TField* p = d.FindField(nome))
            DefineFormatoCampo(*p, 12, 4, true, 0);
    ToolBar3->setEnabled(true);
    // the inputs are locked: the keys go on to the label rows
    grdProduto->View()->setFocus();
}

void TfrmEtiquetasProd::btCancelaClick() {
    dm.DinProduto.Close();
    btImprime->setEnabled(false);
    btCancela->setEnabled(false);
    cbFormato->setEnabled(false);
    SetControlColor(cbFormato, clBtnFace);
    // btPesquisa must be enabled before it gets the focus below, as Qt gives none to a disabled
    // widget.
    btPesquisa->setEnabled(true);
    ToolBar3->setEnabled(false);
    pnlGrid->setEnabled(false);
    DesativaPesquisa(false);
    btPesquisa->setFocus();
}

// Returns true when the key is used up. F4, F8 and Esc count as used up whatever the state of the
// buttons they stand for.
bool TfrmEtiquetasProd::TrataTecla(QWidget* pAlvo, int pTecla) {
    switch (pTecla) {
    case Qt::Key_F4:
        // F4 searches while selecting; with rows on show it opens the grade search for the current
        // row.
        if (btPesquisa->isEnabled())
            btPesquisaClick();
        else
            F4Linha();
        return true;
    case Qt::Key_F8:
        if (btImprime->isEnabled())
            btImprimeClick(btImprime);
        return true;
    case Qt::Key_Escape:
        // Esc steps back one state at a time: first it drops the selection, then it closes the
        // screen, through its MDI frame when it has one.
        if (btCancela->isEnabled())
            btCancelaClick();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter inside the grid is left to the grid. isAncestorOf does not count the widget
        // itself, hence the second test.
        if (grdProduto->isAncestorOf(pAlvo) || pAlvo == grdProduto)
            return false;
        // Elsewhere Enter acts as Tab and moves to the next input. sendEvent delivers before it
        // returns, so the event can live on the stack.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(pAlvo, &tab);
        return true;
    }
    default:
        return false;
    }
}
