// Closing a goods separation or checking, and the split of items of a partial close.
#include "sales/followup/kvfsepme.h"

#include "platform/data/EditMode.h"
#include "platform/data/TField.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbEdit.h"
#include "sales/followup/KVFRSeparacao.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <QToolButton>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

// Closes the loaded goods separation or its checking, or runs the rebuild or cancellation that
// waits in estado_, with bt_SalvaClick as the entry. The close sets a state on the rows of
// Linhas(); in partial mode CriaSeparacoes then splits them, appending copies through DuplicaLinha
// while DuplicaItemPedido or DuplicaItemReposicao divides the order item in the database. These
// helpers all work on the current row of the same dataset, so where the cursor stands is part of
// their contract. The direct SQL and the row updates share one transaction, and a standard
// exception from either rolls both back. The checkout file is removed and the report printed after
// the commit.
constexpr int kPermissaoEncerrarComDiferenca = 431;

// Quantities are doubles, so they are compared after rounding to 4 places: 0.1 + 0.2 is not equal
// to 0.3 as a double, but both give 0.3 here. A raw comparison could report a difference, or split
// off a remainder, that is pure rounding noise.
double R4(double v) {
    return ArredondaValor(v, 4);
}

// An error of the split, with the text the close shows before its rollback.
class ESeparacao final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lifts the read-only mark from all fields, because the close itself writes states, operator and
// quantities into columns the grid may keep locked.
void SemLeitura(TDataSet& d) {
    for (int i = 0; i < d.FieldCount(); ++i)
        d.Fields(i).SetReadOnly(false);
}

} // namespace

