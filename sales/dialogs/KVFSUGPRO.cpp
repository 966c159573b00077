/*
 * Searches products that complement the items of the open DAV, takes a quantity for each and
 * enters the chosen ones as new items. SugereProdutos is the way in: it sets Modo, runs
 * CarregaSugestoes and opens the modal only when rows were found. A typed quantity goes through
 * gdsugproFieldChanged, which accepts it or puts the last accepted one back, then renews price and
 * total. BtnOkClick walks the list and passes each row with a quantity through the DAV screen's
 * own item entry. The data sets, the connection and the promotion rules all come from tela_.
 */
#include "sales/dialogs/KVFSUGPRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Texto(TDataSet& d, const char* pCampo) {
    return d.FieldByName(pCampo).AsString();
}

double Numero(TDataSet& d, const char* pCampo) {
    return d.FieldByName(pCampo).AsFloat();
}

void Escreve(TDataSet& d, const char* pCampo, const Variant& pValor) {
    // Asked for at each write, because the methods below post the row between writes and a posted
    // row no longer takes values.
    EnsureEditing(d);
    d.FieldByName(pCampo).SetValue(pValor);
}

// The rules that the DAV's non-cancelled items (or the chosen one) raise, with the tint formula of the item.
constexpr const char* kRegras = R"(SELECT CXG.FILCXG, CXG.CODCXG, CXG.CORCXG, CXG.TAMCXG, CXG.CLASS1, CXG.CLASS2,
                 CXG.CLASS3, CXG.CLASS4, CXG.DEPART, CXG.TIPMAR, CXG.FILMAR, CXG.CODMAR, BSC.FILTIN, BSC.SEQTIN
            FROM KV_IOR IOR
            JOIN KV_CXG CXG ON CXG.FILMAT = IOR.FILMAT AND CXG.CODMAT = IOR.CODMAT
             AND (CXG.CODCOR = IOR.CODCOR OR CXG.CODCOR IS NULL) AND (CXG.CODTAM = IOR.CODTAM OR CXG.CODTAM IS NULL)
            LEFT JOIN KV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
             AND BSC.ITEPED = IOR.NUMITE
           WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.FLGEST <> 'C')";

// Shared by the branches of the UNION in CarregaSugestoes, which must give the same columns in the
// same order.
const std::string kColunasProduto = R"(IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.REFPRO, IPR.DESMAT,
         IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB, IPR.DECIMA, IPR.QTDMUL, IPR.RESIPI)";

// The columns of a rule that searches by classes and producer: each one given must match.
constexpr const char* kCamposRegra[] = {"CLASS1", "CLASS2", "CLASS3", "CLASS4", "DEPART", "TIPMAR", "FILMAR", "CODMAR"};

// A rule of the search by classes and producer, with the tint formula of the item that raised it.
struct TRegraClasse {
    // An empty entry means that the rule leaves the column open; CarregaSugestoes then writes no
    // condition and binds no parameter for it.
    std::vector<std::string> Valores; // as kCamposRegra
    std::string FILTIN, SEQTIN;
};

// The rules the DAV raises that search by classes and producer: those naming a whole producer, and those
// naming neither a producer nor a product. Each one once.
std::vector<TRegraClasse> RegrasPorClasse(TDbConnection& pConexao, const std::string& pRegras, TDataSet& pCab,
                                          const std::string& pNumPed, int pNumIte) {
    TDbQuery q(&pConexao);
    q.SQL().SetText(pRegras);
    q.ParamByName("CODFIL").SetAsString(pCab.FieldByName("CODFIL").AsString());
    q.ParamByName("TIPPED").SetAsString(pCab.FieldByName("TIPPED").AsString());
    q.ParamByName("NUMPED").SetAsString(pNumPed);
    // The parameter exists only when the caller appended the NUMITE condition to pRegras, which it
    // does under the same test, a value above zero.
    if (pNumIte > 0)
        q.ParamByName("NUMITE").SetAsInteger(pNumIte);
    q.Open();
    std::vector<TRegraClasse> regras;
    std::set<std::string> vistas;
    for (; !q.Eof(); q.Next()) {
        const auto vazio = [&](const char* c) { return q.FieldByName(c).IsNull(); };
        // A producer counts only when its three columns are filled. A rule with just one or two of
        // them matches neither test and is skipped here; if it names a product in CODCXG, the
        // search by product takes it.
        const bool produtor = !vazio("TIPMAR") && !vazio("FILMAR") && !vazio("CODMAR");
        const bool livre = vazio("TIPMAR") && vazio("FILMAR") && vazio("CODMAR") && vazio("CODCXG");
        if (!produtor && !livre)
            continue;
        TRegraClasse r;
        for (const char* c : kCamposRegra)
            r.Valores.push_back(vazio(c) ? std::string() : q.FieldByName(c).AsString());
        r.FILTIN = q.FieldByName("FILTIN").AsString();
        r.SEQTIN = q.FieldByName("SEQTIN").AsString();
        // The separator keeps neighbouring values apart: without it "1","23" and "12","3" would
        // both give "123" and one of the two rules would be lost.
        std::string chave;
        for (const std::string& v : r.Valores)
            chave += v + '\x1f';
        // The tint formula is part of the key. The same rule raised by two items with different
        // formulas is kept twice, since the formula later decides the price.
        if (vistas.insert(chave + r.FILTIN + '\x1f' + r.SEQTIN).second)
            regras.push_back(std::move(r));
    }
    return regras;
}

