/*
 * Runs a customer's questionnaire as a dialog that shows one question at a time. Prepara lists the
 * questions and must return true before the dialog is run; ExibePergunta then rebuilds the option
 * controls for each question. Answers live in one of two places: in the controls of the question
 * on screen, or as rows of dm.qrRespCli for the others. RecolheRespostas moves them from the
 * controls to the rows, and CarregaRespostas moves them back. GravaRespostas checks and stores the
 * whole set, and Encerra ends the session.
 */
#include "sales/customers/KVFRespQuest.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/QtText.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Type 1 has no comment field and type 2 demands a comment. Any other value, including the 0 used
// for null, gives an optional one.
constexpr int kComentarioNenhum = 1, kComentarioObrigatorio = 2;
constexpr int kMaximoLista = 201;

// The controls of a question carry no tag; the question text, the operator comment and its caption carry -1.
bool Dinamico(const QObject* pObjeto) {
    // RecolheRespostas deletes each child widget of Conteudo that passes this test, so a new
    // permanent control placed there needs the tag -1 to survive a change of question.
    const QVariant tag = pObjeto->property("tag");
    return !tag.isValid() || tag.toInt() != -1;
}

int TipoComentario(const QObject* pOpcao) {
    return pOpcao->property("coment").toInt();
}

bool Opcao(const QObject* pObjeto) {
    // The type is tested exactly because the "!" marker is a QToolButton, also a QAbstractButton,
    // and must not count as an option.
    return qobject_cast<const QRadioButton*>(pObjeto) || qobject_cast<const QCheckBox*>(pObjeto);
}

// "_" + FILPER + "_" + CODPER + "_" + CODOPC of an option's control name.
std::string Sufixo(const QObject* pControle) {
    // The prefixes rb, ck, ed and sb all have two characters, so the rest is common to an option,
    // its comment and its marker, and each can be found from another.
    return ToStdString(pControle->objectName()).substr(2);
}

std::string CodigoOpcao(const QObject* pControle) {
    // "_001_00012_3" splits into an empty part, 001, 00012 and 3, so the option code is part 3.
    // The codes themselves must not contain an underscore.
    const std::vector<std::string> partes = SplitString(Sufixo(pControle), "_");
    return partes.size() >= 4 ? partes[3] : std::string();
}

QPushButton* Botao(QWidget* pPai, QHBoxLayout* pLinha, const char* pNome, const char* pTexto) {
    auto* b = new QPushButton(QString::fromUtf8(pTexto), pPai);
    b->setObjectName(pNome);
    // Otherwise Enter in a comment field would press one of the dialog's buttons.
    b->setAutoDefault(false);
    pLinha->addWidget(b);
    return b;
}

} // namespace

