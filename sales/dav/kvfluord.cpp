/*
 * Shows the profitability of each item of the DAV in Pedido as a read-only grid with footer totals
 * and labels that explain the cost settings. Each show event runs FormShow, which opens the branch
 * row and works out PrazoMedio, fills the labels from both, opens the item rows with the same
 * PrazoMedio and sums them last. The steps share the data module behind dm_, so their order
 * matters: the labels need the branch row and the sums need the opened rows. Closing goes through
 * done, which drops the edits made to the rows in memory and closes them.
 */
#include "sales/dav/kvfluord.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/kvdluord.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/shell/Sessao.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The symbol's text by the first character of the setting; null leaves the label as it is.
struct TTextoConfig {
    char Codigo;
    const char* Texto;
};

constexpr TTextoConfig kCustos[] = {
    {'0', "(CP) Configurado como Custo de Reposição"},         {'1', "(CP) Configurado como Custo de Compra"},
    {'2', "(CP) Configurado como Custo Médio Fiscal"},         {'3', "(CP) Configurado como Custo Médio Gerencial"},
    {'4', "(CP) Configurado como Custo na Formação do Preço"},
};

constexpr TTextoConfig kBasesMarkup[] = {
    {'1', "(CB) Configurado como Custo Médio + Frete"},
    {'2', "(CB) Configurado como Custo de Reposição + Frete"},
    {'3', "(CB) Configurado como Preço de Compra + Frete"},
    {'4', "(CB) Configurado como Preço de Compra + IPI + Frete"},
    {'B', "(CB) Configurado como Preço de Compra"},
    {'C', "(CB) Configurado como Preço de Compra + IPI"},
    {'I', "(CB) Configurado como Custo de Reposição"},
    {'R', "(CB) Configurado como Custo Médio"},
};

// Only the first character of pValor is compared. A code with no row in the table leaves the label
// untouched, just as an empty value does, so the text given in the constructor acts as the
// default: a BASE_MARKUP of "1" shows "Custo Médio + Frete", an unlisted one keeps "Custo Médio".
template <size_t N> void MostraConfig(QLabel* pRotulo, const TTextoConfig (&pTabela)[N], const std::string& pValor) {
    if (pValor.empty())
        return;
    for (const TTextoConfig& t : pTabela)
        if (t.Codigo == pValor[0]) {
            pRotulo->setText(QString::fromUtf8(t.Texto));
            return;
        }
}

// The columns with their footer totals, and the decimals they are written with.
struct TRodape {
    // Used twice, as the dataset field to add up and as the grid column that receives the footer,
    // so both must carry this name.
    const char* Campo;
    // A pointer to member lets SomaLinhas and gd_LucUpdateFooter loop over one table instead of
    // naming each total.
    double TfrmLucratividade::TTotais::*Valor;
    const char* Mascara;
};

// A row added here is summed and shown with no further code, as long as qrDinLuc has a field of
// that name. MARKUP and PLUCRO are the exceptions: SomaLinhas skips them in the sum and derives
// them from the totals.
constexpr TRodape kRodape[] = {
    {"PRECO", &TfrmLucratividade::TTotais::PRECO, "#,##0.00"},
    {"IMPVEN", &TfrmLucratividade::TTotais::IMPVEN, "#,##0.00"},
    {"CUSFIN", &TfrmLucratividade::TTotais::CUSFIN, "#,##0.00"},
    {"CUSMAR", &TfrmLucratividade::TTotais::CUSMAR, "#,##0.00"},
    {"MARKUP", &TfrmLucratividade::TTotais::MARKUP, "#,##0.00"},
    {"VLRMKP", &TfrmLucratividade::TTotais::VLRMKP, "#,##0.00"},
    {"IMPFED", &TfrmLucratividade::TTotais::IMPFED, "#,##0.00"},
    {"CUSOPE", &TfrmLucratividade::TTotais::CUSOPE, "#,##0.00"},
    {"CUSPRO", &TfrmLucratividade::TTotais::CUSPRO, "#,##0.00"},
    {"LUCRO", &TfrmLucratividade::TTotais::LUCRO, "#,##0.0000"},
    {"PLUCRO", &TfrmLucratividade::TTotais::PLUCRO, "##,##0.00"},
    {"COMISS", &TfrmLucratividade::TTotais::COMISS, "#,##0.00"},
};

} // namespace