// The found cell is not among the DAV's non-cancelled items.
constexpr const char* kForaDoPedido = R"(
           AND NOT EXISTS (SELECT 1 FROM KV_IOR DAV
                            WHERE DAV.CODFIL = :CODFIL AND DAV.TIPPED = :TIPPED AND DAV.NUMPED = :NUMPED
                              AND DAV.FLGEST <> 'C' AND DAV.FILMAT = IPR.FILMAT AND DAV.CODMAT = IPR.CODMAT
                              AND DAV.CODCOR = IPR.CODCOR AND DAV.CODTAM = IPR.CODTAM))";

// With DESIPI 'T' the tax is added to the price: PRECOV 100 and RESIPI 10 give 100 + 100 * 10 /
// 100 = 110. A product without a tax row counts as 0 percent and stays at 100.
constexpr const char* kPreco = "PRE.PRECOV + CASE WHEN DFIL.DESIPI = 'T' THEN PRE.PRECOV * NVL(IPI.RESIPI, 0) / 100 "
                               "ELSE 0 END";

// The quantity text of the messages: up to two decimals, no thousands separator.
std::string TextoQuantidade(double pValor) {
    return FloatToStr(ArredondaValor(pValor, 2));
}

} // namespace

TfrmSugPro::TfrmSugPro(TTelaSugestaoProdutos& pTela, QWidget* pParent) : TDialogoPesquisa(pParent), tela_(pTela) {
    setObjectName("frmSugPro");
    setWindowTitle(QString::fromUtf8("Sugestão de produtos complementares"));
    auto* raiz = new QVBoxLayout(this);

    pnFiltro = new QWidget(this);
    pnFiltro->setObjectName("pnFiltro");
    auto* filtro = new QHBoxLayout(pnFiltro);
    auto* grupo = new QGroupBox(QString::fromUtf8("Sugestão para:"), pnFiltro);
    grupo->setObjectName("rgTipoFiltro");
    rgTipoFiltro = grupo;
    auto* opcoes = new QHBoxLayout(grupo);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), grupo);
    rbTodos->setObjectName("rbTodos");
    rbItem = new QRadioButton(grupo);
    rbItem->setObjectName("rbItem");
    opcoes->addWidget(rbTodos);
    opcoes->addWidget(rbItem);
    opcoes->addStretch();
    auto* entradas = new QButtonGroup(grupo);
    entradas->addButton(rbTodos, 0);
    entradas->addButton(rbItem, 1);
    // idClicked comes from the user's clicks and not from setChecked, so choosing a button in code
    // starts no search. filtroLigado_ limits the reload to the time when SugereProdutos is showing
    // the dialog.
    connect(entradas, &QButtonGroup::idClicked, this, [this](int) {
        if (filtroLigado_)
            RunGuarded([this] { rgTipoFiltroClick(); });
    });
    filtro->addWidget(grupo, 1);
    btMostraSaldo = new QToolButton(pnFiltro);
    btMostraSaldo->setObjectName("btMostraSaldo");
    btMostraSaldo->setText(QStringLiteral("Saldo"));
    btMostraSaldo->setToolTip(QStringLiteral("Mostra o saldo do produto por filial"));
    connect(btMostraSaldo, &QToolButton::clicked, this, [this] { RunGuarded([this] { btMostraSaldoClick(); }); });
    filtro->addWidget(btMostraSaldo);
    BtnExcluir = new QToolButton(pnFiltro);
    BtnExcluir->setObjectName("BtnExcluir");
    BtnExcluir->setText(QStringLiteral("Excluir"));
    BtnExcluir->setToolTip(QStringLiteral("Exclui um item"));
    connect(BtnExcluir, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtnExcluirClick(); }); });
    filtro->addWidget(BtnExcluir);
    raiz->addWidget(pnFiltro);

    spSaldo = new QSplitter(Qt::Vertical, this);
    spSaldo->setObjectName("spSaldo");
    gdsugpro = new TDbGrid(spSaldo);
    gdsugpro->setObjectName("gdsugpro");
    for (const char* c : {"QTDITE\t10\tQtde\tF", "VLRITE\t12\tValor~Unitário\tT", "VLRMOV\t12\tValor~Total\tT",
                          "REFPRO\t14\tReferência\tT", "DESMAT\t30\tDescrição\tT", "ESPMAT\t20\tEspecificação\tT",
                          "ITEDIV\t12\tDivisão\tT", "ITESUB\t12\tSubdivisão\tT"})
        gdsugpro->Selected().Add(c);
    gdsugpro->SetEditing(true);
    gdsugpro->AllowInsert = false;
    gdsugpro->AllowDelete = true;
    gdsugpro->SetDataSet(&tela_.Sugestoes());
    gdsugpro->OnFieldChanged = [this](TDbGrid&, TField& f) { gdsugproFieldChanged(f); };
    gdsugpro->OnRowChanged = [this](TDbGrid&) { RunGuarded([this] { gdsugproRowChanged(); }); };
    pnSaldo = new QWidget(spSaldo);
    pnSaldo->setObjectName("pnSaldo");
    auto* saldo = new QVBoxLayout(pnSaldo);
    saldo->setContentsMargins(0, 0, 0, 0);
    gdSaldo = new TDbGrid(pnSaldo);
    gdSaldo->setObjectName("gdSaldo");
    gdSaldo->SetReadOnly(true);
    gdSaldo->SetDataSet(&tela_.SaldoSugestao());
    saldo->addWidget(gdSaldo);
    spSaldo->addWidget(gdsugpro);
    spSaldo->addWidget(pnSaldo);
    raiz->addWidget(spSaldo, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    BtnCancela = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancela->setObjectName("BtnCancela");
    BtnCancela->setToolTip(QStringLiteral("Cancela. Via teclado use Esc"));
    BtnCancela->setAutoDefault(false);
    BtnOk = new QPushButton(QStringLiteral("   &OK"), this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setToolTip(QStringLiteral("Confirma. Via teclado use F12"));
    BtnOk->setAutoDefault(false);
    botoes->addWidget(BtnCancela);
    botoes->addWidget(BtnOk);
    raiz->addLayout(botoes);
    connect(BtnCancela, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnCancelaClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnOkClick(); }); });

    // The keys call the same methods as the buttons, so both ways run the full confirmation; the
    // confirming key also respects a disabled OK button.
    TSearchKeyActions teclas;
    teclas.Confirm = [this] { BtnOkClick(); };
    teclas.CanConfirm = [this] { return BtnOk->isEnabled(); };
    teclas.Close = [this] { BtnCancelaClick(); };
    InstalaTeclas(std::move(teclas));

    // Hidden until asked for; the reload on the filter is attached only while shown.
    pnSaldo->hide();
    // In a QSplitter, handle(1) is the bar before the second widget, here pnSaldo. It is shown and
    // hidden together with the panel in btMostraSaldoClick.
    spSaldo->handle(1)->hide();
    resize(820, 460);
}