TfrmRespQuest::TfrmRespQuest(TdmRespQuest* pDados, QWidget* pParent)
    : QDialog(pParent), dm(pDados ? *pDados : dmRespQuest()) {
    setObjectName("frmRespQuest");
    setWindowTitle(QString::fromUtf8("Questionário"));
    resize(640, 420);
    auto* coluna = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel("Perguntas:", this));
    paNrPergunta = new QLabel("000", this);
    paNrPergunta->setObjectName("paNrPergunta");
    topo->addWidget(paNrPergunta);
    topo->addStretch();
    topo->addWidget(new QLabel("Ir para:", this));
    seIrPara = new QSpinBox(this);
    seIrPara->setObjectName("seIrPara");
    // Until Prepara sets the real range, only 1 can be chosen.
    seIrPara->setRange(1, 1);
    topo->addWidget(seIrPara);
    coluna->addLayout(topo);
    ScrollBoxPergunta = new QScrollArea(this);
    ScrollBoxPergunta->setObjectName("ScrollBoxPergunta");
    ScrollBoxPergunta->setWidgetResizable(true);
    Conteudo = new QWidget();
    Conteudo->setObjectName("Conteudo");
    Conteudo->setMinimumSize(600, 300);
    ScrollBoxPergunta->setWidget(Conteudo);
    coluna->addWidget(ScrollBoxPergunta, 1);
    reMsgPer = new QPlainTextEdit(Conteudo);
    reMsgPer->setObjectName("reMsgPer");
    lbObsPer = new QLabel(QString::fromUtf8(" Comentário para o Operador"), Conteudo);
    lbObsPer->setObjectName("lbObsPer");
    reObsPer = new QPlainTextEdit(Conteudo);
    reObsPer->setObjectName("reObsPer");
    for (QPlainTextEdit* t : {reMsgPer, reObsPer}) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
    }
    // Marks the permanent controls so that Dinamico leaves them out when a question is torn down.
    for (QWidget* w : std::initializer_list<QWidget*>{reMsgPer, lbObsPer, reObsPer})
        w->setProperty("tag", -1);
    reMsgPer->setGeometry(8, 8, 570, 63);
    auto* botoes = new QHBoxLayout();
    btPrimeiro = Botao(this, botoes, "btPrimeiro", "&Primeiro");
    btAnterior = Botao(this, botoes, "btAnterior", "&Anterior");
    btProximo = Botao(this, botoes, "btProximo", "P&róximo");
    btUltimo = Botao(this, botoes, "btUltimo", "&Último");
    btLimpar = Botao(this, botoes, "btLimpar", "&Limpar");
    botoes->addStretch();
    btOk = Botao(this, botoes, "btOk", "O&K");
    btSair = Botao(this, botoes, "btSair", "&Sair");
    coluna->addLayout(botoes);

    // The navigation buttons only change the spin box; its valueChanged handler is the single
    // place that switches the question and saves the answers.
    connect(btPrimeiro, &QPushButton::clicked, this, [this] { seIrPara->setValue(1); });
    connect(btAnterior, &QPushButton::clicked, this, [this] { seIrPara->setValue(atual_ - 1); });
    connect(btProximo, &QPushButton::clicked, this, [this] { seIrPara->setValue(atual_ + 1); });
    connect(btUltimo, &QPushButton::clicked, this, [this] { seIrPara->setValue(Quantidade()); });
    // Clearing rebuilds the question without saving its controls. Nothing comes back, because
    // CarregaRespostas removed the question's rows when it was shown.
    connect(btLimpar, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExibePergunta(atual_, false); }); });
    connect(seIrPara, &QSpinBox::valueChanged, this, [this](int pValor) {
        if (Quantidade() == 0)
            return;
        const int n = std::clamp(pValor, 1, Quantidade());
        // A value equal to the current question is ignored, so the controls are not rebuilt
        // needlessly.
        if (n != atual_)
            RunGuarded([this, n] { ExibePergunta(n, true); });
    });
    connect(btOk, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (GravaRespostas())
                accept();
        });
    });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
}

