// The label rows (a typed reference completed, the grade search, deletion, the detail view) and their print.
#include "sales/products/KVFETQPR.h"

#include "platform/data/EditMode.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/ImpressoraPadrao.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFRETIQ.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/Sessao.h"
#include "shared/db/KVUSQLAD.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// The template file of a format: the report folder and the name TD_ETI holds. The name comes from the shared
// database: one that is absolute or climbs out of the folder is refused.
std::string ArquivoModelo(const std::string& pPasta, const std::string& pNome) {
    const std::filesystem::path nome(pNome);
    bool sobe = false;
    for (const auto& parte : nome)
        sobe = sobe || parte == "..";
    // The backslash tests work on the plain text, because where the backslash is not a separator
    // std::filesystem sees "..\x" as one ordinary part and the loop above would miss it. A part
    // equal to ".." is refused even when the path would come back inside, as in "a/../b". A blank
    // name is refused too, which is how a format without a row in TD_ETI ends.
    if (Trim(pNome).empty() || nome.is_absolute() || sobe || StartsStr("\\", pNome) || Pos("..\\", pNome) > 0)
        throw EReportError("Modelo de relatório " + pNome + " fora da pasta de relatórios");
    return IncludeTrailingPathDelimiter(pPasta) + pNome;
}

// A printer of the system (not the text that says there is none).
bool ListaContem(const std::string& pImpressora) {
    for (const std::string& i : ListaImpressoras())
        if (i == pImpressora)
            return true;
    return false;
}

} // namespace

// -- the label rows

void TfrmEtiquetasProd::DBREFPROExit() {
    // Completes the label row from its typed reference: a direct load first, the grade search when
    // that fails, then the copy of the matching columns and the prices. It works only while the
    // row is being edited, since the fields are written in place, and it leaves the row unposted.
    TDataSet& d = dm.DinProduto;
    if (!d.Active() || !IsEditing(d))
        return;
    std::string texto = Trim(d.FieldByName("REFPRO").AsString());
    if (texto.empty())
        return;
    // 1.
    bool achou = dm.CarregaReferencia(texto, Sessao().FilialAtual);
    // 2. the grade search, trying the text as a basic reference and an EAN too
    if (!achou && !completando_) {
        // The flag stops a second search from opening if this handler is entered again while the
        // first one is up, for instance because the field loses the focus to it.
        completando_ = true;
        std::string escolhida = texto;
        const bool escolheu = frmAchaGra().PesquisaGrade(escolhida, "", true);
        completando_ = false;
        if (escolheu && !escolhida.empty()) {
            d.FieldByName("REFPRO").SetAsString(escolhida);
            achou = dm.CarregaReferencia(escolhida, Sessao().FilialAtual);
        }
    }
    if (!achou)
        return;
    // 3. every column the label row also has; REFPRO becomes the cell's own
    TDataSet& r = dm.DinReferencia;
    r.First();
    // Columns are matched by name, so a column the label row lacks is passed over. QTDETI is left
    // out to keep the quantity the user typed.
    for (int i = 0; i < r.FieldCount(); ++i) {
        TField& origem = r.Fields(i);
        if (TField* destino = d.FindField(origem.FieldName()); destino && destino->FieldName() != "QTDETI")
            destino->SetValue(origem.Value());
    }
    // 4. the prices of the two tables and the promotion
    TDbDataSet& q = dmGeral().qrGeral;
    q.Close();
    q.SQL().Clear();
    TSqlAdd sql(&q.Query(), false);
    // An aggregate without GROUP BY returns one row even when nothing matches, so the fields can
    // be read below without an emptiness test; the prices then arrive as null and overwrite the
    // old ones.
    sql.Add("SELECT MIN(PRE.PRECOV) AS PRECOV, MIN(PRE2.PRECOV) AS PRECOV2, MIN(CPM.PRECPM) AS PRECOP");
    sql.Add("FROM TV_IPR_FAST IPR");
    sql.Add("INNER JOIN KV_PRE PRE ON PRE.FILMAT = IPR.FILMAT AND PRE.CODMAT = IPR.CODMAT AND PRE.CODCOR = IPR.CODCOR"
            " AND PRE.CODTAM = IPR.CODTAM");
    sql.Add("INNER JOIN KV_PRE PRE2 ON PRE2.FILMAT = IPR.FILMAT AND PRE2.CODMAT = IPR.CODMAT"
            " AND PRE2.CODCOR = IPR.CODCOR AND PRE2.CODTAM = IPR.CODTAM");
    sql.Add("LEFT JOIN KV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN"
            " AND agora() BETWEEN CPM.DATINI AND CPM.DATFIM");
    const std::string filialPromocao = ChkFilPromo->isChecked() ? DBFilialPromo->Value() : std::string();
    // This continues the ON clause of the left join, so it must be added before the WHERE. A
    // promotion of another branch then leaves PRECOP null instead of removing the product's
    // prices.
    if (!filialPromocao.empty())
        sql.Add("AND (CPM.FILPRO IS NULL OR CPM.FILPRO = :FILPROMO)");
    sql.Add("WHERE IPR.SIGNAT >= 0 AND IPR.REFPRO = :REFPRO");
    sql.Add("AND PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD");
    const TFiltrosEtiquetas f = Tabelas();
    sql.SetParam("FILPROMO", filialPromocao);
    sql.SetParam("REFPRO", d.FieldByName("REFPRO").AsString());
    sql.SetParam("T1FIL", f.FilialTabela1);
    sql.SetParam("T1COD", f.CodigoTabela1);
    sql.SetParam("T2FIL", f.FilialTabela2);
    sql.SetParam("T2COD", f.CodigoTabela2);
    q.Open();
    for (const char* c : {"PRECOV", "PRECOV2", "PRECOP"})
        if (TField* destino = d.FindField(c))
            destino->SetValue(q.FieldByName(c).Value());
    q.Close();
    AtualizaDetalhe();
}