TfrmSugPro::~TfrmSugPro() = default;

int TfrmSugPro::EntradaFiltro() const {
    return rbItem->isChecked() ? 1 : 0;
}

void TfrmSugPro::DefineEntradaFiltro(int pEntrada) {
    // The two buttons exclude each other, so checking one also changes the other; both are
    // silenced for that reason.
    const QSignalBlocker a(rbTodos), b(rbItem);
    (pEntrada == 1 ? rbItem : rbTodos)->setChecked(true);
}

// Builds and opens the suggestion query for the current Modo. The text depends on the rules found,
// so the parameters are bound by the same tests and numbers that wrote them. With pAtualizaPreco
// each row then gets its promotion or tint price; otherwise the price table's value stands.
void TfrmSugPro::CarregaSugestoes(bool pAtualizaPreco) {
    TDataSet& cab = tela_.Pedido();
    TDbDataSet& q = tela_.Sugestoes();
    q.Close();
    // The accepted quantities belong to the rows of the previous search. The new ones start at 0,
    // and a refusal must not bring an old quantity back.
    aceitas_.clear();
    // The same text feeds RegrasPorClasse and the search by product, so both look at the same
    // items: one item when Modo is above zero, otherwise the whole DAV.
    const std::string regras = std::string(kRegras) + (Modo > 0 ? " AND IOR.NUMITE = :NUMITE" : "");
    TSqlAdd sql(&q.Query(), false);
    // PROMOC, QTDITE and VLRMOV are empty columns made only to be filled in the grid and by the
    // price routine. Their casts fix type and size, which a bare NULL or 0 would not. DECIMA
    // becomes 'F' for 0 and 'T' for any other value, null included.
    sql.Add("SELECT SUG.FILMAT, SUG.CODMAT, SUG.CODCOR, SUG.CODTAM, SUG.REFPRO, SUG.DESMAT, SUG.ESPMAT, SUG.ITEDIV,");
    sql.Add("       SUG.ITESUB, CAST(CASE WHEN SUG.DECIMA = 0 THEN 'F' ELSE 'T' END AS CHAR(1)) AS DECIMA,");
    sql.Add("       CAST(NVL(SUG.QTDMUL, 0) AS NUMERIC(15,4)) AS QTDMUL, CAST(NULL AS CHAR(1)) AS PROMOC,");
    sql.Add("       SUG.FILTIN, SUG.SEQTIN, PRE.FILPRE, PRE.CODPRE, PRE.CODMOE,");
    sql.Add(std::string("       CAST(ROUND(") + kPreco + ", 4) AS NUMERIC(15,4)) AS PRECOV,");
    sql.Add("       CAST(0 AS NUMERIC(15,4)) AS QTDITE,");
    sql.Add(std::string("       CAST(ROUND(") + kPreco + ", 4) AS NUMERIC(15,4)) AS VLRITE,");
    sql.Add("       CAST(0 AS NUMERIC(15,2)) AS VLRMOV");
    // By product: the rule's product (or cell), joined to the rules. By classes and producer: one search per
    // rule read beforehand, with only the values it gives, so that each one reaches the cells by their product.
    const std::vector<TRegraClasse> porClasse =
        RegrasPorClasse(tela_.Conexao(), regras, cab, tela_.NumeroPedido(), Modo);
    sql.Add("  FROM (SELECT DISTINCT " + kColunasProduto + ", REG.FILTIN, REG.SEQTIN");
    sql.Add("          FROM (" + regras + ") REG");
    sql.Add("          JOIN TV_IPR_FAST IPR ON IPR.FILMAT = REG.FILCXG AND IPR.CODMAT = REG.CODCXG");
    sql.Add("           AND (IPR.CODCOR = REG.CORCXG OR REG.CORCXG IS NULL)");
    sql.Add("           AND (IPR.CODTAM = REG.TAMCXG OR REG.TAMCXG IS NULL)");
    sql.Add(std::string("         WHERE IPR.SIGNAT > 0") + kForaDoPedido);
    for (size_t i = 0; i < porClasse.size(); ++i) {
        // Numbers the parameters of each rule from 1: the first one uses FILTIN_1 and CLASS1_1,
        // the second FILTIN_2 and CLASS1_2. The binding loop further down must count in the same
        // way.
        const std::string n = std::to_string(i + 1);
        // UNION without ALL drops equal rows, so a cell reached by several rules with the same
        // formula comes once. With different formulas it stays as separate rows, each with its own
        // price.
        sql.Add("        UNION");
        // The formula is not a column of TV_IPR_FAST, so it enters as parameters. The casts give
        // them a type, as a parameter alone in a select list has none.
        sql.Add("        SELECT " + kColunasProduto + ", CAST(:FILTIN_" + n +
                " AS VARCHAR(3)) AS FILTIN, CAST(:SEQTIN_" + n + " AS VARCHAR(10)) AS SEQTIN");
        sql.Add("          FROM TV_IPR_FAST IPR");
        std::string condicoes = "         WHERE IPR.SIGNAT > 0";
        for (size_t c = 0; c < std::size(kCamposRegra); ++c)
            if (!porClasse[i].Valores[c].empty())
                condicoes += std::string(" AND IPR.") + kCamposRegra[c] + " = :" + kCamposRegra[c] + "_" + n;
        sql.Add(condicoes + kForaDoPedido);
    }
    sql.Add("       ) SUG");
    // An inner join on the DAV's price table: a product without a price there is not suggested.
    sql.Add("  JOIN KV_PRE PRE ON PRE.FILMAT = SUG.FILMAT AND PRE.CODMAT = SUG.CODMAT AND PRE.CODCOR = SUG.CODCOR");
    sql.Add("   AND PRE.CODTAM = SUG.CODTAM AND PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE");
    sql.Add("  JOIN TD_FIL DFIL ON DFIL.CODFIL = :CODFIL");
    sql.Add("  LEFT JOIN TD_IPI IPI ON IPI.CODTAB = SUG.RESIPI");
    // Leaves out prices of zero, with which gdsugproFieldChanged would refuse a quantity for lack
    // of a unit value.
    sql.Add(std::string(" WHERE ") + kPreco + " > 0");
    sql.Add(" ORDER BY SUG.DESMAT, SUG.REFPRO");
    q.ParamByName("CODFIL").SetAsString(Texto(cab, "CODFIL"));
    q.ParamByName("TIPPED").SetAsString(Texto(cab, "TIPPED"));
    q.ParamByName("NUMPED").SetAsString(tela_.NumeroPedido());
    if (Modo > 0)
        q.ParamByName("NUMITE").SetAsInteger(Modo);
    for (size_t i = 0; i < porClasse.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        q.ParamByName("FILTIN_" + n).SetAsString(porClasse[i].FILTIN);
        q.ParamByName("SEQTIN_" + n).SetAsString(porClasse[i].SEQTIN);
        for (size_t c = 0; c < std::size(kCamposRegra); ++c) {
            const std::string& v = porClasse[i].Valores[c];
            // The same test that left the condition out of the SQL; a parameter of that name does
            // not exist in the text.
            if (v.empty())
                continue;
            TDbParam& p = q.ParamByName(std::string(kCamposRegra[c]) + "_" + n);
            if (std::string_view(kCamposRegra[c]) == "CODMAR")
                p.SetAsInteger(StrToIntDef(v, 0));
            else
                p.SetAsString(v);
        }
    }
    q.ParamByName("FILPRE").SetAsString(Texto(cab, "FILPRE"));
    q.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Texto(cab, "CODPRE"), 0));
    q.Open();

    if (pAtualizaPreco && !q.IsEmpty()) {
        q.DisableControls();
        // Turns the controls on again when the block ends, also when a price look-up throws
        // halfway through the rows.
        struct TReliga {
            TDataSet& d;
            ~TReliga() { d.EnableControls(); }
        } religa{q};
        for (q.First(); !q.Eof(); q.Next()) {
            AtualizaPrecoSugestao(Texto(cab, "CODFIL"), Texto(cab, "FILPGT"), Texto(cab, "CODPGT"),
                                  Texto(cab, "FILPRE"), Texto(cab, "CODPRE"));
            // AtualizaPrecoSugestao leaves the row in edit, so it is posted here before moving on.
            if (q.State() == dsEdit)
                q.Post();
        }
        q.First();
    }
    DefineFormatoCampo(q.FieldByName("PRECOV"), 12, 4, false, 0);
    DefineFormatoCampo(q.FieldByName("QTDITE"), 12, 4, false, 0);
    DefineFormatoCampo(q.FieldByName("VLRITE"), 12, 4, false, 0);
    DefineFormatoCampo(q.FieldByName("VLRMOV"), 12, 2, false, 0);
    gdsugpro->ApplySelected();
}