// Starts a session for one customer. It returns false, with finalizado_ set so that closing asks
// nothing, when the customer does not exist or there is no question to put.
bool TfrmRespQuest::Prepara(const std::string& pFilCli, const std::string& pCodCli,
                            const TContextosQuestionario& pContextos, TDateTime pDatHor) {
    // The window can still hold controls from an earlier session. They are dropped without saving
    // before the keys are replaced.
    RecolheRespostas(false);
    lista_.clear();
    atual_ = 0;
    finalizado_ = false;
    filCli_ = pFilCli;
    codCli_ = pCodCli;
    contextos_ = pContextos;
    datHor_ = pDatHor;
    filPer_.clear();
    // 1.
    if (!dm.ClienteExiste(pFilCli, pCodCli)) {
        ExibeMensagem("Cliente não encontrado", "Aviso", TTipoMensagem::Aviso);
        finalizado_ = true;
        return false;
    }
    // 2-3.
    dm.AbrePerguntas(pFilCli, pCodCli, pContextos);
    TDataSet& p = dm.qrDin_Perg;
    if (p.IsEmpty() || Trim(p.FieldByName("TITPER").AsString()).empty()) {
        finalizado_ = true;
        return false;
    }
    // 4.
    dm.AbreOpcoes(p.FieldByName("FILPER").AsString(), p.FieldByName("CODPER").AsString());
    dm.AbreRespostas(pFilCli, pCodCli, pDatHor);
    // 5.
    for (p.First(); !p.Eof() && Quantidade() < kMaximoLista; p.Next()) {
        // An entry has fixed widths of 3, 5, 3 and 5, so the questionnaire is at 0 and 3 and the
        // question at 8 and 11. ExibePergunta and GravaRespostas cut it by these positions.
        const std::string entrada =
            PadRight(p.FieldByName("FILQUE").AsString(), 3) + PadRight(p.FieldByName("CODQUE").AsString(), 5) +
            PadRight(p.FieldByName("FILPER").AsString(), 3) + PadRight(p.FieldByName("CODPER").AsString(), 5);
        // Only the question part is compared, so a question found in two questionnaires is asked
        // once, under the first.
        const bool listada = std::any_of(lista_.begin(), lista_.end(),
                                         [&entrada](const std::string& e) { return e.substr(8) == entrada.substr(8); });
        if (!listada)
            lista_.push_back(entrada);
    }
    {
        // Without the blocker, changing the range or value could fire valueChanged and show a
        // question from inside this setup.
        const QSignalBlocker bloqueio(seIrPara);
        seIrPara->setRange(1, Quantidade());
        seIrPara->setValue(1);
    }
    ExibePergunta(1, false);
    paNrPergunta->setText(QString::fromStdString(FormatFloat("000", Quantidade())));
    return true;
}

void TfrmRespQuest::AjustaBotoes() {
    // With a single question all four buttons are disabled; otherwise only the pair pointing past
    // the current end is.
    const bool varias = Quantidade() > 1;
    btPrimeiro->setEnabled(varias && atual_ != 1);
    btAnterior->setEnabled(varias && atual_ != 1);
    btProximo->setEnabled(varias && atual_ != Quantidade());
    btUltimo->setEnabled(varias && atual_ != Quantidade());
}

// Replaces the question on screen by number, counted from 1. pGrava tells whether the answers now
// in the controls are kept as rows or dropped; a number out of range changes nothing.
void TfrmRespQuest::ExibePergunta(int pNumero, bool pGrava) {
    if (pNumero < 1 || pNumero > Quantidade())
        return;
    setUpdatesEnabled(false);
    // 1.
    const std::string& entrada = lista_[pNumero - 1];
    // Must come before the key members change below, because the collected rows are written with
    // filPer_, codPer_ and the other keys of the question being left.
    RecolheRespostas(pGrava);
    // 2.
    TDataSet& p = dm.qrDin_Perg;
    p.Locate("FILQUE;CODQUE;FILPER;CODPER",
             {Variant(Trim(entrada.substr(0, 3))), Variant(Trim(entrada.substr(3, 5))),
              Variant(Trim(entrada.substr(8, 3))), Variant(Trim(entrada.substr(11, 5)))});
    filQue_ = p.FieldByName("FILQUE").AsString();
    codQue_ = p.FieldByName("CODQUE").AsString();
    filPer_ = p.FieldByName("FILPER").AsString();
    codPer_ = p.FieldByName("CODPER").AsString();
    numIqv_ = p.FieldByName("NUMIQV").IsNull() ? 0 : p.FieldByName("NUMIQV").AsInteger();
    atual_ = pNumero;
    {
        // The spin box follows without its handler, which would otherwise call this method again.
        const QSignalBlocker bloqueio(seIrPara);
        seIrPara->setValue(pNumero);
    }
    // 3.
    AjustaBotoes();
    // 4.
    MostraTextoRtf(reMsgPer, p.FieldByName("MSGPER").AsString());
    reMsgPer->show();
    const std::string obs = p.FieldByName("OBSPER").AsString();
    // The operator's comment is shown only if it has text and at least one of the REGSAC, REGMKT
    // and REGWOR contexts is "T".
    const bool operador = !Trim(obs).empty() && (Trim(contextos_.REGSAC) == "T" || Trim(contextos_.REGMKT) == "T" ||
                                                 Trim(contextos_.REGWOR) == "T");
    // Tracks the lowest edge used. With the question text at its initial geometry the edge is 8 +
    // 63 - 1 = 70, so options start at 87. With the operator's comment the caption sits at 81 to
    // 96 and the text at 103 to 150, so they start at 167.
    int fundo = reMsgPer->geometry().bottom();
    lbObsPer->setVisible(operador);
    reObsPer->setVisible(operador);
    if (operador) {
        lbObsPer->setGeometry(8, fundo + 11, 300, 16);
        MostraTextoRtf(reObsPer, obs);
        reObsPer->setGeometry(8, lbObsPer->geometry().bottom() + 7, 570, 48);
        fundo = reObsPer->geometry().bottom();
    }
    // 5-6.
    dm.AbreOpcoes(filPer_, codPer_);
    CriaOpcoes(fundo + 17);
    // Comes after CriaOpcoes because the answers find their controls by name.
    CarregaRespostas();
    setUpdatesEnabled(true);
}

