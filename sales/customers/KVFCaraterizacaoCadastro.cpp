/*
 * Shows the characteristics of a customer, or of one of its addresses, as a tree with an editable
 * value column, and keeps the values in a dataset until they are saved. AbreCliente or
 * AbreEndereco comes first: it builds the tree, opens the stored values and points atual_ at them.
 * An edit then goes from the delegate through itemChanged to ValidaItem, which checks the text and
 * posts it to atual_. GravaCaracterizacao sends the posted rows to the database. The flag
 * carregando_ mutes itemChanged while the code itself changes cells.
 */
#include "sales/customers/KVFCaraterizacaoCadastro.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kColunaValor = 1;
constexpr const char* kSecaoIni = "CARACTERIZACAO";
constexpr const char* kChaveIni = "EXPANDIDO";

// A failed check: its text goes to the box, the value is cleared.
class EValorRecusado final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The node's code, stored by MontaArvore in column 0, is the link from a tree item to its entry in
// nos_. The item must not be null.
std::string Tag(const QTreeWidgetItem* pItem) {
    return pItem->data(0, Qt::UserRole).toString().toStdString();
}

// The editor of a characteristic's kind in the value column; a group has none.
class TDelegateCaracterizacao final : public QStyledItemDelegate {
public:
    // The tree owns the delegate. The frame is held by reference, because the nodes are looked up
    // in it each time an editor opens.
    TDelegateCaracterizacao(TfrmCaraterizacaoCadastro& pFrame, QTreeWidget* pArvore)
        : QStyledItemDelegate(pArvore), frame_(pFrame), arvore_(pArvore) {}

    QWidget* createEditor(QWidget* pPai, const QStyleOptionViewItem& pOpcao,
                          const QModelIndex& pIndice) const override {
        // A null editor means the cell cannot be opened. Kind "L" is refused here because it is
        // changed through its check box.
        const TfrmCaraterizacaoCadastro::TNo* no = NoDe(pIndice);
        if (!no || !no->Edita || no->Tipo == "L")
            return nullptr;
        if (no->Tipo == "C") {
            auto* lista = new QComboBox(pPai);
            // The blank first entry lets the user empty the value, and is where a text missing
            // from the list lands.
            lista->addItem(QString());
            for (const std::string& v : no->Lista)
                lista->addItem(QString::fromStdString(v));
            return lista;
        }
        if (no->Tipo == "D") {
            auto* data = new QDateEdit(pPai);
            data->setDisplayFormat("dd/MM/yyyy");
            data->setCalendarPopup(true);
            return data;
        }
        return QStyledItemDelegate::createEditor(pPai, pOpcao, pIndice);
    }
    // findText gives -1 for a text that is not in the list, which max turns into 0, the blank
    // entry. A date cell that is empty or unreadable starts at today's date.
    void setEditorData(QWidget* pEditor, const QModelIndex& pIndice) const override {
        const QString texto = pIndice.data(Qt::DisplayRole).toString();
        if (auto* lista = qobject_cast<QComboBox*>(pEditor))
            lista->setCurrentIndex(std::max(0, lista->findText(texto)));
        else if (auto* data = qobject_cast<QDateEdit*>(pEditor)) {
            const QDate d = QDate::fromString(texto, "dd/MM/yyyy");
            data->setDate(d.isValid() ? d : QDate::currentDate());
        } else
            QStyledItemDelegate::setEditorData(pEditor, pIndice);
    }
    // Values return to the cell as text, dates in the same dd/MM/yyyy form that setEditorData
    // reads. Changing the cell raises itemChanged, and that is how an edit reaches ValidaItem.
    void setModelData(QWidget* pEditor, QAbstractItemModel* pModelo, const QModelIndex& pIndice) const override {
        if (auto* lista = qobject_cast<QComboBox*>(pEditor))
            pModelo->setData(pIndice, lista->currentText());
        else if (auto* data = qobject_cast<QDateEdit*>(pEditor))
            pModelo->setData(pIndice, data->date().toString("dd/MM/yyyy"));
        else
            QStyledItemDelegate::setModelData(pEditor, pModelo, pIndice);
    }

private:
    // Gives null for the description column and for items with no known code. The pointer leads
    // into nos_ and holds until the tree is built again.
    const TfrmCaraterizacaoCadastro::TNo* NoDe(const QModelIndex& pIndice) const {
        const QTreeWidgetItem* item = arvore_->itemFromIndex(pIndice);
        return item && pIndice.column() == kColunaValor ? frame_.No(Tag(item)) : nullptr;
    }
    TfrmCaraterizacaoCadastro& frame_;
    QTreeWidget* arvore_;
};