TfrmLucratividade::TfrmLucratividade(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), gd_Luc(new TDbGrid(this)),
      lb_InfoCusto(new QLabel("(CP) Configurado como Custo de Reposição", this)), lb_InfoCustoFin(new QLabel(this)),
      lb_InfoCustoOpe(new QLabel(this)), lb_InfoBaseMarkup(new QLabel("(CB) Configurado como Custo Médio", this)),
      lb_InfoComissoes(new QLabel(this)), conexao_(pConexao), dm_(dmLucratividade()) {
    setObjectName("frmLucratividade");
    setWindowTitle("Cálculo de Lucratividade dos Materiais");
    gd_Luc->setObjectName("gd_Luc");
    gd_Luc->SetDataSet(&dm_.qrDinLuc);
    // Each entry is field, width, title and a closing "T", parted by tabs. The list has to be
    // complete before ApplySelected turns it into columns.
    for (const TColunaLucratividade& c : ColunasLucratividade())
        gd_Luc->Selected().Add(std::string(c.Campo) + "\t" + std::to_string(c.Largura) + "\t" + c.Titulo + "\tT");
    gd_Luc->SetReadOnly(true);
    gd_Luc->SetShowFooter(true);
    gd_Luc->ApplySelected();

    auto* formulas = new QGroupBox("Fórmulas", this);
    auto* lf = new QVBoxLayout(formulas);
    for (const char* f :
         {"IV = PT * (ICMS + IPI) / 100", "IF = PT * (PIS + COFINS + Contribuição Social + Imposto de Renda) / 100",
          "L = PT - (CP + CO + CF + C +  IV + IF)", "PL = L / PT * 100", "M = (PT - CB) / PT * 100", "VM = PT- CP",
          "CT = (CP + CO + CF + IV + IF) / QV"})
        lf->addWidget(new QLabel(QString::fromUtf8(f), formulas));
    auto* variaveis = new QGroupBox("Variáveis", this);
    auto* lv = new QVBoxLayout(variaveis);
    // The labels were created as children of the dialog and move into the group box here; the
    // order of this list is their order on screen.
    for (QLabel* l : {lb_InfoCusto, lb_InfoCustoFin, lb_InfoCustoOpe, lb_InfoBaseMarkup, lb_InfoComissoes}) {
        l->setParent(variaveis);
        lv->addWidget(l);
    }
    lb_InfoCusto->setObjectName("lb_InfoCusto");
    lb_InfoCustoFin->setObjectName("lb_InfoCustoFin");
    lb_InfoCustoOpe->setObjectName("lb_InfoCustoOpe");
    lb_InfoBaseMarkup->setObjectName("lb_InfoBaseMarkup");
    lb_InfoComissoes->setObjectName("lb_InfoComissoes");
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(gd_Luc, 1);
    tudo->addWidget(formulas);
    tudo->addWidget(variaveis);
    resize(1100, 560);
}

TDbConnection& TfrmLucratividade::Conexao() {
    return ConexaoGeral(conexao_);
}