// OK, steps 1 to 10.
void TfrmSeparacaoMer::bt_SalvaClick() {
    // 1.
    ed_EntradaDado->setFocus();
    // Local copies: an authorization given further down replaces the operator for this close
    // alone, and the identified operator in the members stays as it was.
    std::string filial = operadorFilial_, codigo = operadorCodigoUsu_, permissoes = operadorPermissoes_;
    if (!carregado_)
        return Recusa("Não há dado a ser salvo!");
    TDbDataSet& l = Linhas();
    // The walks below must see all rows of the document. With a filter on, a hidden row would
    // escape the comparison of quantities and would get no state.
    l.SetFiltered(false);
    SemLeitura(l);
    // 2.
    bool completo = true;
    // A checking leaves completo at true, since its result is judged in step 6 by CONFERIDO
    // against CONTEM and not by CONTEM against QTDITE.
    if (estado_ == 0 && conferencia_) {
        conferenciaSalva_ = true;
        MostraColuna("CONTEM", "Contém");
        MostraColuna("QTDFAL", "Em Falta");
    } else if (estado_ == 0) {
        // One row below its ordered quantity makes the whole document incomplete. More than
        // ordered does not: 12 of 10 still counts as complete here.
        for (l.First(); !l.Eof(); l.Next())
            if (R4(l.FieldByName("CONTEM").AsFloat()) < R4(l.FieldByName("QTDITE").AsFloat()))
                completo = false;
        // The question is put in partial mode only. Otherwise a short document stays incomplete
        // without asking, and step 7 decides row by row.
        if (parcial_ && !completo) {
            if (ExibeMensagem("As quantidades não conferem, deseja encerrar a NF/Pedido mesmo assim?", "Confirmação",
                              TTipoMensagem::SimNao) == idYes)
                completo = true;
            // The permissions are one string with a position for each permission, counted from 1.
            // A string shorter than 431 characters gives an empty piece, which counts as not
            // granted.
            if (Copy(permissoes, kPermissaoEncerrarComDiferenca, 1) != "S") {
                std::string f, c, p;
                const int resposta = Servico<ISolicitacaoAutorizacao>().SolicitaAutorizacao(
                    f, c, p, kPermissaoEncerrarComDiferenca, false);
                // Result 0 keeps the answer given to the question above; any other result makes
                // the close incomplete again.
                if (resposta != 0)
                    completo = false;
                // With 0 or 1 the operator returned by the authorization takes over, so in an
                // incomplete close step 7 writes that operator's branch and code to the rows.
                if (resposta == 0 || resposta == 1) {
                    filial = f;
                    codigo = c;
                    permissoes = p;
                }
            }
        }
    }
    // 3. a rebuild waits
    if (estado_ == 1) {
        // The document's keys are read from the current row, so the cursor goes to the first one,
        // whatever row the operator had selected.
        l.First();
        if (documento_ == TTipoDocumento::Pedido)
            GeraSeparacaoPedido(l.FieldByName("FILPED").AsString(), l.FieldByName("TIPPED").AsString(),
                                l.FieldByName("NUMPED").AsString());
        else if (documento_ == TTipoDocumento::Nota)
            GeraSeparacaoNota(l.FieldByName("FILIVE").AsString(), l.FieldByName("SEQIVE").AsString());
        else
            GeraSeparacaoReposicao(l.FieldByName("FILIPE").AsString(), l.FieldByName("NUMIPE").AsString());
        // Back to the normal state before the screen is refreshed. The document stays loaded, so
        // the next OK goes on to the close itself.
        estado_ = 0;
        AtualizaTela();
        gd_ItemVolumeRowChanged(GradeAtual());
        return;
    }
    // 4. a cancellation waits
    if (estado_ == 2) {
        l.First();
        if (documento_ == TTipoDocumento::Pedido)
            CancelaSeparacaoPedido(l.FieldByName("FILPED").AsString(), l.FieldByName("TIPPED").AsString(),
                                   l.FieldByName("NUMPED").AsString());
        else if (documento_ == TTipoDocumento::Nota)
            CancelaSeparacaoNota(l.FieldByName("FILIVE").AsString(), l.FieldByName("SEQIVE").AsString());
        else
            CancelaSeparacaoReposicao(l.FieldByName("FILIPE").AsString(), l.FieldByName("NUMIPE").AsString());
        // After a cancellation nothing is loaded any more, and another OK is refused at the top
        // until a document is read again.
        carregado_ = false;
        AtualizaTela();
        return;
    }
    // 5.-8. in one transaction
    std::string mensagem, mensagem2;
    std::string arquivo;
    TDbConnection& con = dm_.Conexao();
    try {
        // A transaction that is already open is joined, not nested; the commit or rollback below
        // then ends it together with whatever it held before.
        if (!con.InTransaction())
            con.StartTransaction();
        // A checking changes no row here. A difference only sets the message, so the counted
        // quantities are stored all the same and the operator is told afterwards.
        if (conferencia_) {
            // 6.
            for (l.First(); !l.Eof(); l.Next())
                if (R4(l.FieldByName("CONFERIDO").AsFloat()) != R4(l.FieldByName("CONTEM").AsFloat()))
                    mensagem = "Conferência com diferenças!";
        } else {
            // 7.
            for (l.First(); !l.Eof(); l.Next()) {
                l.Edit();
                if (!completo) {
                    l.FieldByName("FILUSU").SetAsString(filial);
                    l.FieldByName("CODUSU").SetAsString(codigo);
                    const double contem = l.FieldByName("CONTEM").AsFloat();
                    if (parcial_) {
                        // In a partial close any separated quantity is enough for 'P': a row with
                        // 6 of 10 gets it, and CriaSeparacoes then moves the other 4 to a row of
                        // their own. A row with 0 keeps its state.
                        if (R4(contem) > 0)
                            l.FieldByName("FLGEST").SetAsString("P");
                    } else if (R4(contem) != R4(l.FieldByName("QTDITE").AsFloat())) {
                        // on the screen only: the update stores the state alone
                        l.FieldByName("CONTEM").Clear();
                        l.FieldByName("QTDFAL").SetAsFloat(0);
                    } else {
                        // Outside partial mode a row must match its ordered quantity to 4 places
                        // to become 'P'; one that differs keeps its state and has its count
                        // emptied.
                        l.FieldByName("FLGEST").SetAsString("P");
                    }
                } else {
                    l.FieldByName("FLGEST").SetAsString("E");
                }
                l.Post();
            }
            // An incomplete close is still committed. The message is held back until after the
            // printing, where it also keeps the document open.
            if (!completo) {
                mensagem = "As quantidades não conferem";
                mensagem2 = "com a NF/Pedido!";
            }
            if (parcial_) {
                // The split has to follow the loop above. Run earlier, its copies would be walked
                // as well, and a complete close would overwrite their 'A' and 'F' with 'E'.
                CriaSeparacoes();
                arquivo = ArquivoCheckout();
            }
        }
        // 8.
        if (IsEditing(l))
            l.Post();
        // The rows go to the database inside the transaction, next to the item changes the split
        // has made there. CommitUpdates follows the commit, so it is not reached when storing or
        // committing fails.
        l.ApplyUpdates();
        con.Commit();
        l.CommitUpdates();
    } catch (const std::exception& e) {
        // The exception may come from StartTransaction itself, and then there is nothing to roll
        // back.
        if (con.InTransaction())
            con.Rollback();
        ExibeMensagem(std::string("Não foi possível completar a Transação. Erro: ") + e.what(), "Erro",
                      TTipoMensagem::Aviso);
        // The rows in memory still carry the new states and the appended copies that the rollback
        // has just undone in the database, so they are read again.
        Reabre();
        return;
    }
    // the checkout's hand-over file goes only once the split is stored
    if (!arquivo.empty()) {
        // The overload with an error code does not throw. The close is already committed, and a
        // file that cannot be deleted must not make it look failed.
        std::error_code erro;
        std::filesystem::remove(arquivo, erro);
    }
    // 9. all rows as stored, printed
    if (salvaImprime_)
        ImprimeSeparacao();
    // 10.
    if (!mensagem.empty()) {
        // With a message the document is reloaded and stays on the screen; without one the screen
        // is released for the next document.
        Reabre();
        Recusa(mensagem, mensagem2);
        return;
    }
    carregado_ = false;
    AtualizaTela();
}