void TfrmRespQuest::CriaOpcoes(int pTopo) {
    TDataSet& o = dm.qrResp;
    // A question without options, or a row whose option code is null, gets no controls.
    if (o.IsEmpty() || o.FieldByName("CODOPC").IsNull())
        return;
    // Single or multiple choice is read once, from the current row, and applies to the whole
    // question.
    const bool multipla = o.FieldByName("MULESC").AsString() == "T";
    int y = pTopo;
    QWidget* anterior = nullptr;
    for (o.First(); !o.Eof(); o.Next()) {
        const std::string sufixo = "_" + filPer_ + "_" + Trim(codPer_) + "_" + o.FieldByName("CODOPC").AsString();
        const std::string nome = (multipla ? "ck" : "rb") + sufixo;
        // Names must be unique, as options, comments and markers are found by them. A repeated
        // option is reported and skipped.
        if (Conteudo->findChild<QWidget*>(QString::fromStdString(nome))) {
            ExibeMensagem("Componente já criado. Componente.Nome = " + nome, "Aviso", TTipoMensagem::Aviso);
            continue;
        }
        const int comentario = o.FieldByName("COMENT").IsNull() ? 0 : o.FieldByName("COMENT").AsInteger();
        const QString texto = QString::fromStdString(o.FieldByName("NOMOPC").AsString());
        QAbstractButton* opcao = multipla ? static_cast<QAbstractButton*>(new QCheckBox(texto, Conteudo))
                                          : static_cast<QAbstractButton*>(new QRadioButton(texto, Conteudo));
        opcao->setObjectName(QString::fromStdString(nome));
        opcao->setFont(QFont("MS Sans Serif", 8));
        opcao->setGeometry(16, y, 150, 21);
        opcao->setProperty("coment", comentario);
        opcao->show();
        // clicked comes only from the user, so CarregaRespostas has to call OpcaoClicada itself
        // after checking an option.
        connect(opcao, &QAbstractButton::clicked, this, [this, opcao] { OpcaoClicada(opcao); });
        if (anterior)
            setTabOrder(anterior, opcao);
        anterior = opcao;
        // The comment field is created hidden and appears when its option is chosen. It follows
        // its option in the tab order.
        if (comentario != kComentarioNenhum) {
            auto* campo = new QLineEdit(Conteudo);
            campo->setObjectName(QString::fromStdString("ed" + sufixo));
            campo->setToolTip(QString::fromUtf8("Comentário"));
            campo->setGeometry(190, y - 2, 200, 21);
            campo->hide();
            setTabOrder(anterior, campo);
            anterior = campo;
        }
        y += 23;
    }
    // The minimum height follows the last row, so the scroll area can reach every option.
    Conteudo->setMinimumHeight(y + 10);
}