// Runs at every show event, so a dialog object that is shown again reloads its figures instead of
// keeping those of the previous DAV.
void TfrmLucratividade::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// Without an open Pedido nothing is loaded and the grid and labels stay as they were. Otherwise
// the DAV's current header row supplies the payment plan, dates and amounts.
void TfrmLucratividade::FormShow() {
    if (!Pedido || !Pedido->Active())
        return;
    dm_.Liga(Conexao());
    // The session's branch selects the operating percentages, while the DAV's own CODFIL is passed
    // separately to AbreLucratividade; the two may differ.
    const std::string filial = Sessao().FilialAtual;
    dm_.qr_dfil.Close();
    dm_.qr_dfil.ParamByName("CODFIL").SetAsString(filial);
    dm_.qr_dfil.Open();
    auto campo = [this](const char* pCampo) { return Pedido->FieldByName(pCampo); };
    int periodo = 0;
    {
        TDbQuery q(&Conexao());
        q.SQL().Add("SELECT PERIOD FROM KV_PLA WHERE FILPGT = :FILPGT AND CODPGT = :CODPGT");
        q.ParamByName("FILPGT").SetAsString(campo("FILPGT").AsString());
        q.ParamByName("CODPGT").SetAsString(campo("CODPGT").AsString());
        q.Open();
        if (!q.Eof())
            periodo = q.Fields(0).AsInteger();
    }
    // A plan that is not found leaves 0, the same as a stored 0, and both count as 30 days.
    if (periodo == 0)
        periodo = 30;
    // Kept in a member because the financial cost label and AbreLucratividade must use the same
    // term. The current moment comes from the server, so the workstation's clock has no influence.
    PrazoMedio = CalculaPrazoMedio(periodo, campo("QTDPAR").AsInteger(), campo("DATPRI").AsDateTime(),
                                   campo("SINAL").AsFloat(), campo("DATSEG").AsDateTime(), campo("VLRPAR").AsFloat(),
                                   campo("VLRTOT").AsFloat(), ObtemDataHoraServidor(Conexao()));
    MostraVariaveis();
    dm_.AbreLucratividade(filial, campo("CODFIL").AsString(), campo("TIPPED").AsString(), campo("NUMPED").AsString(),
                          PrazoMedio);
    // the columns in the table's order, not the query's
    gd_Luc->ApplySelected();
    TDataSet& luc = dm_.qrDinLuc;
    // Formats belong to the fields of the opened query, so they are set after it opens. LUCRO gets
    // four decimals like its footer mask, and ORDITE is left unformatted.
    for (int i = 0; i < luc.FieldCount(); ++i) {
        TField& f = luc.Fields(i);
        const std::string nome = UpperCase(f.FieldName());
        if (nome == "LUCRO")
            DefineFormatoCampo(f, 12, 4, true, 4);
        else if (nome == "PLUCRO")
            DefineFormatoCampo(f, 5, 2, true, 2);
        else if (nome != "ORDITE")
            DefineFormatoCampo(f, 12, 2, true, 2);
    }
    SomaLinhas();
}

// Expects qr_dfil open and PrazoMedio set. Two queries take turns on qrDinBusca, which is closed
// before its SQL is replaced.
void TfrmLucratividade::MostraVariaveis() {
    TDbDataSet& b = dm_.qrDinBusca;
    b.Close();
    b.SQL().SetText("SELECT CUSTO_LUCRO_MARKUP, TAXFIN, BASE_MARKUP, PRAFIN FROM KV_CFG");
    b.Open();
    MostraConfig(lb_InfoCusto, kCustos, b.FieldByName("CUSTO_LUCRO_MARKUP").AsString());
    MostraConfig(lb_InfoBaseMarkup, kBasesMarkup, b.FieldByName("BASE_MARKUP").AsString());
    lb_InfoCustoFin->setText(ToQString("(CF) Usando a taxa financeira de " +
                                       FormatFloat("#0.00", b.FieldByName("TAXFIN").AsFloat()) + "% para " +
                                       b.FieldByName("PRAFIN").AsString() + " dia(s)." + " Prazo Médio calculado de " +
                                       FormatFloat("0.00", PrazoMedio) + " dia(s)."));
    // The two branch percentages add up: 3.00 and 1.50 are shown as 4.50.
    const double operacao =
        dm_.qr_dfil.FieldByName("PEROPE").AsFloat() + dm_.qr_dfil.FieldByName("PEROPEFIX").AsFloat();
    lb_InfoCustoOpe->setText(
        ToQString("(CO) Usando o custo de operação de " + FormatFloat("#0.00", operacao) +
                  "% da filial ou o cadastrado pela classe/departamento do produto na tabela de preços "
                  "selecionada"));
    b.Close();
    // Each subquery turns a stored code into its description. MAX holds it to one value even if
    // several rows match, and TO_CHAR with TRIM lets a numeric CODINT meet a padded text code.
    b.SQL().SetText("SELECT (SELECT MAX(DOM.DESDOM) FROM KV_DOM DOM WHERE DOM.CODARQ = 'PLA' AND DOM.NOMCPO = 'COMSOB'"
                    "          AND TO_CHAR(DOM.CODINT) = TRIM(PLA.COMSOB)) AS COMSOB,"
                    "       (SELECT MAX(DOM.DESDOM) FROM KV_DOM DOM WHERE DOM.CODARQ = 'PLA' AND DOM.NOMCPO = 'FORMUL'"
                    "          AND TO_CHAR(DOM.CODINT) = TRIM(PLA.FORMUL)) AS FORMUL"
                    "  FROM KV_PLA PLA WHERE PLA.FILPGT = :FILPGT AND PLA.CODPGT = :CODPGT");
    b.ParamByName("FILPGT").SetAsString(Pedido->FieldByName("FILPGT").AsString());
    b.ParamByName("CODPGT").SetAsString(Pedido->FieldByName("CODPGT").AsString());
    b.Open();
    lb_InfoComissoes->setText(ToQString("(C) Calculado sobre \"" + Trim(b.FieldByName("COMSOB").AsString()) +
                                        "\" usando a fórmula \"" + Trim(b.FieldByName("FORMUL").AsString()) + "\""));
    b.Close();
}

