/*
 * Puts an editor button on the grids of a form and keeps their column layouts in the INI file. A
 * click goes through AbreEditorGrade, which by its position opens the current record in a dialog
 * or a menu of the three export formats, all of them run by Exporta. ConfiguraGradesIni decides
 * where each layout is stored and RestauraLayoutGrade reloads it, also just before the record
 * dialog copies the columns. The file-name prefix is shared by all exports: a caller sets it
 * through the returned reference and a finished export sets it back.
 */
#include "sales/ui/ExportaGrade.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TDbNavigator.h"
#include "platform/ui/TRecordView.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/ui/ImagensCompartilhadas.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <map>

namespace {

const std::string kCaptionEditor = "Korvel Lojane (Editor)";

struct TTipoExportacao {
    TGridExportType tipo;
    const char* filtro;
    const char* sufixo;
    std::set<TGridExportOption> opcoes;
};

const std::set<TGridExportOption> kOpcoesHtml{eoHeader, eoFooter, eoDynamicColors, eoTitle, eoAlternateColors};

// The rows are found by the enum's value, so their order must follow TGridExportType; a new format
// needs its row in the same place.
const TTipoExportacao& Tipo(TGridExportType t) {
    static const TTipoExportacao kTipos[] = {
        {etHTML, "(*.html)|*.html|(*.htm)|*.htm", "Html.html", kOpcoesHtml},
        {etSYLK,
         "(*.xls)|*.xls|(*.slk)|*.slk",
         "Excel.xls",
         {eoHeader, eoFooter, eoDynamicColors, eoTitle, eoAlternateColors, eoQuoteFields, eoBestFit, eoRecordNumbers,
          eoEmbedLinks}},
        {etText, "(*.txt)|*.TXT", "TxT.txt", kOpcoesHtml},
    };
    return kTipos[t];
}

void Exporta(TDbGrid* pGrade, TGridExportType pTipo) {
    if (!pGrade)
        return;
    const TTipoExportacao& tipo = Tipo(pTipo);
    std::string arquivo;
    // The suggested name is prefix and suffix, "ExportaHtml.html" by default. Cancelling leaves
    // the prefix as it is, for the next attempt.
    if (!PromptForSaveFile({tipo.filtro, PrefixoArquivoExportacao() + tipo.sufixo}, arquivo))
        return;
    // An existing file is not replaced: the user is warned and has to start the export again with
    // another name.
    if (FileExists(arquivo)) {
        ExibeMensagem("Já existe um arquivo com o mesmo nome.", "Aviso.", TTipoMensagem::Aviso);
        return;
    }
    TGridExportOptions opcoes;
    opcoes.ExportType = tipo.tipo;
    opcoes.FileName = arquivo;
    opcoes.Options = tipo.opcoes;
    opcoes.Title = FormOf(pGrade)->windowTitle().toStdString();
    pGrade->Export(opcoes);
    OpenDocument(arquivo);
    // Reached only after a finished export, so a prefix set by a caller serves one file and does
    // not leak into the next grid's.
    PrefixoArquivoExportacao() = "Exporta";
}

// The grid's column lines as the record view shows them.
void CopiaLinhasRegistro(TDbGrid& grade, TRecordViewPanel& painel, bool somenteLeitura) {
    painel.Selected().Clear();
    std::vector<TColumnLine> linhas = grade.CurrentLines();
    // Walked from last to first with each line inserted at 0, which keeps the grid's order: C, B,
    // A inserted in turn give A, B, C.
    for (auto it = linhas.rbegin(); it != linhas.rend(); ++it) {
        TColumnLine l = *it;
        // The group goes before the title with "~" between them: group "Cliente" and title "Nome"
        // give "Cliente~Nome".
        if (l.HasGroup && !Trim(l.Group).empty())
            l.Title = l.Group + "~" + l.Title;
        // The mode of the whole dialog replaces the column's own flag in this copy; the grid's
        // line is not changed.
        l.ReadOnly = somenteLeitura;
        TDataSet* ds = grade.DataSet();
        // A column whose field is not in the dataset is left out of the record view.
        if (!ds->FindField(vendalo::IdentificadorBanco(l.FieldName)))
            continue;
        painel.Selected().Insert(0, l.Text());
    }
}

// One writable field is enough; a dataset without fields cannot be modified.
bool PodeModificar(TDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (!ds.Fields(i).ReadOnly())
            return true;
    return false;
}

void AbreRegistro(TDbGrid& grade) {
    QWidget* form = FormOf(&grade);
    const QString nome = QString::fromStdString("RecView_" + ControlName(&grade));
    // The dialog is kept as a child of the form under a name made from the grid's, so each grid
    // reuses its own on later openings.
    auto* dialogo = FindControlOf<TRecordViewDialog>(form, nome.toStdString());
    if (!dialogo) {
        dialogo = new TRecordViewDialog(form);
        dialogo->setObjectName(nome);
        dialogo->setWindowTitle(QString::fromStdString(kCaptionEditor));
    }
    dialogo->SetDataSet(grade.DataSet());
    // Saves the current layout and reloads it before the column lines are copied below, so the
    // dialog follows the columns as the user left them.
    if (grade.IniAttributes().Enabled)
        RestauraLayoutGrade(&grade, true);
    // Any one of these makes the dialog read-only, and with it the post, cancel, insert and delete
    // buttons stay hidden.
    const bool somenteLeitura =
        grade.ReadOnly() || grade.RowSelect() || !grade.Editing() || !PodeModificar(*grade.DataSet());
    CopiaLinhasRegistro(grade, dialogo->Panel(), somenteLeitura);
    dialogo->Panel().SetReadOnly(somenteLeitura);
    std::set<TNavButton> botoes{nbFirst, nbPrior, nbNext, nbLast, nbSaveBookmark, nbRestoreBookmark};
    if (!somenteLeitura) {
        botoes.insert({nbPost, nbCancel});
        if (grade.AllowInsert)
            botoes.insert(nbInsert);
        if (grade.AllowDelete)
            botoes.insert(nbDelete);
    }
    dialogo->Navigator().SetVisibleButtons(botoes);
    // Comes after the column lines and the read-only state are set, so that the panel is built
    // from them.
    dialogo->Panel().Rebuild();
    dialogo->exec();
}

} // namespace