void TfrmEtiquetasProd::PesquisaReferenciaGrade() {
    TDataSet& d = dm.DinProduto;
    if (!d.Active())
        return;
    std::string referencia;
    // The search runs before the row is touched, so cancelling it leaves the row's state as it
    // was. Afterwards an empty set gets a new row, otherwise the current row's reference is
    // replaced.
    if (!frmAchaGra().PesquisaGrade(referencia))
        return;
    if (!IsEditing(d)) {
        if (d.IsEmpty())
            d.Append();
        else
            d.Edit();
    }
    d.FieldByName("REFPRO").SetAsString(referencia);
    // This only loads DinReferencia; F4Linha calls DBREFPROExit afterwards to copy its columns
    // into the row.
    dm.CarregaReferencia(referencia, Sessao().FilialAtual);
}

void TfrmEtiquetasProd::F4Linha() {
    PesquisaReferenciaGrade();
    TDataSet& d = dm.DinProduto;
    // This also runs after a cancelled search, so a reference already typed in a row under edit is
    // still completed.
    if (d.Active() && IsEditing(d) && !Trim(d.FieldByName("REFPRO").AsString()).empty())
        DBREFPROExit();
}

void TfrmEtiquetasProd::btnApagaRegistroClick() {
    TDataSet& d = dm.DinProduto;
    if (!d.Active())
        return;
    // A row still being inserted has not been posted, so there is nothing to delete yet and
    // cancelling is enough.
    if (d.State() == dsInsert) {
        d.Cancel();
        return;
    }
    if (!d.IsEmpty())
        d.Delete();
}

