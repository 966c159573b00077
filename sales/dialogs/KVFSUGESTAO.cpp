/*
 * Edits the list of alternative payment plans and simulates each of them over the open DAV. On
 * show, FormShow reads the plan keys from the INI file and SimulaPlano fills each row with the
 * plan's description and figures. A plan picked in the grid goes through cbPlanoCloseUp, which
 * refuses a duplicate before simulating. On any close, done removes rows without a plan, saves the
 * rest and leaves a filter on the list. The rows live in the DAV screen's qrSug, not in the
 * dialog, so the code needs an open DAV and shares its current rows.
 */
#include "sales/dialogs/KVFSUGESTAO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/TControlesDesligados.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kSecao = "Sugestao";
// What Preenche gives for a missing value. LeSugestoes takes it as the end of the list, and the
// filter set in FormClose writes the same three blanks out.
const std::string kBranco = "   ";

// A stored branch or code as the list holds it: trimmed and left-padded with blanks to 3.
std::string Preenche(const std::string& pValor) {
    // "7" becomes "  7", an empty value becomes three blanks, and a value of three or more
    // characters is only trimmed, never cut.
    const std::string v = Trim(pValor);
    return Length(v) >= 3 ? v : std::string(3 - Length(v), ' ') + v;
}

std::string Campo(TDataSet& pDados, const char* pNome) {
    return pDados.FieldByName(pNome).AsString();
}

// A row without a plan: its branch or code is blank.
bool Branca(TDataSet& pDados) {
    return Trim(Campo(pDados, "FILPGT")).empty() || Trim(Campo(pDados, "CODPGT")).empty();
}

} // namespace

TfrmSugestao::TfrmSugestao(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmSugestao");
    setWindowTitle(QString::fromUtf8("Sugestão de Planos"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QToolBar(this);
    BtnInserir = new QToolButton(barra);
    BtnInserir->setObjectName("BtnInserir");
    BtnInserir->setText(QStringLiteral("+"));
    BtnInserir->setToolTip(QStringLiteral("Inclui um item"));
    BtnExcluir = new QToolButton(barra);
    BtnExcluir->setObjectName("BtnExcluir");
    BtnExcluir->setText(QStringLiteral("-"));
    BtnExcluir->setToolTip(QStringLiteral("Exclui um item"));
    barra->addWidget(BtnInserir);
    barra->addWidget(BtnExcluir);
    raiz->addWidget(barra);

    gdsugestao = new TDbGrid(this);
    gdsugestao->setObjectName("gdsugestao");
    for (const char* c :
         {"APEPGT\t12\tPlano\tF", "DESPGT\t30\tDescrição\tT", "PED_DATPRI\t10\t1a Parcela\tT",
          "PED_QTDPAR\t10\tTotal de Parcelas\tT", "PED_VLRPAR\t12\tVlr Parcelas\tT", "PED_VLRENT\t12\tVlr Entrada\tT"})
        gdsugestao->Selected().Add(c);
    gdsugestao->AllowInsert = false;
    gdsugestao->AllowDelete = false;
    cbPlano = new TLookupComboBox(this);
    cbPlano->setObjectName("cbPlano");
    cbPlano->Selected().Add("APEPGT\t12\tPlano\tF");
    cbPlano->Selected().Add("DESPGT\t30\tDescrição\tF");
    cbPlano->SetKeyField("FILCODPLA");
    cbPlano->SetShowColumns(true);
    cbPlano->SetAutoDropDown(true);
    cbPlano->hide();
    // Acts only on a real choice. Locate has to make the chosen plan current in qr_Plano first,
    // because cbPlanoCloseUp and SimulaPlano read the plan from that row and not from the combo.
    cbPlano->OnCloseUp = [this](TLookupComboBox& c, bool pModificado) {
        if (!pModificado || c.KeyValue().IsNull())
            return;
        RunGuarded([this, &c] {
            if (Dav().qr_Plano().Locate("FILCODPLA", c.KeyValue()))
                cbPlanoCloseUp();
        });
    };
    gdsugestao->AttachCellControl("APEPGT", cbPlano);
    raiz->addWidget(gdsugestao, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    BtnCancela = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancela->setObjectName("BtnCancela");
    BtnCancela->setToolTip(QStringLiteral("Cancela. Via teclado use Esc"));
    BtnOk = new QPushButton(QStringLiteral("   &OK"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setToolTip(QStringLiteral("Confirma. Via teclado use F12"));
    for (QPushButton* b : {BtnCancela, BtnOk}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(BtnInserir, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtnInserirClick(); }); });
    connect(BtnExcluir, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtnExcluirClick(); }); });
    connect(BtnCancela, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { accept(); });
    resize(720, 280);
}