// Moves the current question's rows back into the controls and deletes them from qrRespCli. If
// they stayed, the next RecolheRespostas would append the same answers a second time.
void TfrmRespQuest::CarregaRespostas() {
    TDataSet& r = dm.qrRespCli;
    if (!r.Active())
        return;
    r.First();
    while (!r.Eof()) {
        if (r.FieldByName("FILPER").AsString() != filPer_ || r.FieldByName("CODPER").AsString() != codPer_) {
            r.Next();
            continue;
        }
        const std::string sufixo = "_" + filPer_ + "_" + Trim(codPer_) + "_" + r.FieldByName("CODOPC").AsString();
        // The text is set before OpcaoClicada shows the field; showing it does not clear it.
        if (auto* campo = Conteudo->findChild<QLineEdit*>(QString::fromStdString("ed" + sufixo)))
            campo->setText(QString::fromStdString(r.FieldByName("COMENT").AsString()));
        for (const char* prefixo : {"rb", "ck"})
            if (auto* opcao = Conteudo->findChild<QAbstractButton*>(QString::fromStdString(prefixo + sufixo))) {
                opcao->setChecked(true);
                OpcaoClicada(opcao);
            }
        // Delete leaves the cursor on the following row, so there is no Next here; one would skip
        // an answer.
        r.Delete();
    }
}

void TfrmRespQuest::OpcaoClicada(QAbstractButton* pOpcao) {
    const std::string sufixo = Sufixo(pOpcao);
    const bool comenta = TipoComentario(pOpcao) != kComentarioNenhum;
    // Choosing a radio button hides and empties the comments of all the other options, then shows
    // its own. A check box affects only its own comment.
    if (qobject_cast<QRadioButton*>(pOpcao)) {
        // the other options first: hiding a comment destroys its marker, a child of the same box
        std::vector<std::string> outras;
        for (const QObject* o : Conteudo->children())
            if (o != pOpcao && Dinamico(o) && Opcao(o))
                outras.push_back(Sufixo(o));
        for (const std::string& s : outras)
            MostraComentario(s, false);
        if (comenta)
            MostraComentario(sufixo, true);
    } else if (comenta) {
        MostraComentario(sufixo, pOpcao->isChecked());
    }
}

void TfrmRespQuest::MostraComentario(const std::string& pSufixo, bool pMostra) {
    auto* campo = Conteudo->findChild<QLineEdit*>(QString::fromStdString("ed" + pSufixo));
    // An option of the type without comment has no field, so there is nothing to show or hide.
    if (!campo)
        return;
    QWidget* marca = Conteudo->findChild<QWidget*>(QString::fromStdString("sb" + pSufixo));
    if (!pMostra) {
        // Hiding also empties the field, so an option chosen again starts with no comment.
        campo->clear();
        campo->hide();
        delete marca;
        return;
    }
    campo->show();
    const QObject* opcao = nullptr;
    for (const char* prefixo : {"rb", "ck"})
        if (!opcao)
            opcao = Conteudo->findChild<QAbstractButton*>(QString::fromStdString(prefixo + pSufixo));
    // The marker is added once, and only for an option whose comment is required.
    if (!marca && opcao && TipoComentario(opcao) == kComentarioObrigatorio) {
        auto* sb = new QToolButton(Conteudo);
        sb->setObjectName(QString::fromStdString("sb" + pSufixo));
        sb->setAutoRaise(true);
        sb->setText("!");
        sb->setToolTip("Exige Comentario");
        sb->setGeometry(395, campo->y(), 25, 15);
        sb->setFocusPolicy(Qt::NoFocus);
        sb->show();
    }
}