void TfrmSeparacaoMer::tbConferirClick() {
    if (!conferencia_ || !carregado_)
        return Recusa("Não há dado a ser conferido!");
    // With estado_ at 3, bt_SalvaClick passes over its steps 2 to 4 and goes straight to the
    // comparison and the storing of the checking.
    estado_ = 3;
    Reabre();
    MostraColuna("CONTEM", "Contém");
    MostraColuna("QTDFAL", "Em Falta");
    TDbDataSet& l = Linhas();
    bool diferente = false;
    // The walk looks at the rows in memory and stores nothing. Both quantities are rounded, so
    // they count as different from the fourth decimal place on.
    for (l.First(); !l.Eof(); l.Next())
        if (R4(l.FieldByName("CONFERIDO").AsFloat()) != R4(l.FieldByName("CONTEM").AsFloat()))
            diferente = true;
    l.First();
    if (diferente)
        Recusa("Conferência com diferenças!");
    else
        ExibeMensagemPainel("Conferência realizada com sucesso!", "", false);
}

// The split, steps 1 to 4; every row of the walk is one of the document's own rows, never a copy it made.
void TfrmSeparacaoMer::CriaSeparacoes() {
    TDbDataSet& l = Linhas();
    try {
        // The bookmarks are collected before the first split, because DuplicaLinha appends to this
        // same dataset and a plain walk to the end would reach the copies and split them again.
        // Copies are known by the 'T' in IVO_DUPLICADA.
        std::vector<TBookmark> linhas;
        for (l.First(); !l.Eof(); l.Next())
            if (l.FieldByName("IVO_DUPLICADA").AsString() != "T")
                linhas.push_back(l.GetBookmark());
        for (const TBookmark& b : linhas) {
            l.GotoBookmark(b);
            // The quantities are read once, before the steps below change the row. For example, 10
            // ordered with 6 separated and 1 missing leaves 6 on this row, and gives a copy for
            // the remaining 3 and another for the missing 1.
            const double qtdite = l.FieldByName("QTDITE").AsFloat(), contem = l.FieldByName("CONTEM").AsFloat();
            const double falta = l.FieldByName("QTDFAL").AsFloat();
            const bool pedido = !l.FieldByName("FILPED").IsNull();
            const bool reposicao = !l.FieldByName("FILIPE").IsNull();
            // Called while the copy is being filled. The argument is evaluated first, so the
            // helper still reads the original item number that DuplicaLinha copied, and only then
            // is it replaced by the new one. A row of neither an order nor a replenishment keeps
            // its number.
            auto novoItem = [&](double pQuantidade) {
                if (pedido)
                    l.FieldByName("NUMITE").SetAsInteger(DuplicaItemPedido(pQuantidade));
                else if (reposicao)
                    l.FieldByName("ITEIPE").SetAsInteger(DuplicaItemReposicao(pQuantidade));
            };
            // 1. the remainder
            if (R4(contem) > 0 && R4(contem + falta) < R4(qtdite)) {
                // With 10 ordered, 6 separated and 1 missing this is 3. A row with nothing
                // separated gets no remainder, as it is itself still open.
                const double resto = R4(qtdite - (contem + falta));
                DuplicaLinha();
                novoItem(resto);
                // Null and not 0: the remainder has not been counted yet, and its state 'A' goes
                // with that. The missing copy below gets a 0.
                l.FieldByName("CONTEM").Clear();
                l.FieldByName("QTDFAL").SetAsFloat(0);
                l.FieldByName("FLGEST").SetAsString("A");
                l.Post();
                // The cursor stands on the new copy after Post. Without going back, step 2 would
                // edit and duplicate the remainder instead of the original row.
                l.GotoBookmark(b);
            }
            // 2. the missing quantity
            if (R4(falta) > 0 && R4(falta) != R4(qtdite)) {
                // The missing quantity moves from the original to the copy. The original is posted
                // first because DuplicaLinha appends a new row and takes its values from the
                // stored one.
                l.Edit();
                l.FieldByName("QTDFAL").SetAsFloat(0);
                l.Post();
                DuplicaLinha();
                novoItem(falta);
                l.FieldByName("CONTEM").SetAsFloat(0);
                l.FieldByName("QTDFAL").SetAsFloat(falta);
                l.FieldByName("FLGEST").SetAsString("F");
                l.FieldByName("FILROM").Clear();
                l.FieldByName("SEQROM").Clear();
                l.Post();
            } else if (R4(falta) > 0) {
                // The whole quantity is missing, so there is nothing to divide: the row itself
                // becomes 'F' and keeps its item number.
                l.Edit();
                l.FieldByName("FLGEST").SetAsString("F");
                l.Post();
            }
        }
    } catch (const ESeparacao&) {
        // The item helpers have already shown their own message when they throw this type, so it
        // passes on without a second one from here.
        throw;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao criar separações!\n") + e.what(), "Erro", TTipoMensagem::Erro);
        throw ESeparacao(e.what());
    }
}