TDavSugestao& TfrmSugestao::Dav() {
    TDavSugestao* dav = Servico<IDavSugestao>().DavAberto();
    // Asked again on each use instead of being kept, as the DAV screen can be closed between two
    // showings.
    if (!dav)
        throw Exception("Tela de DAV não disponível para a sugestão de planos.");
    return *dav;
}

int TfrmSugestao::ShowModal() {
    TDavSugestao& dav = Dav();
    // The data sets are those of the DAV screen open now, so they are attached at each showing and
    // not in the constructor.
    gdsugestao->SetDataSet(&dav.qrSug());
    cbPlano->SetLookupTable(&dav.qr_Plano());
    return ExibeDialogo(*this);
}

void TfrmSugestao::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    RunGuarded([this] { FormShow(); });
}

void TfrmSugestao::SimulaPlano(bool pChave) {
    TDavSugestao& dav = Dav();
    TDataSet &sug = dav.qrSug(), &plano = dav.qr_Plano();
    // The row has to be in edit before CalculeTotaisPlano writes the instalment and entry fields
    // into it; the Post at the end closes that same edit.
    EnsureEditing(sug);
    sug.FieldByName("APEPGT").SetAsString(Campo(plano, "APEPGT"));
    sug.FieldByName("DESPGT").SetAsString(Campo(plano, "DESPGT"));
    // False when the list is loaded, since the row already has the key read from the INI file;
    // true when the user picks a plan for a row.
    if (pChave) {
        sug.FieldByName("FILPGT").SetAsString(Campo(plano, "FILPGT"));
        sug.FieldByName("CODPGT").SetAsString(Campo(plano, "CODPGT"));
    }
    dav.CalculeTotaisPlano(sug, false, true, plano.FieldByName("PRAIDE").AsInteger(),
                           plano.FieldByName("PARIDE").AsInteger(), plano.FieldByName("PRIIDE").AsFloat(),
                           plano.FieldByName("DE1IDE").AsFloat(), Campo(plano, "JURTOT") == "T",
                           Campo(plano, "ENTVLR") == "T", "PED_QTDPAR", "PED_VLRENT", "PED_DATPRI", "PED_VLRPAR", "",
                           "", "", "", "VLRSAD", true, false, true);
    sug.Post();
}

void TfrmSugestao::FormShow() {
    TDavSugestao& dav = Dav();
    TDataSet &sug = dav.qrSug(), &plano = dav.qr_Plano();
    if (!plano.Active())
        plano.Open();
    if (!sug.Active())
        sug.Open();
    cbPlano->Refresh();
    // The DAV screen's plan stays where it was.
    const int posicaoPlano = plano.RecNo();
    {
        TControlesDesligados sem(sug);
        // FormClose left the filter on after the previous showing. With it on, the rows it hides
        // would be missing from the list.
        sug.SetFiltered(false);
        LeSugestoes();
        // A stored plan that is no longer in qr_Plano gets no simulation and keeps APEPGT blank.
        // FormCloseQuery deletes such rows, so the plan also leaves the INI file at the next save.
        for (sug.First(); !sug.Eof(); sug.Next())
            if (plano.Locate("FILPGT;CODPGT", {Variant(Campo(sug, "FILPGT")), Variant(Campo(sug, "CODPGT"))}))
                SimulaPlano(false);
        sug.First();
    }
    // The Locate calls above moved qr_Plano, which the DAV screen uses too. A position of zero
    // means there was no current row to go back to.
    if (posicaoPlano > 0)
        plano.SetRecNo(posicaoPlano);
}

void TfrmSugestao::LeSugestoes() {
    TDataSet& sug = Dav().qrSug();
    sug.CancelUpdates();
    TIniFile ini(ObtemArquivoIni());
    // Numbered from 1 without gaps: the first pair missing ends the list.
    for (int n = 1;; ++n) {
        // The row is opened before the pair is known to exist, so the end of the list has to
        // cancel it. With pairs 1 and 2 in the file, the third pass reads blanks, cancels and
        // leaves two rows.
        sug.Append();
        const std::string fil = Preenche(ini.ReadString(kSecao, "FILPGT" + std::to_string(n), ""));
        const std::string cod = Preenche(ini.ReadString(kSecao, "CODPGT" + std::to_string(n), ""));
        sug.FieldByName("FILPGT").SetAsString(fil);
        sug.FieldByName("CODPGT").SetAsString(cod);
        if (fil == kBranco || cod == kBranco) {
            sug.Cancel();
            break;
        }
        sug.Post();
    }
}