// Takes down the question on screen, first turning each checked option into a row when pGrava is
// true. With false the answers are simply lost. Either way the dynamic controls are gone
// afterwards, so a caller that keeps the window open must show a question again.
void TfrmRespQuest::RecolheRespostas(bool pGrava) {
    // The children are copied first, because deleting a widget changes the list being walked.
    std::vector<QWidget*> dinamicos;
    for (QObject* o : Conteudo->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && Dinamico(w))
            dinamicos.push_back(w);
    TDataSet& r = dm.qrRespCli;
    for (QWidget* w : dinamicos) {
        auto* opcao = qobject_cast<QAbstractButton*>(w);
        if (!pGrava || !opcao || !Opcao(opcao) || !opcao->isChecked() || !r.Active())
            continue;
        r.Append();
        r.FieldByName("FILPER").SetAsString(filPer_);
        r.FieldByName("CODPER").SetAsString(codPer_);
        r.FieldByName("FILQUE").SetAsString(filQue_);
        r.FieldByName("CODQUE").SetAsString(codQue_);
        r.FieldByName("CODOPC").SetAsString(CodigoOpcao(opcao));
        r.FieldByName("FILCLI").SetAsString(filCli_);
        r.FieldByName("CODCLI").SetAsString(codCli_);
        r.FieldByName("NUMIQU").SetAsInteger(numIqv_);
        // Each answer of a session carries the same date and time, the one given to Prepara.
        r.FieldByName("DATHOR").SetAsDateTime(datHor_);
        if (auto* campo = Conteudo->findChild<QLineEdit*>(QString::fromStdString("ed" + Sufixo(opcao)));
            campo && !campo->text().isEmpty())
            r.FieldByName("COMENT").SetAsString(ToStdString(campo->text()));
        r.Post();
    }
    for (QWidget* w : dinamicos)
        delete w;
}

bool TfrmRespQuest::GravaRespostas() {
    // Puts the current question among the rows, so the check below sees all answers in one place.
    // Its controls no longer exist, hence the ExibePergunta calls on both failure paths.
    RecolheRespostas(true);
    // 1.
    reMsgPer->hide();
    lbObsPer->hide();
    reObsPer->hide();
    // 2.
    TDataSet& r = dm.qrRespCli;
    std::string mensagem;
    int ultima = 0;
    r.First();
    while (!r.Eof()) {
        // A row without a question code is no answer and is dropped. The cursor is already on the
        // next row, so the loop continues without Next.
        if (Trim(r.FieldByName("CODPER").AsString()).empty()) {
            r.Delete();
            continue;
        }
        const std::string filPer = r.FieldByName("FILPER").AsString(), codPer = r.FieldByName("CODPER").AsString(),
                          codOpc = r.FieldByName("CODOPC").AsString();
        // The options are reopened for each answer's question, which moves qrResp away from the
        // one on screen; ExibePergunta opens the right ones again.
        dm.AbreOpcoes(filPer, codPer);
        if (dm.qrResp.Locate("CODOPC", Variant(codOpc)) && !dm.qrResp.FieldByName("COMENT").IsNull() &&
            dm.qrResp.FieldByName("COMENT").AsInteger() == kComentarioObrigatorio &&
            Trim(r.FieldByName("COMENT").AsString()).empty()) {
            // Eight characters, the same form as an entry of lista_ from position 8. A match at
            // index 2 is reported as question 3.
            const std::string chave = PadRight(filPer, 3) + PadRight(codPer, 5);
            int numero = 0;
            for (size_t i = 0; i < lista_.size(); ++i)
                if (lista_[i].substr(8) == chave)
                    numero = int(i) + 1;
            mensagem +=
                "\r\nResposta " + Trim(codOpc) + " da Pergunta " + std::to_string(numero) + " exige comentário!";
            // The last faulty answer decides which question is shown after the message.
            ultima = numero;
        }
        r.Next();
    }
    // 3.
    if (!mensagem.empty()) {
        // Each message starts with a line break; substr(2) drops the first one.
        ExibeMensagem(mensagem.substr(2), "Erro", TTipoMensagem::Erro);
        ExibePergunta(ultima > 0 ? ultima : atual_, false);
        return false;
    }
    // 4.
    try {
        dm.GravaRespostas();
    } catch (...) {
        // The rows go back into the controls without being collected again, and the error then
        // travels on to the caller.
        ExibePergunta(atual_, false);
        throw;
    }
    Encerra();
    return true;
}