// A number typed with the numeric picture: '.' between thousands, ',' before decimals; false when it is none.
bool LeNumero(const std::string& pTexto, double& pValor) {
    // The thousands dots go first: "1.234,50" is parsed as "1234,50".
    return TryStrToFloat(StringReplace(Trim(pTexto), ".", "", rfReplaceAll), pValor);
}

// The limits are shown with a decimal comma, so "0.5" reads "0,5". A blank limit leaves a gap in
// the sentence.
std::string MensagemFaixa(const TfrmCaraterizacaoCadastro::TNo& pNo) {
    return "O Valor digitado para o campo " + pNo.Descricao +
           " deve estar entre: " + StringReplace(pNo.Minimo, ".", ",", rfReplaceAll) + " e " +
           StringReplace(pNo.Maximo, ".", ",", rfReplaceAll) + " .";
}

// Step 1 of the check: the text as it is to be stored (a number may be cut to its decimals); EValorRecusado when
// refused. A limit left blank does not restrict.
std::string ConfereValor(const TfrmCaraterizacaoCadastro::TNo& pNo, const std::string& pTexto) {
    // For numbers the range comes first, then the decimals. The limits have their '.' turned into
    // ',' before parsing, and each is compared only when both it and the typed text can be read as
    // numbers.
    if (pNo.Tipo == "N") {
        double valor = 0, minimo = 0, maximo = 0;
        if (LeNumero(pTexto, valor)) {
            const std::string mi = StringReplace(pNo.Minimo, ".", ",", rfReplaceAll),
                              ma = StringReplace(pNo.Maximo, ".", ",", rfReplaceAll);
            if ((!mi.empty() && TryStrToFloat(mi, minimo) && valor < minimo) ||
                (!ma.empty() && TryStrToFloat(ma, maximo) && valor > maximo))
                throw EValorRecusado(MensagemFaixa(pNo));
        }
        const bool separador = pTexto.find_first_of(",.") != std::string::npos;
        // With no decimals defined, any comma or dot refuses the text, even a dot between
        // thousands.
        if (pNo.Decimais <= 0) {
            if (separador)
                throw EValorRecusado("O campo " + pNo.Descricao + " não permite valores com decimais.");
            return pTexto;
        }
        // The comma is looked for first, so that in a text with both signs the dot is taken as a
        // thousands mark; a dot counts as the decimal sign when there is no comma.
        size_t posicao = pTexto.find(',');
        if (posicao == std::string::npos)
            posicao = pTexto.find('.');
        // Cuts, does not round. With two decimals "1.234,567" has its comma at position 5 and
        // three digits after it, so the first 5 + 1 + 2 = 8 characters are kept: "1.234,56".
        if (posicao != std::string::npos && pTexto.size() - posicao - 1 > size_t(pNo.Decimais)) {
            ExibeMensagem("A precisão deste valor esta maior que a definida em cadastro. O valor será truncado.",
                          "Aviso", TTipoMensagem::Erro);
            return pTexto.substr(0, posicao + 1 + pNo.Decimais);
        }
        return pTexto;
    }
    // Each date limit is tested by itself: one that is blank or unreadable is passed over, and the
    // other still applies.
    if (pNo.Tipo == "D") {
        TDateTime data, limite;
        if (TryStrToDate(Trim(pTexto), data) &&
            ((!pNo.Minimo.empty() && TryStrToDate(pNo.Minimo, limite) && data < limite) ||
             (!pNo.Maximo.empty() && TryStrToDate(pNo.Maximo, limite) && data > limite)))
            throw EValorRecusado(MensagemFaixa(pNo));
        return pTexto;
    }
    // Texts are compared character by character, not by numeric value: with a minimum of "2", the
    // text "10" is refused because '1' sorts before '2'.
    if (pNo.Tipo == "S" &&
        ((!pNo.Minimo.empty() && pTexto < pNo.Minimo) || (!pNo.Maximo.empty() && pTexto > pNo.Maximo)))
        throw EValorRecusado(MensagemFaixa(pNo));
    return pTexto;
}

