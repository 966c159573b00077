// The partner search against the private cluster, headless: entry routines, the statement, the checks, the saved
// filters and the keys.
#include "sales/products/KVFLCPAR.h"

#include "platform/rtl/TIniFile.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <set>

namespace {

using korvel::test::TVigiaModal;
using TChaves = std::set<std::string>;

// Drives the partner search dialog and its data module over a test database, with a watcher
// answering the modal runs. Criteria are set on the dialog or straight in a filter, become a
// statement in `qr_par`, and the partner codes of the opened result are compared with the expected
// ones. The tests share `frmAchaPar()`, `dmAchaPar()` and the `ambiente` that records messages, so
// answers and watcher steps have to be in place before the call that needs them. Saved filters,
// keys and a painted grid are checked on the same dialog.
class PesquisaParceiroDb : public korvel::test::PesquisaBanco {
protected:
    // The partner codes of the open result.
    TChaves Codigos() {
        // A set drops repeated codes and ignores row order. A partner listed twice, once for
        // itself and once for a contact, counts once here, so tests that care about rows also
        // check `RecordCount`.
        TChaves c;
        TDataSet& q = dmAchaPar().qr_par;
        // A closed result gives the empty set instead of a read on a closed dataset. The walk
        // below leaves the cursor past the last row, so a caller that needs a position must move
        // it again.
        if (!q.Active())
            return c;
        for (q.First(); !q.Eof(); q.Next())
            c.insert(q.FieldByName("CODCLI").AsString());
        return c;
    }
};

TEST_F(PesquisaParceiroDb, DirectFindSkipsTheDialogOnlyForAKeyOfTheKind) {
    TfrmAchaPar& frm = frmAchaPar();
    // No steps are given, so a dialog that opens is just cancelled and counted. `Vistos` adds up
    // over the whole test: 0 after the direct find, 1 after the refused supplier, 3 at the end.
    TVigiaModal<TfrmAchaPar> vigia({});
    std::string filial = "001", codigo = "    12";
    EXPECT_TRUE(frm.PesquisaParceiro(filial, codigo, false));
    // Branch and code name an existing partner, so the call returns true without a dialog and
    // leaves the padding of the code as it was.
    EXPECT_EQ(vigia.Vistos, 0);
    EXPECT_EQ(filial, "001");
    EXPECT_EQ(codigo, "    12");

    // not a supplier: the dialog opens, and its cancel leaves the arguments as they were
    EXPECT_FALSE(frm.PesquisaFornecedor(filial, codigo));
    EXPECT_EQ(vigia.Vistos, 1);
    EXPECT_EQ(frm.windowTitle().toStdString(), "Pesquisa Fornecedor");
    EXPECT_EQ(frm.bt_ok->toolTip().toStdString(), "Escolhe o fornecedor. Via teclado use F12");
    EXPECT_EQ(codigo, "    12");

    // This code does belong to a supplier, so the count stays at 1: the same routine skips the
    // dialog once the key is of its kind.
    std::string fornecedor = "000301";
    EXPECT_TRUE(frm.PesquisaFornecedor(filial, fornecedor));
    EXPECT_EQ(vigia.Vistos, 1);

    // One blank half is enough to rule out the direct find. Blank code and blank branch each open
    // the dialog, which takes the count from 1 to 3, and cancelling hands both strings back with
    // their blanks.
    for (auto [f, c] : {std::pair{"001", "      "}, std::pair{"   ", "000201"}}) {
        std::string fi = f, co = c;
        EXPECT_FALSE(frm.PesquisaParceiro(fi, co, false));
        EXPECT_EQ(fi, f);
        EXPECT_EQ(co, c);
    }
    EXPECT_EQ(vigia.Vistos, 3);
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(PesquisaParceiroDb, NameAndSurnameModeKeepsContactRowsOutUntilAsked) {
    // With this setting the typed text may run over name and surname: "MARIA SILVA" finds a
    // partner whose NOMCLI holds just "MARIA".
    Exec("UPDATE KV_CFG SET UNE_NOME_SOBRENOME = 'T'");
    TfrmAchaPar& frm = frmAchaPar();
    frm.ConfiguraTipo(TfrmAchaPar::tpParceiro, "", "");
    frm.edNomeInicia->setText("MARIA SILVA");
    ASSERT_TRUE(frm.Pesquisa());
    EXPECT_EQ(Codigos(), TChaves{"000201"});
    // Checked beside the code set because a contact row could carry the same partner code and
    // vanish in the set.
    EXPECT_EQ(dmAchaPar().qr_par.RecordCount(), 1);
    EXPECT_EQ(dmAchaPar().qr_par.FieldByName("NOMCLI").AsString(), "MARIA");

    frm.cbContatos->setChecked(true);
    ambiente.Respostas = {idYes}; // contacts without a kind filter: the slow-search question
    ASSERT_TRUE(frm.Pesquisa());
    // The partner's own row plus the contact row, whose name also begins with the typed "MARIA
    // SILVA".
    EXPECT_EQ(dmAchaPar().qr_par.RecordCount(), 2);
    EXPECT_TRUE(dmAchaPar().qr_par.Locate("NOMCLI", Variant(std::string("MARIA SILVA JUNIOR - Contato de:MARIA"))));
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Pesquisa Parceiro");
}

// One filter combination: the criteria, the kind view, the mode, the typed text that must not reach the statement
// text, and the partners found.
struct TCaso {
    // Label passed to SCOPED_TRACE, so a failure inside the shared loop names its row of the
    // table.
    const char* Nome;
    // Sets just the criteria of this case on a fresh filter; the rest keeps the defaults of
    // `TFiltroParceiro`.
    std::function<void(TFiltroParceiro&)> Define;
    // View the search reads from. It also decides whether kind letters have an effect, so the same
    // letters can give different results over TV_PAR and TV_FOR.
    const char* Visao;
    bool NomeSobrenome;
    // Text looked for in the finished statement, in the form it takes after trimming or unmasking;
    // null skips that check.
    const char* Digitado;
    // Exact set of codes: a missing partner and an extra one both fail the case, and an empty set
    // means that nothing may be found.
    TChaves Esperado;
};

TEST_F(PesquisaParceiroDb, FilterCombinationsBindEveryValueAndFindTheirPartners) {
    const TDateTime marco1 = EncodeDate(2026, 3, 1), marco31 = EncodeDate(2026, 3, 31);
    // The eight partners that a blank Contains returns in name and surname mode. In plain mode the
    // same kind of blank finds just the three codes from 000301 to 000303.
    const TChaves todos = {"000201", "000202", "000203", "000204", "    12", "000301", "000302", "000303"};
    // The table is local because one case captures the two March dates by reference; they have to
    // outlive the loop that calls `Define`.
    const std::vector<TCaso> casos = {
        {"apostrophe", [](auto& f) { f.NomeInicia = "D'AVILA"; }, "TV_PAR", false, "D'AVILA", {"000204"}},
        {"blank Contains",
         [](auto& f) { f.NomeContem = " "; },
         "TV_PAR",
         false,
         nullptr,
         {"000301", "000302", "000303"}},
        {"blank Contains, name and surname", [](auto& f) { f.NomeContem = "   "; }, "TV_PAR", true, nullptr, todos},
        {"document", [](auto& f) { f.Documento = " 11222333 "; }, "TV_PAR", false, "11222333", {"000301"}},
        {"document typed with its mask",
         [](auto& f) { f.Documento = "11.222.333/"; },
         "TV_PAR",
         false,
         "11222333",
         {"000301"}},
        {"phone", [](auto& f) { f.Telefone = "3333"; }, "TV_PAR", false, "3333", {"000201", "000203"}},
        {"mobile", [](auto& f) { f.Telefone = "98888"; }, "TV_PAR", false, "98888", {"000202"}},
        {"external code", [](auto& f) { f.CodExterno = "XT-7"; }, "TV_PAR", false, "XT-7", {"000201"}},
        {"plate", [](auto& f) { f.Placa = "ABC1234"; }, "TV_PAR", false, "ABC1234", {"000303"}},
        {"category 1",
         [](auto& f) { f.Categoria[0] = true, f.CodigoCategoria[0] = "1"; },
         "TV_PAR",
         false,
         nullptr,
         {"000201"}},
        {"categories 2 and 3",
         [](auto& f) {
             // The arrays count from 0, so categories 2 and 3 sit at indexes 1 and 2.
             f.Categoria[1] = f.Categoria[2] = true;
             f.CodigoCategoria[1] = f.CodigoCategoria[2] = "2";
         },
         "TV_PAR",
         false,
         nullptr,
         {"000301"}},
        {"kind letters on TV_PAR", [](auto& f) { f.Letras = "MT"; }, "TV_PAR", false, nullptr, {"000302", "000303"}},
        {"kind letters on TV_FOR",
         [](auto& f) { f.Letras = "M", f.NomeContem = "A"; },
         "TV_FOR",
         false,
         nullptr,
         {"000301", "000302"}},
        {"active",
         [](auto& f) { f.NomeInicia = "MARIA", f.Situacao = TFiltroParceiro::Ativos; },
         "TV_PAR",
         false,
         "MARIA",
         {"000201"}},
        {"deactivated",
         [](auto& f) { f.NomeInicia = "MARIA", f.Situacao = TFiltroParceiro::Desativados; },
         "TV_PAR",
         false,
         "MARIA",
         {"000202"}},
        {"sales period ends at the last millisecond",
         [&](auto& f) { f.Cliente = true, f.Inicial = marco1, f.Final = marco31; },
         "TV_PAR",
         false,
         nullptr,
         {"000201"}},
        {"in prospection",
         [](auto& f) { f.NomeContem = "O", f.Prospeccao = true; },
         "TV_PAR",
         false,
         nullptr,
         {"000203"}},
        {"users", [](auto& f) { f.Usuario = true; }, "TV_PAR", false, nullptr, {"000203"}},
        {"spouse rows", [](auto& f) { f.NomeInicia = "ANA", f.Conjuge = true; }, "TV_PAR", false, nullptr, {"000203"}},
        {"spouse rows left out", [](auto& f) { f.NomeInicia = "ANA"; }, "TV_PAR", false, nullptr, {}},
    };
    TdmAchaPar& dm = dmAchaPar();
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Made anew for each case, so no criterion of the case before can narrow this one.
        TFiltroParceiro f;
        c.Define(f);
        // Builds the statement without running it, which lets the text be examined before Open.
        // The loop has no Close of its own, so each case relies on this call to leave `qr_par`
        // ready for a new result.
        dm.MontaPesquisa(f, c.Visao, c.NomeSobrenome);
        const std::string texto = dm.qr_par.SQL().Text();
        // A value that is bound stays out of the SQL text. For "D'AVILA" this matters twice: its
        // apostrophe would end a literal if the name were pasted in.
        if (c.Digitado) {
            EXPECT_EQ(texto.find(c.Digitado), std::string::npos) << texto;
        }
        // KV_REL may appear just in a search over TV_PAR; the TV_FOR case has kind letters set and
        // still must not mention it.
        if (std::string(c.Visao) != "TV_PAR") {
            EXPECT_EQ(texto.find("KV_REL"), std::string::npos) << texto;
        }
        dm.qr_par.Open();
        TChaves achados;
        for (dm.qr_par.First(); !dm.qr_par.Eof(); dm.qr_par.Next())
            achados.insert(dm.qr_par.FieldByName("CODCLI").AsString());
        EXPECT_EQ(achados, c.Esperado);
    }

    // kind letters count as a filter only over TV_PAR
    TFiltroParceiro letras;
    // The same filter is judged against both views: a lone letter is a condition over TV_PAR,
    // while over TV_FOR the filter still counts as empty.
    letras.Letras = "F";
    EXPECT_FALSE(letras.Vazio("TV_PAR"));
    EXPECT_TRUE(letras.Vazio("TV_FOR"));
}

// Each step repairs what stopped the search before, so the next check is reached. The messages
// pile up in `ambiente` and are compared once at the end, which proves the order as well as the
// texts.
TEST_F(PesquisaParceiroDb, ChecksStopTheSearchInTheirOrder) {
    TfrmAchaPar& frm = frmAchaPar();
    frm.ConfiguraTipo(TfrmAchaPar::tpFornecedor, "", "");
    EXPECT_FALSE(frm.Pesquisa());
    frm.cbTipos[1]->setChecked(true); // a kind letter does not count over suppliers
    EXPECT_FALSE(frm.Pesquisa());

    frm.cbCliente->setChecked(true);
    // The start lies one day after the end, 2 April against 1 April, so the period check refuses
    // it.
    frm.edInicial->SetDate(EncodeDate(2026, 4, 2));
    frm.edFinal->SetDate(EncodeDate(2026, 4, 1));
    EXPECT_FALSE(frm.Pesquisa());
    frm.edFinal->SetDate(EncodeDate(2026, 4, 30));
    // Ticked with no category chosen. The dates were put right just above, otherwise the period
    // message would come first again.
    frm.cbCategoria[0]->setChecked(true);
    EXPECT_FALSE(frm.Pesquisa());
    // Both boxes are cleared so that the name is the sole condition for the searches below.
    frm.cbCategoria[0]->setChecked(false);
    frm.cbCliente->setChecked(false);

    // Two letters lead to the slow-search question and three do not: "TI" asks and is answered No,
    // "TIN" runs straight away.
    frm.edNomeInicia->setText("TI");
    ambiente.Respostas = {idNo};
    EXPECT_FALSE(frm.Pesquisa());
    // The refusal has to come before the statement is opened.
    EXPECT_FALSE(dmAchaPar().qr_par.Active());
    frm.edNomeInicia->setText("TIN");
    EXPECT_TRUE(frm.Pesquisa());
    EXPECT_EQ(Codigos(), TChaves{"000302"});
    frm.edNomeInicia->setText("ZZZ");
    // A search without rows reports failure and closes the result, so no empty grid data stays
    // open behind the message.
    EXPECT_FALSE(frm.Pesquisa());
    EXPECT_FALSE(dmAchaPar().qr_par.Active());

    const std::vector<std::string> esperado = {
        "Preencha pelo menos uma das condições para localizar o fornecedor",
        "Preencha pelo menos uma das condições para localizar o fornecedor",
        "Data final deve ser maior que a inicial.",
        "Selecione uma categoria",
        "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?",
        "Nenhum fornecedor satisfaz a condição",
    };
    // Six texts for eight calls of `Pesquisa`: seven are refused or asked about, and the
    // successful "TIN" adds none. The supplier wording comes from the kind set at the start.
    EXPECT_EQ(Textos(), esperado);
    EXPECT_EQ(ambiente.Mensagens[2].Caption, "Aviso");
    EXPECT_EQ(ambiente.Mensagens[5].Caption, "Erro");
}

TEST_F(PesquisaParceiroDb, SavedFiltersWriteTickedBoxesAndDatesAndComeBack) {
    TfrmAchaPar& frm = frmAchaPar();
    // Index 1 is the box saved under the key cb_Fornecedor below.
    frm.cbTipos[1]->setChecked(true);
    frm.cbCliente->setChecked(true);
    frm.edInicial->SetDate(EncodeDate(2026, 3, 1));
    frm.edFinal->SetDate(EncodeDate(2026, 3, 31));
    frm.GravaFiltrosIni();

    // Opened after the dialog has written, so the reads below look at the stored file and not at
    // the state of the controls.
    TIniFile ini(ObtemArquivoIni());
    // Each group box has a section of its own: kinds, customer and dates go under gb_TipPar, the
    // spouse box under gb_Outros.
    const std::string secao = "_frmAchaParTESTEgb_TipPar";
    EXPECT_EQ(ini.ReadString(secao, "cb_Fornecedor", ""), "True");
    EXPECT_EQ(ini.ReadString(secao, "cb_Cliente", ""), "True");
    EXPECT_EQ(ini.ReadString(secao, "edInicial", ""), "01/03/2026");
    EXPECT_EQ(ini.ReadString(secao, "edFinal", ""), "31/03/2026");
    // An unticked box leaves no key at all instead of a "False". That is why reading the file back
    // has nothing to untick with.
    EXPECT_FALSE(ini.ValueExists(secao, "cb_Produtor"));
    EXPECT_FALSE(ini.ValueExists("_frmAchaParTESTEgb_Outros", "cb_Conjuge"));

    // The controls are emptied first, so whatever shows after `LeFiltrosIni` must come from the
    // file. The spouse box goes the other way: ticked now, though it has no key.
    frm.cbTipos[1]->setChecked(false);
    frm.cbCliente->setChecked(false);
    frm.edInicial->SetDate(TDateTime(0));
    frm.edFinal->SetDate(TDateTime(0));
    frm.cbConjuge->setChecked(true);
    // The dates follow the customer box. Restoring its tick therefore has to enable them again,
    // not just fill them.
    EXPECT_FALSE(frm.edInicial->isEnabled());
    frm.LeFiltrosIni();
    EXPECT_TRUE(frm.cbTipos[1]->isChecked());
    EXPECT_TRUE(frm.cbCliente->isChecked());
    EXPECT_TRUE(frm.edInicial->isEnabled());
    EXPECT_EQ(frm.edFinal->Date().Val, EncodeDate(2026, 3, 31).Val);
    EXPECT_TRUE(frm.cbConjuge->isChecked()); // reading never unticks
}

TEST_F(PesquisaParceiroDb, CancelKeepsTheHighlightedRowAndF7StoresIt) {
    TfrmAchaPar& frm = frmAchaPar();
    // Leaves the cursor on the second of the two rows, 000202, so a key that took the first row
    // would be noticed. The ASSERT macros return from the lambda alone, not from the step that
    // called it.
    auto buscaMaria = [](TfrmAchaPar& d) {
        d.edNomeInicia->setText("MARIA");
        ASSERT_TRUE(d.Pesquisa());
        ASSERT_EQ(dmAchaPar().qr_par.RecordCount(), 2);
        dmAchaPar().qr_par.Next();
    };
    // One step per dialog, in the order the dialogs open: Esc, F7, Return. `PesquisaParceiro`
    // blocks while its dialog is up, so the steps must be ready before the first call.
    TVigiaModal<TfrmAchaPar> vigia({
        [&](TfrmAchaPar& d) {
            buscaMaria(d);
            QTest::keyClick(d.gd_par->View(), Qt::Key_Escape);
        },
        [&](TfrmAchaPar& d) {
            buscaMaria(d);
            QTest::keyClick(d.gd_par->View(), Qt::Key_F7);
        },
        [&](TfrmAchaPar& d) {
            buscaMaria(d);
            QTest::keyClick(d.gd_par->View(), Qt::Key_Return);
        },
    });
    std::string filial, codigo;
    EXPECT_FALSE(frm.PesquisaParceiro(filial, codigo, false));
    // Esc leaves the caller's strings empty, yet the dialog still knows which row was highlighted
    // and gives its key through `ObtemPKParceiro`.
    EXPECT_EQ(codigo, "");
    std::string f, c;
    frm.ObtemPKParceiro(f, c);
    EXPECT_EQ(f + c, "001000202");

    EXPECT_FALSE(frm.PesquisaParceiro(filial, codigo, true));
    // The dialog is closed by now, so `isVisible` would be false for any child. `isVisibleTo`
    // tells whether the button would show with its form.
    EXPECT_TRUE(frm.bt_novo->isVisibleTo(&frm));
    // F7 also returns false, but unlike Esc it makes the highlighted row the current partner:
    // "001" + "000202".
    EXPECT_EQ(ObtemFilialParceiroAtual() + ObtemCodigoParceiroAtual(), "001000202");

    // Return is the key that accepts: true, with branch and code filled in.
    EXPECT_TRUE(frm.PesquisaParceiro(filial, codigo, true));
    EXPECT_EQ(filial + codigo, "001000202");
    EXPECT_EQ(vigia.Vistos, 3);

    // "&Novo": the registration for a new partner
    frm.Novo();
    EXPECT_EQ(cadastros, 1);
    // "NEW" in the stored key tells the registration screen to begin a new customer.
    EXPECT_EQ(ObtemCodigoParceiroAtual(), "NEW");
}

TEST_F(PesquisaParceiroDb, FieldKeysAndKeyHelp) {
    TfrmAchaPar& frm = frmAchaPar();
    // Keys are sent one by one because the filter sits on typing. The letter, the hyphen and the
    // space are dropped, leaving 1198.
    QTest::keyClicks(frm.ed_fone, "11a-9 8");
    EXPECT_EQ(frm.ed_fone->text().toStdString(), "1198");
    // The external code refuses the apostrophe, while the name field turns what is typed into
    // capitals.
    QTest::keyClicks(frm.ed_codext, "A'B");
    EXPECT_EQ(frm.ed_codext->text().toStdString(), "AB");
    QTest::keyClicks(frm.edNomeInicia, "maria");
    EXPECT_EQ(frm.edNomeInicia->text().toStdString(), "MARIA");
    // Ctrl+F1 on a field reaches the help hook of the test base, which counts the calls in
    // `ajudas`.
    QTest::keyClick(frm.edNomeInicia, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(ajudas, 1);
}

TEST_F(PesquisaParceiroDb, ScreenshotShowsResultsWithStatePictures) {
    TfrmAchaPar& frm = frmAchaPar();
    // Declared outside the step so that the result outlives the dialog. If the step stops early on
    // an ASSERT it stays false and the last check fails too.
    bool pictures = false;
    TVigiaModal<TfrmAchaPar> vigia({[&](TfrmAchaPar& d) {
        d.edNomeInicia->setText("MARIA");
        ASSERT_TRUE(d.Pesquisa());
        // Runs the event loop for a moment so the rows are laid out and painted before the grab.
        QTest::qWait(50);
        const QImage imagem = d.grab().toImage();
        // The picture goes into the build tree; creating folders that exist already is not an
        // error.
        const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(pasta);
        EXPECT_TRUE(imagem.save(QString::fromStdString((pasta / "pesquisa_parceiro.png").string())));
        // both pictures are painted: the active (green) and the deactivated (red)
        const QImage grade = d.gd_par->grab().toImage();
        // The name finds one active and one deactivated partner, so each colour should occur.
        // Pixels must equal the pure colour, which leaves out blended edges.
        bool verde = false, vermelho = false;
        for (int y = 0; y < grade.height(); ++y)
            for (int x = 0; x < grade.width(); ++x) {
                const QColor p = grade.pixelColor(x, y);
                verde = verde || p == QColor(Qt::green);
                vermelho = vermelho || p == QColor(Qt::red);
            }
        pictures = verde && vermelho;
        // Ends the modal run so that `PesquisaParceiro` returns to the test.
        d.reject();
    }});
    std::string filial, codigo;
    frm.PesquisaParceiro(filial, codigo, false);
    EXPECT_TRUE(pictures);
}

} // namespace