// Sets VLRITE and PROMOC of the current row and leaves it in edit for the caller to post. A tint
// product takes the price of its formula; another one takes the promotion price while the
// promotion still covers the quantity, and the normal price after that.
void TfrmSugPro::AtualizaPrecoSugestao(const std::string& CODFIL, const std::string& FILPGT, const std::string& CODPGT,
                                       const std::string& FILPRE, const std::string& CODPRE) {
    TDataSet& s = tela_.Sugestoes();
    EnsureEditing(s);
    const std::string filmat = Texto(s, "FILMAT"), codmat = Texto(s, "CODMAT"), codcor = Texto(s, "CODCOR"),
                      codtam = Texto(s, "CODTAM");
    if (tela_.EhProdutoPadraoTinta(filmat, codmat, codcor, codtam)) {
        // The price depends on the formula of the item that raised the suggestion, not on a
        // promotion, so the promotion search is skipped and the row is marked 'N'.
        Escreve(s, "VLRITE", Variant(tela_.PrecoTinta(Texto(s, "FILTIN"), Texto(s, "SEQTIN"), FILPRE, CODPRE)));
        Escreve(s, "PROMOC", Variant(std::string("N")));
        return;
    }
    TDbDataSet& p = tela_.Promocao();
    tela_.CarregaQueryPromocao(filmat, codmat, codcor, codtam, FILPRE, CODPRE, FILPGT, CODPGT, p, CODFIL);
    p.Open();
    // Closes the promotion query on each way out, so the next row can load it with its own
    // product.
    struct TFecha {
        TDataSet& d;
        ~TFecha() { d.Close(); }
    } fecha{p};
    // With no row found the unit value stays as it was, after a load the price of the DAV's table.
    if (p.IsEmpty())
        return;
    // A row already marked 'N' takes the normal price without counting what was sold. After a load
    // PROMOC is null, and gdsugproFieldChanged writes 'F' beforehand, so both of those calls go on
    // to the promotion test.
    if (Texto(s, "PROMOC") == "N") {
        Escreve(s, "VLRITE", Variant(Numero(p, "PRECOV")));
        return;
    }
    const double vendida =
        tela_.QuantidadeVendidaPromocao(filmat, codmat, codcor, codtam, p.FieldByName("DATCPM").AsDateTime(), CODFIL);
    // The typed quantity takes part in the test, so a change of quantity can move the row between
    // the promotion price and the normal one. That is why the price is asked for again at each
    // change.
    if (tela_.PromocaoDisponivel(Numero(p, "QTDCPM"), Numero(s, "QTDITE"), vendida)) {
        if (Numero(p, "PRECOP") > 0) {
            Escreve(s, "VLRITE", Variant(Numero(p, "PRECOP")));
            Escreve(s, "PROMOC", Variant(Texto(p, "PROMOC")));
        }
    } else {
        Escreve(s, "VLRITE", Variant(Numero(p, "PRECOV")));
        Escreve(s, "PROMOC", Variant(std::string("N")));
    }
}