std::string& PrefixoArquivoExportacao() {
    static std::string prefixo = "Exporta";
    return prefixo;
}

void AdicionaBotaoEditorGrades(QWidget* pForm) {
    for (TDbGrid* grade : ControlsOf<TDbGrid>(pForm)) {
        // A negative Tag keeps a grid out. One that already has a button is skipped too, so
        // calling this again on the same form adds no second button.
        if (Tag(grade) < 0 || grade->IndicatorButton())
            continue;
        auto* botao = new QToolButton(grade);
        botao->setObjectName(QString::fromStdString("btEditor_" + ControlName(grade)));
        botao->setToolTip(QString::fromStdString(kCaptionEditor));
        QPixmap figura = ImagensFormularios16().GetBitmap(98);
        botao->setIcon(figura.isNull() ? botao->style()->standardIcon(QStyle::SP_FileDialogDetailedView)
                                       : QIcon(figura));
        botao->setAutoRaise(true);
        // The button is also the context object, so the connection ends with it.
        QObject::connect(botao, &QToolButton::clicked, botao,
                         [botao] { RunGuarded([botao] { AbreEditorGrade(botao); }); });
        grade->SetIndicatorButton(botao);
    }
}

void AbreEditorGrade(QAbstractButton* pSender) {
    AbreEditorGrade(pSender, pSender->mapFromGlobal(QCursor::pos()), QCursor::pos());
}

void AbreEditorGrade(QAbstractButton* pSender, const QPoint& pPosicao, const QPoint& pPosicaoTela) {
    // The grid is found as the button's parent, so the button must be its direct child. Without an
    // open dataset there is nothing to show or export.
    auto* grade = dynamic_cast<TDbGrid*>(pSender->parentWidget());
    if (Tag(pSender) < 0 || !grade || !grade->DataSet() || !grade->DataSet()->Active())
        return;
    // Positions up to 11 pixels from the button's left edge open the record, those beyond it the
    // export menu: 5 opens the record, 12 the menu.
    if (pPosicao.x() > 11) {
        // popup() returns at once, so the menu has to outlive this call and deletes itself when
        // closed. The actions capture the grid and have it as context, so they do not depend on
        // the menu or run for a destroyed grid.
        auto* menu = new QMenu(grade);
        menu->setObjectName("pmExportaGrade");
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(menu->addAction("HTML"), &QAction::triggered, grade,
                         [grade] { RunGuarded([grade] { ExportaGradeHtml(grade); }); });
        QObject::connect(menu->addAction("Excel"), &QAction::triggered, grade,
                         [grade] { RunGuarded([grade] { ExportaGradeExcel(grade); }); });
        QObject::connect(menu->addAction("Txt"), &QAction::triggered, grade,
                         [grade] { RunGuarded([grade] { ExportaGradeTexto(grade); }); });
        menu->popup(pPosicaoTela);
        return;
    }
    AbreRegistro(*grade);
}

void ExportaGradeHtml(TDbGrid* pGrade) {
    Exporta(pGrade, etHTML);
}
void ExportaGradeExcel(TDbGrid* pGrade) {
    Exporta(pGrade, etSYLK);
}
void ExportaGradeTexto(TDbGrid* pGrade) {
    Exporta(pGrade, etText);
}

