// The partner screen's bank accounts, credit references, partner codes, roles, notes and browse look against the
// private cluster with the demo customers.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/RtfText.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TDbRichEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/customers/tests/ServicosParceiroTeste.h"
#include "sales/customers/tests/TelaParceiroTeste.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

namespace {

class ContasPapeisParceiroDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Exec("UPDATE KV_CLI SET ULTNOM = 'CAPIXABA' WHERE FILCLI = '001' AND CODCLI = '  7002'");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        DefineParceiroAtual("", "");
        korvel::test::ParceiroTeste().AtualizaSimulacao = [] {};
        korvel::test::ParceiroTeste().ParceiroDAV = [](const std::string&, const std::string&) {};
    }
    void TearDown() override {
        frm.reset();
        dm.reset();
        korvel::test::LimpaServicosParceiro();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    static void Permite(const std::vector<int>& pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    TfrmParceiro& Carrega(const char* pCodigo) {
        frm.reset();
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        frm->EditCodigoExit();
        ambiente.Mensagens.clear();
        return *frm;
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
    std::vector<std::string> Textos() {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }
    // The input box answered with pTexto typed, once it opens.
    static void RespondeEntrada(const QString& pTexto) {
        QTimer::singleShot(0, [pTexto] {
            auto* caixa = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(caixa, nullptr);
            EXPECT_EQ(caixa->windowTitle(), QString::fromUtf8("Nova linha de Observação do Parceiro"));
            QLineEdit* linha = caixa->findChild<QLineEdit*>();
            ASSERT_NE(linha, nullptr);
            QTest::keyClicks(linha, pTexto);
            QTest::keyClick(linha, Qt::Key_Return);
        });
    }
    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
};

TEST_F(ContasPapeisParceiroDb, BankAccountsNeedSavedAddressesAndTakeTheirKindFromTheFirstAddress) {
    Permite({1, 2, 45, 152, 159});
    TfrmParceiro& t = Carrega("7001");
    ambiente.Respostas = {idYes};
    t.BtnDesfazClick();
    t.BtnNovoClick();
    ASSERT_TRUE(t.Documento().Carga.Novo);
    ambiente.Mensagens.clear();
    t.Controle<QTabWidget>("pg_fin")->setCurrentIndex(1);
    EXPECT_EQ(Textos(), std::vector<std::string>{
                            "Para informar uma conta bancária cadastre os endereços e confirme as alterações."});
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens.front().Caption, "Aviso");
    EXPECT_EQ(t.Controle<QTabWidget>("pg_fin")->currentIndex(), 0);

    Carrega("7001");
    frm->Controle<QTabWidget>("pg_fin")->setCurrentIndex(1);
    EXPECT_TRUE(ambiente.Mensagens.empty());
    EXPECT_EQ(frm->Controle<QTabWidget>("pg_fin")->currentIndex(), 1);
    TDataSet& b = dm->qr_cbp;
    EXPECT_EQ(b.RecordCount(), 2);
    ASSERT_GE(frm->Controle<QComboBox>("cb_end")->count(), 1);
    frm->bt_incluirClick();
    const std::string chave = frm->Controle<QComboBox>("cb_end")->itemData(0).toString().toStdString();
    frm->cb_endCloseUp(chave);
    EXPECT_EQ(b.FieldByName("TIPCON").AsString(), "C");
    EXPECT_EQ(b.FieldByName("CONJUN").AsString(), "F");
    EXPECT_EQ(b.FieldByName("FILEND").AsString(), "001");
    EXPECT_EQ(b.FieldByName("NUMEND").AsInteger(), 1);
    b.FieldByName("TIPCON").SetAsString("P");
    frm->cb_endCloseUp(chave);
    EXPECT_EQ(b.FieldByName("TIPCON").AsString(), "P");
    for (const auto& [campo, valor] : {std::pair{"CODBCO", "237"}, {"NUMAGE", "3344"}, {"CTACRR", "556677"}})
        b.FieldByName(campo).SetAsString(valor);
    b.Post();
    ambiente.Respostas = {idYes, idYes, idYes};
    frm->GravaParceiro();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_CBP WHERE FILCLI = '001' AND CODCLI = '  7001' AND CODBCO = '237'"
                    " AND TIPCON = 'P' AND SEQUEN IS NOT NULL AND DATINC IS NOT NULL AND ATU_EM IS NOT NULL"),
              "1");
}