// Writes the three statements for one table from its key columns. The WHERE uses the OLD_
// parameters, the key as it was read: {"FILCLI", "CODCLI"} gives " WHERE FILCLI = :OLD_FILCLI AND
// CODCLI = :OLD_CODCLI". The list must not be empty, or UPDATE and DELETE would have no WHERE and
// touch the whole table.
void PreparaUpdate(TKORVELUpdateSQL& pUpdate, const std::string& pTabela, const std::vector<std::string>& pChave) {
    std::string colunas = "DESCRT, TIPCRT, USODET", valores = ":DESCRT, :TIPCRT, :USODET", onde;
    for (const std::string& c : pChave) {
        colunas += ", " + c;
        valores += ", :" + c;
        onde += (onde.empty() ? " WHERE " : " AND ") + c + " = :OLD_" + c;
    }
    pUpdate.InsertSQL().SetText("INSERT INTO " + pTabela + " (" + colunas + ") VALUES (" + valores + ")");
    pUpdate.ModifySQL().SetText("UPDATE " + pTabela + " SET DESCRT = :DESCRT, TIPCRT = :TIPCRT, USODET = :USODET" +
                                onde);
    pUpdate.DeleteSQL().SetText("DELETE FROM " + pTabela + onde);
}

} // namespace

// The datasets take the given connection or the main one. conexao_ keeps the null, and Conexao()
// makes the same choice later. atual_ starts at qr_cli so that it points at a dataset before a
// record is opened.
TfrmCaraterizacaoCadastro::TfrmCaraterizacaoCadastro(TDbConnection* pConexao, QWidget* pParent)
    : QWidget(pParent), qrDin_caract(pConexao ? pConexao : &dmGeral().Db), qr_cli(pConexao ? pConexao : &dmGeral().Db),
      qr_End(pConexao ? pConexao : &dmGeral().Db), up_Cli(pConexao ? pConexao : &dmGeral().Db),
      up_end(pConexao ? pConexao : &dmGeral().Db), conexao_(pConexao), atual_(&qr_cli) {
    setObjectName("frmCaraterizacaoCadastro");
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout();
    btExpande = new QToolButton(this);
    btExpande->setObjectName("btExpande");
    btExpande->setText("Expande");
    btContrai = new QToolButton(this);
    btContrai->setObjectName("btContrai");
    btContrai->setText("contrai");
    barra->addWidget(btExpande);
    barra->addWidget(btContrai);
    barra->addStretch();
    coluna->addLayout(barra);
    Inspector = new QTreeWidget(this);
    Inspector->setObjectName("Inspector");
    Inspector->setColumnCount(2);
    Inspector->setHeaderLabels({QString::fromUtf8("Característica"), "Valor"});
    Inspector->header()->resizeSection(0, 260);
    Inspector->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    Inspector->setItemDelegate(new TDelegateCaracterizacao(*this, Inspector));
    coluna->addWidget(Inspector);
    connect(btExpande, &QToolButton::clicked, this, [this] { Expande(true); });
    connect(btContrai, &QToolButton::clicked, this, [this] { Expande(false); });
    // itemChanged also fires for changes made by code and for the description column, hence the
    // first test. For kind "L" the tick is first turned into the text "T" or "F", because
    // ValidaItem stores the cell's text and does not look at the check state.
    connect(Inspector, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* pItem, int pColuna) {
        if (carregando_ || pColuna != kColunaValor)
            return;
        const TNo* no = No(Tag(pItem));
        if (no && no->Tipo == "L") {
            const QString valor = pItem->checkState(kColunaValor) == Qt::Checked ? "T" : "F";
            if (pItem->text(kColunaValor) != valor)
                Coloca(pItem, valor.toStdString());
        }
        ValidaItem(pItem);
    });
    // With cached updates a Post stays in memory, so edits can pile up until GravaCaracterizacao
    // applies them.
    for (TDbDataSet* d : {&qr_cli, &qr_End})
        d->SetCachedUpdates(true);
    PreparaUpdate(up_Cli, "KV_CRTXCLI", {"FILCLI", "CODCLI", "CODCRT"});
    // An address needs FILEND and NUMEND in its key as well, as one customer can have several
    // addresses with the same characteristic.
    PreparaUpdate(up_end, "KV_CRTXEND", {"FILCLI", "CODCLI", "FILEND", "NUMEND", "CODCRT"});
    up_Cli.SetDataSet(&qr_cli);
    up_end.SetDataSet(&qr_End);
    qr_cli.SQL().SetText("SELECT DESCRT, FILCLI, CODCLI, CODCRT, TIPCRT, USODET FROM KV_CRTXCLI"
                         " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    qr_End.SQL().SetText("SELECT DESCRT, FILCLI, CODCLI, FILEND, NUMEND, CODCRT, TIPCRT, USODET FROM KV_CRTXEND"
                         " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND FILEND = :FILEND AND NUMEND = :NUMEND");
}