void TfrmEtiquetasProd::btZoomClick() {
    const bool ligar = !pnlZoom->isVisible();
    for (const char* c : {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"})
        if (TField* f = dm.DinProduto.FindField(c))
            f->SetVisible(!ligar);
    pnlZoom->setVisible(ligar);
    // setFixedHeight pins both the minimum and the maximum, so both have to be released to let the
    // grid grow again.
    if (ligar)
        grdProduto->setFixedHeight(327);
    else
        grdProduto->setMaximumHeight(QWIDGETSIZE_MAX), grdProduto->setMinimumHeight(0);
    btZoom->setToolTip(ligar ? QString::fromUtf8("Desativa exibição detalhada")
                             : QString::fromUtf8("Ativa exibição detalhada"));
    AtualizaDetalhe();
}

void TfrmEtiquetasProd::AtualizaDetalhe() {
    if (!pnlZoom->isVisible() || !dm.DinProduto.Active())
        return;
    TDataSet& d = dm.DinProduto;
    auto texto = [&](const char* c) {
        TField* f = d.FindField(c);
        return f ? QString::fromStdString(f->AsString()) : QString();
    };
    QTreeWidgetItem* cabecalho = lvProduto->headerItem();
    cabecalho->setText(3, texto("NOMDIV").isEmpty() ? QString::fromUtf8("Divisão") : texto("NOMDIV"));
    cabecalho->setText(4, texto("NOMSUB").isEmpty() ? QString::fromUtf8("Subdivisão") : texto("NOMSUB"));
    QTreeWidgetItem* linha = lvProduto->topLevelItem(0);
    linha->setText(0, texto("DESMAT"));
    linha->setText(1, texto("ESPMAT"));
    linha->setText(2, texto("MEDUNI"));
}

// -- printing

void TfrmEtiquetasProd::btImprimeClick(QObject* pSender) {
    // The sender picks the way out: btImprime opens the preview, another sender prints straight
    // away. ImprimeEtiquetaReferencia passes the form itself for that reason.
    const bool previa = pSender == btImprime;
    // 9. the print connection closes on every way out, errors included
    struct TFim {
        // fim is declared before the report window, so it is destroyed after it and the connection
        // stays up as long as the report exists.
        TdmEtiquetasProd& dm;
        ~TFim() { dm.DesconectaImpressao(); }
    } fim{dm};
    // 1.
    dm.ConectaImpressao();
    TDataSet& d = dm.DinProduto;
    // 2.
    if (previa) {
        if (cbFormato->Value().empty()) {
            ExibeMensagem("Informe o formato da etiqueta", "", TTipoMensagem::Informacao);
            return;
        }
        // F8 can arrive with the focus still in the field being typed in; moving it on lets that
        // field finish before the row is posted.
        focusNextChild();
    }
    if (d.Active() && IsEditing(d))
        d.Post();
    // 3.
    if (!d.Active() || d.IsEmpty()) {
        ExibeMensagem("Informe ao menos um produto!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 4.
    const TBookmark atual = d.GetBookmark();
    // The check stops on the first row without a quantity and leaves the cursor there for the user
    // to fill in. Zero passes, since just null is refused.
    for (d.First(); !d.Eof(); d.Next())
        if (d.FieldByName("QTDETI").IsNull()) {
            ExibeMensagem("Informe a quantidade para cada produto!", "Aviso", TTipoMensagem::Aviso);
            return;
        }
    // 5.
    dm.AfterScrollLigado = false;
    dm.MontaImpressao();
    dm.AfterScrollLigado = true;
    if (d.BookmarkValid(atual))
        d.GotoBookmark(atual);
    // 6.
    const std::string formato = Trim(cbFormato->Value());
    std::string arquivo;
    // Format "0" needs no template, so this lookup and the load into the report further down are
    // both skipped.
    if (formato != "0") {
        TDbDataSet& q = dmGeral().qrGeral;
        q.Close();
        q.SQL().Clear();
        q.SQL().Add("SELECT RBFILE FROM TD_ETI WHERE CODTAB = :CODTAB");
        q.ParamByName("CODTAB").SetAsInteger(std::atoi(formato.c_str()));
        q.Open();
        const std::string nome = q.IsEmpty() ? std::string() : q.FieldByName("RBFILE").AsString();
        q.Close();
        arquivo = ArquivoModelo(ObtemDiretorioRelatorios(*dm.Conexao), nome);
    }
    // 7.
    std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmEtiquetasProdutos>(dm, caracterizacoes_);
    TFRMRELATORIOS janela(this, TClasseFormularioRelatorio{}, formulario, "rpEtiquetasProd", "dsgEtiquetasProd", "", "",
                          "", "", "", "", "", false, false, "");
    TReport& relatorio = *janela.Relatorio();
    if (formato != "0") {
        relatorio.SetTemplateFileName(arquivo);
        relatorio.LoadFromFile(arquivo);
    }
    // 8.
    if (previa) {
        ShowModalDialog(janela);
        return;
    }
    relatorio.DeviceType = "Printer";
    relatorio.ShowPrintDialog = false;
    // the program's current printer when one was chosen, else the default queue
    const std::string impressora = ImpressoraPadrao();
    relatorio.PrinterName = ListaContem(impressora) ? impressora : std::string();
    relatorio.Print();
}

// Replays by code the steps a user takes: search, fill a row, choose the format, print. The order
// matters, because each step needs the state left by the one before.
void TfrmEtiquetasProd::ImprimeEtiquetaReferencia(const std::string& Referencia, const std::string& Formato,
                                                  int Quantidade) {
    // 1. (never shown: it prints on this instance and leaves the application's one alone)
    setAttribute(Qt::WA_DontShowOnScreen, true);
    resize(0, 0);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
    // 2.
    if (!btPesquisa->isEnabled())
        btCancelaClick();
    // meNenhuma is the mode in which btPesquisaClick accepts an empty result, which leaves an open
    // set to append to.
    SelecionaModo(meNenhuma);
    btPesquisaClick();
    // 3.
    TDataSet& d = dm.DinProduto;
    if (!IsEditing(d))
        d.Append();
    // No focus moves here, so the exit handler is called by hand; a reference it cannot load opens
    // the grade search, as it would for a user.
    d.FieldByName("REFPRO").SetAsString(Referencia);
    DBREFPROExit();
    // 4.
    d.FieldByName("QTDETI").SetAsInteger(Quantidade);
    AtualizaDetalhe();
    d.Post();
    // 5.
    cbFormato->SetValue(Formato);
    btImprimeClick(this);
}