// Checks a quantity just typed, then renews price and total. Products with a multiple follow the
// first branch; the others, and a quantity that is not positive, follow the second. Only an
// accepted quantity reaches the lines at the end.
void TfrmSugPro::gdsugproFieldChanged(TField& Field) {
    if (!SameText(Field.FieldName(), "QTDITE"))
        return;
    TDataSet& s = tela_.Sugestoes();
    // The formula belongs to the key because the same product, colour and size can be listed more
    // than once with different formulas, each with its own accepted quantity.
    const std::string chave = Texto(s, "FILMAT") + "|" + Texto(s, "CODMAT") + "|" + Texto(s, "CODCOR") + "|" +
                              Texto(s, "CODTAM") + "|" + Texto(s, "FILTIN") + "|" + Texto(s, "SEQTIN");
    // The grid has stored the typed quantity already: a refusal puts the last accepted one back.
    const auto recusa = [&] {
        const auto it = aceitas_.find(chave);
        // A row with no quantity accepted since the load goes back to 0.
        Escreve(s, "QTDITE", Variant(it == aceitas_.end() ? 0.0 : it->second));
        s.Post();
    };
    const double q = Numero(s, "QTDITE");
    const double m = Numero(s, "QTDMUL");
    if (q > 0 && m > 0) {
        // Compared as whole hundredths, because doubles cannot hold most decimal fractions
        // exactly: 0.3 and 0.1 become 30 and 10, whose remainder is 0.
        const long long qc = std::llround(q * 100), mc = std::llround(m * 100);
        const std::string aviso =
            "A quantidade inserida deve ser um número múltiplo do número: " + TextoQuantidade(m) + ".";
        if (Texto(tela_.Configuracao(), "ARREDONDAM") != "T") {
            // With a multiple of 2.5, a quantity of 6 gives 600 % 250 = 100 and is refused, while
            // 7.5 gives 750 % 250 = 0 and passes.
            if (q < m || qc % mc >= 1) {
                ExibeMensagem(aviso, "Aviso", TTipoMensagem::Aviso);
                recusa();
                return;
            }
        } else if (!(qc % mc == 0 && q >= m)) {
            // Goes up to the next multiple, never down: 6 with a multiple of 2.5 runs from 600 to
            // 750 and suggests 7.5; a quantity of 1 runs from 100 to 250 and suggests 2.5.
            long long n = qc;
            while (n % mc != 0)
                ++n;
            const double sugerida = ArredondaValor(static_cast<double>(n) / 100, 2);
            if (ExibeMensagem(aviso + "\r\nO sistema sugere " + TextoQuantidade(sugerida) +
                                  ". Deseja adicionar essa quantidade ao item?",
                              "Aviso", TTipoMensagem::SimNao) != idYes) {
                recusa();
                return;
            }
            Escreve(s, "QTDITE", Variant(sugerida));
            s.Post();
            // Runs the checks again on the suggested quantity. It is a multiple now, so this
            // second pass asks nothing and goes straight to the acceptance, price and total; the
            // return below keeps them from running twice with the old q.
            gdsugproFieldChanged(Field);
            return;
        }
    } else {
        // The first condition that fails gives the message. Zero passes the first two, so a
        // quantity can be cleared again as long as the row has a unit value.
        const char* recusada = nullptr;
        if (Texto(s, "DECIMA") == "F" && q != std::trunc(q))
            recusada = "Quantidade não aceita decimais.";
        else if (q > 9999.99)
            recusada = "Quantidade inválida para impressoras fiscais.";
        else if (Numero(s, "VLRITE") <= 0)
            recusada = "Valor unitário deve ser maior que zero.";
        if (recusada) {
            ExibeMensagem(recusada, "Aviso", TTipoMensagem::Informacao);
            recusa();
            return;
        }
    }
    // Recorded before the price is renewed; from here on a later refusal comes back to this
    // quantity.
    aceitas_[chave] = q;
    TDataSet& cab = tela_.Pedido();
    // Removes an 'N' left by an earlier, larger quantity. With it still there
    // AtualizaPrecoSugestao would stop at the normal price and the row could not return to the
    // promotion.
    Escreve(s, "PROMOC", Variant(std::string("F")));
    AtualizaPrecoSugestao(Texto(cab, "CODFIL"), Texto(cab, "FILPGT"), Texto(cab, "CODPGT"), Texto(cab, "FILPRE"),
                          Texto(cab, "CODPRE"));
    // Computed after the price routine, since VLRITE may just have changed: 3 at 12.3333 is
    // 36.9999 and gives 37.00.
    Escreve(s, "VLRMOV", Variant(ArredondaValor(Numero(s, "QTDITE") * Numero(s, "VLRITE"), 2)));
    s.Post();
    gdsugpro->update();
}