TfrmCaraterizacaoCadastro::~TfrmCaraterizacaoCadastro() = default;

TDbConnection& TfrmCaraterizacaoCadastro::Conexao() const {
    return conexao_ ? *conexao_ : dmGeral().Db;
}

// Without an entry in the ini file the tree counts as expanded.
bool TfrmCaraterizacaoCadastro::ExpandidoNoIni() {
    return TIniFile(ObtemArquivoIni()).ReadBool(kSecaoIni, kChaveIni, true);
}

void TfrmCaraterizacaoCadastro::GravaExpandidoNoIni(bool pExpandido) {
    TIniFile(ObtemArquivoIni()).WriteBool(kSecaoIni, kChaveIni, pExpandido);
}

// Stores the state on each call, whether it comes from a button or from the code.
void TfrmCaraterizacaoCadastro::Expande(bool pExpandido) {
    if (pExpandido)
        Inspector->expandAll();
    else
        Inspector->collapseAll();
    GravaExpandidoNoIni(pExpandido);
}

// The tree must exist before CarregaValores, which places each value on an item. The customer's
// key is kept because ValidaItem fills it into the rows it adds.
void TfrmCaraterizacaoCadastro::AbreCliente(const std::string& pFilCli, const std::string& pCodCli) {
    MontaArvore('C');
    filCli_ = pFilCli;
    codCli_ = pCodCli;
    qr_cli.Close();
    // Removes a filter left on the dataset, so that it does not hide values of the customer now
    // opened.
    qr_cli.SetFiltered(false);
    qr_cli.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_cli.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_cli.Open();
    atual_ = &qr_cli;
    CarregaValores();
    if (ExpandidoNoIni())
        Expande(false);
}

// Works as AbreCliente does, with use 'E' and the address key added. Pointing atual_ at qr_End
// also makes ValidaItem fill FILEND and NUMEND in new rows.
void TfrmCaraterizacaoCadastro::AbreEndereco(const std::string& pFilCli, const std::string& pCodCli,
                                             const std::string& pFilEnd, int pNumEnd) {
    MontaArvore('E');
    filCli_ = pFilCli;
    codCli_ = pCodCli;
    filEnd_ = pFilEnd;
    numEnd_ = pNumEnd;
    qr_End.Close();
    qr_End.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_End.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_End.ParamByName("FILEND").SetAsString(pFilEnd);
    qr_End.ParamByName("NUMEND").SetAsInteger(pNumEnd);
    qr_End.Open();
    atual_ = &qr_End;
    CarregaValores();
}

