// The partner screen's vehicles page: the plates of the customer, their checks and transfer from another customer.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/Sessao.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QToolButton>

namespace {

// Domain lists of the vehicles' columns.
constexpr int kDominioTipoVeiculo = 49, kDominioCorVeiculo = 50, kDominioEstado = 53, kDominioContaCorrente = 73;

// The grid's columns: field, width in characters, title.
constexpr const char* kColunasVeiculo[] = {
    "NACION\t7\tNacional\tF", "PLACAS\t9\tPlaca\tF",
    "CODTIP\t12\tTipo\tF",    "CODCOR\t10\tCor\tF",
    "MODVEI\t14\tModelo\tF",  "MARVEI\t12\tMarca\tF",
    "ANOVEI\t5\tAno\tF",      "TRAFEG\t8\tRastrear Tráfego\tF",
    "VEIATI\t5\tAtivo\tF",    "CCCPRE\t12\tC/C Preferencial\tF",
    "SIGEST\t6\tSigla UF\tF",
};

// The nine column menu items: menu, object name, caption, column, operation.
struct TItemColuna {
    // Index into the menus array of MontaVeiculos: 0 inverts, 1 marks, 2 clears.
    int Menu;
    const char* Nome;
    const char* Texto;
    const char* Campo;
    TfrmParceiro::TOperacaoColuna Operacao;
};
// The menu actions keep references to these entries, so the table must live as long as the
// program; a local copy would leave them dangling.
constexpr TItemColuna kItensColuna[] = {
    {0, "InvNac", "Inverter coluna 'Nacional'", "NACION", TfrmParceiro::ocInverte},
    {0, "InvRas", "Inverter coluna 'Rastrear Tráfego'", "TRAFEG", TfrmParceiro::ocInverte},
    {0, "InvertercolunaAtivo1", "Inverter coluna 'Ativo'", "VEIATI", TfrmParceiro::ocInverte},
    {1, "MarNac", "Marcar todos na coluna 'Nacional'", "NACION", TfrmParceiro::ocMarca},
    {1, "MarRas", "Marcar todos na coluna 'Rastrear Tráfego'", "TRAFEG", TfrmParceiro::ocMarca},
    {1, "MarcartodosnacolunaAtivo1", "Marcar todos na coluna 'Ativo'", "VEIATI", TfrmParceiro::ocMarca},
    {2, "DesNac", "Desmarcar todos na coluna 'Nacional'", "NACION", TfrmParceiro::ocDesmarca},
    {2, "DesRas", "Desmarcar todos na coluna 'Rastrear Tráfego'", "TRAFEG", TfrmParceiro::ocDesmarca},
    {2, "DesmarcartodosnacolunaAtivo1", "Desmarcar todos na coluna 'Ativo'", "VEIATI", TfrmParceiro::ocDesmarca},
};

// Letters a to z in upper case, anything else as it is.
std::string MaiusculasAZ(const std::string& pTexto) {
    // Bytes outside a to z, such as those of accented letters in UTF-8, pass unchanged: "abc1d23"
    // becomes "ABC1D23".
    std::string r = pTexto;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

QToolButton* BotaoPagina(QWidget* pPai, const char* pNome, const char* pTexto, int pEsquerda, int pTopo, int pLargura) {
    auto* b = new QToolButton(pPai);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setGeometry(pEsquerda, pTopo, pLargura, 24);
    return b;
}

// The grid's event detached while a handler changes the row itself.
class TEventosSuspensos {
public:
    // The former state is remembered instead of simply switching events on at the end, so a
    // suspension inside another one leaves them off until the outer one ends.
    explicit TEventosSuspensos(TDbGrid& pGrade) : grade_(pGrade), antes_(pGrade.EventsEnabled()) {
        grade_.SetEventsEnabled(false);
    }
    ~TEventosSuspensos() { grade_.SetEventsEnabled(antes_); }
    TEventosSuspensos(const TEventosSuspensos&) = delete;
    TEventosSuspensos& operator=(const TEventosSuspensos&) = delete;

private:
    TDbGrid& grade_;
    bool antes_;
};

} // namespace

// The grid's column lines applied again each time its dataset opens.
TDataLink TfrmParceiro::ColunasAoAbrir(TDbGrid* pGrade, TDataSet& pDados) {
    auto aberto = std::make_shared<bool>(pDados.Active());
    return TDataLink(pDados, [pGrade, &pDados, aberto](TDataEvent, TField*) {
        // Just the step from closed to open applies the columns; later events of an open dataset
        // do nothing. A dataset already open at the start counts as applied, which is why
        // MontaVeiculos calls ApplySelected itself first.
        if (pDados.Active() && !*aberto) {
            *aberto = true;
            pGrade->ApplySelected();
        } else if (!pDados.Active())
            *aberto = false;
    });
}

void TfrmParceiro::MontaVeiculos(QWidget* p) {
    grVeiculo = new TDbGrid(p);
    grVeiculo->setObjectName("grVeiculo");
    grVeiculo->setGeometry(8, 40, 764, 280);
    for (const char* c : kColunasVeiculo)
        grVeiculo->Selected().Add(c);
    grVeiculo->SetDataSet(&dm.Veiculo);
    grVeiculo->ApplySelected();
    FLigaVeiculo = ColunasAoAbrir(grVeiculo, dm.Veiculo);
    grVeiculo->AllowDelete = false;
    DBPLACAS = new QLineEdit(p);
    DBPLACAS->setObjectName("DBPLACAS");
    DBPLACAS->setMaxLength(10);
    DBPLACAS->hide();
    const auto lista = [p](const char* pNome) {
        auto* c = new TMappedComboBox(p);
        c->setObjectName(pNome);
        c->hide();
        return c;
    };
    cbTipo = lista("cbTipo");
    cbCor = lista("cbCor");
    dbVEICCCPRE = lista("dbVEICCCPRE");
    DBSIGEST = lista("DBSIGEST");
    // The drawing handler below finds these controls again by column name, so a list attached here
    // also gets its codes drawn as texts. The plate's plain edit is no list, and its cells stay as
    // the grid drew them.
    grVeiculo->AttachCellControl("PLACAS", DBPLACAS);
    grVeiculo->AttachCellControl("CODTIP", cbTipo);
    grVeiculo->AttachCellControl("CODCOR", cbCor);
    grVeiculo->AttachCellControl("CCCPRE", dbVEICCCPRE);
    grVeiculo->AttachCellControl("SIGEST", DBSIGEST);
    // the lists' codes are shown by their texts
    grVeiculo->OnDrawDataCell = [this](TDbGrid&, TGridCanvas& pTela, TField& pCampo, TGridDrawState) {
        QWidget* controle = grVeiculo->CellControl(pCampo.FieldName());
        auto* lista = dynamic_cast<TMappedComboBox*>(controle);
        if (!lista || pCampo.IsNull())
            return;
        // Each list line is text, tab, code: with a line "Azul", tab, "3", a field holding "3" is
        // drawn as "Azul". A code missing from the list leaves the cell as it was.
        for (int k = 0; k < lista->Items().Count(); ++k) {
            const std::string linha = lista->Items()[k];
            const auto tab = linha.find('\t');
            if (tab != std::string::npos && linha.substr(tab + 1) == pCampo.AsString()) {
                // The cell is filled first, so the text is not painted over the code already drawn
                // there.
                pTela.FillCell();
                pTela.Painter().drawText(pTela.Rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                         QString::fromStdString(linha.substr(0, tab)));
                return;
            }
        }
    };

    btIncluiVeiculo = BotaoPagina(p, "btIncluiVeiculo", "Inclui", 8, 8, 70);
    btExcluiVeiculo = BotaoPagina(p, "btExcluiVeiculo", "Exclui", 82, 8, 70);
    bt_Inverter = BotaoPagina(p, "bt_Inverter", "Inverter seleção", 200, 8, 120);
    bt_Marca = BotaoPagina(p, "bt_Marca", "Marcar todos", 324, 8, 110);
    bt_Desmar = BotaoPagina(p, "bt_Desmar", "Desmarcar todos", 438, 8, 120);
    // The three arrays run in parallel, and their order must match the Menu numbers of
    // kItensColuna.
    QMenu* menus[3];
    const char* nomesMenus[] = {"pm_InvVei", "pm_MarVei", "pm_DesVei"};
    QToolButton* botoes[] = {bt_Inverter, bt_Marca, bt_Desmar};
    for (int i = 0; i < 3; ++i) {
        menus[i] = new QMenu(this);
        menus[i]->setObjectName(nomesMenus[i]);
        botoes[i]->setMenu(menus[i]);
        botoes[i]->setPopupMode(QToolButton::MenuButtonPopup);
        // The arrow part opens the menu by itself; this makes a click on the button's text open it
        // too, as the button has no operation of its own.
        connect(botoes[i], &QToolButton::clicked, this, [m = menus[i]] { m->popup(QCursor::pos()); });
    }
    pm_InvVei = menus[0];
    pm_MarVei = menus[1];
    pm_DesVei = menus[2];
    for (const TItemColuna& item : kItensColuna) {
        QAction* a = menus[item.Menu]->addAction(QString::fromUtf8(item.Texto));
        a->setObjectName(item.Nome);
        connect(a, &QAction::triggered, this,
                [this, &item] { RunGuarded([this, &item] { OperaColunaVeiculos(item.Campo, item.Operacao); }); });
    }
    connect(btIncluiVeiculo, &QToolButton::clicked, this, [this] { RunGuarded([this] { btIncluiVeiculoClick(); }); });
    connect(btExcluiVeiculo, &QToolButton::clicked, this, [this] { RunGuarded([this] { btExcluiVeiculoClick(); }); });
    grVeiculo->OnFieldChanged = [this](TDbGrid&, TField& pCampo) { grVeiculoFieldChanged(pCampo); };
    grVeiculo->OnKeyDown = [this](TDbGrid&, int& pTecla, Qt::KeyboardModifiers) { grVeiculoKeyDown(pTecla); };
    // Gives dm the same plate check that SalvaVeiculos uses, message and question to the user
    // included.
    dm.Tela.PodeExcluirPlaca = [this](const std::string& pPlaca) { return PlacaPodeSerTransferida(pPlaca); };
}

// While a list is empty the drawing handler finds no match, and its column shows the bare codes.
void TfrmParceiro::CarregaListasVeiculos() {
    TdmDominio& dom = dmDominio();
    dom.CarregaComboPadrao(*cbTipo, kDominioTipoVeiculo);
    dom.CarregaComboPadrao(*cbCor, kDominioCorVeiculo);
    dom.CarregaComboPadrao(*dbVEICCCPRE, kDominioContaCorrente);
    dom.CarregaComboPadrao(*DBSIGEST, kDominioEstado);
}

void TfrmParceiro::btIncluiVeiculoClick() {
    if (!dm.Veiculo.Active())
        return;
    dm.Veiculo.Append();
    grVeiculo->setFocus();
}

// 1-3.
void TfrmParceiro::btExcluiVeiculoClick() {
    TDbDataSet& v = dm.Veiculo;
    if (!v.Active())
        return;
    // Both sides are compared in upper case and the typed plate is trimmed, so "abc1234 " still
    // finds loads registered under "ABC1234".
    const std::string placa = UpperCase(Trim(v.FieldByName("PLACAS").AsString()));
    TDbQuery q(v.Connection());
    q.SQL().Add("SELECT CODFIL, SEQUEN FROM KV_ROM WHERE UPPER(PLACAS) = :PLACAS ORDER BY CODFIL, SEQUEN");
    q.ParamByName("PLACAS").SetAsString(placa);
    q.Open();
    if (q.IsEmpty()) {
        // No load holds the plate, so the row may go; with no row in the list the click ends
        // without a message.
        if (!v.IsEmpty())
            v.Delete();
        return;
    }
    // Every load found is listed as branch/number, such as "01/15, 01/16", so the user sees what
    // holds the vehicle.
    std::string texto = "Veículo registrado no(s) romaneio(s) de carga:\n";
    for (; !q.Eof(); q.Next())
        texto += q.FieldByName("CODFIL").AsString() + "/" + Trim(q.FieldByName("SEQUEN").AsString()) + ", ";
    Mensagem(texto, "Não é possível excluir", TTipoMensagem::Aviso);
}

// 1-4.
void TfrmParceiro::grVeiculoFieldChanged(TField& pCampo) {
    // The checks write to fields of the same row, which would raise this event again. The events
    // come back on every way out, and stay off through SalvaVeiculos too.
    TEventosSuspensos suspensos(*grVeiculo);
    TDbDataSet& v = dm.Veiculo;
    const std::string campo = UpperCase(pCampo.FieldName());
    // a row the grid had posted is posted again with what the checks left in it
    const bool postada = v.State() == dsBrowse;
    // The checks sit in a lambda so that a return from a refused one ends them but still reaches
    // the Post at the end.
    [&] {
        // 1.
        EnsureEditing(v);
        TField& placas = v.FieldByName("PLACAS");
        const std::string placa = MaiusculasAZ(placas.AsString());
        // Written just when the case changed, so a plate already in upper case is not set again.
        if (placa != placas.AsString())
            placas.SetAsString(placa);
        const auto restauraPlaca = [&v, &placas] { placas.SetValue(v.FieldByName("OLD_PLACAS").Value()); };
        // 2.
        if ((campo == "PLACAS" || campo == "NACION") && v.FieldByName("NACION").AsString() == "T" && !placa.empty() &&
            !ValidaPlacaVeiculo(placa)) {
            Mensagem("Placa fora do formato nacional: 3 letras e 4 dígitos", "Aviso", TTipoMensagem::Aviso);
            restauraPlaca();
            return;
        }
        // 3.
        if (campo == "ANOVEI") {
            const int ano = v.FieldByName("ANOVEI").AsInteger();
            int anoServidor = 0, mes = 0, dia = 0;
            // The year comes from the database server, not from the workstation's clock.
            DecodeDate(ObtemDataHoraServidor(*v.Connection()), anoServidor, mes, dia);
            const std::string limite = std::to_string(anoServidor + 1);
            // Next year's models are allowed: with a server year of 2024, 1900 to 2025 pass, while
            // 1899 and 2026 are refused. Zero stands for no year and passes.
            if (ano > 0 && (ano < 1900 || ano > anoServidor + 1)) {
                Mensagem(placa.empty()
                             ? "É permitido o cadastro de veículos apenas entre os anos de 1900 e " + limite + "!"
                             : "O ano digitado para o veículo placas " + placa +
                                   " é inválido. Deve estar entre 1900 e " + limite + "!",
                         "Aviso", TTipoMensagem::Aviso);
                // A refused year is emptied, unlike a refused plate, which goes back to its old
                // value.
                v.FieldByName("ANOVEI").Clear();
                return;
            }
        }
        // 4.
        if (campo == "PLACAS" && !placa.empty())
            SalvaVeiculos();
    }();
    // A row that was still being edited or inserted on entry is left open, so the user can fill in
    // its other columns before it is posted.
    if (postada && IsEditing(v))
        v.Post();
}

// 1-2.
void TfrmParceiro::SalvaVeiculos() {
    TDbDataSet& v = dm.Veiculo;
    TField& placas = v.FieldByName("PLACAS");
    const std::string placa = placas.AsString();
    // Unlike the helper in grVeiculoFieldChanged, this one makes sure the row is in edit state
    // before it writes.
    const auto restauraPlaca = [&v, &placas] {
        EnsureEditing(v);
        placas.SetValue(v.FieldByName("OLD_PLACAS").Value());
    };
    // Both plates matter: the new one may be taken from another customer, and the old one is given
    // up by this row. A refusal of the first skips the check of the second.
    if (!PlacaPodeSerTransferida(placa) || !PlacaPodeSerTransferida(v.FieldByName("OLD_PLACAS").AsString())) {
        restauraPlaca();
        return;
    }
    // a. the rows already taken from other customers stay taken: they are read again with the new plate
    TDbDataSet& d = dm.qrDinVei;
    std::vector<std::string> transferidas;
    if (d.Active()) {
        const TUpdateRecordTypes tipos = d.UpdateRecordTypes();
        // With rtDeleted alone the loop walks the rows deleted in d, which the normal view hides.
        // Close below discards them, so their plates are collected first and the former record
        // types put back.
        d.SetUpdateRecordTypes({rtDeleted});
        for (d.First(); !d.Eof(); d.Next())
            transferidas.push_back(d.FieldByName("PLACAS").AsString());
        d.SetUpdateRecordTypes(tipos);
    }
    // One parameter for each plate: with two plates already taken the list reads ":PLACAS, :P0,
    // :P1". The names must match those filled in after the SQL is set.
    std::string lista = ":PLACAS";
    for (size_t i = 0; i < transferidas.size(); ++i)
        lista += ", :P" + std::to_string(i);
    d.Close();
    d.SQL().Clear();
    d.SQL().Add("SELECT V.*, C.NOMCLI FROM KV_VEI V INNER JOIN KV_CLI C ON C.FILCLI = V.FILCLI AND C.CODCLI = "
                "V.CODCLI WHERE V.PLACAS IN (" +
                lista + ")");
    d.ParamByName("PLACAS").SetAsString(placa);
    for (size_t i = 0; i < transferidas.size(); ++i)
        d.ParamByName("P" + std::to_string(i)).SetAsString(transferidas[i]);
    d.Open();
    // The plates taken earlier are deleted again in the fresh rows, which restores the state
    // before Close. The plate now being entered is left out, because the steps below decide on it.
    for (const std::string& t : transferidas)
        if (t != placa && d.Locate("PLACAS", Variant(t)))
            d.Delete();
    // b.
    if (!d.Locate("PLACAS", Variant(placa)))
        return;
    // c.
    const std::string filial = d.FieldByName("FILCLI").AsString(), codigo = d.FieldByName("CODCLI").AsString();
    // A customer is known by branch and code together, so both must match for the vehicle to count
    // as already this customer's own.
    if (filial == dm.Clientes.FieldByName("FILCLI").AsString() &&
        codigo == dm.Clientes.FieldByName("CODCLI").AsString())
        return;
    // d.
    if (!d.FieldByName("VLRCCC").IsNull() && d.FieldByName("VLRCCC").AsFloat() != 0) {
        Mensagem("Existe débito para este veículo!\n\rSomente é possível trocar o proprietário do veículo\n\rapós o "
                 "débito ser saldo!",
                 "", TTipoMensagem::Informacao);
        restauraPlaca();
        return;
    }
    // e.
    if (ExibeMensagem("Este veículo já esta cadastrado para outro parceiro (" + filial + "/" + Trim(codigo) + " - " +
                          Trim(d.FieldByName("NOMCLI").AsString()) + ")\n\rDeseja transferí-lo para o parceiro atual?",
                      "Aviso", TTipoMensagem::SimNao) != idYes) {
        // Any answer other than yes puts the old plate back.
        restauraPlaca();
        return;
    }
    // f.
    EnsureEditing(v);
    // The current row takes over the vehicle under this customer's key; the columns below come
    // from the former owner's row, whatever was typed in them before.
    v.FieldByName("FILCLI").SetAsString(dm.Clientes.FieldByName("FILCLI").AsString());
    v.FieldByName("CODCLI").SetAsString(dm.Clientes.FieldByName("CODCLI").AsString());
    placas.SetAsString(d.FieldByName("PLACAS").AsString());
    for (const char* c : {"CODTIP", "CODCOR", "MODVEI", "MARVEI", "TRAFEG", "NACION", "VLRCCC", "FILCCC", "SEQCCC"})
        v.FieldByName(c).SetValue(d.FieldByName(c).Value());
    // A year of zero is stored as empty, in line with the year check, which treats zero as no
    // year.
    if (d.FieldByName("ANOVEI").AsInteger() == 0)
        v.FieldByName("ANOVEI").Clear();
    else
        v.FieldByName("ANOVEI").SetValue(d.FieldByName("ANOVEI").Value());
    // Comes last because the values above are read from this row. The deletion marks the plate as
    // taken, and the next call finds it again through rtDeleted.
    d.Delete();
}

// 1-3.
bool TfrmParceiro::PlacaPodeSerTransferida(const std::string& pPlaca) {
    TDbConnection* conexao = dm.Veiculo.Connection();
    const auto existe = [&](const char* pTabela) {
        TDbQuery q(conexao);
        // A table name cannot be a parameter, so it is joined into the text; the callers pass
        // fixed names. The plate itself goes in as a parameter and is compared exactly as given.
        q.SQL().Add(std::string("SELECT 1 FROM ") + pTabela + " WHERE PLACAS = :PLACAS");
        q.ParamByName("PLACAS").SetAsString(pPlaca);
        q.Open();
        return !q.IsEmpty();
    };
    // The outright refusal is tested first, so the user is not asked about a plate that cannot
    // move anyway.
    if (existe("KV_AVI")) {
        Mensagem("A placa " + pPlaca +
                     " não pode ser excluída ou transferida porque possui aviso(s) lançado(s) para o motorista",
                 "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // Traffic records do not forbid the change; they leave the decision to the user, and any
    // answer but yes counts as a refusal.
    if (existe("KV_VXP"))
        return ExibeMensagem("A placa " + pPlaca +
                                 " possui registro(s) de tráfego de veículos. Deseja transferí-la mesmo assim?",
                             "Aviso", TTipoMensagem::SimNao) == idYes;
    return true;
}

// The down arrow adds no row without permission 193; Enter moves to the next column.
void TfrmParceiro::grVeiculoKeyDown(int& pTecla) {
    if (pTecla == Qt::Key_Down && !Sessao().Permitido(Permissao::VeiculosParceiro)) {
        // pTecla is a reference, so setting it to zero takes the key away from the caller.
        pTecla = 0;
        return;
    }
    // When there is no next column to go to, Enter is left as it came for the grid to handle.
    if ((pTecla == Qt::Key_Return || pTecla == Qt::Key_Enter) && ProximaColuna(*grVeiculo))
        pTecla = 0;
}

bool TfrmParceiro::ProximaColuna(TDbGrid& pGrade) {
    // While a cell is open for editing, Enter belongs to its editor and the current cell stays
    // where it is.
    if (pGrade.CellEditor())
        return false;
    QTableView* vista = pGrade.View();
    const QModelIndex atual = vista->currentIndex();
    // Columns count from zero: in a grid of 11, column 10 is the last and gives false, and so does
    // a grid with no current cell.
    if (!atual.isValid() || atual.column() + 1 >= vista->model()->columnCount())
        return false;
    vista->setCurrentIndex(vista->model()->index(atual.row(), atual.column() + 1));
    return true;
}

void TfrmParceiro::OperaColunaVeiculos(const char* pCampo, TOperacaoColuna pOperacao) {
    TDbDataSet& v = dm.Veiculo;
    if (!v.Active())
        return;
    // Keeps the grid from following the loop row by row. Each DisableControls needs its
    // EnableControls, so the exception path below calls it too before throwing on; otherwise the
    // grid would stay frozen.
    v.DisableControls();
    TWaitCursor espera;
    try {
        for (v.First(); !v.Eof(); v.Next()) {
            EnsureEditing(v);
            TField& f = v.FieldByName(pCampo);
            // Anything but "T" counts as unmarked, so an empty field becomes "T" on the first
            // inversion and "F" on the second.
            if (pOperacao == ocInverte)
                f.SetAsString(f.AsString() == "T" ? "F" : "T");
            else
                f.SetAsString(pOperacao == ocMarca ? "T" : "F");
            // Each row is posted before the move to the next, so when a later one fails, those
            // before it keep their new value.
            v.Post();
        }
        // The list ends on its first row, not on the one that was current before.
        v.First();
    } catch (...) {
        v.EnableControls();
        throw;
    }
    v.EnableControls();
}