// Turns each row with a quantity into an item of the DAV. For each one it opens an item, writes
// the reference, runs the DAV screen's code entry and then passes the exact cell and quantity on.
void TfrmSugPro::BtnOkClick() {
    // Taking the focus away ends an edit still open in a grid cell, so that its quantity can reach
    // the row before the rows are read.
    if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    TDataSet& s = tela_.Sugestoes();
    TDataSet& itens = tela_.Itens();
    if (s.State() == dsEdit)
        s.Post();
    s.DisableControls();
    bool concluido = false;
    // On an exception this turns the controls on again and ends the DAV screen's suggestion mode,
    // which would otherwise stay set. After a full run the mode is ended below instead, before the
    // dialog closes, and concluido keeps it from being done twice.
    struct TRestaura {
        TfrmSugPro& f;
        TDataSet& s;
        bool& concluido;
        ~TRestaura() {
            s.EnableControls();
            if (!concluido && f.Modo >= 0)
                f.tela_.DefineInserindoSugestao(false);
        }
    } restaura{*this, s, concluido};
    for (s.First(); !s.Eof(); s.Next()) {
        const double quantidade = Numero(s, "QTDITE");
        // Rounded to the four decimals of the column, so a remainder below 0.00005 counts as no
        // quantity.
        if (ArredondaValor(quantidade, 4) == 0)
            continue;
        // 1.
        itens.Append();
        tela_.DefineInserindoSugestao(true);
        tela_.IniciaItem();
        // EntradaCodigo is given only the button, so the reference has to be in the new item
        // before it is called.
        Escreve(itens, "REFPRO", Variant(Texto(s, "REFPRO")));
        // 2. The grid takes inserts again also after a failed entry.
        {
            struct TPermite {
                TTelaSugestaoProdutos& t;
                ~TPermite() { t.PermiteInserirItens(); }
            } permite{tela_};
            tela_.EntradaCodigo(BtnOk);
        }
        // The code entry may have left the item outside edit. Price, cell and quantity are passed
        // on only when the reference search returned 1; with any other result the item stays as
        // the code entry left it.
        EnsureEditing(itens);
        // 3.
        if (tela_.ResultadoBuscaReferencia() == 1)
            tela_.AtualizaGridItens(Texto(s, "REFPRO"), Texto(s, "FILMAT"), Texto(s, "CODMAT"),
                                    StrToIntDef(Texto(s, "CODCOR"), 0), StrToIntDef(Texto(s, "CODTAM"), 0),
                                    Texto(s, "FILPRE"), Texto(s, "CODPRE"), quantidade);
    }
    concluido = true;
    // With Modo below zero the suggestion mode is left set, here as in the clean-up above, so
    // ending it is up to the caller.
    if (Modo >= 0)
        tela_.DefineInserindoSugestao(false);
    done(QDialog::Accepted);
}