// One pass adds the footer totals and fills in tint descriptions. The two percentages come
// afterwards from the totals, since adding up the rows' percentages would give no meaningful
// figure.
void TfrmLucratividade::SomaLinhas() {
    // Cleared first, or a second showing would add to the totals of the one before.
    Totais = {};
    TDataSet& luc = dm_.qrDinLuc;
    // Keeps the grid from following the cursor through every row of the loop.
    luc.DisableControls();
    for (luc.First(); !luc.Eof(); luc.Next()) {
        for (const TRodape& r : kRodape)
            if (r.Valor != &TTotais::MARKUP && r.Valor != &TTotais::PLUCRO)
                Totais.*r.Valor += luc.FieldByName(r.Campo).AsFloat();
        if (!Trim(luc.FieldByName("FILTIN").AsString()).empty() && ConsultaTinta) {
            const TDadosTinta tinta =
                ConsultaTinta(luc.FieldByName("FILTIN").AsString(), luc.FieldByName("SEQTIN").AsString());
            // This edit touches only the description on display; FormCloseQuery cancels it with
            // the other pending updates.
            luc.Edit();
            luc.FieldByName("DESCRI").SetAsString(tinta.DESMAT + " " + tinta.ESPMAT);
            luc.Post();
        }
    }
    luc.First();
    luc.EnableControls();
    const double total = Pedido->FieldByName("VLRTOT").AsFloat();
    // A zero order total leaves both percentages at 0 and avoids the division. With a total of
    // 1000, CUSMAR 600 and LUCRO 150, MARKUP is 40 and PLUCRO is 15.
    if (total != 0) {
        Totais.MARKUP = (total - Totais.CUSMAR) / total * 100;
        Totais.PLUCRO = Totais.LUCRO * 100 / total;
    }
    gd_LucUpdateFooter();
}

void TfrmLucratividade::gd_LucUpdateFooter() {
    for (const TRodape& r : kRodape)
        gd_Luc->SetFooterValue(r.Campo, FormatFloat(r.Mascara, Totais.*r.Valor));
}

void TfrmLucratividade::FormKeyDown(int pTecla) {
    if (pTecla == Qt::Key_Escape)
        close();
}

void TfrmLucratividade::keyPressEvent(QKeyEvent* pEvento) {
    if (pEvento->key() == Qt::Key_Escape) {
        // close() reaches done through QDialog's own close handling, so the rows are released here
        // too. Returning keeps the base class from handling the same Escape again.
        FormKeyDown(pEvento->key());
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

// Updates are cancelled before closing, and only while the dataset is open, so the descriptions
// posted by SomaLinhas are discarded.
void TfrmLucratividade::FormCloseQuery() {
    if (dm_.qrDinLuc.Active())
        dm_.qrDinLuc.CancelUpdates();
    dm_.qrDinLuc.Close();
}

// Accepting, rejecting and closing a visible dialog all end here, which makes it the one place to
// release the rows.
void TfrmLucratividade::done(int pResultado) {
    FormCloseQuery();
    QDialog::done(pResultado);
}