TEST_F(ContasPapeisParceiroDb, CreditReferencesFollowPermission370AndKeepTheirNoteAsPlainText) {
    for (const bool permitido : {false, true}) {
        Permite(permitido ? std::vector<int>{1, 45, 159, 370} : std::vector<int>{1, 45, 159});
        TfrmParceiro& t = Carrega("7001");
        EXPECT_EQ(t.Controle<TDbGrid>("gd_RefCredito")->ReadOnly(), !permitido);
        EXPECT_EQ(t.Controle<QToolButton>("tb_NovoRFC")->isEnabled(), permitido);
        EXPECT_EQ(t.Controle<QToolButton>("tb_ExcluiRFC")->isEnabled(), permitido);
    }
    TDataSet& r = dm->qr_RFC;
    ASSERT_EQ(r.RecordCount(), 1);
    r.Edit();
    r.FieldByName("OBSERV").SetAsString(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Paga {\b sempre} em dia\par})");
    frm->DBOBSERVExit();
    EXPECT_EQ(RtfToLines(r.FieldByName("OBSERV").AsString()), std::vector<std::string>{"Paga sempre em dia"});
    EXPECT_EQ(r.FieldByName("OBSERV").AsString().find("\\b"), std::string::npos);
    r.Post();
    frm->tb_NovoRFCClick();
    r.FieldByName("NOMRFC").SetAsString("MERCADO VILA RUBIM");
    r.Post();
    ambiente.Respostas = {idYes, idYes, idYes};
    frm->GravaParceiro();
    EXPECT_EQ(Valor("SELECT NUMRFC FROM KV_RFC WHERE FILCLI = '001' AND CODCLI = '  7001' AND NOMRFC = "
                    "'MERCADO VILA RUBIM'"),
              "2");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_RFC WHERE NUMRFC = 2 AND DATINC IS NOT NULL AND ATU_EM IS NOT NULL"), "1");
}

TEST_F(ContasPapeisParceiroDb, GivingUpElectronicRequestsAsksBeforeDroppingThePartnerCodes) {
    Permite({1, 2, 152});
    TfrmParceiro& t = Carrega("7002");
    ASSERT_TRUE(t.Controle<QCheckBox>("ck_pedele")->isChecked());
    ASSERT_EQ(dm->qr_clixfil.RecordCount(), 1);
    EXPECT_TRUE(t.Controle<QTabWidget>("Fichario")->isTabVisible(pgMeuCodigo));
    ambiente.Respostas = {idNo};
    QTest::mouseClick(t.Controle<QCheckBox>("ck_pedele"), Qt::LeftButton);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Existe Meu Código cadastrado para este parceiro. Deseja continuar?"});
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens.front().Caption, "Meu Código");
    EXPECT_TRUE(t.Controle<QCheckBox>("ck_pedele")->isChecked());
    EXPECT_EQ(dm->qr_clixfil.RecordCount(), 1);

    // unchecking the supplier asks the same, and "No" keeps it a supplier
    QCheckBox* fornecedor = t.CaixaRelacao(0);
    ASSERT_TRUE(fornecedor->isChecked());
    ambiente.Mensagens.clear();
    ambiente.Respostas = {idNo};
    QTest::mouseClick(fornecedor, Qt::LeftButton);
    EXPECT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_TRUE(fornecedor->isChecked());
    EXPECT_TRUE(t.Controle<QCheckBox>("ck_pedele")->isChecked());

    ambiente.Mensagens.clear();
    ambiente.Respostas = {idYes};
    QTest::mouseClick(t.Controle<QCheckBox>("ck_pedele"), Qt::LeftButton);
    EXPECT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_FALSE(t.Controle<QCheckBox>("ck_pedele")->isChecked());
    EXPECT_EQ(dm->qr_clixfil.RecordCount(), 0);
    EXPECT_FALSE(t.Controle<QTabWidget>("Fichario")->isTabVisible(pgMeuCodigo));
    t.bt_delClick(); // nothing left to delete
    EXPECT_EQ(dm->qr_clixfil.RecordCount(), 0);
}