// Steps 1 to 4: the groups from the tree of TD_DET, then the characteristics, placed in passes under their parents.
void TfrmCaraterizacaoCadastro::MontaArvore(char pUso) {
    // Kept because ValidaItem writes it to USODET in the rows it adds.
    uso_ = pUso;
    // Building the tree sets texts and check states. Unmuted, each of these would reach ValidaItem
    // and post values nobody entered.
    carregando_ = true;
    // Clearing the tree deletes the items that nos_ points to, so the nodes and the code index
    // must be emptied along with it.
    Inspector->clear();
    nos_.clear();
    porCodigo_.clear();
    TDbDataSet& q = qrDin_caract;
    q.Close();
    q.SQL().Clear();
    // Groups get the prefix '0' and characteristics '1', so equal numbers from the two tables stay
    // apart. Group 12 under group 3 becomes "012" with parent "03"; characteristic 7 of group 12
    // becomes "17" with parent "012". A null parent turns into plain "0", the mark of a root.
    q.SQL().Add("SELECT 1 AS SEQ, '0' || NVL(TO_CHAR(ARV.CODTAB), '') AS CODTAB,");
    q.SQL().Add("       '0' || NVL(TO_CHAR(ARV.PAIDET), '') AS PAIDET, ARV.DESDET AS DESCRI, ARV.USODET,");
    q.SQL().Add("       TO_CHAR(NULL) AS MINCRT, TO_CHAR(NULL) AS MAXCRT, 0 AS DECCRT, TO_CHAR(NULL) AS NN_CRT,");
    q.SQL().Add("       'F' AS EDITA, TO_CHAR(NULL) AS TIPCRT, ARV.ORDDET, ARV.DESDET AS ORDEM2, 'F' AS MONTOU");
    q.SQL().Add(
        "  FROM (" +
        vendalo::SQLArvore("codtab, paidet, desdet, usodet, orddet", "td_det", "to_char(codtab)", "paidet", "", false) +
        ") ARV");
    q.SQL().Add(" WHERE ARV.USODET = :USO1");
    q.SQL().Add("UNION ALL");
    q.SQL().Add(
        "SELECT 2 AS SEQ, '1' || TO_CHAR(CRT.CODTAB) AS CODTAB, '0' || NVL(TO_CHAR(CRT.CODDET), '') AS PAIDET,");
    q.SQL().Add("       CRT.DESCRT AS DESCRI, CRT.USODET, CRT.MINCRT, CRT.MAXCRT, CRT.DECCRT, CRT.NN_CRT,");
    q.SQL().Add("       'T' AS EDITA, CRT.TIPCRT, CRT.ORDCRT AS ORDDET, TO_CHAR(NULL) AS ORDEM2, 'F' AS MONTOU");
    q.SQL().Add("  FROM TD_CRT CRT WHERE CRT.USODET = :USO2");
    // Sorts by column position: SEQ, ORDDET, ORDEM2. Groups thus come before characteristics. A
    // column added before these in both SELECTs would shift the numbers.
    q.SQL().Add(" ORDER BY 1, 12, 13");
    const std::string uso(1, pUso);
    q.ParamByName("USO1").SetAsString(uso);
    q.ParamByName("USO2").SetAsString(uso);
    // MONTOU is a constant of the query, not a table column. The marks posted below stay in the
    // cache, and nothing here applies them.
    q.SetCachedUpdates(true);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TNo no;
        no.Codigo = q.FieldByName("CODTAB").AsString();
        no.Pai = q.FieldByName("PAIDET").AsString();
        no.Descricao = q.FieldByName("DESCRI").AsString();
        no.Tipo = Trim(q.FieldByName("TIPCRT").AsString());
        no.Minimo = Trim(q.FieldByName("MINCRT").AsString());
        no.Maximo = Trim(q.FieldByName("MAXCRT").AsString());
        no.Decimais = q.FieldByName("DECCRT").IsNull() ? 0 : q.FieldByName("DECCRT").AsInteger();
        no.Obrigatorio = q.FieldByName("NN_CRT").AsString();
        no.Edita = q.FieldByName("EDITA").AsString() == "T";
        // nos_ is filled completely before a node is placed. Nodes are later handed out as
        // pointers into it, and growing the vector could move them.
        nos_.push_back(std::move(no));
    }
    // Placing needs repeated passes because the order is by ORDDET, so a subgroup may come before
    // its parent. If "05" has parent "08" and is read first, pass one skips it and places "08",
    // and pass two places "05".
    std::vector<bool> montou(nos_.size(), false);
    // a pass that places nothing ends them: what is left has no parent in the tree and stays out
    for (bool colocou = true; colocou;) {
        colocou = false;
        for (size_t i = 0; i < nos_.size(); ++i) {
            if (montou[i])
                continue;
            TNo& no = nos_[i];
            QTreeWidgetItem* item = nullptr;
            if (no.Pai.empty() || no.Pai == "0")
                item = new QTreeWidgetItem(Inspector);
            else if (const auto pai = porCodigo_.find(no.Pai); pai != porCodigo_.end()) {
                item = new QTreeWidgetItem(nos_[pai->second].Item);
                nos_[pai->second].Item->setExpanded(true);
            } else
                continue;
            item->setText(0, QString::fromStdString(no.Descricao));
            item->setData(0, Qt::UserRole, QString::fromStdString(no.Codigo));
            if (no.Edita) {
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                if (no.Tipo == "L") {
                    // The edit flag is taken off so that the value changes by its tick and no text
                    // editor opens.
                    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
                    item->setCheckState(kColunaValor, Qt::Unchecked);
                } else if (no.Tipo == "C") {
                    // The choices are read once, while the tree is built and in the order of
                    // ORDLIS; createEditor then fills its combo from no.Lista without a query.
                    TDbQuery lista(&Conexao());
                    lista.SQL().Add("SELECT DESLES FROM TD_LCR WHERE CODCRT = :CODCRT ORDER BY ORDLIS");
                    lista.ParamByName("CODCRT").SetAsInteger(std::stoi(Copy(no.Codigo, 2, 3)));
                    for (lista.Open(); !lista.Eof(); lista.Next())
                        no.Lista.push_back(lista.FieldByName("DESLES").AsString());
                }
            } else {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setDisabled(false);
            }
            // A node enters the code index only once it has an item. Its children can find it from
            // then on, in this pass or the next, and No() stays null for a node that was left out.
            no.Item = item;
            porCodigo_[no.Codigo] = i;
            montou[i] = true;
            colocou = true;
        }
    }
    // Marks the rows whose node found a place, so that qrDin_caract tells them from those left
    // out.
    for (q.First(); !q.Eof(); q.Next())
        if (porCodigo_.count(q.FieldByName("CODTAB").AsString())) {
            q.Edit();
            q.FieldByName("MONTOU").SetAsString("T");
            q.Post();
        }
    // Edits count again from here on; the callers load the values through Coloca, which mutes the
    // signal itself.
    carregando_ = false;
    // The saved choice is applied to the whole tree, replacing the expansion done while placing.
    // Expande writes back the value just read.
    const bool expandido = ExpandidoNoIni();
    Expande(expandido);
}