void TfrmSugPro::BtnCancelaClick() {
    done(QDialog::Rejected);
}

void TfrmSugPro::BtnExcluirClick() {
    TDataSet& s = tela_.Sugestoes();
    // The row leaves only the suggestion list; BtnOkClick then no longer meets it.
    if (s.Active() && !s.IsEmpty())
        s.Delete();
}

void TfrmSugPro::MostraSaldo() {
    TDataSet& s = tela_.Sugestoes();
    if (!s.Active() || s.IsEmpty())
        return;
    // Searched by reference alone, so rows of the same reference in another colour or size bring
    // the same balances.
    CarregaSaldoSubestoques(tela_.Conexao(), tela_.SaldoSugestao(), *gdSaldo, Texto(s, "REFPRO"));
}

void TfrmSugPro::btMostraSaldoClick() {
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // dialog is not on screen.
    const bool mostra = pnSaldo->isHidden();
    pnSaldo->setVisible(mostra);
    spSaldo->handle(1)->setVisible(mostra);
    if (mostra)
        MostraSaldo();
}

void TfrmSugPro::gdsugproRowChanged() {
    // The balances are searched again at each change of row only while the panel is open, which
    // spares a search per row when nobody sees it.
    if (!pnSaldo->isHidden())
        MostraSaldo();
}