void ConfiguraGradesIni(QWidget* pForm, const std::string& pSufixo, TEventoLarguraColuna pLarguraAlterada,
                        TEventoColunaMovida pColunaMovida) {
    for (TDbGrid* grade : ControlsOf<TDbGrid>(pForm)) {
        // Compares the tag as decimal text, so 1, 10 and 150 are skipped while 21 and -1 are not.
        if (!grade->ColumnResize() || StartsStr("1", IntToStr(Tag(grade))))
            continue;
        TGridIniAttributes& ini = grade->IniAttributes();
        ini.Enabled = true;
        ini.CheckNewFields = true;
        ini.FileName = ObtemArquivoIni();
        // Form, grid and suffix together name the section: "FrmVendas", "Grade" and "2" give
        // "_FrmVendasGrade2". The suffix lets one grid keep several layouts.
        ini.SectionName = "_" + ControlName(pForm) + ControlName(grade) + pSufixo;
        grade->OnColWidthChanged = pLarguraAlterada;
        grade->OnColumnMoved = pColunaMovida;
        try {
            // False because the grid still has its designed columns here; saving first would write
            // them over the stored layout.
            RestauraLayoutGrade(grade, false);
        } catch (const std::exception&) {
            // a layout that cannot be read leaves the grid as designed
        }
    }
}

// Notes the state of the fields and the title and read-only flag of each column, loads the layout,
// then puts these back. The INI file thus decides which columns appear and in what order, but
// cannot bring back an old title or make a locked column editable. Names are compared in upper
// case.
void RestauraLayoutGrade(TDbGrid* pGrade, bool pSalvar) {
    struct TEstadoCampo {
        bool visivel, somenteLeitura;
        std::string rotulo;
    };
    std::map<std::string, TEstadoCampo> campos;
    std::map<std::string, TColumnLine> colunas;
    TDataSet* ds = pGrade->DataSet();
    if (ds)
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField& f = ds->Fields(i);
            campos[UpperCase(f.FieldName())] = {f.Visible(), f.ReadOnly(), f.DisplayLabel()};
        }
    for (const auto& l : pGrade->CurrentLines())
        colunas[UpperCase(l.FieldName)] = l;
    // Must come before the load, or the user's latest changes would be replaced by the older
    // stored layout.
    if (pSalvar)
        pGrade->SaveToIniFile();
    pGrade->LoadFromIniFile();
    if (ds)
        for (const auto& [nome, estado] : campos)
            if (TField* f = ds->FindField(nome)) {
                // The field is looked up again by name, so no pointer from before the load is
                // used; one that is gone is passed over.
                f->SetVisible(estado.visivel);
                f->SetReadOnly(estado.somenteLeitura);
                f->SetDisplayLabel(estado.rotulo);
            }
    TStringList& linhas = pGrade->Selected();
    for (int i = 0; i < linhas.Count(); ++i) {
        TColumnLine l = TColumnLine::Parse(linhas[i]);
        auto it = colunas.find(UpperCase(l.FieldName));
        // A stored column that the grid did not have before the load keeps its line as read.
        if (it == colunas.end())
            continue;
        l.ReadOnly = it->second.ReadOnly;
        l.Title = it->second.Title;
        linhas.SetStrings(i, l.Text());
    }
    // The lines were changed as text only; this makes the grid take them up, once for all of them.
    pGrade->ApplySelected();
}

void IncluiColunaGrade(TDbGrid* pGrade, const std::string& pCampo, const std::string& pLinha, int pPosicao) {
    TStringList& linhas = pGrade->Selected();
    for (const auto& l : linhas)
        if (Pos(pCampo, l) > 0)
            return;
    // -1 adds the line at the end; any other value is the index it takes, 0 being the first
    // column. When a line already holds the field, the return above leaves the grid untouched.
    if (pPosicao == -1)
        linhas.Add(pLinha);
    else
        linhas.Insert(pPosicao, pLinha);
    pGrade->ApplySelected();
}

void RemoveColunaGrade(TDbGrid* pGrade, const std::string& pCampo) {
    TStringList& linhas = pGrade->Selected();
    // The tab closes the field name in a column line, so asking for "COD" does not hit the field
    // name "CODIGO".
    const std::string procura = Trim(pCampo) + "\t";
    for (int i = 0; i < linhas.Count(); ++i)
        if (Pos(procura, linhas[i]) > 0) {
            // Only the first match is removed, and the loop stops there, as the deletion shifts
            // the indexes after it.
            linhas.Delete(i);
            break;
        }
    pGrade->ApplySelected();
}