// Takes the code with its prefix, such as "17". Null for a code that is unknown or has no place in
// the tree; the pointer holds until MontaArvore runs again.
const TfrmCaraterizacaoCadastro::TNo* TfrmCaraterizacaoCadastro::No(const std::string& pCodigo) const {
    const auto i = porCodigo_.find(pCodigo);
    return i == porCodigo_.end() ? nullptr : &nos_[i->second];
}

QTreeWidgetItem* TfrmCaraterizacaoCadastro::Item(const std::string& pCodigo) const {
    const TNo* no = No(pCodigo);
    return no ? no->Item : nullptr;
}

// An unknown code gives empty text, the same as a characteristic without a value.
std::string TfrmCaraterizacaoCadastro::TextoNo(const std::string& pCodigo) const {
    const QTreeWidgetItem* item = Item(pCodigo);
    return item ? item->text(kColunaValor).toStdString() : std::string();
}

// Puts a value in the cell without starting the check, which callers run themselves when they want
// it. The former flag is restored rather than set to false, so a call made during loading does not
// end the muting.
void TfrmCaraterizacaoCadastro::Coloca(QTreeWidgetItem* pItem, const std::string& pTexto) {
    const bool antes = carregando_;
    carregando_ = true;
    pItem->setText(kColunaValor, QString::fromStdString(pTexto));
    // Keeps the tick in line with the text: "T" ticks the box, and any other text, empty included,
    // unticks it.
    if (const TNo* no = No(Tag(pItem)); no && no->Tipo == "L")
        pItem->setCheckState(kColunaValor, pTexto == "T" ? Qt::Checked : Qt::Unchecked);
    carregando_ = antes;
}

// Adds the prefix "1" to CODCRT to find the item: characteristic 7 goes to node "17". A stored
// value whose characteristic is not in the tree is not shown, but its row stays in the dataset.
// Stored texts are shown without being checked.
void TfrmCaraterizacaoCadastro::CarregaValores() {
    TDbDataSet& v = *atual_;
    for (v.First(); !v.Eof(); v.Next())
        if (QTreeWidgetItem* item = Item("1" + Trim(v.FieldByName("CODCRT").AsString())))
            Coloca(item, v.FieldByName("DESCRT").AsString());
    v.First();
}

// Sets a value from code as if it were typed. Coloca does not raise the check, so ValidaItem is
// called here, once. An unknown code is ignored.
void TfrmCaraterizacaoCadastro::DefineValor(const std::string& pCodigo, const std::string& pTexto) {
    QTreeWidgetItem* item = Item(pCodigo);
    if (!item)
        return;
    Coloca(item, pTexto);
    ValidaItem(item);
}