// Ends the session: controls removed, datasets closed, and closing allowed without a question. It
// may run more than once, as PodeFechar calls it again for a finished session.
void TfrmRespQuest::Encerra() {
    RecolheRespostas(false);
    for (TDataSet* d : dm.DataSets())
        d->Close();
    finalizado_ = true;
}

// Decides whether the window may close. Yes closes only if the answers were stored, No drops them,
// and Cancel keeps the window.
bool TfrmRespQuest::PodeFechar() {
    if (finalizado_) {
        Encerra();
        return true;
    }
    switch (
        ExibeMensagem("Deseja gravar as alterações antes de sair da tela?", "Aviso", TTipoMensagem::SimNaoCancela)) {
    case idYes:
        // Caught here because reject and closeEvent call this method directly, outside RunGuarded.
        try {
            return GravaRespostas();
        } catch (const std::exception& e) {
            // the window stays with the answers
            ExibeMensagem(e.what(), "Erro", TTipoMensagem::Erro);
            return false;
        }
    case idNo:
        Encerra();
        return true;
    default:
        return false;
    }
}

// The exit button and the Esc key both arrive here, so neither can skip the question about unsaved
// answers.
void TfrmRespQuest::reject() {
    if (PodeFechar())
        QDialog::reject();
}

void TfrmRespQuest::closeEvent(QCloseEvent* pEvento) {
    if (!PodeFechar()) {
        pEvento->ignore();
        return;
    }
    // QDialog's own handler calls reject for a visible dialog, so PodeFechar runs again.
    // finalizado_ is set by then, and the user is not asked twice.
    QDialog::closeEvent(pEvento);
}

void TfrmRespQuest::keyPressEvent(QKeyEvent* pEvento) {
    QPushButton* botao = nullptr;
    switch (pEvento->key()) {
    case Qt::Key_Home:
        botao = btPrimeiro;
        break;
    case Qt::Key_PageUp:
        botao = btAnterior;
        break;
    case Qt::Key_PageDown:
        botao = btProximo;
        break;
    case Qt::Key_End:
        botao = btUltimo;
        break;
    case Qt::Key_F12:
        botao = btOk;
        break;
    default:
        // Other keys keep the dialog's standard handling, Esc among them.
        QDialog::keyPressEvent(pEvento);
        return;
    }
    // A key obeys the same limits as its button: at the first question Home and PageUp do nothing.
    if (botao->isEnabled())
        botao->click();
}

void RegistraRespQuest() {
    RegistraModuloRespQuest();
    GaranteJanela<TfrmRespQuest>("TfrmRespQuest");
}

TfrmRespQuest& frmRespQuest() {
    return JanelaPesquisa<TfrmRespQuest>("TfrmRespQuest");
}

void RespondeQuestionario(const std::string& pFilCli, const std::string& pCodCli, const std::string& pREGMKT,
                          const std::string& pREGPRE, const std::string& pREGVEN, const std::string& pREGCLI,
                          const std::string& pREGSAC, const std::string& pREGWOR) {
    // The keys are brought to the stored width: branch "1" becomes "001", and the code is padded
    // on the left to 6.
    const std::string filial = PadLeft(Trim(pFilCli), 3, U'0'), codigo = PadLeft(Trim(pCodCli), 6);
    TfrmRespQuest& frm = frmRespQuest();
    // The time is taken from the server once, before the dialog opens, and identifies this set of
    // answers.
    const TDateTime datHor = ObtemDataHoraServidor(frm.dm.Conexao());
    // The contexts are passed by position, so their order must match the members of
    // TContextosQuestionario. The dialog is not opened when Prepara returns false.
    if (frm.Prepara(filial, codigo, {pREGMKT, pREGPRE, pREGVEN, pREGCLI, pREGSAC, pREGWOR}, datHor))
        frm.exec();
}