// Appends a copy of the current row and leaves it open for editing. The caller must set what
// differs, such as item, quantities and state, and then post it.
void TfrmSeparacaoMer::DuplicaLinha() {
    TDbDataSet& l = Linhas();
    // Append moves the cursor to an empty row, so the values have to be taken from the original
    // before it.
    std::vector<Variant> valores;
    for (int i = 0; i < l.FieldCount(); ++i)
        valores.push_back(l.Fields(i).Value());
    l.Append();
    for (int i = 0; i < l.FieldCount(); ++i) {
        TField& f = l.Fields(i);
        f.SetReadOnly(false);
        const std::string nome = f.FieldName();
        auto como = [&](const char* pNome) { return nome == vendalo::IdentificadorBanco(pNome); };
        std::string texto = valores[static_cast<size_t>(i)].IsClear() ? std::string() : f.AsString();
        if (como("SEQUEN")) {
            f.Clear(); // the database numbers the copy
            continue;
        }
        if (como("SIGNAT")) {
            f.SetAsInteger(0);
            continue;
        }
        // The mark that keeps the copy out of the list of rows CriaSeparacoes splits.
        if (como("IVO_DUPLICADA")) {
            f.SetAsString("T");
            continue;
        }
        if (valores[static_cast<size_t>(i)].IsClear()) {
            f.Clear();
            continue;
        }
        f.SetValue(valores[static_cast<size_t>(i)]);
        texto = f.AsString();
        // A value of blanks alone is stored as null, so an optional key does not turn into a blank
        // one.
        if (Trim(texto).empty()) {
            f.Clear();
            continue;
        }
        // These keys are held right-aligned at a fixed width. The text is trimmed and padded again
        // on the left, to 10 characters here and to 8 for NUMIPE, so the copy matches the same
        // records as its original.
        if (como("SEQIVE") || como("SEQVOL") || como("SEQIMP"))
            f.SetAsString(PadLeft(Trim(texto), 10));
        else if (como("NUMIPE"))
            f.SetAsString(PadLeft(Trim(texto), 8));
    }
}