void TfrmSugestao::GravaSugestoes() {
    TDataSet& sug = Dav().qrSug();
    // An edit still open is posted first, so that its values are saved and the walk starts from a
    // settled row.
    if (IsEditing(sug))
        sug.Post();
    TControlesDesligados sem(sug);
    sug.SetFiltered(false);
    TIniFile ini(ObtemArquivoIni());
    // The whole section goes first. If three plans were stored and two remain, an old FILPGT3 and
    // CODPGT3 would otherwise be read back as a third.
    ini.EraseSection(kSecao);
    // Advances only after both keys are written. Skipped rows thus leave no gap in the numbers,
    // and a gap would make LeSugestoes stop early.
    int n = 1;
    for (sug.First(); !sug.Eof(); sug.Next()) {
        if (Branca(sug))
            continue;
        try {
            ini.WriteString(kSecao, "FILPGT" + std::to_string(n), Campo(sug, "FILPGT"));
            ini.WriteString(kSecao, "CODPGT" + std::to_string(n), Campo(sug, "CODPGT"));
            ++n;
        } catch (const std::exception&) {
            // A row that cannot be written is skipped; the others still are.
            ini.DeleteKey(kSecao, "FILPGT" + std::to_string(n));
        }
    }
}

void TfrmSugestao::cbPlanoCloseUp() {
    TDavSugestao& dav = Dav();
    TDataSet &sug = dav.qrSug(), &plano = dav.qr_Plano();
    if (IsEditing(sug))
        sug.Post();
    // Both sides of the comparison are padded, so "7" and "  7" count as the same plan.
    const std::string fil = Preenche(Campo(plano, "FILPGT")), cod = Preenche(Campo(plano, "CODPGT"));
    // The walk moves the current row. It must be put back, because both the Delete and SimulaPlano
    // below act on the row where the plan was chosen.
    const int posicao = sug.RecNo();
    bool existe = false;
    {
        TControlesDesligados sem(sug);
        for (sug.First(); !sug.Eof() && !existe; sug.Next())
            existe = Preenche(Campo(sug, "FILPGT")) == fil && Preenche(Campo(sug, "CODPGT")) == cod;
        sug.SetRecNo(posicao);
    }
    if (existe) {
        ExibeMensagem("Esta sugestão já existe!", "Aviso", TTipoMensagem::Aviso);
        sug.Delete();
        return;
    }
    SimulaPlano(true);
}

void TfrmSugestao::BtnInserirClick() {
    Dav().qrSug().Append();
}

void TfrmSugestao::BtnExcluirClick() {
    TDataSet& sug = Dav().qrSug();
    if (!sug.IsEmpty())
        sug.Delete();
}

void TfrmSugestao::FormCloseQuery() {
    TDataSet& sug = Dav().qrSug();
    if (!sug.Active())
        return;
    if (IsEditing(sug))
        sug.Post();
    // Deleting brings another row under the cursor, so Next is called only for a row that stays;
    // calling it after Delete as well would skip one.
    TControlesDesligados sem(sug);
    sug.First();
    while (!sug.Eof())
        if (Trim(Campo(sug, "APEPGT")).empty())
            sug.Delete();
        else
            sug.Next();
}

void TfrmSugestao::FormClose() {
    GravaSugestoes();
    TDavSugestao& dav = Dav();
    // Set after GravaSugestoes, which turns the filter off to save the whole list. For a DAV with
    // plan '  1' and ' 12', the first part reads not(FILPGT='  1' and CODPGT=' 12'), which hides
    // that pair alone and keeps other plans of the same branch.
    TDataSet &sug = dav.qrSug(), &pedido = dav.qr_Pedido();
    // The print takes the other plans only, never a blank row.
    sug.SetFilter("not(FILPGT=" + QuotedStr(Campo(pedido, "FILPGT")) +
                  " and CODPGT=" + QuotedStr(Campo(pedido, "CODPGT")) + ")and not (FILPGT='   ' or CODPGT='   ')");
    sug.SetFiltered(true);
}

void TfrmSugestao::done(int pResultado) {
    // The cleaning comes before the saving, so that plans no longer found are not written back.
    // Accept and reject both arrive here, so Cancel saves the list as well.
    RunGuarded([this] {
        FormCloseQuery();
        FormClose();
    });
    QDialog::done(pResultado);
}

void TfrmSugestao::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_F12:
        // With the button disabled the key does nothing, but it is still consumed and not passed
        // on to QDialog.
        if (BtnOk->isEnabled())
            accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(pEvento);
    }
}

TfrmSugestao& frmSugestao() {
    return JanelaPesquisa<TfrmSugestao>("TfrmSugestao");
}