TEST_F(ContasPapeisParceiroDb, TheFtpPasswordIsMaskedInTheGridAndWhileTyped) {
    Permite({1, 2, 152});
    TfrmParceiro& t = Carrega("7002");
    auto* editor = qobject_cast<QLineEdit*>(t.Controle<TDbGrid>("gd_meucod")->CellControl("SENFTP"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    // the cell is drawn as stars, never as the stored text
    TField& senha = dm->qr_clixfil.FieldByName("SENFTP");
    ASSERT_EQ(senha.AsString(), "Pedido42");
    const auto desenha = [&](const QString* pTexto) {
        QImage imagem(120, 20, QImage::Format_RGB32);
        imagem.fill(Qt::white);
        QPainter pintor(&imagem);
        TGridCanvas tela(pintor, QRect(0, 0, 120, 20), Qt::white);
        if (pTexto) {
            tela.FillCell();
            pintor.drawText(QRect(0, 0, 120, 20).adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, *pTexto);
        } else {
            t.Controle<TDbGrid>("gd_meucod")->OnDrawDataCell(*t.Controle<TDbGrid>("gd_meucod"), tela, senha, {});
        }
        return imagem;
    };
    const QString estrelas = "********", claro = "Pedido42";
    EXPECT_EQ(desenha(nullptr), desenha(&estrelas));
    EXPECT_NE(desenha(nullptr), desenha(&claro));
}

TEST_F(ContasPapeisParceiroDb, TheTablesThatUseARoleAreReadFromTheDictionary) {
    TdmParceiro dados(&dmGeral().Db);
    korvel::test::TTelaParceiroTeste tela;
    TDocumentoParceiro t(dados, tela);
    t.CarregaReferenciasRelacao();
    ASSERT_EQ(t.TabelasRelacao().size(), 1u);
    EXPECT_EQ(t.TabelasRelacao()[0].Tabela, "DEMO_DOCFOR");
    EXPECT_EQ(t.TabelasRelacao()[0].Filial, "FILFOR");
    EXPECT_EQ(t.TabelasRelacao()[0].Codigo, "CODFOR");
    EXPECT_EQ(t.TabelasRelacao()[0].Tipo, "TIPFOR");

    Exec("DROP TABLE demo_docfor");
    TDocumentoParceiro s(dados, tela);
    s.CarregaReferenciasRelacao();
    EXPECT_TRUE(s.TabelasRelacao().empty());
    EXPECT_TRUE(tela.Avisos.empty());
}

TEST_F(ContasPapeisParceiroDb, RolesFollowPermissions2And152AndTheCarrierKeepsItsRegistration) {
    struct Caso {
        std::vector<int> Permissoes;
        bool Basicos, Especiais;
    };
    for (const Caso& c : {Caso{{1, 2}, true, false}, Caso{{1, 152}, true, true}, Caso{{1}, false, false}}) {
        Permite(c.Permissoes);
        TfrmParceiro& t = Carrega("7002");
        const auto caixa = [&t](char pLetra) { return t.CaixaRelacao(std::string(kLetrasRelacoes).find(pLetra)); };
        for (char l : std::string("FTMRI"))
            EXPECT_EQ(caixa(l)->isEnabled(), c.Basicos) << l;
        for (char l : std::string("ONXAC"))
            EXPECT_EQ(caixa(l)->isEnabled(), c.Especiais) << l;
    }
    TDataSet& cli = dm->Clientes;
    cli.Edit();
    cli.FieldByName("COD_RNTC").SetAsString("12345678");
    QCheckBox* transportador = frm->CaixaRelacao(std::string(kLetrasRelacoes).find('T'));
    Permite({1, 2});
    frm->HabilitaRelacoes();
    if (!transportador->isChecked())
        QTest::mouseClick(transportador, Qt::LeftButton);
    EXPECT_TRUE(frm->Controle<TDbEdit>("DBCOD_RNTC")->isEnabled());
    EXPECT_EQ(cli.FieldByName("COD_RNTC").AsString(), "12345678");
    QTest::mouseClick(transportador, Qt::LeftButton);
    EXPECT_TRUE(cli.FieldByName("COD_RNTC").IsNull());
    EXPECT_FALSE(frm->Controle<TDbEdit>("DBCOD_RNTC")->isEnabled());
    EXPECT_EQ(ControlColor(frm->Controle<TDbEdit>("DBCOD_RNTC")), clBtnFace);
}

TEST_F(ContasPapeisParceiroDb, WithoutPermission393NotesOnlyTakeAppendedLines) {
    Exec("UPDATE KV_CLI SET OBSERV = '{\\rtf1\\ansi {\\b Cliente antigo}\\par}' WHERE CODCLI = '  7001'");
    Permite({1, 393});
    TfrmParceiro& e = Carrega("7001");
    EXPECT_FALSE(e.Controle<TDbRichEdit>("DBOBSERV")->isReadOnly());
    EXPECT_FALSE(e.Controle<QFrame>("tbObs")->isVisibleTo(e.Pagina(pgObservacoes)));
    EXPECT_EQ(e.Controle<TDbRichEdit>("DBOBSERV")->contextMenuPolicy(), Qt::CustomContextMenu);

    Permite({1});
    TfrmParceiro& t = Carrega("7001");
    EXPECT_TRUE(t.Controle<TDbRichEdit>("DBOBSERV")->isReadOnly());
    EXPECT_TRUE(t.Controle<QFrame>("tbObs")->isVisibleTo(t.Pagina(pgObservacoes)));
    EXPECT_EQ(t.Controle<TDbRichEdit>("DBOBSERV")->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(ControlColor(t.Controle<TDbRichEdit>("DBOBSERV")), clBtnFace);
    EXPECT_EQ(t.Controle<TDbRichEdit>("DBOBSERV")->toPlainText(), "Cliente antigo");

    RespondeEntrada("   ");
    t.btnAddObsClick();
    EXPECT_EQ(t.Controle<TDbRichEdit>("DBOBSERV")->toPlainText(), "Cliente antigo");
    RespondeEntrada("Ligou pedindo 2a via");
    t.btnAddObsClick();
    EXPECT_EQ(t.Controle<TDbRichEdit>("DBOBSERV")->toPlainText(), "Cliente antigo\nLigou pedindo 2a via");
    const std::string rtf = dm->Clientes.FieldByName("OBSERV").AsString();
    EXPECT_EQ(RtfToLines(rtf), (std::vector<std::string>{"Cliente antigo", "Ligou pedindo 2a via"}));
    EXPECT_NE(rtf.find("\\b"), std::string::npos); // the old line keeps its bold
}

// The joint flag of an account is a check box of its grid: no "Sim"/"Não" text, checked by the user and stored 'T'.
TEST_F(ContasPapeisParceiroDb, TheJointFlagIsACheckBoxOfTheAccountsGrid) {
    Permite({1, 2, 45, 152, 159});
    TfrmParceiro& t = Carrega("7001");
    TDataSet& b = dm->qr_cbp;
    ASSERT_EQ(b.RecordCount(), 2);
    QAbstractItemModel* m = t.Controle<TDbGrid>("gd_cbp")->View()->model();
    int coluna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString().contains("Conjunta"))
            coluna = c;
    ASSERT_GE(coluna, 0);
    const QModelIndex i = m->index(0, coluna);
    EXPECT_TRUE(m->flags(i) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->data(i, Qt::DisplayRole).isValid());
    b.First();
    const bool antes = b.FieldByName("CONJUN").AsString() == "T";
    EXPECT_EQ(m->data(i, Qt::CheckStateRole).toInt(), antes ? Qt::Checked : Qt::Unchecked);
    ASSERT_TRUE(m->setData(i, antes ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(b.FieldByName("CONJUN").AsString(), antes ? "F" : "T");
    const std::string sequen = b.FieldByName("SEQUEN").AsString();
    ambiente.Respostas = {idYes, idYes, idYes};
    frm->GravaParceiro();
    EXPECT_EQ(Valor("SELECT CONJUN FROM KV_CBP WHERE SEQUEN = '" + sequen + "'"), antes ? "F" : "T");
}

// The supplier's notes sit on "Compras" of the financial pages, shown while the partner is a supplier, and keep
// their formatting in OBSFOR.
TEST_F(ContasPapeisParceiroDb, TheSupplierNotesSitOnComprasWhileThePartnerIsASupplier) {
    Permite({1, 2, 152});
    TfrmParceiro& p = Carrega("7001");
    QStringList paginas;
    for (int k = 0; k < p.Controle<QTabWidget>("pg_fin")->count(); ++k)
        paginas << p.Controle<QTabWidget>("pg_fin")->tabText(k);
    EXPECT_LT(paginas.indexOf("Compras"), paginas.indexOf(QString::fromUtf8("Referências")));
    EXPECT_GT(paginas.indexOf("Compras"), paginas.indexOf(QString::fromUtf8("Contas Bancárias")));
    QWidget* compras = p.Controle<QTabWidget>("pg_fin")->widget(paginas.indexOf("Compras"));
    EXPECT_FALSE(p.Controle<QGroupBox>("gbObsFor")->isVisibleTo(compras));
    p.CaixaRelacao(0)->setChecked(true);
    p.cBoxFornecedorClick();
    EXPECT_TRUE(p.Controle<QGroupBox>("gbObsFor")->isVisibleTo(compras));
    p.CaixaRelacao(0)->setChecked(false);
    p.cBoxFornecedorClick();
    EXPECT_FALSE(p.Controle<QGroupBox>("gbObsFor")->isVisibleTo(compras));

    TfrmParceiro& f = Carrega("7002");
    ASSERT_TRUE(f.Controle<QGroupBox>("gbObsFor")
                    ->isVisibleTo(f.Controle<QTabWidget>("pg_fin")->widget(paginas.indexOf("Compras"))));
    EXPECT_EQ(f.Controle<TDbRichEdit>("DBOBSFOR")->toPlainText(),
              QString::fromUtf8("Pedido mínimo de R$ 500,00\nPrazo de entrega: 5 dias úteis"));
    f.Controle<TDbRichEdit>("DBOBSFOR")->clear();
    QTextCursor c(f.Controle<TDbRichEdit>("DBOBSFOR")->document());
    c.insertText("Entrega ");
    QTextCharFormat negrito;
    negrito.setFontWeight(QFont::Bold);
    c.insertText("somente terças", negrito);
    f.Controle<TDbRichEdit>("DBOBSFOR")->document()->setModified(true);
    f.Controle<TDbRichEdit>("DBOBSFOR")->UpdateRecord();
    ambiente.Respostas = {idNo}; // the billing address stays marked as moved
    bool gravou = false;
    try {
        gravou = frm->GravaParceiro();
    } catch (const EAbort&) {
    }
    ASSERT_TRUE(gravou) << ::testing::PrintToString(Textos());
    const std::string rtf = Valor("SELECT OBSFOR FROM KV_CLI WHERE FILCLI = '001' AND CODCLI = '  7002'");
    EXPECT_EQ(RtfToLines(rtf), std::vector<std::string>{"Entrega somente terças"});
    EXPECT_NE(rtf.find("\\b"), std::string::npos);
}

// With permission 393 the notes' menu holds every entry of the editor, and its find-and-replace and picture entries
// change the stored note.
TEST_F(ContasPapeisParceiroDb, TheNotesMenuEditsFindsReplacesAndInsertsPictures) {
    Exec("UPDATE KV_CLI SET OBSERV = '{\\rtf1\\ansi Paga em dinheiro\\par Prefere dinheiro\\par}' WHERE CODCLI = '  "
         "7001'");
    Permite({1, 393});
    TfrmParceiro& t = Carrega("7001");
    QStringList entradas;
    for (QAction* a : t.Controle<QMenu>("pmObs")->actions())
        if (!a->isSeparator())
            entradas << a->text();
    EXPECT_EQ(entradas.join("|").toStdString(),
              "Desfazer|Recortar|Copiar|Colar|Negrito|Itálico|Sublinhado|Fonte...|Marcadores|Parágrafo...|"
              "Tabulações...|Localizar...|Substituir...|Inserir Objeto...");
    const auto aciona = [&](const char* pTexto) {
        for (QAction* a : t.Controle<QMenu>("pmObs")->actions())
            if (a->text() == QString::fromUtf8(pTexto))
                a->trigger();
    };

    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Substituir");
        QTest::keyClicks(d->findChild<QLineEdit*>("edLocalizar"), "dinheiro");
        QTest::keyClicks(d->findChild<QLineEdit*>("edSubstituir"), "PIX");
        QTest::mouseClick(d->findChild<QPushButton*>("btSubstituirTodas"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("btCancelar"), Qt::LeftButton);
    });
    aciona("Substituir...");
    EXPECT_EQ(t.Controle<TDbRichEdit>("DBOBSERV")->toPlainText(), "Paga em PIX\nPrefere PIX");

    // a picture file is inserted; anything else is refused with a message
    const std::string figura = (QDir::tempPath() + "/obs_figura.png").toStdString();
    QImage imagem(4, 4, QImage::Format_RGB32);
    imagem.fill(Qt::green);
    ASSERT_TRUE(imagem.save(QString::fromStdString(figura)));
    std::string escolhido = figura;
    const TOpenFileAnswerer anterior = SetOpenFileAnswerer([&](const TOpenFileRequest&, std::string& pArquivo) {
        pArquivo = escolhido;
        return true;
    });
    aciona("Inserir Objeto...");
    escolhido = std::string(KORVEL_SOURCE_DIR) + "/platform/ui/tests/data/observacao.rtf";
    aciona("Inserir Objeto...");
    SetOpenFileAnswerer(anterior);
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_NE(Textos().front().find("não é uma imagem"), std::string::npos);
    t.Controle<TDbRichEdit>("DBOBSERV")->UpdateRecord();
    const std::string rtf = dm->Clientes.FieldByName("OBSERV").AsString();
    EXPECT_NE(rtf.find("\\pict\\pngblip"), std::string::npos);
    EXPECT_EQ(RtfToLines(rtf), (std::vector<std::string>{"Paga em PIX", "Prefere PIX"}));
}

TEST_F(ContasPapeisParceiroDb, BrowseAndEditLooks) {
    Permite({1, 2, 152});
    TfrmParceiro& t = Carrega("7001");
    EXPECT_EQ(ControlColor(t.Controle<TDbEdit>("DBNOMCLI")), clInfoBk);
    EXPECT_EQ(ControlColor(t.Controle<QComboBox>("DBFLGTIP")), clWindow);
    EXPECT_EQ(ControlColor(t.Controle<QLineEdit>("EditCodigo")), clBtnFace);
    t.Controle<QTabWidget>("Fichario")->setCurrentIndex(pgEnderecos);
    t.AjustaModoEdicao(false);
    EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), pgIdentificacao);
    EXPECT_FALSE(t.Controle<QTabWidget>("Fichario")->isEnabled());
    EXPECT_EQ(ControlColor(t.Controle<TDbEdit>("DBNOMCLI")), clBtnFace);
    EXPECT_EQ(ControlColor(t.Controle<QLineEdit>("EditCodigo")), clWindow);

    t.AjustaModoEdicao(true);
    ASSERT_TRUE(t.Controle<QTabWidget>("Fichario")->isTabVisible(pgCreditScore));
    t.Controle<QTabWidget>("Fichario")->setCurrentIndex(pgCreditScore);
    t.AjustaModoEdicao(false);
    EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), pgCreditScore);
    for (QWidget* w : std::initializer_list<QWidget*>{t.Controle<TDbEdit>("DBLIMMAX"), t.Controle<TDbEdit>("DBPREMAX"),
                                                      t.Controle<TDbMemo>("DBSugestoes")})
        EXPECT_EQ(ControlColor(w), clBtnFace) << w->objectName().toStdString();
    EXPECT_FALSE(t.Controle<QCheckBox>("DBEDICRE")->isEnabled());

    // the final consumer without 222: grey identity, pages browsable
    Exec("UPDATE KV_CFG SET VC_FILCLI = '001', VC_CODCLI = '  7002'");
    TfrmParceiro& c = Carrega("7002");
    c.AjustaModoEdicao(true);
    EXPECT_EQ(ControlColor(c.Controle<TDbEdit>("DBNOMCLI")), clBtnFace);
    EXPECT_EQ(ControlColor(c.Controle<TDbEdit>("DBNUMDOC")), clBtnFace);
    EXPECT_EQ(ControlColor(c.Controle<QLineEdit>("EditCodigo")), clWindow);
    EXPECT_TRUE(c.Controle<QTabWidget>("Fichario")->isEnabled());
}

} // namespace