// Splits pQuantidade off the order item of the current row into a new item and returns its number.
// The row must still hold the original NUMITE; the caller replaces it with the result.
int TfrmSeparacaoMer::DuplicaItemPedido(double pQuantidade) {
    TDbDataSet& l = Linhas();
    try {
        TDbConnection& c = dm_.Conexao();
        TDbQuery q(&c);
        q.SQL().SetText("SELECT MAX(NUMITE) + 1 AS NUMITE, MAX(ORDITE) + 1 AS ORDITE FROM KV_IOR"
                        " WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
        const std::string filial = l.FieldByName("FILPED").AsString(), tipo = l.FieldByName("TIPPED").AsString(),
                          numero = l.FieldByName("NUMPED").AsString();
        const int item = l.FieldByName("NUMITE").AsInteger();
        q.ParamByName("CODFIL").SetAsString(filial);
        q.ParamByName("TIPPED").SetAsString(tipo);
        q.ParamByName("NUMPED").SetAsString(numero);
        q.Open();
        const int novo = q.FieldByName("NUMITE").AsInteger(), ordem = q.FieldByName("ORDITE").AsInteger();
        q.Close();
        static const std::string kCopiadas =
            "CODFIL, TIPPED, NUMPED, FILIVE, SEQIVE, NUMIVE, TIPENT, FILEND, NUMEND, FILRES, FILMAT, CODMAT, CODCOR,"
            " CODTAM, PERIPI, VLRITE, FILFOR, CODFOR, PREUNI, RESULT, VLRENT, NUMFOR, MONTAR, PHOMAR, PHOTIP, PHOISO,"
            " PHOOUT, PROMOC, FILPAR, CODPAR, TIPPAR, FILUSU, CODUSU, APLICA, REPETE, PERIOD, DIADUR, CODMUL, CODAMB,"
            " FILDOU, SEQDOU, FILEQP, SEQEQP, TIPPGT, FILRCT, SEQRCT";
        TDbQuery i(&c);
        // The amounts are shared by quantity: with QTDITE 10 and VLRCUS 900, splitting off 3 gives
        // the new item 270. VLRITE is copied unchanged, and the ORI columns record the item it
        // came from.
        i.SQL().SetText("INSERT INTO KV_IOR (" + kCopiadas +
                        ", NUMITE, ORDITE, ENTREG, ATU_EM, QTDITE, QTDENT, QTDPRE, FLGEST, FLGIVO, VLRCUS, VLRPGT,"
                        " FILORI, TIPORI, NUMORI, ITEORI) SELECT " +
                        kCopiadas +
                        ", :NOVO, :ORDEM, AGORA(), AGORA(), :QTD, 0, NULL, 'A', 'A', VLRCUS / QTDITE * :QTD,"
                        " VLRPGT / QTDITE * :QTD, CODFIL, TIPPED, NUMPED, NUMITE FROM KV_IOR"
                        " WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND NUMITE = :ITEM");
        i.ParamByName("NOVO").SetAsInteger(novo);
        i.ParamByName("ORDEM").SetAsInteger(ordem);
        i.ParamByName("QTD").SetAsFloat(pQuantidade);
        i.ParamByName("CODFIL").SetAsString(filial);
        i.ParamByName("TIPPED").SetAsString(tipo);
        i.ParamByName("NUMPED").SetAsString(numero);
        i.ParamByName("ITEM").SetAsInteger(item);
        i.ExecSQL();
        TDbQuery u(&c);
        // The right-hand sides of an UPDATE read the old row, so lowering QTDITE in the same
        // statement does not disturb the shares. In the example 630 and a quantity of 7 remain,
        // and both items together still make 900 and 10.
        u.SQL().SetText("UPDATE KV_IOR SET VLRCUS = VLRCUS - VLRCUS / QTDITE * :QTD,"
                        " VLRPGT = VLRPGT - VLRPGT / QTDITE * :QTD, QTDITE = QTDITE - :QTD"
                        " WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND NUMITE = :ITEM");
        u.ParamByName("QTD").SetAsFloat(pQuantidade);
        u.ParamByName("CODFIL").SetAsString(filial);
        u.ParamByName("TIPPED").SetAsString(tipo);
        u.ParamByName("NUMPED").SetAsString(numero);
        u.ParamByName("ITEM").SetAsInteger(item);
        u.ExecSQL();
        return novo;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao duplicar KV_IOR!\n") + e.what(), "Erro", TTipoMensagem::Erro);
        throw ESeparacao(e.what());
    }
}

// The counterpart of DuplicaItemPedido for a replenishment item. In this table VLRITE is shared by
// quantity too, along with the tax bases.
int TfrmSeparacaoMer::DuplicaItemReposicao(double pQuantidade) {
    TDbDataSet& l = Linhas();
    try {
        TDbConnection& c = dm_.Conexao();
        const std::string filial = l.FieldByName("FILIPE").AsString(), numero = l.FieldByName("NUMIPE").AsString();
        const int item = l.FieldByName("ITEIPE").AsInteger();
        TDbQuery q(&c);
        q.SQL().SetText("SELECT MAX(NUMITE) + 1 AS NUMITE FROM KV_IPE WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED");
        q.ParamByName("CODFIL").SetAsString(filial);
        q.ParamByName("NUMPED").SetAsString(numero);
        q.Open();
        const int novo = q.FieldByName("NUMITE").AsInteger();
        q.Close();
        static const std::string kCopiadas =
            "CODFIL, NUMPED, FLGEST, FILENT, FILMAT, CODMAT, CODCOR, CODTAM, CODMOE, UNICOM,"
            " UNIVEN, IPIITE, VLRVEN, FILICO, SEQICO, ICMITE, VLRDES, CODBUS, CODMUL,"
            " VALCON, DATREB, FILIVE, SEQIVE, NUMIVE";
        TDbQuery i(&c);
        // With QTDITE 10, QTDPED 5 and VLRITE 200, splitting off 4 gives VLRITE 80, QTDPED 2 and
        // VLRUNI 40. NULLIF turns a zero QTDPED into a null unit value instead of a division
        // error. VLRICM is worked out from the shared base and the rate: a base of 80 at 18 gives
        // 14.40.
        i.SQL().SetText("INSERT INTO KV_IPE (" + kCopiadas +
                        ", NUMITE, QTDITE, VLRITE, BASICM, OUTICM, ISEICM, VLRICM, QTDPED, VLRUNI, QTDCAN, QTDENT,"
                        " FILORI, PEDORI, ITEORI, ATU_EM) SELECT " +
                        kCopiadas +
                        ", :NOVO, :QTD, VLRITE / QTDITE * :QTD, BASICM / QTDITE * :QTD, OUTICM / QTDITE * :QTD,"
                        " ISEICM / QTDITE * :QTD, BASICM / QTDITE * :QTD * ICMITE / 100, QTDPED * :QTD / QTDITE,"
                        " (VLRITE / QTDITE * :QTD) / NULLIF(QTDPED * :QTD / QTDITE, 0), 0, 0, CODFIL, NUMPED,"
                        " NUMITE, AGORA() FROM KV_IPE WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED AND NUMITE = :ITEM");
        i.ParamByName("NOVO").SetAsInteger(novo);
        i.ParamByName("QTD").SetAsFloat(pQuantidade);
        i.ParamByName("CODFIL").SetAsString(filial);
        i.ParamByName("NUMPED").SetAsString(numero);
        i.ParamByName("ITEM").SetAsInteger(item);
        i.ExecSQL();
        TDbQuery u(&c);
        // The source keeps the rest: 120, QTDPED 3 and QTDITE 6 in the same example. Its VLRUNI
        // needs no change, since 120 / 3 is still 40.
        u.SQL().SetText("UPDATE KV_IPE SET VLRITE = VLRITE - VLRITE / QTDITE * :QTD,"
                        " BASICM = BASICM - BASICM / QTDITE * :QTD, OUTICM = OUTICM - OUTICM / QTDITE * :QTD,"
                        " ISEICM = ISEICM - ISEICM / QTDITE * :QTD,"
                        " VLRICM = (BASICM - BASICM / QTDITE * :QTD) * ICMITE / 100,"
                        " QTDPED = QTDPED - QTDPED * :QTD / QTDITE, QTDITE = QTDITE - :QTD"
                        " WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED AND NUMITE = :ITEM");
        u.ParamByName("QTD").SetAsFloat(pQuantidade);
        u.ParamByName("CODFIL").SetAsString(filial);
        u.ParamByName("NUMPED").SetAsString(numero);
        u.ParamByName("ITEM").SetAsInteger(item);
        u.ExecSQL();
        return novo;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao duplicar KV_IPE!\n") + e.what(), "Erro", TTipoMensagem::Erro);
        throw ESeparacao(e.what());
    }
}

// Finds the checkout's file for the order and returns its path, or an empty string when there is
// none to remove. It runs inside the close's transaction, so an exception here undoes the close as
// well.
std::string TfrmSeparacaoMer::ArquivoCheckout() {
    if (documento_ != TTipoDocumento::Pedido)
        return {};
    TDbQuery q(&dm_.Conexao());
    // The left join keeps the order when it has no matching KV_TPR row; CODCTR is then null and
    // the file is looked for directly in the branch's folder.
    q.SQL().SetText("SELECT FIL.PATPED, TPR.CODCTR FROM KV_ORC ORC"
                    " JOIN TD_FIL FIL ON FIL.CODFIL = ORC.CODFIL"
                    " LEFT JOIN KV_TPR TPR ON TPR.CODFIL = ORC.FILPRE AND TPR.CODPRE = ORC.CODPRE"
                    " WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED");
    q.ParamByName("CODFIL").SetAsString(chave1_);
    q.ParamByName("TIPPED").SetAsString(chave2_);
    q.ParamByName("NUMPED").SetAsString(chave3_);
    q.Open();
    if (q.Eof() || Trim(q.FieldByName("PATPED").AsString()).empty())
        return {};
    // The directory part of PATPED is used. With "/loja/x.txt" and order 00000181 the file is
    // "/loja/00000181.txt", and with a CODCTR of 2 it is "/loja/UNIDAD2/00000181.txt".
    const std::string pasta = ExtractFilePath(Trim(q.FieldByName("PATPED").AsString()));
    const std::string unidade = Trim(q.FieldByName("CODCTR").AsString());
    const std::string arquivo = unidade.empty()
                                    ? pasta + chave3_ + ".txt"
                                    : IncludeTrailingPathDelimiter(pasta + "UNIDAD" + unidade) + chave3_ + ".txt";
    return std::filesystem::exists(arquivo) ? arquivo : std::string();
}

void TfrmSeparacaoMer::ImprimeSeparacao() {
    TDbDataSet& l = Linhas();
    l.SetFiltered(false);
    // Closed and opened again so that the report gets the rows as committed, with the numbers the
    // database gave to the copies, and for the current branch.
    l.Close();
    l.ParamByName("SALCODFIL").SetAsString(Sessao().FilialAtual);
    l.Open();
    FormataCampos();
    l.First();
    // A document without rows is still printed, with an empty partner, because there is no current
    // row to read it from.
    const std::string filial = l.IsEmpty() ? std::string() : l.FieldByName("FILPAR").AsString();
    const std::string parceiro = l.IsEmpty() ? std::string() : l.FieldByName("CODPAR").AsString();
    // the grid stays still while the report walks the rows
    l.DisableControls();
    try {
        std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmReportSeparacao>(l);
        const std::string modelo =
            ObtemCaminhoRelatorio(dm_.Conexao(), "MenuItemSalvaImprime=\\SEPARACAO", modeloImpressao_);
        auto janela = std::make_unique<TFRMRELATORIOS>(
            this, TClasseFormularioRelatorio{}, formulario, "rpSeparacao", "dsSeparacao", modelo, "", filial, parceiro,
            IncludeTrailingPathDelimiter(ObtemDiretorioTemp()) + "imprime.txt", "", "", false, false, "");
        if (!janela->isVisible())
            ShowModalDialog(*janela);
    } catch (...) {
        // The controls are released on the failing path too; otherwise the grid would stay frozen
        // after an error in the report.
        l.EnableControls();
        throw;
    }
    l.EnableControls();
    // The filter was lifted for the report, so the operator's view is put back once the window has
    // closed.
    AplicaFiltro();
}