// Checks the cell's text and brings the row of the characteristic in atual_ into line with it.
// Groups are ignored. The dataset must be open by then, which AbreCliente or AbreEndereco
// provides.
void TfrmCaraterizacaoCadastro::ValidaItem(QTreeWidgetItem* pItem) {
    const TNo* no = pItem ? No(Tag(pItem)) : nullptr;
    if (!no || !no->Edita)
        return;
    TDbDataSet& v = *atual_;
    // Drops the prefix to get back the CODCRT of the table: "17" gives 7.
    const int codigo = std::stoi(no->Codigo.substr(1));
    std::string texto = pItem->text(kColunaValor).toStdString();
    // 1-2.
    if (!texto.empty()) {
        try {
            // A shortened number goes back to the cell through Coloca; a plain setText would raise
            // itemChanged and start this check again from inside.
            const std::string conferido = ConfereValor(*no, texto);
            if (conferido != texto) {
                texto = conferido;
                Coloca(pItem, texto);
            }
        } catch (const EValorRecusado& e) {
            ExibeMensagem(e.what(), "Erro", TTipoMensagem::Erro);
            // After a refusal the cell is emptied, and a row already there loses its DESCRT, so
            // the former value does not survive behind an empty cell. If there is no row, none is
            // added.
            Coloca(pItem, "");
            Inspector->setFocus();
            if (v.Active() && v.Locate("CODCRT", Variant(codigo))) {
                v.Edit();
                v.FieldByName("DESCRT").Clear();
                v.Post();
            }
            return;
        }
    }
    // 3.
    if (v.Locate("CODCRT", Variant(codigo))) {
        v.Edit();
    } else {
        // The first value of a characteristic adds a row. Its key comes from the fields kept when
        // the record was opened, since the tree node knows only the characteristic.
        v.Append();
        v.FieldByName("TIPCRT").SetAsString(no->Tipo);
        v.FieldByName("USODET").SetAsString(std::string(1, uso_));
        v.FieldByName("CODCRT").SetAsInteger(codigo);
        v.FieldByName("FILCLI").SetAsString(filCli_);
        v.FieldByName("CODCLI").SetAsString(codCli_);
        // The dataset's address tells which of the two tables is in use; the customer query has no
        // FILEND or NUMEND field.
        if (&v == &qr_End) {
            v.FieldByName("FILEND").SetAsString(filEnd_);
            v.FieldByName("NUMEND").SetAsInteger(numEnd_);
        }
    }
    // Emptying a value stores null and keeps the row, rather than deleting it.
    if (texto.empty())
        v.FieldByName("DESCRT").Clear();
    else
        v.FieldByName("DESCRT").SetAsString(texto);
    v.Post();
}

// Returns one line for each mandatory characteristic whose cell is blank, or empty text when none
// is missing. Nodes left out of the tree are passed over, as the user could not fill them. An "L"
// node counts as missing until it has a text, "T" or "F". Saving does not call this, so the check
// is up to the caller.
std::string TfrmCaraterizacaoCadastro::VerificaObrigatorios() const {
    std::string faltam;
    for (const TNo& no : nos_)
        if (no.Edita && no.Item && no.Obrigatorio == "T" && Trim(no.Item->text(kColunaValor).toStdString()).empty())
            faltam += "O campo " + no.Descricao + " é obrigatório.\r\n";
    return faltam;
}

void TfrmCaraterizacaoCadastro::GravaCaracterizacao() {
    TDbConnection& db = Conexao();
    TDbDataSet& v = *atual_;
    if (!v.Active())
        return;
    // Remembers whether the transaction is opened here. After a failure only such a one is rolled
    // back; a transaction the caller had open is left for the caller to settle when the exception
    // arrives.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    const bool filtrado = v.Filtered();
    try {
        // The filter is lifted so that changed rows it hides are applied too, and it is put back
        // on success and on failure alike.
        v.SetFiltered(false);
        v.ApplyUpdates();
        v.SetFiltered(filtrado);
        db.Commit();
    } catch (...) {
        // a write that failed leaves nothing behind in the transaction it opened
        if (propria && db.InTransaction())
            db.Rollback();
        v.SetFiltered(filtrado);
        throw;
    }
    // The cache is told that its changes are stored only after the commit. When the save fails,
    // the exception leaves before this point and the pending edits are not marked as saved.
    v.CommitUpdates();
}