namespace {

TEST_F(ContasPapeisParceiroDb, TheProspectingUserIsStoredByItsKeyAndClearedWithItsText) {
    Permite({1, 164});
    TfrmParceiro& t = Carrega("7001");
    EXPECT_EQ(t.Controle<TMappedComboBox>("cb_UsuPP")->currentText(), "");
    QTest::mouseClick(t.Controle<QCheckBox>("cbProspeccao"), Qt::LeftButton);
    ASSERT_TRUE(t.Controle<QCheckBox>("cbProspeccao")->isChecked());
    EXPECT_EQ(dm->Clientes.FieldByName("PP_FLG").AsString(), "T");
    EXPECT_TRUE(t.Controle<TMappedComboBox>("cb_UsuPP")->isEnabled());
    EXPECT_EQ(ControlColor(t.Controle<TOptionalDateEdit>("dt_DePP")), clWindow);
    const int i = t.Controle<TMappedComboBox>("cb_UsuPP")->findText("PROSPECTA");
    ASSERT_GE(i, 0);
    t.Controle<TMappedComboBox>("cb_UsuPP")->setCurrentIndex(i);
    t.Controle<TMappedComboBox>("cb_UsuPP")->OnCloseUp(*t.Controle<TMappedComboBox>("cb_UsuPP"), true);
    EXPECT_EQ(dm->Clientes.FieldByName("PP_FIL").AsString(), "001");
    EXPECT_EQ(dm->Clientes.FieldByName("PP_COD").AsString(), "000070");
    EXPECT_FALSE(t.DefineUsuarioProspeccao("NINGUEM"));
    EXPECT_EQ(dm->Clientes.FieldByName("PP_COD").AsString(), "000070");

    // shown again by the stored key
    t.Controle<TMappedComboBox>("cb_UsuPP")->setCurrentIndex(-1);
    t.MostraUsuarioProspeccao();
    EXPECT_EQ(t.Controle<TMappedComboBox>("cb_UsuPP")->currentText(), "PROSPECTA");

    t.Controle<TMappedComboBox>("cb_UsuPP")->setEditText("  ");
    t.cb_UsuPPExit();
    EXPECT_TRUE(dm->Clientes.FieldByName("PP_FIL").IsNull());
    EXPECT_TRUE(dm->Clientes.FieldByName("PP_COD").IsNull());

    QTest::mouseClick(t.Controle<QCheckBox>("cbProspeccao"), Qt::LeftButton);
    EXPECT_FALSE(t.Controle<TMappedComboBox>("cb_UsuPP")->isEnabled());
    EXPECT_EQ(ControlColor(t.Controle<TOptionalDateEdit>("dt_AtePP")), clBtnFace);
}

} // namespace