void TfrmSugPro::rgTipoFiltroClick() {
    // Goes through SugereProdutos again while the dialog is open; exibindo_ makes that call reload
    // the grid without opening a second modal.
    SugereProdutos(EntradaFiltro() == 1 ? itemFiltro_ : 0);
}

// pModo above zero searches for that item number, zero for the whole DAV, and below zero also for
// the whole DAV but with the filter hidden. True comes back only when this call itself opened the
// dialog and it ended with OK.
bool TfrmSugPro::SugereProdutos(int pModo) {
    pnFiltro->setVisible(true);
    pnFiltro->setEnabled(true);
    Modo = pModo;
    DefineEntradaFiltro(pModo > 0 ? 1 : 0);
    if (pModo < 0) {
        pnFiltro->setVisible(false);
        pnFiltro->setEnabled(false);
    }
    TDataSet& itens = tela_.Itens();
    const bool temItens = itens.Active() && !itens.IsEmpty();
    if (temItens) {
        // Taken from the current item of the DAV and not from pModo, so the item option is ready
        // also when the dialog opens for all the items. The caption is cut at 35 characters to fit
        // beside the other option.
        itemFiltro_ = itens.FieldByName("NUMITE").AsInteger();
        rbItem->setText(QString::fromStdString(Copy(Texto(itens, "NUMITE") + " - " + Texto(itens, "DESMAT"), 1, 35)));
    }
    if (gdsugpro->isVisible() && gdsugpro->isEnabled())
        gdsugpro->setFocus();
    if (!temItens) {
        ExibeMensagem("Orçamento não possui itens!", "Informação", TTipoMensagem::Informacao);
        return false;
    }
    CarregaSugestoes(true);
    if (!tela_.Sugestoes().IsEmpty()) {
        // A reload asked for by the filter: the grid already has the new rows, and a second modal
        // must not open over the first.
        if (exibindo_)
            return false;
        exibindo_ = true;
        filtroLigado_ = true;
        // Clears both flags on any way out of the showing. If exibindo_ stayed set after an
        // exception, later calls would load the rows and never open the dialog.
        struct TFim {
            TfrmSugPro& f;
            ~TFim() { f.exibindo_ = f.filtroLigado_ = false; }
        } fim{*this};
        return ShowModalDialog(*this) == QDialog::Accepted;
    }
    ExibeMensagem(std::string("Não há Sugestão de Produtos") + (pModo > 0 ? " para o item selecionado" : "") + "!",
                  "Informação", TTipoMensagem::Informacao);
    // Only a search for one item offers the wider one. The call with 0 cannot come back to this
    // question, so the recursion ends there. A refusal closes the dialog if it is already open; an
    // empty search for all the items leaves it open with an empty list.
    if (pModo >= 1) {
        if (ExibeMensagem("Deseja Abrir a Pesquisa de sugestão para todos os itens da DAV?", "Confirmação",
                          TTipoMensagem::SimNao) == idYes)
            SugereProdutos(0);
        else if (exibindo_)
            done(QDialog::Rejected);
    }
    return false;
}