namespace {

TEST_F(ContasPapeisParceiroDb, TheCnaeCodeIsTakenFromAFullLineOrCheckedWhenTyped) {
    Permite({1});
    TfrmParceiro& t = Carrega("7001");
    // a group line of the tree is refused and the tree stays
    EXPECT_FALSE(t.SelecionaCNAE("4711 - Comércio varejista de mercadorias em geral"));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Nenhum código de CNAE foi selecionado!"});
    ambiente.Mensagens.clear();
    EXPECT_TRUE(t.SelecionaCNAE("4711302 - Comércio varejista de mercadorias em geral"));
    EXPECT_EQ(dm->Clientes.FieldByName("CODNAE").AsString(), "4711302");
    EXPECT_EQ(t.Controle<QLineEdit>("ed_desc_codnae")->text(),
              QString::fromUtf8(" Comércio varejista de mercadorias em geral"));

    struct Caso {
        const char* Codigo;
        const char* Descricao;
        bool Recusado;
    };
    for (const Caso& c : {Caso{"4711302", "Comércio varejista de mercadorias em geral", false},
                          Caso{"471130", "", true}, Caso{"9999999", "", true}, Caso{"", "", false}}) {
        ambiente.Mensagens.clear();
        t.Controle<TDbEdit>("DBCODNAE")->setText(c.Codigo);
        t.ed_codcnaeExit();
        EXPECT_EQ(t.Controle<QLineEdit>("ed_desc_codnae")->text(), QString::fromUtf8(c.Descricao)) << c.Codigo;
        EXPECT_EQ(Textos(), c.Recusado ? std::vector<std::string>{"Código Inválido"} : std::vector<std::string>{})
            << c.Codigo;
        EXPECT_EQ(dm->Clientes.FieldByName("CODNAE").AsString(), c.Recusado ? "" : c.Codigo) << c.Codigo;
    }
    t.MostraDescricaoCNAE("4711302");
    EXPECT_EQ(t.Controle<QLineEdit>("ed_desc_codnae")->text(),
              QString::fromUtf8("Comércio varejista de mercadorias em geral"));
}

} // namespace
